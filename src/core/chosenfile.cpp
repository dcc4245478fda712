/*
 * Judges any chosen file by one rule. openChosenText opens it through openRegularFile and then
 * looks for a NUL in its first bytes to tell text from binary. Readers then fill a FileYield's
 * entries and longLine. verdict turns those into GivesNothing, FallsShort or Whole, and the
 * remaining functions word the matching notices through translate.
 */
#include "chosenfile.h"

#include "core/textfile.h"

#include <QCoreApplication>
#include <QFile>

FileYield::Verdict FileYield::verdict(qsizetype needed) const
{
    if (state != State::Read || entries <= 0)
        return Verdict::GivesNothing;
    // With needed 10, a file of 7 entries falls short. With needed 0, only a line that was too
    // long makes it fall short.
    return longLine > 0 || entries < needed ? Verdict::FallsShort : Verdict::Whole;
}

FileYield::State textStateOf(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return FileYield::State::Empty;
    // Only the first textLookBytes (8000) bytes are examined, or the whole input if it is shorter.
    const QByteArrayView head = bytes.first(std::min(bytes.size(), textLookBytes));
    // In UTF-16 every character of the first 256 holds a zero byte: a NUL
    // is a unit of two, at its place.
    if (utf16ByteOrder(head)) {
        // The scan walks the code units after the first, pair by pair. "A" as 41 00 has only one
        // zero byte and passes, while a 00 00 unit is a NUL and marks the file NotText.
        for (qsizetype i = 2; i + 1 < head.size(); i += 2) {
            if (head[i] == '\0' && head[i + 1] == '\0')
                return FileYield::State::NotText;
        }
        return FileYield::State::Read;
    }
    return head.contains('\0') ? FileYield::State::NotText : FileYield::State::Read;
}

FileYield::State textStateOf(QFile &file)
{
    // Text mode is switched off for the peek, so the bytes seen include every "\r". It is restored
    // afterwards, and peek leaves the read position where it was.
    const bool text = file.isTextModeEnabled();
    if (text)
        file.setTextModeEnabled(false);
    const QByteArray head = file.peek(textLookBytes);
    if (text)
        file.setTextModeEnabled(true);
    return textStateOf(head);
}

FileYield::State openChosenText(QFile &file, QIODevice::OpenMode mode)
{
    if (!openRegularFile(file, mode))
        return FileYield::State::CannotOpen;
    const FileYield::State state = textStateOf(file);
    // Closing here keeps the rule that the file is open only when the state is Read.
    if (state != FileYield::State::Read)
        file.close();
    return state;
}

QString givesNothingWhy(const FileYield &yield, const QString &shown, const QString &entryWords)
{
    switch (yield.state) {
    case FileYield::State::CannotOpen:
        return QCoreApplication::translate("ChosenFile", "cannot read %1").arg(shown);
    case FileYield::State::Empty:
        return QCoreApplication::translate("ChosenFile", "%1 is empty").arg(shown);
    case FileYield::State::NotText:
        return QCoreApplication::translate("ChosenFile", "%1 is not a text file").arg(shown);
    case FileYield::State::Read:
        break;
    }
    // A Read state reaching this point means the file gave no usable entry, possibly because an
    // early line was too long.
    if (yield.longLine > 0)
        return QCoreApplication::translate("ChosenFile", "no %2 read from %1: its line %3 is longer than %4 bytes")
            .arg(shown, entryWords, QString::number(yield.longLine), QString::number(maxTextLineBytes));
    return QCoreApplication::translate("ChosenFile", "no %2 read from %1").arg(shown, entryWords);
}

QString longLineWhy(const FileYield &yield)
{
    if (yield.longLine <= 0)
        return QString();
    return QCoreApplication::translate("ChosenFile",
                                       "line %1 is longer than %2 bytes: it and the lines after it are not read")
        .arg(yield.longLine)
        .arg(maxTextLineBytes);
}

QString notTakenNotice(const QString &what, const QString &why, const QString &kept)
{
    if (kept.isEmpty())
        return QCoreApplication::translate("ChosenFile", "%1 not taken: %2").arg(what, why);
    return QCoreApplication::translate("ChosenFile", "%1 not taken: %2; %3").arg(what, why, kept);
}

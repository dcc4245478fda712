#include "chosenfile.h"

#include "core/textfile.h"

#include <QCoreApplication>
#include <QFile>

FileYield::Verdict FileYield::verdict(qsizetype needed) const
{
    if (state != State::Read || entries <= 0)
        return Verdict::GivesNothing;
    return entries < needed ? Verdict::FallsShort : Verdict::Whole;
}

FileYield::State textStateOf(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return FileYield::State::Empty;
    return bytes.first(std::min(bytes.size(), textLookBytes)).contains('\0') ? FileYield::State::NotText
                                                                             : FileYield::State::Read;
}

FileYield::State textStateOf(QFile &file)
{
    return textStateOf(file.peek(textLookBytes));
}

FileYield::State openChosenText(QFile &file, QIODevice::OpenMode mode)
{
    if (!openRegularFile(file, mode))
        return FileYield::State::CannotOpen;
    const FileYield::State state = textStateOf(file);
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
    return QCoreApplication::translate("ChosenFile", "no %2 read from %1").arg(shown, entryWords);
}

QString notTakenNotice(const QString &what, const QString &why, const QString &kept)
{
    if (kept.isEmpty())
        return QCoreApplication::translate("ChosenFile", "%1 not taken: %2").arg(what, why);
    return QCoreApplication::translate("ChosenFile", "%1 not taken: %2; %3").arg(what, why, kept);
}

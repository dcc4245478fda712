/*
 * Reads, decodes, normalises and writes batch-file text. readBatchFile can reject a device before
 * any text is built: by its first bytes, by its line count, by an overlong line or by a NUL.
 * Otherwise it decodes with decodeBatchFile, normalises line ends with batchEditorText and counts
 * the lines that are not blank. batchFileBytes is the save-side counterpart and adds the header
 * only once. batchFileSaveName and holdsRunWithoutBlank are standalone checks.
 */
#include "batchfile.h"

#include "core/textfile.h"
#include "core/textitems.h"

#include <QDebug>
#include <QFileInfo>
#include <QStringDecoder>

BatchFileText readBatchFile(QIODevice &device, const QString &source)
{
    BatchFileText result;
    FileYield &yield = result.yield;
    // The bytes the file holds are judged, as every reader judges them.
    if (device.isTextModeEnabled())
        device.setTextModeEnabled(false);
    // Only the peeked head decides here: when it is not judged Read, no line is read and the
    // result holds no text.
    yield.state = textStateOf(device.peek(textLookBytes));
    if (yield.state != FileYield::State::Read)
        return result;
    LineReader in(device, source);
    QByteArray bytes;
    QByteArray line;
    qsizetype lines = 0;
    while (in.readLine(line)) {
        // The count is checked before the line is appended, so at most maxBatchFileLines lines are
        // ever held; the 100001st line stops the read with tooManyLines set.
        if (++lines > maxBatchFileLines) {
            qDebug() << "batch file has more than" << maxBatchFileLines << "lines:" << lineHead(source);
            result.tooManyLines = true;
            return result;
        }
        bytes += line;
        bytes += '\n';
    }
    yield.longLine = in.longLine();
    // An overlong line rejects the whole file: the result keeps no text, only the line that yield
    // names.
    if (yield.longLine > 0)
        return result;
    // The NUL test runs on all the joined bytes, so a NUL beyond the peeked head is still caught.
    if (bytes.contains('\0')) {
        yield.state = FileYield::State::NotText;
        return result;
    }
    QString text = batchEditorText(decodeBatchFile(bytes, source));
    for (const QStringView l : QStringView(text).split(u'\n'))
        yield.entries += l.trimmed().isEmpty() ? 0 : 1;
    if (!yield.givesNothing())
        result.text = std::move(text);
    return result;
}

QString decodeBatchFile(const QByteArray &bytes, const QString &source)
{
    // The whole byte array is judged at once: a single invalid sequence sends the entire file to
    // Latin-1, not just the bad part.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    qDebug() << "batch file is not UTF-8, read as Latin-1:" << lineHead(source);
    return QString::fromLatin1(bytes);
}

QString batchEditorText(const QString &fileText)
{
    QString text;
    text.reserve(fileText.size() + 1);
    qsizetype from = 0;
    // For example, "a\r\nb" becomes "a\nb\n": a final line without a line end still gets '\n', and
    // an empty input stays empty.
    while (from < fileText.size()) {
        qsizetype end = fileText.indexOf(u'\n', from);
        const qsizetype next = end < 0 ? fileText.size() : end + 1;
        if (end < 0)
            end = fileText.size();
        // Only a '\r' directly before the '\n', or at the very end of the text, is dropped; a '\r'
        // elsewhere stays in the line.
        const qsizetype lineEnd = end > from && fileText[end - 1] == u'\r' ? end - 1 : end;
        text += QStringView(fileText).mid(from, lineEnd - from);
        text += u'\n';
        from = next;
    }
    return text;
}

QByteArray batchFileBytes(const QString &editorText)
{
    const QString header = batchFileHeader();
    // The header counts only as a whole first line: "## Vendrakola Batch File x" does not match,
    // so a second header is added above it.
    const bool hasHeader = editorText.startsWith(header)
        && (editorText.size() == header.size() || editorText[header.size()] == u'\n');
    if (hasHeader)
        return editorText.toUtf8();
    return (header + u'\n' + editorText).toUtf8();
}

bool holdsRunWithoutBlank(const QString &text, qsizetype longest)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        // Any whitespace resets the run, not only a space. For example, with longest 3, "abcd"
        // gives true and "abc d" gives false.
        run = c.isSpace() ? 0 : run + 1;
        if (run > longest)
            return true;
    }
    return false;
}

QString batchFileSaveName(const QString &fname)
{
    const QFileInfo info(fname);
    const QString name = info.fileName();
    // The name is kept as given when it has a dot anywhere, even a leading one as in ".profile",
    // or when it is empty, as for a path that ends in a separator.
    if (name.isEmpty() || name.contains(u'.') || info.isDir())
        return fname;
    return fname + u'.' + batchFileSuffix();
}

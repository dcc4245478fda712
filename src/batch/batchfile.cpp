#include "batchfile.h"

#include "core/textfile.h"
#include "core/textitems.h"

#include <QDebug>
#include <QStringDecoder>

QByteArray readBatchFileLines(QIODevice &device, const QString &source, int &longLine)
{
    LineReader in(device, source);
    QByteArray bytes;
    QByteArray line;
    while (in.readLine(line)) {
        bytes += line;
        bytes += '\n';
    }
    // The batch window reads files of at most 64 MiB: far fewer lines than an int counts.
    longLine = int(in.longLine());
    return bytes;
}

bool batchLinesAreText(const QByteArray &lines)
{
    return !lines.contains('\0');
}

QString decodeBatchFile(const QByteArray &bytes, const QString &source)
{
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
    while (from < fileText.size()) {
        qsizetype end = fileText.indexOf(u'\n', from);
        const qsizetype next = end < 0 ? fileText.size() : end + 1;
        if (end < 0)
            end = fileText.size();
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
    const bool hasHeader = editorText.startsWith(header)
        && (editorText.size() == header.size() || editorText[header.size()] == u'\n');
    if (hasHeader)
        return editorText.toUtf8();
    return (header + u'\n' + editorText).toUtf8();
}

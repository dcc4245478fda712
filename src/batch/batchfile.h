#pragma once

#include <QByteArray>
#include <QString>

// The text form of batch files: one line of the batch language per line,
// the first line "## Vendrakola Batch File" (a comment to the interpreter).

inline QString batchFileHeader()
{
    return QStringLiteral("## Vendrakola Batch File");
}

class QIODevice;

// The lines of a batch file as read from `device`, each ended by "\n". A
// line longer than maxTextLineBytes ends the reading, as in every text
// reader (with a debug line naming `source`): the lines before it are the
// file's, and `longLine` gets its number (0 when there was none).
QByteArray readBatchFileLines(QIODevice &device, const QString &source, int &longLine);

// A batch file is run, not only read, and the window reads it whole before
// taking it: a NUL anywhere in its lines makes it no text (as one among the
// first bytes does for every chosen file), so that none reaches the editor,
// a run or the log.
bool batchLinesAreText(const QByteArray &lines);

// The file's text: UTF-8 when the bytes are valid UTF-8, else Latin-1 (older
// files), with a debug line naming `source`.
QString decodeBatchFile(const QByteArray &bytes, const QString &source);

// The text as the editor shows it: every line without its line end ("\n" or
// "\r\n"), each followed by '\n'.
QString batchEditorText(const QString &fileText);

// The bytes of a saved file: the header line, then the editor's text as it
// stands, with no line end added after its last line. A text that already
// begins with the header line (a file loaded earlier) gets no second one.
QByteArray batchFileBytes(const QString &editorText);

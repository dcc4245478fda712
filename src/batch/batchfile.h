#pragma once

#include "core/chosenfile.h"

#include <QByteArray>
#include <QString>

// The text form of batch files: one line of the batch language per line,
// the first line "## Vendrakola Batch File" (a comment to the interpreter).

inline QString batchFileHeader()
{
    return QStringLiteral("## Vendrakola Batch File");
}

class QIODevice;

// Batch files are listed by this suffix (the dialogs' "Batch File (*.bat)").
inline QString batchFileSuffix()
{
    return QStringLiteral("bat");
}

// The name a batch file is saved under: a file name without a dot gets
// ".bat", or the script would not be listed where batch files are loaded;
// one with a suffix of its own keeps it. The save dialog judges a typed name
// by this rule, so a name gets the suffix once, by whatever path it comes.
// An existing folder's name is left for the write to refuse.
QString batchFileSaveName(const QString &fname);

// What a batch file gives the window: judged whole before it replaces
// anything, since it is run, not only read. `yield` says what it is (as for
// every chosen file: cannot be read, empty, no text) and counts its lines
// that are not blank; `text` is the editor's text, set only when the file is
// taken (yield.givesNothing() false). A file is not taken, whole, when
// - its first bytes make it no text (the judgement of every chosen file), or
//   a NUL stands anywhere in its lines: none may reach the editor, a run or
//   the log;
// - a line is longer than maxTextLineBytes (yield.longLine names it): the
//   lines after it would be lost, and a script run without them is not the
//   script; the reading ends there, so such a line costs no more than the
//   bound;
// - it holds no line that is not blank.
// - it holds more than maxBatchFileLines lines (tooManyLines): the window's
//   editor takes a moment and a kilobyte for every line, so a file of
//   millions of lines, within the bound of bytes, would hold the window for
//   minutes and take gigabytes; the reading ends there.
struct BatchFileText
{
    FileYield yield;
    QString text;
    bool tooManyLines = false;
};

inline constexpr qsizetype maxBatchFileLines = 100000;

// `device` is read from where it stands, as the bytes it holds; `source`
// names it in debug lines.
BatchFileText readBatchFile(QIODevice &device, const QString &source);

// The file's text: UTF-8 when the bytes are valid UTF-8, else Latin-1 (older
// files), with a debug line naming `source`.
QString decodeBatchFile(const QByteArray &bytes, const QString &source);

// The text as the editor shows it: every line without its line end ("\n" or
// "\r\n"), each followed by '\n'.
QString batchEditorText(const QString &fileText);

// Whether the text holds a run of more than `longest` characters with no
// blank or line end in it: where a wrapping editor finds no word boundary.
bool holdsRunWithoutBlank(const QString &text, qsizetype longest);

// The longest run without a blank that an editor wraps at word boundaries:
// looking for a boundary in a longer one costs the editor time that grows
// with the square of its length (a line of 1 MiB without a space held the
// window for more than a minute).
inline constexpr qsizetype longestWordWrapped = 4096;

// The bytes of a saved file: the header line, then the editor's text as it
// stands, with no line end added after its last line. A text that already
// begins with the header line (a file loaded earlier) gets no second one.
QByteArray batchFileBytes(const QString &editorText);

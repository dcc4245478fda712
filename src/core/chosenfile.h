#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

class QFile;

// Files that the user or a command chooses (a bad-pixel list, a spectrum, an
// energy reference, a shift map, a script, a configuration) are all judged by
// one rule. Each reader counts into a FileYield the usable entries of its
// format: the lines (or values) that read as the numbers it needs. Then
// - a file that yields none gives nothing: it cannot be read, it is empty, it
//   is no text (an image picked by mistake), or no line of it reads as its
//   format needs (a text of words). What was in use stays, and the notice
//   says why;
// - a file that yields fewer entries than its use needs is taken, and the
//   shortfall is told with the count;
// - any other file is taken.
struct FileYield
{
    enum class State {
        Read,       // read as text; `entries` says what it gave
        CannotOpen, // missing, no regular file, or not readable
        Empty,      // 0 bytes
        NotText,    // its first bytes hold a NUL (in UTF-16: a unit of two zero bytes), as images and
                    // other binary files do; read no further
    };
    State state = State::CannotOpen;
    qsizetype entries = 0;
    // The line, counted from 1, longer than the file's format allows: the
    // reading ended in it, and `entries` are those of the lines before it.
    // 0 when no line was.
    qint64 longLine = 0;

    enum class Verdict { GivesNothing, FallsShort, Whole };
    // `needed`: the entries the file's use needs; 0 when any number will do.
    // A file whose reading ended in a line too long falls short of what it
    // holds, whatever its use needs.
    Verdict verdict(qsizetype needed = 0) const;
    bool givesNothing() const { return verdict() == Verdict::GivesNothing; }
};

// How far into a file the look for a NUL goes: binary formats show one in
// their first bytes, while a text file damaged far inside is still read.
inline constexpr qsizetype textLookBytes = 8000;

// Opens a chosen file (its name set) to be read as text, with the extra flags
// of `mode`, and looks at its first bytes. The file stays open, at its start,
// only when the state is Read.
FileYield::State openChosenText(QFile &file, QIODevice::OpenMode mode = QIODevice::NotOpen);
// The same look at the first bytes of a file opened for reading, which stays
// where it was, and at bytes already read whole. The bytes are those the file
// holds, also when it was opened as text (where Qt drops every "\r"), so that
// a file gets one judgement whatever reads it.
FileYield::State textStateOf(QFile &file);
FileYield::State textStateOf(QByteArrayView bytes);

// Why a file gave nothing, in words for a notice that names it as `shown`:
// "cannot read x", "x is empty", "x is not a text file", or, for a file read
// without a usable entry, "no <entryWords> read from x".
QString givesNothingWhy(const FileYield &yield, const QString &shown, const QString &entryWords);

// What a file whose reading ended in a line too long (FileYield::longLine)
// left unread, in words for a notice that names the file before them: "line 5
// is longer than 1048576 bytes: it and the lines after it are not read";
// empty when no line was.
QString longLineWhy(const FileYield &yield);

// The notice of a chosen file that gave nothing: "<what> not taken: <why>",
// then what stays in use (`kept`) unless that is empty.
QString notTakenNotice(const QString &what, const QString &why, const QString &kept = QString());

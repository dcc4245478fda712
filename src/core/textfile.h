#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Reading files whose names and bytes come from outside. Only regular files
// are opened, so that a device (/dev/zero) cannot feed a reader for ever and a
// named pipe cannot block it; and text is read line by line with a bound on
// one line, so that a binary file taken for text costs no more memory than
// that bound.

// The longest line a text reader takes, in bytes without its end. The lines of
// every text format here are far shorter.
constexpr qint64 maxTextLineBytes = qint64(1) << 20;

// Opens a file that is only read, or only appended to, when it is a regular
// file. The file is opened without waiting (a named pipe would hold the
// caller until something came to its other end) and what was opened is then
// looked at, never the name before: something put under the name between a
// look and the open would get through. The descriptor handed back blocks
// again, as usual. -1 when the name holds a NUL (it names no file), when
// nothing can be opened under it, or when what was opened is no regular file
// (a folder, a device, a pipe): the last two with a debug line naming it.
enum class FileUse { Read, Append };
int openRegularFileDescriptor(const QString &name, FileUse use = FileUse::Read);

// Opens `file` (its name set) with openRegularFileDescriptor, read-only or
// (with QIODevice::Append in `mode`) for appending, with the extra flags of
// `mode`. False, and the file left closed, when that gives no descriptor.
bool openRegularFile(QFile &file, QIODevice::OpenMode mode = QIODevice::NotOpen);

// For tests only: a function called with the name right before a file is
// opened by openRegularFileDescriptor, so that a test can put something else
// under the name at the last moment. Null (the default) calls nothing.
using BeforeOpenHook = void (*)(const QString &name);
void setBeforeOpenHook(BeforeOpenHook hook);

// Reads the lines of a device one after the other, without their end ("\n"
// or "\r\n"); a UTF-8 byte order mark before the first is dropped. A line
// longer than the bound is passed over without being kept: it is handed back
// empty with refused() true, and a debug line names the file and the line.
class LineReader
{
public:
    LineReader(QIODevice &device, const QString &name, qint64 maxLineBytes = maxTextLineBytes);

    // False at the end of the device, with `line` emptied.
    bool readLine(QByteArray &line);
    // The same, the bytes taken as UTF-8.
    bool readLine(QString &line);
    // The next line, or an empty one at the end.
    QString readLine();

    bool refused() const { return refused_; }
    // Lines handed out so far.
    qint64 lineNumber() const { return lineNumber_; }

    // Reads no more than `bytes` of the device in all: past them the rest is
    // left unread, with one debug line naming the file, and a line cut by
    // the limit is not handed out. No limit (-1) at first.
    void setReadLimit(qint64 bytes) { readLimit_ = bytes; }
    // True once the limit left something unread.
    bool cutAtLimit() const { return cutAtLimit_; }

private:
    // True when nothing more may be read although the device has more.
    bool limitReached();

    QIODevice &device_;
    QString name_;
    qint64 maxLineBytes_;
    qint64 lineNumber_ = 0;
    bool refused_ = false;
    qint64 readLimit_ = -1;
    qint64 consumed_ = 0;
    bool cutAtLimit_ = false;
    QByteArray bytes_; // the buffer of the QString overloads
};

// Reads lines that are short by their format, such as those at the head of
// a file that tell its format and header: a line that does not end within
// maxLineBytes is none the format allows, and ends the reading there, never
// read to its end; and with maxBytes, no more than that is read in all. Lines
// come without their end ("\n" or "\r\n"); a UTF-8 byte order mark before
// the first is dropped.
class ShortLineReader
{
public:
    ShortLineReader(QIODevice &device, qint64 maxLineBytes, qint64 maxBytes = -1);

    // False at the end of the device, with `line` emptied, or at a line that
    // runs past either bound: then tooLong(), and `line` holds the part of it
    // that was read.
    bool readLine(QByteArray &line);
    bool readLine(QString &line);

    // A line ran past a bound; nothing more is read.
    bool tooLong() const { return tooLong_; }
    // Lines handed out so far.
    qint64 lineNumber() const { return lineNumber_; }

private:
    QIODevice &device_;
    qint64 maxLineBytes_;
    qint64 left_; // of maxBytes; -1: no bound
    qint64 lineNumber_ = 0;
    bool tooLong_ = false;
    QByteArray bytes_; // the buffer of the QString overload
};

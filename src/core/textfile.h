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

// False, with a debug line naming it, when `name` exists but is no regular
// file (a folder, a device, a pipe, a socket), or holds a NUL and so names no
// file at all.
bool isRegularFileOrMissing(const QString &name);

// Opens `file` (its name set) read-only with the extra flags of `mode`, when
// it names a regular file. False, and the file left closed, otherwise.
bool openRegularFile(QFile &file, QIODevice::OpenMode mode = QIODevice::NotOpen);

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

private:
    QIODevice &device_;
    QString name_;
    qint64 maxLineBytes_;
    qint64 lineNumber_ = 0;
    bool refused_ = false;
    QByteArray bytes_; // the buffer of the QString overloads
};

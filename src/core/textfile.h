#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringConverter>

#include <memory>
#include <optional>

// Reading files whose names and bytes come from outside. Only regular files
// are opened, so that a device (/dev/zero) cannot feed a reader for ever and a
// named pipe cannot block it; and text is read line by line with a bound on
// one line, so that a binary file taken for text, or a line that never ends,
// costs no more than that bound in bytes read and in memory.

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

// A text saved as UTF-16 is told by the byte order mark it begins with
// (editors on the desktop write one); `head` is the first bytes of a file.
// Without a mark, none: the bytes are taken as UTF-8 or a single-byte text.
std::optional<QStringConverter::Encoding> utf16ByteOrder(QByteArrayView head);

// Reads the lines of a device one after the other, without their end ("\n"
// or "\r\n"); a UTF-8 byte order mark before the first is dropped. A device
// read from its start that begins with a UTF-16 byte order mark is read as
// its text in UTF-8, so that every reader and every bound below sees the
// bytes the same text would have if it had been saved as UTF-8. The device
// is read as the bytes it holds, also one opened as text: Qt would drop every
// carriage return before the reader saw it, so that a bound would no longer
// count the bytes read, nor a file read as text be judged as the same file
// read as bytes.
//
// A line longer than the bound is none the format allows: the reading ends
// in it, after no more of it than the bound and a line end, with a debug line
// naming the file and the line. A line that never ends (a file of 20 GB
// holding no line end) then costs what the bound allows, never the file. The
// lines before it were handed out; what follows is not read.
class LineReader
{
public:
    // `name` names the file in the debug lines; without one (a caller that
    // tells itself what the reading found) none is written.
    LineReader(QIODevice &device, const QString &name, qint64 maxLineBytes = maxTextLineBytes);

    // True for a whole line. False at the end of the device, with `line`
    // emptied, and where the reading ended before it (tooLong(), cutAtLimit()),
    // with `line` holding what was read of the line it ended in; nothing more
    // is read then.
    bool readLine(QByteArray &line);
    // The same, the bytes taken as UTF-8.
    bool readLine(QString &line);
    // The next whole line, or an empty one.
    QString readLine();

    // The reading ended in a line longer than the bound: the number of that
    // line, counted from 1; 0 while none did.
    qint64 longLine() const { return longLine_; }
    bool tooLong() const { return longLine_ > 0; }
    // Lines handed out so far.
    qint64 lineNumber() const { return lineNumber_; }

    // What becomes of a line longer than the bound within a read limit.
    enum class LongLines {
        EndTheReading,
        // Handed back empty with refused() true (a debug line names it), so
        // that the lines after it keep their numbers. The limit bounds what
        // passing over it costs.
        PassedOver,
    };
    // Reads no more than `bytes` of the device in all (of UTF-16, beyond them
    // no more than a chunk read ahead): past them the rest is left unread,
    // with one debug line naming the file, and a line cut by the limit is
    // not handed out. No limit (-1) at first.
    void setReadLimit(qint64 bytes, LongLines longLines = LongLines::EndTheReading);
    // True once the limit left something unread.
    bool cutAtLimit() const { return cutAtLimit_; }
    // The line handed out last was passed over (LongLines::PassedOver).
    bool refused() const { return refused_; }

private:
    // End the reading (endInLongLine: in a line longer than the bound, with
    // its debug line); false.
    bool endReading();
    bool endInLongLine();

    // Where the device stood at the start, and the device itself: a read
    // limit counts its bytes, also those of UTF-16 read through a view.
    qint64 sourceStart_;
    QIODevice *utf16Source_;
    // The UTF-8 view of the device when it holds UTF-16, read in its place.
    std::unique_ptr<QIODevice> utf16_;
    QIODevice &device_;
    QString name_;
    qint64 maxLineBytes_;
    qint64 lineNumber_ = 0;
    qint64 longLine_ = 0;
    bool refused_ = false;
    bool passOver_ = false;
    bool ended_ = false;
    qint64 readLimit_ = -1;
    qint64 consumed_ = 0;
    bool cutAtLimit_ = false;
    QByteArray bytes_; // the buffer of the QString overloads
};

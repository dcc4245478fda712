#include "textfile.h"

#include "core/readerlog.h"
#include "core/textitems.h"

#include <QDebug>

#include <algorithm>
#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<BeforeOpenHook> beforeOpenHook = nullptr;

} // namespace

void setBeforeOpenHook(BeforeOpenHook hook)
{
    beforeOpenHook = hook;
}

int openRegularFileDescriptor(const QString &name, FileUse use)
{
    // The system ends a name at a NUL and would open a file other than the
    // one named: INCLUDE lines could then read one file under endless names.
    if (name.contains(QChar(u'\0'))) {
        readerDebug() << "Not a file name, not read:" << lineHead(name);
        return -1;
    }
    if (const BeforeOpenHook hook = beforeOpenHook.load())
        hook(name);
    const QByteArray path = QFile::encodeName(name);
    const int access = use == FileUse::Read ? O_RDONLY : O_WRONLY | O_APPEND | O_CREAT;
    const int fd = ::open(path.constData(), access | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat info {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0
        || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        readerDebug() << "Not a regular file, not read:" << lineHead(name);
        return -1;
    }
    return fd;
}

bool openRegularFile(QFile &file, QIODevice::OpenMode mode)
{
    const bool append = mode.testFlag(QIODevice::Append);
    const int fd = openRegularFileDescriptor(file.fileName(), append ? FileUse::Append : FileUse::Read);
    if (fd < 0)
        return false;
    if (!file.open(fd, append ? mode : mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

LineReader::LineReader(QIODevice &device, const QString &name, qint64 maxLineBytes)
    : device_(device)
    , name_(name)
    , maxLineBytes_(maxLineBytes)
{
}

bool LineReader::readLine(QByteArray &line)
{
    line.clear();
    refused_ = false;
    bool any = false;
    qint64 length = 0; // of the whole line, kept or not
    char chunk[4096];
    for (;;) {
        if (limitReached()) {
            // The rest stays unread; a line begun is not handed out half.
            line.clear();
            return false;
        }
        qint64 want = qint64(sizeof chunk);
        if (readLimit_ >= 0) // readLine() reads one byte less than it is asked for
            want = std::min(want, readLimit_ - consumed_ + 1);
        const qint64 n = device_.readLine(chunk, want);
        if (n <= 0)
            break;
        consumed_ += n;
        any = true;
        const bool ends = chunk[n - 1] == '\n';
        const qint64 content = ends ? n - 1 : n;
        length += content;
        if (length > maxLineBytes_ + 1) { // one more for a "\r" before the end
            if (!refused_)
                line = QByteArray();
            refused_ = true;
        } else {
            line.append(chunk, content);
        }
        if (ends)
            break;
    }
    if (!any)
        return false;
    ++lineNumber_;
    if (!refused_ && line.endsWith('\r'))
        line.chop(1);
    if (!refused_ && line.size() > maxLineBytes_) {
        line = QByteArray();
        refused_ = true;
    }
    if (refused_) {
        readerDebug() << "Line" << lineNumber_ << "longer than" << maxLineBytes_ << "bytes, not read:" << lineHead(name_);
        return true;
    }
    if (lineNumber_ == 1 && line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
    return true;
}

bool LineReader::limitReached()
{
    if (readLimit_ < 0 || consumed_ < readLimit_ || device_.atEnd())
        return false;
    if (!cutAtLimit_) {
        cutAtLimit_ = true;
        readerDebug() << "Read up to" << readLimit_ << "bytes, the rest is not read:" << lineHead(name_);
    }
    return true;
}

bool LineReader::readLine(QString &line)
{
    const bool got = readLine(bytes_);
    line = QString::fromUtf8(bytes_);
    return got;
}

QString LineReader::readLine()
{
    QString line;
    readLine(line);
    return line;
}

ShortLineReader::ShortLineReader(QIODevice &device, qint64 maxLineBytes, qint64 maxBytes)
    : device_(device)
    , maxLineBytes_(maxLineBytes)
    , left_(maxBytes)
{
}

bool ShortLineReader::readLine(QByteArray &line)
{
    line.clear();
    if (tooLong_)
        return false;
    bool any = false;
    char chunk[4096];
    for (;;) {
        // What may still be read of this line, its end ("\r\n") included.
        qint64 room = maxLineBytes_ + 2 - line.size();
        if (left_ >= 0)
            room = std::min(room, left_);
        if (room <= 0) {
            if (device_.atEnd())
                break;
            tooLong_ = true;
            return false;
        }
        // readLine() reads one byte less than it is asked for, and ends what
        // it read with a NUL.
        const qint64 n = device_.readLine(chunk, std::min(qint64(sizeof chunk) - 1, room) + 1);
        if (n <= 0)
            break;
        if (left_ >= 0)
            left_ -= n;
        any = true;
        if (chunk[n - 1] == '\n') {
            line.append(chunk, n - 1);
            break;
        }
        line.append(chunk, n);
    }
    if (!any)
        return false;
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.size() > maxLineBytes_) {
        tooLong_ = true;
        return false;
    }
    ++lineNumber_;
    if (lineNumber_ == 1 && line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
    return true;
}

bool ShortLineReader::readLine(QString &line)
{
    const bool got = readLine(bytes_);
    line = QString::fromUtf8(bytes_);
    return got;
}

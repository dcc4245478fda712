#include "textfile.h"

#include "core/readerlog.h"
#include "core/textitems.h"

#include <QDebug>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<BeforeOpenHook> beforeOpenHook = nullptr;

// The text of a UTF-16 device, after its byte order mark, as UTF-8 bytes,
// read as they are asked for. Reading ends where the device ends.
class Utf16AsUtf8 : public QIODevice
{
public:
    Utf16AsUtf8(QIODevice &raw, QStringConverter::Encoding order)
        : raw_(raw)
        , decoder_(order)
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }

    qint64 bytesAvailable() const override
    {
        // Not the count to come (that is known once decoded), but never 0
        // while something is.
        return QIODevice::bytesAvailable() + (pending_.size() - at_) + raw_.bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        while (at_ == pending_.size()) {
            char chunk[4096];
            const qint64 n = raw_.read(chunk, sizeof chunk);
            if (n <= 0)
                return -1;
            pending_ = QString(decoder_.decode(QByteArrayView(chunk, n))).toUtf8();
            at_ = 0;
        }
        const qint64 n = std::min<qint64>(maxSize, pending_.size() - at_);
        std::memcpy(data, pending_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice &raw_;
    QStringDecoder decoder_;
    QByteArray pending_;
    qsizetype at_ = 0;
};

// The device a LineReader reads: `device` itself, as bytes, or the UTF-8
// view of it when it starts with a UTF-16 byte order mark (which is passed).
QIODevice &readerDevice(QIODevice &device, std::unique_ptr<QIODevice> &view)
{
    // The line ends are found here; Qt's text mode would drop every "\r".
    if (device.isTextModeEnabled())
        device.setTextModeEnabled(false);
    if (device.pos() != 0)
        return device;
    const std::optional<QStringConverter::Encoding> order = utf16ByteOrder(device.peek(2));
    if (!order)
        return device;
    device.skip(2);
    view = std::make_unique<Utf16AsUtf8>(device, *order);
    return *view;
}

} // namespace

std::optional<QStringConverter::Encoding> utf16ByteOrder(QByteArrayView head)
{
    if (head.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    if (head.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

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
    : sourceStart_(device.pos())
    , utf16Source_(&device)
    , device_(readerDevice(device, utf16_))
    , name_(name)
    , maxLineBytes_(maxLineBytes)
{
}

void LineReader::setReadLimit(qint64 bytes, LongLines longLines)
{
    readLimit_ = bytes;
    passOver_ = bytes >= 0 && longLines == LongLines::PassedOver;
}

bool LineReader::endReading()
{
    ended_ = true;
    return false;
}

bool LineReader::endInLongLine()
{
    longLine_ = lineNumber_ + 1;
    if (!name_.isEmpty())
        readerDebug() << "Line" << longLine_ << "longer than" << maxLineBytes_ << "bytes, the rest is not read:"
                      << lineHead(name_);
    return endReading();
}

bool LineReader::readLine(QByteArray &line)
{
    line.clear();
    refused_ = false;
    if (ended_)
        return false;
    bool any = false;
    bool over = false;  // longer than the bound, passed over
    qint64 length = 0;  // of the whole line, kept or not
    char chunk[4096];
    for (;;) {
        // What may still be read: of a chunk, of the limit, and of a line
        // whose overrun ends the reading (its end "\r\n" included).
        // The limit counts the bytes of the file: of UTF-16, two make at
        // most one byte of UTF-8.
        qint64 room = qint64(sizeof chunk) - 1;
        bool atLimit = false;
        if (readLimit_ >= 0) {
            const qint64 left = (readLimit_ - consumed_) / (utf16_ ? 2 : 1);
            atLimit = left <= 0;
            room = std::min(room, left);
        }
        if (!passOver_)
            room = std::min(room, maxLineBytes_ + 2 - length);
        if (room <= 0) {
            if (device_.atEnd())
                break;
            if (atLimit) {
                cutAtLimit_ = true;
                if (!name_.isEmpty())
                    readerDebug() << "Read up to" << readLimit_ << "bytes, the rest is not read:" << lineHead(name_);
                return endReading();
            }
            return endInLongLine();
        }
        // readLine() reads one byte less than it is asked for, and ends what
        // it read with a NUL.
        const qint64 n = device_.readLine(chunk, room + 1);
        if (n <= 0)
            break;
        consumed_ = utf16_ ? utf16Source_->pos() - sourceStart_ : consumed_ + n;
        any = true;
        const bool ends = chunk[n - 1] == '\n';
        const qint64 content = ends ? n - 1 : n;
        length += content;
        // One more for a "\r" before the end. A line that ends the reading
        // is kept as far as it was read.
        if (passOver_ && !over && length > maxLineBytes_ + 1) {
            line = QByteArray();
            over = true;
        }
        if (!over)
            line.append(chunk, content);
        if (ends)
            break;
    }
    if (!any)
        return false;
    if (!over && line.endsWith('\r'))
        line.chop(1);
    if (over || line.size() > maxLineBytes_) {
        if (!passOver_)
            return endInLongLine();
        ++lineNumber_;
        line = QByteArray();
        refused_ = true;
        if (!name_.isEmpty())
            readerDebug() << "Line" << lineNumber_ << "longer than" << maxLineBytes_ << "bytes, not read:"
                          << lineHead(name_);
        return true;
    }
    ++lineNumber_;
    if (lineNumber_ == 1 && line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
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

// ITEX images (.img, and .his with several frames).

#include "core/readerlog.h"
#include "core/textfile.h"
#include "core/textitems.h"
#include "core/textutil.h"
#include "image/errpoints.h"
#include "image/tiffdata.h"

#include <QDebug>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Each frame has a header of this many bytes; only the first is followed by the comment, so the
// first frame's pixels start at 64 plus the comment length.
constexpr int headerBytes = 64;
constexpr int fixedFieldBytes = 40;

// Reads the unsigned 16-bit little-endian field at a byte offset of the header buffer, which must
// hold at least offset + 2 bytes.
quint16 headerField(const char *head, int offset)
{
    return qFromLittleEndian<quint16>(head + offset);
}

// The "ExposureTime=" item of the comment in ms: one word is seconds; a
// second word "us" or "s" (or none) scales it, any other leaves milliseconds.
double exposureMsOfComment(const QByteArray &comment)
{
    // The value is split into words: "2.5 s" gives 2500 ms, "500 us" gives 0.5 ms, and "20 ms"
    // keeps 20, since any unit other than "us", "s" or none leaves the number as it stands.
    const QStringList words = valueOfKey(comment, QStringLiteral("ExposureTime="), ',', QStringLiteral("0.1"))
                                  .simplified()
                                  .split(u' ');
    bool ok = false;
    // A value that is no number, or is infinite or NaN, becomes an exposure of 0.
    double t = words.first().toDouble(&ok);
    if (!ok || !std::isfinite(t))
        t = 0;
    if (words.size() == 1)
        return t * 1000;
    const QString &unit = words.at(1);
    if (unit == QLatin1String("us"))
        return t * 0.001;
    if (unit == QLatin1String("s") || unit.isEmpty())
        return t * 1000;
    return t;
}

} // namespace

ItexLayout readItexLayout(const QString &name)
{
    ItexLayout layout;
    QFile file(name);
    // Unbuffered here and below: each read takes what it asks for, where a
    // buffered one would read 16 KiB for a field of a few bytes, or for each
    // frame of a file of thousands of tiny frames.
    if (!openRegularFile(file, QIODevice::Unbuffered)) {
        readerDebug() << "Can not open" << lineHead(name) << "[" << int(file.error()) << "]";
        return layout;
    }
    char head[fixedFieldBytes] = {}; // bytes not read count as 0
    const qint64 got = file.read(head, fixedFieldBytes);
    // The buffer was zeroed, so any field past what was read keeps 0.
    if (got < 10) {
        readerDebug() << "Error on reading (4)" << lineHead(name);
        return layout;
    }
    const int commentLength = headerField(head, 2);
    layout.width = headerField(head, 4);
    layout.height = headerField(head, 6);
    layout.originX = headerField(head, 8);
    layout.originY = headerField(head, 10);
    // The type code at offset 12 gives the bytes per pixel: 0 gives 1, 1 or 2 give 2, 3 or 4 give
    // 4. Any other code gives 0, which readItexFrame and framesPresent both refuse.
    switch (headerField(head, 12)) {
    case 0:
        layout.bytesPerPixel = 1;
        break;
    case 1:
    case 2:
        layout.bytesPerPixel = 2;
        break;
    case 3:
    case 4:
        layout.bytesPerPixel = 4;
        break;
    default:
        layout.bytesPerPixel = 0;
    }
    // The count is looked at only where the whole fixed part was read.
    layout.frames = got == fixedFieldBytes ? std::max<int>(headerField(head, 14), 1) : 1;
    QByteArray comment;
    // If the seek fails, the comment stays empty.
    if (file.seek(headerBytes))
        comment = file.read(commentLength);
    layout.exposureMs = exposureMsOfComment(comment);
    // A layout that was read has firstPixels of at least 64, so callers take 0 to mean the header
    // could not be read.
    layout.firstPixels = headerBytes + commentLength;
    layout.fileBytes = file.size();
    return layout;
}

// For example, take a 100 x 100 image at 2 bytes a pixel with a 200-byte comment: firstPixels is
// 264 and frameBytes is 20000, so frame 2 starts at 264 + 2 * 20064 = 40392.
qint64 ItexLayout::frameOffset(int frame) const
{
    // Every frame after the first has its own 64-byte header and no comment.
    return firstPixels + qint64(frame) * (headerBytes + frameBytes());
}

// Counts the frames whose bytes lie wholly within the file, capped by the header's count. With the
// numbers above and a 50000-byte file, room is 29736, which holds one more full frame, so 2 frames
// are present.
int ItexLayout::framesPresent() const
{
    // The product is taken in 64 bits so that two 16-bit sizes cannot overflow it.
    const qint64 pixels = qint64(width) * height;
    if (firstPixels == 0 || width <= 0 || height <= 0 || bytesPerPixel == 0 || pixels > maxImagePixels)
        return 0;
    const qint64 room = fileBytes - firstPixels - frameBytes();
    if (room < 0)
        return 0;
    return int(std::min<qint64>(frames, room / (headerBytes + frameBytes()) + 1));
}

qint64 TiffData::readItexHeader(const QString &name)
{
    // The size is cleared first, so a header that cannot be read leaves no stale size behind.
    width = height = 0;
    const ItexLayout layout = readItexLayout(name);
    if (layout.firstPixels == 0)
        return 0;
    takeItexLayout(layout);
    // Returns the offset of frame frameIndex's pixels, or 0 when the header could not be read.
    return layout.frameOffset(frameIndex);
}

void TiffData::takeItexLayout(const ItexLayout &layout)
{
    width = layout.width;
    height = layout.height;
    originX = layout.originX;
    originY = layout.originY;
    bytesPerPixel = layout.bytesPerPixel;
    exposureMs = layout.exposureMs;
}

bool TiffData::readItex(const QString &name)
{
    freeBuffers();
    kind = NoData;
    width = height = 0;
    const ItexLayout layout = readItexLayout(name);
    if (layout.firstPixels == 0)
        return false;
    return readItexFrame(name, layout, frameIndex);
}

bool TiffData::readItexFrame(const QString &name, const ItexLayout &layout, int frame)
{
    freeBuffers();
    kind = NoData;
    // frameIndex is set before any check, so the frame that was asked for is recorded even when
    // reading it fails.
    frameIndex = frame;
    takeItexLayout(layout);
    const qint64 offset = layout.frameOffset(frame);
    fileName = name;
    // These are placeholders that findMinMax replaces once the pixels are in.
    minValue = DBL_MAX;
    maxValue = -DBL_MAX;
    if (width <= 0 || height <= 0) {
        readerDebug() << "Image size not supported" << width << height << lineHead(name);
        return false;
    }
    if (!sizeWithinLimit(width, height, name))
        return false;
    if (bytesPerPixel == 0) {
        readerDebug() << "Unknown ITEX file type" << lineHead(name);
        return false;
    }
    // A frame the header does not count is no frame, whatever bytes follow.
    if (frameIndex < 0 || frameIndex >= layout.frames) {
        readerDebug() << "No frame" << frameIndex << lineHead(name);
        return false;
    }

    QFile file(name);
    if (!openRegularFile(file, QIODevice::Unbuffered)) {
        readerDebug() << "Can not open (2)" << lineHead(name);
        return false;
    }
    const bool wide = bytesPerPixel == 4;
    const auto fail = [&] {
        readerDebug() << "invalid file size. expected (h,w) = " << height << width;
        readerDebug() << (wide ? "Error on reading (2)" : "Error on reading (3)") << lineHead(name);
        return failRead();
    };
    const qint64 pixels = qint64(width) * height;
    const qint64 frameBytes = pixels * bytesPerPixel;
    // Comparing against size minus frameBytes checks that the whole frame fits without computing
    // offset + frameBytes.
    if (offset > file.size() - frameBytes || !file.seek(offset))
        return fail();
    // Pixels of one or two bytes are both stored as Itex16; pixels of four bytes are stored as
    // Itex32.
    if (!allocateStorage(wide ? Itex32 : Itex16, 0, width, height, false)) {
        readerDebug() << "Can not allocate the image" << height << width << lineHead(name);
        return false;
    }
    void *dest = pixels_.get();
    if (bytesPerPixel == 1) {
        // One byte a pixel, widened to the 16-bit kind.
        const QByteArray bytes = file.read(frameBytes);
        if (bytes.size() != frameBytes)
            return fail();
        auto *p = static_cast<quint16 *>(dest);
        for (qint64 i = 0; i < pixels; ++i)
            p[i] = quint8(bytes[i]);
    } else {
        if (file.read(static_cast<char *>(dest), frameBytes) != frameBytes)
            return fail();
        if (wide)
            qFromLittleEndian<quint32>(dest, pixels, dest);
        else
            qFromLittleEndian<quint16>(dest, pixels, dest);
    }
    file.close();
    findMinMax();
    // Repair runs only when a list is set and in use. It runs after findMinMax, so the minimum and
    // maximum include the unrepaired pixels.
    if (errPoints && errPoints->use)
        repairErrPoints();
    return true;
}

// Returns 1 when the file cannot be opened, is shorter than the fixed fields, or does not start
// with "IM". Otherwise it returns the header's raw count, which may be 0 or 1; a caller treats 2
// or more as a multi-frame file.
int itexFrameCount(const QString &name)
{
    QFile file(name);
    if (!openRegularFile(file, QIODevice::Unbuffered)) {
        readerDebug() << "Check File Type (ITEX):: Can not open" << lineHead(name);
        return 1;
    }
    char head[fixedFieldBytes] = {};
    if (file.read(head, fixedFieldBytes) < fixedFieldBytes || head[0] != 'I' || head[1] != 'M')
        return 1;
    const int count = headerField(head, 14);
    if (count >= 2)
        readerDebug() << "is ITEX num" << count << lineHead(name);
    return count;
}

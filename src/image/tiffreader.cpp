// Choosing the reader of an image file, and the TIFF reader.

#include "core/readerlog.h"
#include "core/textfile.h"
#include "core/textitems.h"
#include "image/errpoints.h"
#include "image/tiffdata.h"
#include "image/tiffdevice.h"

#include <QDebug>
#include <QFile>
#include <QScopeGuard>

#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Decoded pixel data of a compressed TIFF may exceed the file by the codec's
// ratio; no codec that carries 16- or 32-bit samples packs more than this.
constexpr qint64 maxCompressionRatio = 4096;

qint64 saturatingMul(qint64 a, qint64 b)
{
    if (a != 0 && b > std::numeric_limits<qint64>::max() / a)
        return std::numeric_limits<qint64>::max();
    return a * b;
}

} // namespace

namespace {

enum class FileKind { Unknown, Tiff, Itex, Text };

// The reader of a file, by its first bytes.
FileKind kindOfFile(const QString &name)
{
    QFile file(name);
    // The head alone: a buffered read would take 16 KiB of every file.
    if (!openRegularFile(file, QIODevice::Unbuffered)) {
        readerDebug() << "Can not open (1)" << lineHead(name);
        return FileKind::Unknown;
    }
    const QByteArray head = file.read(15);
    file.close();
    if (head.size() < 15) {
        readerDebug() << "Error on reading file (1)" << lineHead(name);
        return FileKind::Unknown;
    }
    if (head.startsWith("II") || head.startsWith("MM"))
        return FileKind::Tiff;
    if (head.startsWith("IM"))
        return FileKind::Itex;
    if (QString::fromUtf8(head).left(11) == QLatin1String("#VOLK-CTImg"))
        return FileKind::Text;
    return FileKind::Unknown;
}

// What the library may read of a file's head, its directories: far more
// than the tags and strip lists of any camera's image. A file whose head
// would take more is read no further than that, however large it claims a
// tag to be.
constexpr qint64 maxTiffHeadBytes = qint64(4) << 20;

// The file under a TIFF handle, with what the library may still read of it
// (-1: no bound).
struct TiffSource {
    int fd = -1;
    qint64 left = maxTiffHeadBytes;
    QString name;
    bool told = false;
};

TiffSource *sourceOf(thandle_t h)
{
    return static_cast<TiffSource *>(h);
}

tmsize_t readSource(thandle_t h, void *buf, tmsize_t size)
{
    TiffSource *source = sourceOf(h);
    if (size < 0)
        return -1;
    // Refused whole, before any of it is read: a tag that claims gigabytes
    // costs nothing.
    if (source->left >= 0 && qint64(size) > source->left) {
        if (!source->told) {
            source->told = true;
            readerDebug() << "TIFF head longer than" << maxTiffHeadBytes << "bytes, read no further:"
                          << lineHead(source->name);
        }
        return -1;
    }
    auto *to = static_cast<char *>(buf);
    tmsize_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(source->fd, to + got, size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    if (source->left >= 0)
        source->left -= got;
    return got;
}

tmsize_t writeSource(thandle_t, void *, tmsize_t)
{
    return -1;
}

toff_t seekSource(thandle_t h, toff_t offset, int whence)
{
    const off_t at = ::lseek(sourceOf(h)->fd, off_t(offset), whence);
    // libtiff takes all ones as the failure of a seek.
    return at < 0 ? toff_t(-1) : toff_t(at);
}

int closeSource(thandle_t h)
{
    TiffSource *source = sourceOf(h);
    ::close(source->fd);
    delete source;
    return 0;
}

toff_t sizeOfSource(thandle_t h)
{
    struct stat info {};
    return ::fstat(sourceOf(h)->fd, &info) == 0 ? toff_t(info.st_size) : 0;
}

int mapSource(thandle_t, void **, toff_t *)
{
    return 0;
}

void unmapSource(thandle_t, void *, toff_t)
{
}

// Opens a TIFF for the library to read: what was opened and checked, not
// whatever the name holds by the time the library would open it. The file's
// size goes to `fileSize` when asked for. Null when it cannot be opened. Its
// first directory is read as it opens, within maxTiffHeadBytes; so is all the
// library reads later until readsPixels lifts the bound.
TIFF *openCheckedTiff(const QString &name, qint64 *fileSize = nullptr)
{
    const int fd = openRegularFileDescriptor(name);
    if (fd < 0)
        return nullptr;
    if (fileSize) {
        struct stat info {};
        *fileSize = ::fstat(fd, &info) == 0 ? qint64(info.st_size) : 0;
    }
    routeTiffMessages();
    auto *source = new TiffSource{fd, maxTiffHeadBytes, name};
    // Without memory mapping ("m"), a file that shrinks while it is read gives
    // a read error instead of a fault; strips are taken as stored ("c").
    TIFF *tif = TIFFClientOpen(QFile::encodeName(name).constData(), "rmc", source, readSource, writeSource,
                               seekSource, closeSource, sizeOfSource, mapSource, unmapSource);
    // Only a TIFF that was made owns the file.
    if (!tif) {
        ::close(fd);
        delete source;
    }
    return tif;
}

// The pixels are read with no bound but their own sizes; what follows them
// (the EXIF directory) is a head again.
void readsPixels(TIFF *tif, bool pixels)
{
    sourceOf(TIFFClientdata(tif))->left = pixels ? -1 : maxTiffHeadBytes;
}

// Width and height of the first directory of a TIFF, read without its pixels.
QSize tiffSize(TIFF *tif)
{
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    if (w == 0 || h == 0 || w > uint32_t(std::numeric_limits<int>::max())
        || h > uint32_t(std::numeric_limits<int>::max()))
        return {};
    return QSize(int(w), int(h));
}

// The facts of an ITEX file from its header, read once: the readers' checks
// before they allocate, and the frames whose bytes the file holds.
ImageFileFacts itexFacts(const QString &name)
{
    ImageFileFacts facts;
    const ItexLayout layout = readItexLayout(name);
    if (layout.firstPixels == 0 || layout.width <= 0 || layout.height <= 0)
        return facts;
    facts.size = QSize(layout.width, layout.height);
    facts.frames = layout.frames;
    facts.framesInFile = layout.framesPresent();
    // One byte a pixel is widened to 16 bits.
    if (facts.framesInFile > 0)
        facts.frameBytes = qint64(layout.width) * layout.height * (layout.bytesPerPixel == 4 ? 4 : 2);
    return facts;
}

} // namespace

bool TiffData::load(const QString &name, const ErrPoints *list, int frame)
{
    if (list)
        errPoints = list;
    frameIndex = frame;
    switch (kindOfFile(name)) {
    case FileKind::Tiff:
        return readTiff(name);
    case FileKind::Itex:
        return readItex(name);
    case FileKind::Text:
        return readText(name);
    case FileKind::Unknown:
        break;
    }
    return false;
}

ImageFileFacts imageFileFacts(const QString &name)
{
    ImageFileFacts facts;
    TiffData header;
    switch (kindOfFile(name)) {
    case FileKind::Tiff: {
        qint64 fileSize = 0;
        TIFF *tif = openCheckedTiff(name, &fileSize);
        if (!tif)
            break;
        const auto closeFile = qScopeGuard([tif] { TIFFClose(tif); });
        facts.size = tiffSize(tif);
        if (header.readTiffLayout(tif, name, fileSize)) {
            facts.frameBytes = qint64(header.width) * header.height * (header.bitsPerPixel / 8);
            facts.framesInFile = 1;
        }
        break;
    }
    case FileKind::Itex:
        facts = itexFacts(name);
        break;
    case FileKind::Text:
        if (header.readTextHeader(name) >= 0) {
            facts.size = QSize(header.width, header.height);
            facts.frameBytes = qint64(header.width) * header.height * qint64(sizeof(float));
            facts.framesInFile = 1;
        }
        break;
    case FileKind::Unknown:
        break;
    }
    return facts;
}

QSize imageFileSize(const QString &name)
{
    return imageFileFacts(name).size;
}

bool TiffData::readTiffLayout(tiff *tif, const QString &name, qint64 fileSize)
{
    uint16_t bps = 0, spp = 0, format = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    bitsPerSample = bps;
    samplesPerPixel = spp;
    // Both counts may be anything up to 65535; their product does not fit an int.
    const qint64 pixelBits = qint64(bps) * spp;
    if (pixelBits != 16 && pixelBits != 32) {
        readerDebug() << "Bits per pixel not supported" << pixelBits << lineHead(name);
        return false;
    }
    bitsPerPixel = int(pixelBits);
    if (format < SAMPLEFORMAT_UINT || format > SAMPLEFORMAT_IEEEFP)
        return false;
    sampleFormat = format - 1;

    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    fileName = name;
    minValue = DBL_MAX;
    maxValue = -DBL_MAX;
    if (w == 0 || h == 0 || w > uint32_t(std::numeric_limits<int>::max())
        || h > uint32_t(std::numeric_limits<int>::max())) {
        readerDebug() << "Image size not supported" << w << h << lineHead(name);
        return false;
    }
    if (!sizeWithinLimit(w, h, name))
        return false;
    width = int(w);
    height = int(h);
    if (TIFFIsTiled(tif)) {
        readerDebug() << "Tiled TIFF not supported" << lineHead(name);
        return false;
    }

    // Rows are stored back to back, so the library's row must be exactly one
    // image row; separate sample planes and subsampled layouts are not.
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    const qint64 rowBytes = qint64(width) * (bitsPerPixel / 8);
    if (lineSize != rowBytes) {
        readerDebug() << "Scan line size does not match the image width" << qint64(lineSize) << rowBytes
                      << lineHead(name);
        return false;
    }
    scanLineSize = quint32(lineSize);

    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const qint64 limit = compression == COMPRESSION_NONE ? fileSize : saturatingMul(fileSize, maxCompressionRatio);
    if (rowBytes > limit / height) {
        readerDebug() << "invalid file size. expected (h,w) = " << height << width << lineHead(name);
        return false;
    }
    return true;
}

bool TiffData::readTiff(const QString &name)
{
    freeBuffers();
    kind = NoData;
    qint64 fileSize = 0;
    TIFF *tif = openCheckedTiff(name, &fileSize);
    if (!tif)
        return false;
    // Closes the descriptor too.
    const auto closeFile = qScopeGuard([tif] { TIFFClose(tif); });
    if (!readTiffLayout(tif, name, fileSize))
        return false;
    // The kind follows the bits of the whole pixel: two 16-bit samples are
    // read as one 32-bit value.
    const StorageKind storage = bitsPerPixel == 16 ? Tiff16 : Tiff32;
    if (!allocateStorage(storage, sampleFormat, width, height, false)) {
        readerDebug() << "Can not allocate the image" << height << width << lineHead(name);
        return false;
    }
    readsPixels(tif, true);
    if (!readTiffRows(tif, name))
        return failRead();
    readsPixels(tif, false);
    readTiffExposure(tif);
    findMinMax();
    if (errPoints && errPoints->use)
        repairErrPoints();
    return true;
}

// Whole strips are decoded straight into the image, each into exactly the
// rows it holds: the library reads an uncompressed strip in one go, without a
// copy of its own.
bool TiffData::readTiffRows(TIFF *tif, const QString &name)
{
    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, uint32_t(height));
    const uint32_t strips = TIFFNumberOfStrips(tif);
    auto *base = static_cast<uchar *>(pixels_.get());
    for (uint32_t first = 0, strip = 0; first < uint32_t(height); first += rowsPerStrip, ++strip) {
        const uint32_t rows = std::min(rowsPerStrip, uint32_t(height) - first);
        const tmsize_t bytes = tmsize_t(rows) * scanLineSize;
        // The library gives strips that the file does not list offset and
        // size 0, and reads them as if they were there.
        const bool listed = strip < strips && TIFFGetStrileOffset(tif, strip) != 0
                            && TIFFGetStrileByteCount(tif, strip) != 0;
        if (!listed || TIFFReadEncodedStrip(tif, strip, base + qint64(first) * scanLineSize, bytes) != bytes) {
            readerDebug() << "Error on reading row" << first << lineHead(name);
            return false;
        }
    }
    return true;
}

void TiffData::readTiffExposure(TIFF *tif)
{
    exposureMs = 100;
    toff_t exifOffset = 0;
    if (!TIFFGetField(tif, TIFFTAG_EXIFIFD, &exifOffset) || !TIFFReadEXIFDirectory(tif, exifOffset))
        return;
    double seconds = 0.1;
    // The library hands ExposureTime back as a float or a double depending on
    // its version; ask it which.
    if (const TIFFField *field = TIFFFieldWithTag(tif, EXIFTAG_EXPOSURETIME)) {
        if (TIFFFieldSetGetSize(field) == sizeof(float)) {
            float s = 0;
            if (TIFFGetField(tif, EXIFTAG_EXPOSURETIME, &s))
                seconds = s;
        } else if (TIFFFieldSetGetSize(field) == sizeof(double)) {
            double s = 0;
            if (TIFFGetField(tif, EXIFTAG_EXPOSURETIME, &s))
                seconds = s;
        }
    }
    if (std::isfinite(seconds))
        exposureMs = seconds * 1000;
}

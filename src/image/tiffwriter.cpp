#include "tiffwriter.h"

#include "core/savefile.h"
#include "image/tiffdevice.h"

#include <QBuffer>

#include <tiffio.h>

#include <algorithm>
#include <functional>
#include <vector>

bool TiffWriter::write(const QString &name, int width, int height, const quint16 *data)
{
    return writeImage(name, width, height, data, -1);
}

bool TiffWriter::writeWithExposure(const QString &name, int width, int height, const quint16 *data,
                                   double exposureMs)
{
    return writeImage(name, width, height, data, std::max(exposureMs, 0.0));
}

namespace {

bool writeTags(TIFF *tif, int width, int height)
{
    // Rows per strip is the image width (not its height): an image no taller
    // than it is wide is one strip. Readers of saved files see this layout.
    return TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width)) && TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height))
           && TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE)
           && TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK)
           && TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(width)) && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1)
           && TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16) && TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
           && TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
}

bool writeStrips(TIFF *tif, int width, int height, const quint16 *data)
{
    uint32_t rowsPerStrip = 0;
    if (!TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip) || rowsPerStrip == 0)
        return false;
    for (uint32_t first = 0, strip = 0; first < uint32_t(height); first += rowsPerStrip, ++strip) {
        const uint32_t rows = std::min(rowsPerStrip, uint32_t(height) - first);
        // The library takes a non-const buffer; it changes data only when it
        // has to swap bytes, which a file in the host's byte order never needs.
        void *strips = const_cast<quint16 *>(data + qint64(first) * width);
        if (TIFFWriteEncodedStrip(tif, strip, strips, TIFFVStripSize(tif, rows)) < 0)
            return false;
    }
    return true;
}

// The image directory is written first; the EXIF directory follows it and
// the image directory is written again, now pointing at it.
bool writeExposure(TIFF *tif, double exposureMs)
{
    uint64_t exifOffset = 0;
    return TIFFWriteDirectory(tif) && TIFFCreateEXIFDirectory(tif) == 0
           && TIFFSetField(tif, EXIFTAG_EXPOSURETIME, exposureMs / 1000) && TIFFWriteCustomDirectory(tif, &exifOffset)
           && TIFFSetDirectory(tif, 0) && TIFFSetField(tif, TIFFTAG_EXIFIFD, exifOffset) && TIFFRewriteDirectory(tif);
}

// The file is built in memory (libtiff reads back what it wrote when it
// rewrites a directory) and handed on only once every step succeeded, so a
// failure never leaves a cut file under the name.
QByteArray tiffBytes(const QString &name, const std::function<bool(TIFF *)> &fill)
{
    QBuffer bytes;
    bytes.open(QIODevice::ReadWrite);
    TIFF *tif = openTiffOnDevice(bytes, name, "w");
    if (!tif)
        return {};
    bool ok = fill(tif);
    ok = TIFFFlush(tif) && ok;
    TIFFClose(tif);
    return ok ? bytes.data() : QByteArray();
}

bool writeTiffFile(const QString &name, const QByteArray &bytes)
{
    return !bytes.isEmpty() && writeWhole(name, bytes);
}

} // namespace

bool TiffWriter::writePicture(const QString &name, const QImage &picture)
{
    return writeTiffFile(name, pictureBytes(name, picture));
}

QByteArray TiffWriter::pictureBytes(const QString &name, const QImage &picture)
{
    if (picture.isNull())
        return {};
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    return tiffBytes(name, [&rgb](TIFF *tif) {
        bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(rgb.width()))
                  && TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(rgb.height()))
                  && TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE)
                  && TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB)
                  && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3) && TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8)
                  && TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
                  && TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT)
                  && TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        // Scan lines of a QImage are padded to 4 bytes; the file's are not.
        for (int y = 0; ok && y < rgb.height(); ++y)
            ok = TIFFWriteScanline(tif, const_cast<uchar *>(rgb.constScanLine(y)), uint32_t(y), 0) >= 0;
        return ok;
    });
}

QByteArray TiffWriter::fileBytes(const QString &name, int width, int height, const quint16 *data)
{
    return imageBytes(name, width, height, data, -1);
}

// exposureMs < 0: no EXIF directory.
bool TiffWriter::writeImage(const QString &name, int width, int height, const quint16 *data, double exposureMs)
{
    return writeTiffFile(name, imageBytes(name, width, height, data, exposureMs));
}

QByteArray TiffWriter::imageBytes(const QString &name, int width, int height, const quint16 *data, double exposureMs)
{
    if (width <= 0 || height <= 0 || !data)
        return {};
    return tiffBytes(name, [&](TIFF *tif) {
        return writeTags(tif, width, height) && writeStrips(tif, width, height, data)
               && (exposureMs < 0 || writeExposure(tif, exposureMs));
    });
}

bool TiffWriter::writeFlat(const QString &name, int width, int height)
{
    return writeTiffFile(name, filledBytes(name, width, height, 1));
}

bool TiffWriter::writeDark(const QString &name, int width, int height)
{
    return writeTiffFile(name, filledBytes(name, width, height, 0));
}

QByteArray TiffWriter::filledBytes(const QString &name, int width, int height, quint16 value)
{
    if (width <= 0 || height <= 0)
        return {};
    const std::vector<quint16> data(size_t(width) * size_t(height), value);
    return fileBytes(name, width, height, data.data());
}

/*
 * Builds image files for tests. writeTiff drives libtiff through the common tags, the pixel data,
 * an optional EXIF directory and an optional second image, then flushes and closes the file.
 * rawTiff and itexFile instead assemble little-endian bytes by hand, so a header can disagree with
 * the data after it. The helpers in the anonymous namespace do the tag setting, pixel layout and
 * byte packing for these builders.
 */
#include "imagefixtures.h"

#include <QFile>
#include <QtEndian>

#include <tiffio.h>

#include <algorithm>

namespace fixtures {

namespace {

// Sets the tags in a fixed order and stops at the first failure. sampleFormat 0 leaves out the
// SampleFormat tag, and tiled files get 16 x 16 tiles instead of a strip height.
bool setCommonTags(TIFF *tif, const TiffSpec &spec)
{
    bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(spec.width))
              && TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(spec.height))
              && TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(spec.bitsPerSample))
              && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spec.samplesPerPixel))
              && TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK)
              && TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(spec.compression))
              && TIFFSetField(tif, TIFFTAG_PLANARCONFIG,
                              spec.planarSeparate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    if (ok && spec.sampleFormat > 0)
        ok = TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, uint16_t(spec.sampleFormat));
    if (ok && spec.tiled)
        ok = TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16) && TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
    else if (ok)
        ok = TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(spec.rowsPerStrip > 0 ? spec.rowsPerStrip : spec.height));
    return ok;
}

// The library swaps bytes in place when the file's order is not the host's,
// so every write gets its own copy.
bool writePixels(TIFF *tif, const TiffSpec &spec, const QByteArray &data)
{
    const qsizetype pixelBytes = qsizetype(spec.bitsPerSample / 8) * spec.samplesPerPixel;
    const qsizetype rowBytes = pixelBytes * spec.width;
    if (spec.tiled) {
        // One 16 x 16 tile holds the small images the tests use.
        QByteArray tile(16 * 16 * pixelBytes, '\0');
        // Rows and columns past 16 are cut off, and a smaller image leaves the rest of the tile
        // zero. For example, width 5 with 2-byte pixels copies 10 bytes into each 32-byte tile
        // row.
        for (int y = 0; y < std::min(spec.height, 16); ++y)
            std::memcpy(tile.data() + y * 16 * pixelBytes, data.constData() + y * rowBytes,
                        size_t(std::min<qsizetype>(rowBytes, 16 * pixelBytes)));
        return TIFFWriteEncodedTile(tif, 0, tile.data(), tile.size()) >= 0;
    }
    if (spec.planarSeparate) {
        // Separate planes lie end to end in data, one strip per plane, so plane p starts at p *
        // planeBytes.
        const qsizetype planeBytes = qsizetype(spec.bitsPerSample / 8) * spec.width * spec.height;
        for (int plane = 0; plane < spec.samplesPerPixel; ++plane) {
            QByteArray bytes = data.mid(plane * planeBytes, planeBytes);
            if (TIFFWriteEncodedStrip(tif, uint32_t(plane), bytes.data(), bytes.size()) < 0)
                return false;
        }
        return true;
    }
    const int rows = spec.rowsPerStrip > 0 ? spec.rowsPerStrip : spec.height;
    // Strip k starts at row k * rows. For example, height 4 with 3 rows per strip writes strips of
    // 3 rows and then 1 row.
    for (int first = 0, strip = 0; first < spec.height; first += rows, ++strip) {
        QByteArray bytes = data.mid(first * rowBytes, std::min(rows, spec.height - first) * rowBytes);
        if (TIFFWriteEncodedStrip(tif, uint32_t(strip), bytes.data(), bytes.size()) < 0)
            return false;
    }
    return true;
}

bool writeExif(TIFF *tif, const TiffSpec &spec)
{
    uint64_t exifOffset = 0;
    // The main directory is written before the EXIF one is created. The EXIF offset is then stored
    // in directory 0, and that directory is rewritten.
    if (!TIFFWriteDirectory(tif) || TIFFCreateEXIFDirectory(tif) != 0)
        return false;
    // Setting only FNumber gives an EXIF directory with no exposure time.
    const bool field = spec.exifWithoutExposure ? TIFFSetField(tif, EXIFTAG_FNUMBER, 2.8)
                                                : TIFFSetField(tif, EXIFTAG_EXPOSURETIME, spec.exifSeconds);
    return field && TIFFWriteCustomDirectory(tif, &exifOffset) && TIFFSetDirectory(tif, 0)
           && TIFFSetField(tif, TIFFTAG_EXIFIFD, exifOffset) && TIFFRewriteDirectory(tif);
}

void putLE16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void putLE32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// These tags are written as SHORT, and any other tag without text becomes LONG.
bool isShortTag(quint16 tag)
{
    switch (tag) {
    case TIFFTAG_BITSPERSAMPLE:
    case TIFFTAG_COMPRESSION:
    case TIFFTAG_PHOTOMETRIC:
    case TIFFTAG_SAMPLESPERPIXEL:
    case TIFFTAG_PLANARCONFIG:
    case TIFFTAG_SAMPLEFORMAT:
        return true;
    default:
        return false;
    }
}

} // namespace

bool writeTiff(const QString &path, const TiffSpec &spec)
{
    // The mode wb or wl sets big- or little-endian byte order for the file.
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), spec.bigEndian ? "wb" : "wl");
    if (!tif)
        return false;
    bool ok = setCommonTags(tif, spec) && writePixels(tif, spec, spec.data);
    if (ok && (spec.exifSeconds >= 0 || spec.exifWithoutExposure))
        ok = writeExif(tif, spec);
    if (ok && spec.secondDirectory) {
        // The second directory repeats the same tags, with every sample byte set to 0xFF.
        ok = TIFFWriteDirectory(tif) && setCommonTags(tif, spec)
             && writePixels(tif, spec, QByteArray(spec.data.size(), char(0xFF)));
    }
    // The file is flushed even after a failure and then closed; the result requires both steps to
    // succeed.
    ok = TIFFFlush(tif) && ok;
    TIFFClose(tif);
    return ok;
}

QByteArray rawTiff(const QList<RawTiffEntry> &entries, const QByteArray &pixelBytes)
{
    QList<RawTiffEntry> sorted = entries;
    // Entries are sorted because a TIFF directory lists its tags in ascending order.
    std::sort(sorted.begin(), sorted.end(), [](const RawTiffEntry &a, const RawTiffEntry &b) { return a.tag < b.tag; });
    // The header is II, 42 and a directory offset of 8. Then come the count, 12-byte entries and a
    // zero next offset, so pixels start at 14 + 12n.
    QByteArray b("II");
    putLE16(b, 42);
    putLE32(b, 8);
    putLE16(b, quint16(sorted.size()));
    for (const RawTiffEntry &e : sorted) {
        putLE16(b, e.tag);
        if (e.textBytes > 0) {
            putLE16(b, TIFF_ASCII);
            putLE32(b, e.textBytes);
            putLE32(b, e.value);
        } else if (isShortTag(e.tag)) {
            putLE16(b, TIFF_SHORT);
            putLE32(b, 1);
            // A SHORT value sits in the first half of the 4-byte value field, padded with a zero
            // short.
            putLE16(b, quint16(e.value));
            putLE16(b, 0);
        } else {
            putLE16(b, TIFF_LONG);
            putLE32(b, 1);
            putLE32(b, e.value);
        }
    }
    putLE32(b, 0);
    return b + pixelBytes;
}

QByteArray tiffWithLines(const QByteArray &lines)
{
    // Sets width 4, height lines/8 + 1 and 16 bits per sample. For example, 20 bytes of lines
    // gives height 3; the pixels are the lines framed by newlines.
    return rawTiff({{256, 4}, {257, quint32(lines.size() / 8 + 1)}, {258, 16}}, '\n' + lines + '\n');
}

QByteArray itexFile(const ItexSpec &spec)
{
    // fileType 0 gives 1 byte per pixel, 1 or 2 give 2 bytes, and anything larger gives 4.
    const int bytes = spec.fileType == 0 ? 1 : spec.fileType <= 2 ? 2 : 4;
    QByteArray b("IM");
    putLE16(b, quint16(spec.comment.size()));
    putLE16(b, quint16(spec.width));
    putLE16(b, quint16(spec.height));
    putLE16(b, quint16(spec.originX));
    putLE16(b, quint16(spec.originY));
    putLE16(b, quint16(spec.fileType));
    putLE16(b, quint16(spec.frameCountField < 0 ? spec.frames : spec.frameCountField));
    // The 16 header bytes plus 48 zero bytes make 64 before the comment.
    b.append(48, '\0');
    b.append(spec.comment);
    for (int k = 0; k < spec.frames; ++k) {
        // Every frame after the first is preceded by 64 zero bytes.
        if (k > 0)
            b.append(64, '\0');
        for (int y = 0; y < spec.height; ++y) {
            for (int x = 0; x < spec.width; ++x) {
                // For example, frame 1, pixel (2, 3) holds 132, and 1-byte pixels keep only the
                // low 8 bits.
                const quint32 v = quint32(100 * k + 10 * y + x);
                if (bytes == 1)
                    b.append(char(v & 0xFF));
                else if (bytes == 2)
                    putLE16(b, quint16(v));
                else
                    putLE32(b, v);
            }
        }
    }
    return b;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Succeeds only when every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace fixtures

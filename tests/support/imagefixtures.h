#pragma once

// Image files written at test time: TIFFs of every layout through libtiff,
// ITEX files and hand-built hostile TIFFs as raw bytes.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstring>

namespace fixtures {

// Samples in host byte order, as libtiff takes them for writing.
template <typename T>
QByteArray samples(const QList<T> &values)
{
    QByteArray bytes(qsizetype(values.size() * sizeof(T)), Qt::Uninitialized);
    std::memcpy(bytes.data(), values.constData(), size_t(bytes.size()));
    return bytes;
}

struct TiffSpec {
    int width = 5;
    int height = 4;
    int bitsPerSample = 16;
    int samplesPerPixel = 1;
    int sampleFormat = 1; // TIFF SampleFormat; 0 writes no tag
    bool planarSeparate = false;
    bool bigEndian = false;
    bool tiled = false;    // 16 x 16 tiles
    int compression = 1;   // TIFF Compression
    int rowsPerStrip = 0;  // 0: one strip
    double exifSeconds = -1; // < 0: no EXIF directory
    bool exifWithoutExposure = false;
    bool secondDirectory = false; // a second image of the same size, all samples 0xFF bytes
    // width x height pixels of samplesPerPixel samples, rows from the top;
    // planar-separate files take the first plane's share of it per plane.
    QByteArray data;
};

bool writeTiff(const QString &path, const TiffSpec &spec);

// A 16-bit little-endian TIFF built byte by byte from one directory's entries,
// so that tags can lie about the data. Every entry is one SHORT or LONG, or
// with `textBytes`, an ASCII value of that many bytes at file offset `value`.
struct RawTiffEntry {
    quint16 tag;
    quint32 value;
    quint32 textBytes = 0;
};
QByteArray rawTiff(const QList<RawTiffEntry> &entries, const QByteArray &pixelBytes);

// A small TIFF whose pixel bytes hold `lines`: an image picked by mistake
// where a text file was asked for, some of whose "lines" read as numbers.
QByteArray tiffWithLines(const QByteArray &lines);

struct ItexSpec {
    int width = 4;
    int height = 3;
    int fileType = 1; // 0: 1 byte a pixel, 1/2: 2, 3/4: 4
    int originX = 0;
    int originY = 0;
    int frameCountField = -1; // < 0: the number of frames given
    QByteArray comment;
    // Frame k, pixel (x, y) holds 100 k + 10 y + x; 0 frames write the header
    // and comment alone.
    int frames = 1;
};
QByteArray itexFile(const ItexSpec &spec);

bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace fixtures

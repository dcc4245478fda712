/*
 * Tests the image loaders behind TiffData::load and the TiffWriter by writing small files into one
 * temporary folder and loading them back. The fixtures build TIFF files in three ways: through
 * libtiff, byte by byte with rawTiff and rawEntries, or as ITEX and text images. Each slot ending
 * in _data fills the table that its namesake reads through QFETCH. A refused file is checked with
 * refusedWhole, so a failed load must leave no kind, pixels or sample type behind; pixel values
 * are checked one by one with compareAll against value(x, y). Expected debug lines are declared
 * with QTest::ignoreMessage, or collected by MessageCapture, before the call that prints them.
 */
#include "core/textfile.h"
#include "image/errpoints.h"
#include "image/tiffdata.h"
#include "image/tiffwriter.h"
#include "support/failingwrites.h"
#include "support/fifowatch.h"
#include "support/imagefixtures.h"
#include "support/messagecapture.h"
#include "support/readcount.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <tiffio.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

using fixtures::RawTiffEntry;
using fixtures::TiffSpec;

// Registers TiffSpec as a metatype so it can be a column type for QTest::addColumn and be read
// back with QFETCH.
Q_DECLARE_METATYPE(TiffSpec)

namespace {

// 5 x 4 values 1000 y + x + 0x1200: both bytes of every sample differ, so
// swapped bytes or transposed rows show.
QList<quint16> rampU16()
{
    QList<quint16> v;
    // Row-major with x fastest, the order compareAll checks in: (0, 0) is the smallest value,
    // 0x1200, and (4, 3) the largest, 0x1200 + 3000 + 4 = 0x1200 + 3004.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            v << quint16(1000 * y + x + 0x1200);
    return v;
}

// Widens each value to double so it can be compared with value(x, y); every 8-, 16- and 32-bit
// integer and every float converts without loss, and NaN stays NaN.
template <typename T>
QList<double> asDoubles(const QList<T> &values)
{
    QList<double> d;
    for (T v : values)
        d << double(v);
    return d;
}

// Default 5 x 4 strip image with one 16-bit sample per pixel. The rows use sampleFormat 1 for
// unsigned, 2 for signed and 3 for floating point; 0 is the row that leaves the tag out.
TiffSpec spec16(const QByteArray &data, int sampleFormat = 1)
{
    TiffSpec s;
    s.sampleFormat = sampleFormat;
    s.data = data;
    return s;
}

// The same for 32 bits per sample; there is no default format, so each caller picks unsigned,
// signed or float.
TiffSpec spec32(const QByteArray &data, int sampleFormat)
{
    TiffSpec s;
    s.bitsPerSample = 32;
    s.sampleFormat = sampleFormat;
    s.data = data;
    return s;
}

// A 16-bit strip image as raw bytes: 5 x 4 unless the entries say otherwise.
QList<RawTiffEntry> rawEntries(quint32 width, quint32 length, quint32 offset, quint32 byteCount, quint16 compression = 1)
{
    // Nine entries that the tests change by index: 2 is bits per sample, 3 samples per pixel and 7
    // rows per strip. Rows per strip equals the length, so the whole image is one strip of
    // byteCount bytes at offset.
    return {{TIFFTAG_IMAGEWIDTH, width},       {TIFFTAG_IMAGELENGTH, length},
            {TIFFTAG_BITSPERSAMPLE, 16},       {TIFFTAG_SAMPLESPERPIXEL, 1},
            {TIFFTAG_COMPRESSION, compression}, {TIFFTAG_PHOTOMETRIC, 1},
            {TIFFTAG_STRIPOFFSETS, offset},     {TIFFTAG_ROWSPERSTRIP, length},
            {TIFFTAG_STRIPBYTECOUNTS, byteCount}};
}

// Where the pixels of rawTiff() start with n entries.
quint32 rawPixelOffset(int n)
{
    // 8 bytes of file header, a 2-byte entry count, 12 bytes per entry and the 4-byte offset of
    // the next directory. With the nine entries of rawEntries this is 8 + 2 + 108 + 4 = 122.
    return quint32(8 + 2 + 12 * n + 4);
}

} // namespace

// A QtTest object: each private slot is one test, and a slot ending in _data supplies the rows its
// namesake runs once each.
class TestImageReaders : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for the whole run, removed with the object. Tests reuse file names in
    // it, so each row overwrites the file of the row before.
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }

    // Writes the text as UTF-8. On failure it returns an empty path instead of the file name.
    QString writeText(const QString &name, const QString &text)
    {
        const QString p = path(name);
        return fixtures::writeFile(p, text.toUtf8()) ? p : QString();
    }

    // The load fails and leaves no pixels behind.
    static bool refusedWhole(const QString &p, int frame = 0)
    {
        TiffData img;
        // A fresh object is used, so the checks see only what the failed load itself left, not
        // what an earlier load left.
        return !img.load(p, nullptr, frame) && img.kind == TiffData::NoData && img.pixelBytes() == 0
               && img.sampleType() == TiffData::SampleType::None;
    }

    static void compareAll(const TiffData &img, const QList<double> &expected)
    {
        // Checked first, so the loop can't index past expected. A failing QCOMPARE returns only
        // from this helper, and QtTest still marks the test as failed.
        QCOMPARE(qsizetype(img.width) * img.height, expected.size());
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                QCOMPARE(img.value(x, y), expected.at(y * img.width + x));
    }

private slots:
    void dispatchByFirstBytes_data()
    {
        // Each row's bytes are not a loadable image; message is the one debug line the load must
        // print, or empty if it prints none.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Starts with the little-endian TIFF signature, so it is handled as TIFF and fails with
        // the reader's error 1, since 14 bytes hold no directory.
        QTest::newRow("14 bytes") << QByteArray("II*\0abcdefghij", 14) << QStringLiteral("Error on reading file (1)");
        // A GIF header is not one of the formats read, and it is refused without a message.
        QTest::newRow("a GIF") << QByteArray("GIF89a\x01\0\x01\0\0\0\0\0\0\0\0\0", 18) << QString();
        // Differs from the text-image marker of the other rows in its last letter, so it is not
        // read as a text image and prints nothing.
        QTest::newRow("text that is no image") << QByteArray("#VOLK-CTImX and more text") << QString();
    }

    void dispatchByFirstBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString p = path(QStringLiteral("odd.bin"));
        QVERIFY(fixtures::writeFile(p, bytes));
        TiffData img;
        // Collects every debug line of the load so the whole list can be compared, including when
        // it is empty.
        MessageCapture capture;
        QVERIFY(!img.load(p, nullptr, 0));
        const QStringList expected =
            message.isEmpty() ? QStringList() : QStringList{QStringLiteral("%1 \"%2\"").arg(message, p)};
        QCOMPARE(capture.messages(), expected);
        QCOMPARE(img.kind, TiffData::NoData);
    }

    void missingFile()
    {
        const QString p = path(QStringLiteral("nothing.tif"));
        // Declared before the load: ignoreMessage matches the next such message, and the test
        // fails if that message never comes.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Can not open (1) \"%1\"").arg(p)));
        TiffData img;
        QVERIFY(!img.load(p, nullptr, 0));
    }

    // The size a loader weighs files by before it reads their pixels.
    void imageFileSizeFromTheHeader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        TiffSpec tiff;
        tiff.width = 7;
        tiff.height = 3;
        tiff.data = QByteArray(7 * 3 * 2, '\x01');
        const QString tiffPath = path(QStringLiteral("sized.tif"));
        // A failed QVERIFY here ends the data function early.
        QVERIFY(fixtures::writeTiff(tiffPath, tiff));
        QFile tiffFile(tiffPath);
        QVERIFY(tiffFile.open(QIODevice::ReadOnly));
        QTest::newRow("TIFF") << tiffFile.readAll() << QSize(7, 3);
        fixtures::ItexSpec itex;
        itex.width = 6;
        itex.height = 2;
        itex.frames = 3;
        QTest::newRow("ITEX, three frames") << fixtures::itexFile(itex) << QSize(6, 2);
        // The ranges give a width of 13 - 10 + 1 = 4 and a height of 1 - 0 + 1 = 2; eight pixel
        // lines fill it.
        QTest::newRow("text image")
            << QByteArray("#VOLK-CTImg\n# RANGE_X0 = 10\n# RANGE_X1 = 13\n# RANGE_Y0 = 0\n# RANGE_Y1 = 1\n"
                          "0 0 1\n0 0 1\n0 0 1\n0 0 1\n0 0 1\n0 0 1\n0 0 1\n0 0 1\n")
            << QSize(4, 2);
        // A header width of 0 gives an invalid QSize, not 0 x 4.
        QTest::newRow("width zero") << fixtures::rawTiff(rawEntries(0, 4, rawPixelOffset(9), 40), QByteArray(40, 'x'))
                                    << QSize();
        QTest::newRow("no image") << QByteArray("GIF89a\x01\0\x01\0\0\0\0\0\0\0\0\0", 18) << QSize();
    }

    void imageFileSizeFromTheHeader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        const QString p = path(QStringLiteral("header.bin"));
        QVERIFY(fixtures::writeFile(p, bytes));
        // Keeps the readers' debug output for the failing rows out of the log.
        const MessageCapture quiet;
        QCOMPARE(imageFileSize(p), size);
        // A missing file also gives an invalid size.
        QCOMPARE(imageFileSize(path(QStringLiteral("nothing.tif"))), QSize());
    }

    void tiffLayouts_data()
    {
        QTest::addColumn<TiffSpec>("spec");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("minValue");
        QTest::addColumn<double>("maxValue");

        const QList<quint16> ramp = rampU16();
        // The ramp spans 0x1200 to 0x1200 + 3004; every row that loads is checked pixel by pixel
        // and by this range.
        QTest::newRow("unsigned 16") << spec16(fixtures::samples(ramp)) << true << int(TiffData::Tiff16)
                                     << asDoubles(ramp) << double(0x1200) << double(0x1200 + 3004);

        // With sampleFormat 0 the tag is left out, and the reader falls back to unsigned.
        TiffSpec noFormat = spec16(fixtures::samples(ramp), 0);
        QTest::newRow("no sample format tag reads unsigned")
            << noFormat << true << int(TiffData::Tiff16) << asDoubles(ramp) << double(0x1200) << double(0x1200 + 3004);

        TiffSpec big = spec16(fixtures::samples(ramp));
        big.bigEndian = true;
        QTest::newRow("big-endian 16") << big << true << int(TiffData::Tiff16) << asDoubles(ramp) << double(0x1200)
                                       << double(0x1200 + 3004);

        // Three rows per strip on four rows gives one full strip and one strip of a single row.
        TiffSpec strips = spec16(fixtures::samples(ramp));
        strips.rowsPerStrip = 3;
        QTest::newRow("strips of 3 rows") << strips << true << int(TiffData::Tiff16) << asDoubles(ramp)
                                          << double(0x1200) << double(0x1200 + 3004);

        // LZW with one row per strip: five strips, each decoded by the codec.
        TiffSpec lzw = spec16(fixtures::samples(ramp));
        lzw.compression = COMPRESSION_LZW;
        lzw.rowsPerStrip = 1;
        QTest::newRow("compressed 16") << lzw << true << int(TiffData::Tiff16) << asDoubles(ramp) << double(0x1200)
                                       << double(0x1200 + 3004);

        // -32768 and -1 are the first two pixels and the rest are 100 * i, up to 1900 at i = 19.
        // Read as unsigned, -1 would be 65535, so a lost sign shows.
        QList<qint16> signedValues;
        for (int i = 0; i < 20; ++i)
            signedValues << qint16(i == 0 ? -32768 : i == 1 ? -1 : 100 * i);
        QTest::newRow("signed 16") << spec16(fixtures::samples(signedValues), 2) << true << int(TiffData::Tiff16)
                                   << asDoubles(signedValues) << -32768.0 << 1900.0;

        // Half-float bit patterns: 0x3C00 is 1, 0xC000 is -2, 0x7BFF is 65504 (the largest finite
        // half) and 0x0001 is 2^-24 (the smallest subnormal). The other 15 pixels are +0.
        QList<quint16> halfBits(20, 0);
        halfBits[0] = 0x3C00;
        halfBits[1] = 0xC000;
        halfBits[2] = 0x7BFF;
        halfBits[3] = 0x0001;
        halfBits[4] = 0x7C00; // +infinity: left out of the range
        QList<double> halves(20, 0.0);
        halves[0] = 1.0;
        halves[1] = -2.0;
        halves[2] = 65504.0;
        halves[3] = std::ldexp(1.0, -24);
        halves[4] = std::numeric_limits<double>::infinity();
        QTest::newRow("half float") << spec16(fixtures::samples(halfBits), 3) << true << int(TiffData::Tiff16) << halves
                                    << -2.0 << 65504.0;

        // Nineteen samples of 7 and one with only the top bit set. Read as unsigned, that one is
        // 2147483648, the maximum; read as signed, it is -2147483648, the minimum, and 7 becomes
        // the maximum.
        QList<quint32> bits32(20, 7);
        bits32[0] = 0x80000000u;
        QTest::newRow("unsigned 32") << spec32(fixtures::samples(bits32), 1) << true << int(TiffData::Tiff32)
                                     << asDoubles(bits32) << 7.0 << 2147483648.0;
        QList<double> signed32 = asDoubles(bits32);
        signed32[0] = -2147483648.0;
        QTest::newRow("signed 32") << spec32(fixtures::samples(bits32), 2) << true << int(TiffData::Tiff32) << signed32
                                   << -2147483648.0 << 7.0;

        // -1 + 0.25 * i runs from -1 to 3.75. Pixel 5, which would be 0.25, is NaN: it is expected
        // back as NaN but kept out of the minimum and maximum.
        QList<float> floats;
        for (int i = 0; i < 20; ++i)
            floats << (i == 5 ? std::numeric_limits<float>::quiet_NaN() : 0.25f * float(i) - 1.0f);
        QList<double> floatValues = asDoubles(floats);
        TiffSpec bigFloat = spec32(fixtures::samples(floats), 3);
        bigFloat.bigEndian = true;
        QTest::newRow("big-endian float, NaN left out of the range")
            << bigFloat << true << int(TiffData::Tiff32) << floatValues << -1.0 << 3.75;

        // Each pixel stores two 16-bit samples, and the first is the low half. Pixel i reads as (i
        // + 1) + 65536 * 2i, from 1 at i = 0 to 20 + 65536 * 38 at i = 19.
        QList<quint16> pairs;
        QList<double> pairValues;
        for (int i = 0; i < 20; ++i) {
            pairs << quint16(i + 1) << quint16(2 * i);
            pairValues << double(i + 1) + 65536.0 * (2 * i);
        }
        TiffSpec twoSamples = spec16(fixtures::samples(pairs));
        twoSamples.samplesPerPixel = 2;
        QTest::newRow("two 16-bit samples read as one 32-bit value")
            << twoSamples << true << int(TiffData::Tiff32) << pairValues << 1.0 << 20.0 + 65536.0 * 38;

        // Two 8-bit samples combine the same way into one 16-bit value, i + 256, from 256 to 275.
        QList<quint8> bytePairs;
        QList<double> bytePairValues;
        for (int i = 0; i < 20; ++i) {
            bytePairs << quint8(i) << quint8(1);
            bytePairValues << double(i) + 256.0;
        }
        TiffSpec twoBytes;
        twoBytes.bitsPerSample = 8;
        twoBytes.samplesPerPixel = 2;
        twoBytes.data = fixtures::samples(bytePairs);
        QTest::newRow("two 8-bit samples read as one 16-bit value")
            << twoBytes << true << int(TiffData::Tiff16) << bytePairValues << 256.0 << 275.0;

        // One 8-bit sample per pixel is a layout the reader refuses.
        TiffSpec eightBit;
        eightBit.bitsPerSample = 8;
        eightBit.data = QByteArray(20, 'x');
        QTest::newRow("8-bit refused") << eightBit << false << int(TiffData::NoData) << QList<double>() << 0.0 << 0.0;

        // Three 16-bit samples make 48 bits per pixel and 5 * 4 * 6 = 120 bytes; refused.
        TiffSpec three = spec16(QByteArray(120, 'x'));
        three.samplesPerPixel = 3;
        QTest::newRow("three 16-bit samples refused")
            << three << false << int(TiffData::NoData) << QList<double>() << 0.0 << 0.0;

        // A format code outside 1 to 3 is refused even though the 16-bit data itself is valid.
        QTest::newRow("sample format 4 refused") << spec16(fixtures::samples(ramp), 4) << false << int(TiffData::NoData)
                                                 << QList<double>() << 0.0 << 0.0;
    }

    void tiffLayouts()
    {
        QFETCH(TiffSpec, spec);
        QFETCH(bool, ok);
        QFETCH(int, kind);
        QFETCH(QList<double>, values);
        QFETCH(double, minValue);
        QFETCH(double, maxValue);

        const QString p = path(QStringLiteral("layout.tif"));
        QVERIFY(fixtures::writeTiff(p, spec));
        TiffData img;
        QCOMPARE(img.load(p, nullptr, 0), ok);
        QCOMPARE(int(img.kind), kind);
        // A refused row must also leave no sample type behind.
        if (!ok) {
            QCOMPARE(img.sampleType(), TiffData::SampleType::None);
            return;
        }
        QCOMPARE(img.width, 5);
        QCOMPARE(img.height, 4);
        QCOMPARE(img.fileName, p);
        // 16-bit rows need 5 * 16 / 8 = 10 bytes per row; 32-bit rows need 20.
        QCOMPARE(img.scanLineSize, quint32(5 * img.bitsPerPixel / 8));
        // These files carry no EXIF, so the exposure is the 100 ms default.
        QCOMPARE(img.exposureMs, 100.0);
        QCOMPARE(img.originX, 0);
        compareAll(img, values);
        QCOMPARE(img.minValue, minValue);
        QCOMPARE(img.maxValue, maxValue);
        QVERIFY(!img.displayImage); // built on the GUI thread when needed
    }

    // The value range over an image long enough for every path of the scan,
    // extremes placed anywhere, non-finite floats left out.
    void valueRange_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("sampleFormat");
        QTest::newRow("u16") << 16 << 1;
        QTest::newRow("i16") << 16 << 2;
        QTest::newRow("half") << 16 << 3;
        QTest::newRow("u32") << 32 << 1;
        QTest::newRow("i32") << 32 << 2;
        QTest::newRow("float") << 32 << 3;
    }

    void valueRange()
    {
        QFETCH(int, bits);
        QFETCH(int, sampleFormat);
        // 37 * 11 = 407 samples, an odd count.
        const int w = 37, h = 11;
        // Seeded per row, so every run draws the same bytes and a failure can be repeated.
        std::mt19937 gen(quint32(bits * 10 + sampleFormat));
        TiffSpec spec;
        spec.width = w;
        spec.height = h;
        spec.bitsPerSample = bits;
        spec.sampleFormat = sampleFormat;
        for (int trial = 0; trial < 20; ++trial) {
            // Random bytes cover the whole value range; for floats, some of them can be NaN or
            // infinite by themselves.
            QByteArray data(w * h * bits / 8, '\0');
            for (char &c : data)
                c = char(gen());
            // In half precision 0x7C00 is +infinity and 0xFE00 is a NaN. Odd i places an infinity
            // and even i a NaN; positions may repeat.
            if (sampleFormat == 3 && trial % 2) { // some NaN and infinities among the samples
                for (int i = 0; i < 5; ++i) {
                    const int at = int(gen() % quint32(w * h));
                    if (bits == 16)
                        reinterpret_cast<quint16 *>(data.data())[at] = i % 2 ? 0x7C00 : 0xFE00;
                    else
                        reinterpret_cast<float *>(data.data())[at] = i % 2 ? -INFINITY : NAN;
                }
            }
            spec.data = data;
            const QString p = path(QStringLiteral("range.tif"));
            QVERIFY(fixtures::writeTiff(p, spec));
            TiffData img;
            QVERIFY(img.load(p, nullptr, 0));
            // The expected range is taken from value(), so this checks that the stored minimum and
            // maximum agree with the pixels as read, finite values only.
            double lo = INFINITY, hi = -INFINITY;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const double v = img.value(x, y);
                    if (std::isfinite(v)) {
                        lo = std::min(lo, v);
                        hi = std::max(hi, v);
                    }
                }
            }
            QCOMPARE(img.minValue, lo);
            QCOMPARE(img.maxValue, hi);
        }
    }

    void exposureFromExif_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("withoutExposure");
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<double>("ms");
        // ms is the seconds times 1000, so 0.05 s gives 50. Both rows with -1 expect the 100 ms
        // default.
        QTest::newRow("0.05 s") << 0.05 << false << false << 50.0;
        QTest::newRow("big-endian 0.25 s") << 0.25 << false << true << 250.0;
        QTest::newRow("EXIF without exposure") << -1.0 << true << false << 100.0;
        QTest::newRow("no EXIF") << -1.0 << false << false << 100.0;
    }

    void exposureFromExif()
    {
        QFETCH(double, seconds);
        QFETCH(bool, withoutExposure);
        QFETCH(bool, bigEndian);
        QFETCH(double, ms);
        TiffSpec spec = spec16(fixtures::samples(rampU16()));
        spec.exifSeconds = seconds;
        spec.exifWithoutExposure = withoutExposure;
        spec.bigEndian = bigEndian;
        const QString p = path(QStringLiteral("exif.tif"));
        QVERIFY(fixtures::writeTiff(p, spec));
        TiffData img;
        QVERIFY(img.load(p, nullptr, 0));
        // The EXIF tag holds only single precision, so 0.05 s is compared as a float.
        QCOMPARE(float(img.exposureMs), float(ms)); // EXIF keeps single precision
        compareAll(img, asDoubles(rampU16())); // the rows are the image directory's
    }

    void onlyTheFirstDirectoryIsRead()
    {
        TiffSpec spec = spec16(fixtures::samples(rampU16()));
        // A second directory follows the first; the pixels must still be the first directory's
        // ramp.
        spec.secondDirectory = true;
        const QString p = path(QStringLiteral("two.tif"));
        QVERIFY(fixtures::writeTiff(p, spec));
        TiffData img;
        QVERIFY(img.load(p, nullptr, 0));
        compareAll(img, asDoubles(rampU16()));
    }

    void hostileTiffs_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: built by libtiff from `spec`
        QTest::addColumn<TiffSpec>("spec");

        const QByteArray pixels(40, '\x11');
        // Pixels right after the nine entries, at byte 122.
        const quint32 at = rawPixelOffset(9);
        // Each raw row is 5 x 4 at 16 bits, 40 bytes, apart from the one field its name says is
        // wrong.
        QTest::newRow("strip offset past the end") << fixtures::rawTiff(rawEntries(5, 4, 100000, 40), pixels)
                                                   << TiffSpec();
        // Only 20 of the claimed 40 bytes are present.
        QTest::newRow("strip shorter than it claims") << fixtures::rawTiff(rawEntries(5, 4, at, 40), pixels.left(20))
                                                      << TiffSpec();
        // 4000000 bytes claimed, 30 present.
        QTest::newRow("byte count past the end, data short")
            << fixtures::rawTiff(rawEntries(5, 4, at, 4000000), pixels.left(30)) << TiffSpec();
        // 0x80000000 rows does not fit in an int.
        QTest::newRow("length beyond the int range") << fixtures::rawTiff(rawEntries(5, 0x80000000u, at, 40), pixels)
                                                     << TiffSpec();
        // 100000 rows of 10 bytes claim about 1 MB from a file of a few hundred bytes.
        QTest::newRow("length larger than the file") << fixtures::rawTiff(rawEntries(5, 100000, at, 40), pixels)
                                                     << TiffSpec();
        QTest::newRow("width zero") << fixtures::rawTiff(rawEntries(0, 4, at, 40), pixels) << TiffSpec();
        QList<RawTiffEntry> oneOffset = rawEntries(5, 4, at, 40);
        oneOffset[7].value = 1; // rows per strip: four strips, with one offset and one count given
        QTest::newRow("fewer strips than rows need") << fixtures::rawTiff(oneOffset, pixels) << TiffSpec();
        // 65535 * 65535 pixels claimed from 40 compressed bytes.
        QTest::newRow("compressed, larger than any codec makes")
            << fixtures::rawTiff(rawEntries(65535, 65535, at, 40, COMPRESSION_LZW), pixels) << TiffSpec();

        // Tiles instead of strips are refused.
        TiffSpec tiled = spec16(fixtures::samples(rampU16()));
        tiled.tiled = true;
        QTest::newRow("tiled") << QByteArray() << tiled;

        // Two samples kept in separate planes, 80 bytes, are refused, unlike the interleaved
        // two-sample row of tiffLayouts, which loads.
        TiffSpec planar = spec16(QByteArray(80, '\x22'));
        planar.samplesPerPixel = 2;
        planar.planarSeparate = true;
        QTest::newRow("separate sample planes") << QByteArray() << planar;
    }

    void hostileTiffs()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TiffSpec, spec);
        const QString p = path(QStringLiteral("hostile.tif"));
        QVERIFY(bytes.isEmpty() ? fixtures::writeTiff(p, spec) : fixtures::writeFile(p, bytes));
        QVERIFY(refusedWhole(p));
    }

    // Both counts go up to 65535; their product overflowed an int.
    void bitsTimesSamplesBeyondAnInt()
    {
        QList<RawTiffEntry> entries = rawEntries(5, 4, rawPixelOffset(9), 40);
        entries[2].value = 65535; // bits per sample
        entries[3].value = 65535; // samples per pixel
        const QString p = path(QStringLiteral("wide.tif"));
        QVERIFY(fixtures::writeFile(p, fixtures::rawTiff(entries, QByteArray(40, '\x11'))));
        // 65535 * 65535 = 4294836225 is printed whole, above the int maximum of 2147483647, so the
        // product is formed in a wider type before the check.
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("Bits per pixel not supported 4294836225 \"%1\"").arg(p)));
        QVERIFY(refusedWhole(p));
    }

    void imageBeyondThePixelLimit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("size");

        // 4 GiB of pixels, which 1 MiB of deflate data could claim to unpack to.
        const QByteArray packed(1 << 20, '\x11');
        // 65535 * 32768 = 2147450880 pixels, against the limit of 268435456 (2^28) named in the
        // message.
        QTest::newRow("TIFF") << fixtures::rawTiff(rawEntries(65535, 32768, rawPixelOffset(9), quint32(packed.size()),
                                                              COMPRESSION_ADOBE_DEFLATE),
                                                   packed)
                              << "65535 x 32768";
        // 65535 * 8192 = 536862720 pixels, twice the limit. frames 0 writes only the header, while
        // the header field claims one frame.
        fixtures::ItexSpec itex;
        itex.width = 65535;
        itex.height = 8192;
        itex.fileType = 0;
        itex.frames = 0;
        itex.frameCountField = 1;
        QTest::newRow("ITEX") << fixtures::itexFile(itex) << "65535 x 8192";
        // 20000 * 20000 = 400000000 pixels, from a text header followed by a single pixel line.
        QTest::newRow("text") << QByteArray("#VOLK-CTImg\n# RANGE_X0 = 0\n# RANGE_X1 = 19999\n# RANGE_Y0 = 0\n"
                                            "# RANGE_Y1 = 19999\n0 0 1\n")
                              << "20000 x 20000";
    }

    void imageBeyondThePixelLimit()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, size);
        const QString p = path(QStringLiteral("huge.img"));
        QVERIFY(fixtures::writeFile(p, bytes));
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Image too large: %1 pixels, at most 268435456 are read \"%2\"")
                                                        .arg(size, p)));
        QVERIFY(refusedWhole(p));
    }

    // The readers neither hang on a pipe nor read a device for ever.
    void pipeIsNotOpened()
    {
        const QString p = path(QStringLiteral("pipe"));
        // A named pipe that no writer feeds; opening it for reading would wait for a writer.
        FifoWatch pipe(p);
        QVERIFY(pipe.created());
        const QByteArray notRegular = QStringLiteral("Not a regular file, not read: \"%1\"").arg(p).toUtf8();
        // Each call below prints the message once and each ignoreMessage covers only one message,
        // so it is declared again before every call.
        QTest::ignoreMessage(QtDebugMsg, notRegular.constData());
        QVERIFY(refusedWhole(p));
        TiffData img;
        QTest::ignoreMessage(QtDebugMsg, notRegular.constData());
        QVERIFY(!img.readTiff(p));
        QTest::ignoreMessage(QtDebugMsg, notRegular.constData());
        QVERIFY(!img.readText(p));
        QTest::ignoreMessage(QtDebugMsg, notRegular.constData());
        // The frame counter falls back to 1 here, as it does for other files it cannot read.
        QCOMPARE(::itexFrameCount(p), 1);
        QVERIFY(!pipe.stopAndCheckBlocked());
    }

    void truncatedTiffFailsWhole()
    {
        const QString p = path(QStringLiteral("cut.tif"));
        QList<quint16> data(64 * 64, 500);
        // 64 * 64 * 2 = 8192 bytes of pixels; 2000 bytes are then cut from the end.
        QVERIFY(TiffWriter().write(p, 64, 64, data.constData()));
        QFile f(p);
        QVERIFY(f.resize(f.size() - 2000)); // the pixels come before the directory
        QVERIFY(refusedWhole(p));
    }

    void readersRepairWithTheirList()
    {
        const QString p = path(QStringLiteral("bad.tif"));
        TiffSpec spec = spec16(fixtures::samples(rampU16()));
        QVERIFY(fixtures::writeTiff(p, spec));
        ErrPoints list;
        // Point (2, 1) holds 0x1200 + 1002 in the ramp.
        list.addPoint({2, 1});
        TiffData unused;
        QVERIFY(unused.load(p, &list, 0));
        QCOMPARE(unused.value(2, 1), double(0x1200 + 1002)); // use flag clear: untouched

        list.use = true;
        TiffData repaired;
        QVERIFY(repaired.load(p, &list, 0));
        // The image keeps the address of the caller's list, so the list must stay alive while the
        // image uses it.
        QCOMPARE(repaired.errPoints, &list);
        QCOMPARE(repaired.value(2, 1), double(0x1200 + 1002)); // the ramp's mean is its centre
        list.clear();
        list.addPoint({0, 0});
        list.use = true;
        // The same object loads again, and this load replaces the pixels of the first.
        QVERIFY(repaired.load(p, &list, 0));
        // The corner has three neighbours: (1, 0) = 0x1201, (0, 1) = 0x1200 + 1000 and (1, 1) =
        // 0x1201 + 1000. Their sum 15826 / 3 = 5275.33 is truncated to 5275.
        QCOMPARE(repaired.value(0, 0), std::trunc((0x1201 + 0x1200 + 1000 + 0x1201 + 1000) / 3.0));
        QCOMPARE(repaired.minValue, double(0x1200)); // the range is the file's, from before the repair
    }

    void itexExposure_data()
    {
        QTest::addColumn<QByteArray>("comment");
        QTest::addColumn<double>("ms");
        // The exposure comes from the ExposureTime= item of the comma-separated comment; the other
        // items are skipped.
        QTest::newRow("ms") << QByteArray("Mode=1,ExposureTime=20 ms,Gain=2") << 20.0;
        // A number alone is seconds: 0.5 s gives 500 ms.
        QTest::newRow("one word is seconds") << QByteArray("ExposureTime=0.5") << 500.0;
        // 200 us is 0.2 ms.
        QTest::newRow("us") << QByteArray("ExposureTime=200 us,") << 0.2;
        // Spaces around the number and the unit are skipped: 3 s gives 3000 ms.
        QTest::newRow("s") << QByteArray("ExposureTime= 3  s ,x") << 3000.0;
        // An unknown unit leaves the number as ms.
        QTest::newRow("unknown unit stays ms") << QByteArray("ExposureTime=2 sec") << 2.0;
        QTest::newRow("units are case-sensitive") << QByteArray("ExposureTime=5 US") << 5.0;
        QTest::newRow("no item") << QByteArray("Gain=2") << 100.0;
        // An item that is present but empty, not a number or not finite gives 0, whereas a missing
        // item or a missing comment keeps the 100 ms default.
        QTest::newRow("empty item") << QByteArray("ExposureTime=,Gain=2") << 0.0;
        QTest::newRow("no number") << QByteArray("ExposureTime=abc ms") << 0.0;
        QTest::newRow("not finite") << QByteArray("ExposureTime=inf") << 0.0;
        QTest::newRow("no comment") << QByteArray() << 100.0;
    }

    void itexExposure()
    {
        QFETCH(QByteArray, comment);
        QFETCH(double, ms);
        fixtures::ItexSpec spec;
        spec.comment = comment;
        const QString p = path(QStringLiteral("exp.img"));
        QVERIFY(fixtures::writeFile(p, fixtures::itexFile(spec)));
        TiffData img;
        QVERIFY(img.load(p, nullptr, 0));
        QCOMPARE(img.exposureMs, ms);
    }

    void itexFrames_data()
    {
        // As the rows pair them, fileType 0 is 8-bit, 1 and 2 are 16-bit and 3 is 32-bit.
        // bytesPerPixel is the file's, while 8-bit frames come back as Itex16.
        QTest::addColumn<int>("fileType");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("bytesPerPixel");
        QTest::newRow("16-bit frame 0") << 1 << 1 << 0 << int(TiffData::Itex16) << 2;
        QTest::newRow("16-bit frame 2 of 3") << 2 << 3 << 2 << int(TiffData::Itex16) << 2;
        QTest::newRow("32-bit frame 1 of 2") << 3 << 2 << 1 << int(TiffData::Itex32) << 4;
        QTest::newRow("8-bit frame 1 widened") << 0 << 2 << 1 << int(TiffData::Itex16) << 1;
    }

    void itexFrames()
    {
        QFETCH(int, fileType);
        QFETCH(int, frames);
        QFETCH(int, frame);
        QFETCH(int, kind);
        QFETCH(int, bytesPerPixel);
        fixtures::ItexSpec spec;
        spec.width = 7;
        spec.height = 5;
        spec.fileType = fileType;
        spec.frames = frames;
        spec.originX = 12;
        spec.originY = 34;
        // A bare number: 0.02 s, which gives 20 ms.
        spec.comment = "ExposureTime=0.02";
        const QString p = path(QStringLiteral("frames.his"));
        QVERIFY(fixtures::writeFile(p, fixtures::itexFile(spec)));
        // The frame count read from the header on its own.
        QCOMPARE(::itexFrameCount(p), frames);
        TiffData img;
        QVERIFY(img.load(p, nullptr, frame));
        QCOMPARE(int(img.kind), kind);
        QCOMPARE(int(img.bytesPerPixel), bytesPerPixel);
        QCOMPARE(img.frameIndex, frame);
        QCOMPARE(img.originX, 12);
        QCOMPARE(img.originY, 34);
        QCOMPARE(img.exposureMs, 20.0);
        // Fixture pixels are 100 * frame + 10 * y + x, cut to the sample width. Frame 1 of the
        // 8-bit file gives 100 to 146, frame 2 of the 16-bit file 200 to 246.
        QList<double> expected;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                expected << double((100 * frame + 10 * y + x) & (bytesPerPixel == 1 ? 0xFF : 0xFFFF));
        compareAll(img, expected);
        // The pattern grows with x and y, so the first pixel is the minimum and the last the
        // maximum.
        QCOMPARE(img.minValue, expected.first());
        QCOMPARE(img.maxValue, expected.last());
    }

    void itexFrameOffset()
    {
        fixtures::ItexSpec spec;
        // A 16-bit frame of 512 * 512 pixels takes 524288 bytes.
        spec.width = spec.height = 512;
        spec.comment = QByteArray(40, 'c');
        spec.frames = 3;
        const QString p = path(QStringLiteral("big.his"));
        QVERIFY(fixtures::writeFile(p, fixtures::itexFile(spec)));
        TiffData img;
        // readItexHeader works from frameIndex, so it is set before the call.
        img.frameIndex = 2;
        // 1048808 is the 2 * 524288 = 1048576 bytes of the two earlier frames plus 232 bytes, so
        // the offset grows by at least one full frame per index.
        QCOMPARE(img.readItexHeader(p), qint64(1048808));
        QVERIFY(img.load(p, nullptr, 2));
        // Pixel (511, 511) of frame 2 is 200 + 5110 + 511 = 5821, the last pixel of that frame.
        QCOMPARE(img.value(511, 511), double(200 + 5110 + 511));
    }

    void itexCutInTheLastRow()
    {
        fixtures::ItexSpec spec;
        QByteArray bytes = fixtures::itexFile(spec);
        // One byte short of the last row; the first message gives the expected height 3 and width
        // 4.
        bytes.chop(1);
        const QString p = path(QStringLiteral("cut.img"));
        QVERIFY(fixtures::writeFile(p, bytes));
        QTest::ignoreMessage(QtDebugMsg, "invalid file size. expected (h,w) =  3 4");
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Error on reading (3) \"%1\"").arg(p)));
        QVERIFY(refusedWhole(p));
    }

    void hostileItex_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("frame");
        fixtures::ItexSpec zeroWidth;
        zeroWidth.width = 0;
        QTest::newRow("width 0") << fixtures::itexFile(zeroWidth) << 0;
        fixtures::ItexSpec unknownType;
        unknownType.fileType = 7;
        QTest::newRow("unknown file type") << fixtures::itexFile(unknownType) << 0;
        fixtures::ItexSpec manyFrames;
        manyFrames.frameCountField = 65535;
        // The header claims 65535 frames and frame 2 is asked for, beyond what the file holds.
        QTest::newRow("65535 frames in a small file") << fixtures::itexFile(manyFrames) << 2;
        fixtures::ItexSpec huge;
        huge.width = huge.height = 65535;
        huge.fileType = 3;
        huge.frames = 0; // the header alone
        huge.frameCountField = 1;
        // 65535 * 65535 * 4 bytes, about 16 GiB, claimed by a header that only 4096 bytes follow.
        QTest::newRow("frame of 16 GiB in a small file") << fixtures::itexFile(huge) + QByteArray(4096, '\1') << 0;
        fixtures::ItexSpec longComment;
        longComment.comment = QByteArray(100, 'c');
        QByteArray lying = fixtures::itexFile(longComment);
        // Cut to 90 bytes, inside the 100-byte comment.
        lying.truncate(90);
        QTest::newRow("comment longer than the file") << lying << 0;
        QTest::newRow("negative frame") << fixtures::itexFile(fixtures::ItexSpec()) << -1;
    }

    void hostileItex()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, frame);
        const QString p = path(QStringLiteral("hostile.img"));
        QVERIFY(fixtures::writeFile(p, bytes));
        QVERIFY(refusedWhole(p, frame));
    }

    void itexHeaderTooShort()
    {
        const QString p = path(QStringLiteral("short.img"));
        QVERIFY(fixtures::writeFile(p, QByteArray("IM\0\0\4", 5)));
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Error on reading (4) \"%1\"").arg(p)));
        TiffData img;
        // Five bytes can't hold the header: 0 is returned and error 4 is logged.
        QCOMPARE(img.readItexHeader(p), qint64(0));
    }

    void itexRepairInDetectorCoordinates()
    {
        fixtures::ItexSpec spec;
        spec.originX = 100;
        spec.originY = 50;
        const QString p = path(QStringLiteral("origin.img"));
        QVERIFY(fixtures::writeFile(p, fixtures::itexFile(spec)));
        ErrPoints list;
        // (100, 50) is pixel (0, 0) of the frame once the origin is subtracted; (5, 5) lies
        // outside the frame.
        list.addPoint({100, 50});
        list.addPoint({5, 5});
        list.use = true;
        TiffData img;
        QVERIFY(img.load(p, &list, 0));
        // Pixel (0, 0) becomes the mean of its neighbours 1, 10 and 11: trunc(22 / 3) = 7.
        QCOMPARE(img.value(0, 0), std::trunc((1 + 10 + 11) / 3.0));
        // (1, 0) keeps its value 1.
        QCOMPARE(img.value(1, 0), 1.0);
    }

    void frameCount_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("count");
        fixtures::ItexSpec five;
        five.frames = 5;
        QTest::newRow("five frames") << fixtures::itexFile(five) << 5;
        // A file that is too short, or not ITEX, counts as one frame.
        QTest::newRow("shorter than 40 bytes") << fixtures::itexFile(five).left(39) << 1;
        QTest::newRow("not ITEX") << QByteArray(64, 'x') << 1;
    }

    void frameCount()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, count);
        const QString p = path(QStringLiteral("count.his"));
        QVERIFY(fixtures::writeFile(p, bytes));
        QCOMPARE(::itexFrameCount(p), count);
    }

    void itexFrameCountOfMissingFile()
    {
        const QString p = path(QStringLiteral("gone.his"));
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("Check File Type (ITEX):: Can not open \"%1\"").arg(p)));
        QCOMPARE(::itexFrameCount(p), 1);
    }

    void textImage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QList<double>>("values"); // the first pixels; the rest are 0

        // Keys match in any letter case and other keys are ignored. The ranges give a width of 12
        // - 10 + 1 = 3 and a height of 2.
        const QString header = QStringLiteral(
            "#VOLK-CTImg 1.0\n# RANGE_X0 = 10\n# range_x1 = 12\n# RANGE_Y0 = 0\n# Range_Y1 = 1\n# other = 5\n");
        // Each line fills the next pixel in file order; the first two columns, all 0 here, do not
        // place it. The third column is scaled by 500: 1 gives 500 and 0.01 gives 5, while -3, a
        // missing column, abc and nan each give 0.
        QTest::newRow("values")
            << header + "0 0 1\n0 0 0.01\n0 0 -3\n0 0\n0 0 abc\n0 0 nan\n" << 3 << 2
            << QList<double>{500, 5, 0, 0, 0, 0};
        // 1e300 is beyond any float and inf is not finite, so both read 0; 4 gives 2000. The last
        // line has no newline.
        QTest::newRow("values no float holds read 0")
            << header + "0 0 1e300\n0 0 inf\n0 0 4\n0 0 0\n0 0 0\n0 0 0" << 3 << 2 << QList<double>{0, 0, 2000};
        // 5000 lines for 100 x 50 pixels; pixel i expects (i % 7) * 500.
        QString wide = QStringLiteral("#VOLK-CTImg\n# RANGE_X0 = 0\n# RANGE_X1 = 99\n# RANGE_Y0 = 0\n# RANGE_Y1 = 49\n");
        for (int i = 0; i < 5000; ++i)
            wide += QStringLiteral("%1 %2 %3\n").arg(i % 100).arg(i / 100).arg(i % 7);
        QList<double> wideValues;
        for (int i = 0; i < 5000; ++i)
            wideValues << 500.0 * (i % 7);
        QTest::newRow("100 x 50") << wide << 100 << 50 << wideValues;
    }

    void textImage()
    {
        QFETCH(QString, text);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QList<double>, values);
        const QString p = writeText(QStringLiteral("image.dat"), text);
        TiffData img;
        QVERIFY(img.load(p, nullptr, 0));
        QCOMPARE(img.kind, TiffData::Float32);
        QCOMPARE(img.width, w);
        QCOMPARE(img.height, h);
        QCOMPARE(img.exposureMs, 100.0);
        QList<double> expected = values;
        // Pixels past the listed values are expected to be 0.
        expected.resize(qsizetype(w) * h, 0.0);
        compareAll(img, expected);
    }

    void textImageRefused_data()
    {
        QTest::addColumn<QString>("ranges");
        // Equal bounds are refused.
        QTest::newRow("X0 equal to X1") << "# RANGE_X0 = 5\n# RANGE_X1 = 5\n# RANGE_Y0 = 0\n# RANGE_Y1 = 1\n";
        QTest::newRow("no ranges") << "# size = 5\n";
        // 2000000001 squared pixels claimed by a file of a few lines.
        QTest::newRow("far more pixels than bytes")
            << "# RANGE_X0 = 0\n# RANGE_X1 = 2000000000\n# RANGE_Y0 = 0\n# RANGE_Y1 = 2000000000\n";
        // 4000000001 columns, beyond the int range.
        QTest::newRow("width beyond int") << "# RANGE_X0 = -2000000000\n# RANGE_X1 = 2000000000\n# RANGE_Y0 = 0\n# RANGE_Y1 = 0\n";
        QTest::newRow("bound beyond int") << "# RANGE_X0 = 0\n# RANGE_X1 = 1e300\n# RANGE_Y0 = 0\n# RANGE_Y1 = 1\n";
        QTest::newRow("bound not finite") << "# RANGE_X0 = -inf\n# RANGE_X1 = 3\n# RANGE_Y0 = 0\n# RANGE_Y1 = 1\n";
    }

    void textImageRefused()
    {
        QFETCH(QString, ranges);
        const QString p = writeText(QStringLiteral("bad.dat"), "#VOLK-CTImg\n" + ranges + "0 0 1\n0 0 1\n0 0 1\n");
        QVERIFY(refusedWhole(p));
    }

    // A file that ends before the last pixel of its range (a write that
    // stopped) holds no whole image: nothing of it is handed on.
    void textImageCutShort_data()
    {
        QTest::addColumn<QString>("pixels");
        // The header below expects 3 * 2 = 6 pixel lines; each row holds fewer.
        QTest::newRow("no pixel line") << "";
        QTest::newRow("one of six") << "a b 2\n";
        QTest::newRow("five of six") << "0 0 1\n0 0 1\n0 0 1\n0 0 1\n0 0 1\n";
        QTest::newRow("five of six, the last without its end") << "0 0 1\n0 0 1\n0 0 1\n0 0 1\n0 0 1";
    }

    void textImageCutShort()
    {
        QFETCH(QString, pixels);
        const QString p = writeText(QStringLiteral("cut.dat"), QStringLiteral("#VOLK-CTImg\n# RANGE_X0 = 10\n# RANGE_X1 = 12\n"
                                                                             "# RANGE_Y0 = 0\n# RANGE_Y1 = 1\n")
                                                                   + pixels);
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("invalid file size. expected (h,w) =  2 3 \"%1\"").arg(p)));
        QVERIFY(refusedWhole(p));
    }

    void textImageLineTooLong()
    {
        const QString p = writeText(QStringLiteral("long.dat"), QStringLiteral("#VOLK-CTImg\n# RANGE_X0 = 0\n# RANGE_X1 = 2\n"
                                                                              "# RANGE_Y0 = 0\n# RANGE_Y1 = 1\n0 0 1\n")
                                                                    + QString(maxTextLineBytes + 1, u'5')
                                                                    + QStringLiteral("\n0 0 3\n0 0 4\n\n0 0 6\n"));
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Line 7 longer than 1048576 bytes, not read: \"%1\"").arg(p)));
        TiffData img;
        QVERIFY(img.load(p, nullptr, 0));
        // The long line and the empty line each take a pixel as 0, so 3, 4 and 6 keep their places
        // as 1500, 2000 and 3000.
        compareAll(img, {500, 0, 1500, 2000, 0, 3000});
    }

    // What the readers look at to tell a file's format and header is a
    // bounded head of it, however long a line or a tag the file claims; the
    // pixels of a text image are read from no more than they can need.
    void headsAreReadWithinABound_data()
    {
        QTest::addColumn<QByteArray>("head"); // the file's first bytes; 256 MiB of NUL bytes follow
        QTest::addColumn<bool>("loads");
        QTest::addColumn<qint64>("most"); // bytes read at most, for its facts and its load together
        constexpr qint64 mib = 1 << 20;
        QTest::newRow("text image, a header line that never ends")
            << QByteArray("#VOLK-CTImg 1.0\n# RANGE_X0 = 0") << false << mib;
        QTest::newRow("text image, a pixel line that never ends")
            << QByteArray("#VOLK-CTImg\n# RANGE_X0 = 0\n# RANGE_X1 = 1\n# RANGE_Y0 = 0\n# RANGE_Y1 = 1\n0 0 1") << false
            << 4 * mib;
        // Ten entries now, so the pixels start at 8 + 2 + 120 + 4 = 134.
        const quint32 pixelsAt = rawPixelOffset(10);
        QList<RawTiffEntry> entries = rawEntries(5, 4, pixelsAt, 40);
        // A description claimed to span 256 MiB starting right after the pixels; the image still
        // loads while no more than 9 MiB is read.
        entries << RawTiffEntry{TIFFTAG_IMAGEDESCRIPTION, pixelsAt + 40, quint32(256 * mib)};
        QTest::newRow("TIFF, a description of 256 MiB")
            << fixtures::rawTiff(entries, QByteArray(40, '\x11')) << true << 9 * mib;
    }

    void headsAreReadWithinABound()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, loads);
        QFETCH(qint64, most);
        const QString p = path(QStringLiteral("endless.img"));
        // The file is head.size() + 256 MiB long, so a reader that followed the claimed lengths
        // would read far past the bound.
        QVERIFY(writeSparseFile(p, head, head.size() + (qint64(256) << 20)));
        const MessageCapture quiet;
        const qint64 before = bytesReadSoFar();
        // A negative count would mean the counter is not available.
        QVERIFY(before >= 0);
        imageFileFacts(p);
        TiffData img;
        const bool loaded = img.load(p, nullptr, 0);
        const qint64 read = bytesReadSoFar() - before;
        // Removed before the checks, so a failing QVERIFY2, which returns at once, does not leave
        // the large file behind.
        QFile::remove(p);
        QVERIFY2(read <= most, qPrintable(QStringLiteral("%1 bytes read").arg(read)));
        QCOMPARE(loaded, loads);
    }

    void textHeaderCount()
    {
        const QString p = writeText(QStringLiteral("head.dat"),
                                    "#VOLK-CTImg\n# RANGE_X0 = 0\n#\n# RANGE_X1 = 1\n# RANGE_Y0 = 0\n# RANGE_Y1 = 1\n1 1 1\n");
        TiffData img;
        // Six lines come before the pixels, the bare # line among them, and readTextHeader returns
        // that count. The ranges give 1 - 0 + 1 = 2 in each direction.
        QCOMPARE(img.readTextHeader(p), 6);
        QCOMPARE(img.width, 2);
        QCOMPARE(img.height, 2);
    }

    void writerRoundTrip_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("strips");
        QTest::newRow("1 x 1") << 1 << 1 << 1;
        QTest::newRow("7 x 3") << 7 << 3 << 1;
        QTest::newRow("300 x 100, one strip") << 300 << 100 << 1;
        QTest::newRow("100 x 300, strips of 100 rows") << 100 << 300 << 3;
        QTest::newRow("10 x 25, a short last strip") << 10 << 25 << 3;
    }

    void writerRoundTrip()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, strips);
        QList<quint16> data(qsizetype(w) * h);
        // Random 16-bit values seeded by the size, so each row is repeatable and rows differ.
        std::mt19937 gen(quint32(w * 1000 + h));
        for (quint16 &v : data)
            v = quint16(gen());
        const QString p = path(QStringLiteral("written.tif"));
        QVERIFY(TiffWriter().write(p, w, h, data.constData()));

        TIFF *tif = TIFFOpen(QFile::encodeName(p).constData(), "rc"); // strips as stored, not chopped
        QVERIFY(tif);
        uint32_t rowsPerStrip = 0;
        uint16_t compression = 0, photometric = 0;
        TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        const uint32_t stripCount = TIFFNumberOfStrips(tif);
        // Room for one full strip: TIFFStripSize is rows per strip * w * 2 bytes, halved to a
        // count of samples.
        QList<quint16> second(qsizetype(TIFFStripSize(tif) / 2));
        // Single-strip rows skip the read; TIFFReadEncodedStrip returns the number of bytes read,
        // or -1 on error.
        const bool secondRead = strips < 2 || TIFFReadEncodedStrip(tif, 1, second.data(), -1) > 0;
        // Closed before the checks, because a failing check returns early and would leave the
        // handle open.
        TIFFClose(tif);
        // The writer puts w rows in a strip. 300 x 100 is one strip, 100 x 300 is three strips of
        // 100 rows, and 10 x 25 is strips of 10, 10 and 5 rows.
        QCOMPARE(rowsPerStrip, uint32_t(w));
        QCOMPARE(compression, uint16_t(COMPRESSION_NONE));
        QCOMPARE(photometric, uint16_t(PHOTOMETRIC_MINISBLACK));
        QCOMPARE(stripCount, uint32_t(strips));
        QVERIFY(secondRead);
        if (strips >= 2)
            QCOMPARE(second.first(), data.at(qsizetype(w) * w)); // the second strip starts w rows in

        TiffData img;
        QVERIFY(img.load(p, nullptr, 0));
        QCOMPARE(img.kind, TiffData::Tiff16);
        QCOMPARE(img.exposureMs, 100.0);
        compareAll(img, asDoubles(data));
    }

    void writerRefusesEmptyImages_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("width 0") << 0 << 4;
        QTest::newRow("height 0") << 4 << 0;
        QTest::newRow("negative height") << 4 << -2;
    }

    void writerRefusesEmptyImages()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        const quint16 data[16] = {};
        const QString p = path(QStringLiteral("empty.tif"));
        // Removed first, so the last check shows that neither call created the file.
        QFile::remove(p);
        QVERIFY(!TiffWriter().write(p, w, h, data));
        QVERIFY(!TiffWriter().writeDark(p, w, h));
        QVERIFY(!QFile::exists(p));
    }

    void writerFailsWhereNothingCanBeWritten()
    {
        const quint16 data[4] = {1, 2, 3, 4};
        // The folder does not exist, so the file can't be created there.
        QVERIFY(!TiffWriter().write(path(QStringLiteral("no/such/folder/x.tif")), 2, 2, data));
    }

    void writerFailingHalfWayKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("16-bit image") << "write";
        QTest::newRow("with exposure") << "writeWithExposure";
        QTest::newRow("flat image") << "writeFlat";
        QTest::newRow("picture") << "writePicture";
    }

    // A disk that fills up part way: the file under the name stays as it
    // was, byte for byte, and nothing is left beside it.
    void writerFailingHalfWayKeepsTheOldFile()
    {
        QFETCH(QString, call);
        // Each call gets its own folder, so one row's files can't affect another's.
        const QString folder = path("full-" + call);
        const QString p = QDir(folder).filePath(QStringLiteral("x.tif"));
        // Each file takes at least 8 KiB, twice the limit.
        const QList<quint16> data(64 * 64, 0x1234);
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // Picks the writer call named by the row; any other name writes the picture.
        const auto save = [&] {
            TiffWriter w;
            if (call == u"write")
                return w.write(p, 64, 64, data.constData());
            if (call == u"writeWithExposure")
                return w.writeWithExposure(p, 64, 64, data.constData(), 50);
            if (call == u"writeFlat")
                return w.writeFlat(p, 64, 64);
            return w.writePicture(p, picture);
        };
        const OldFiles old(folder, {QStringLiteral("x.tif")});
        QVERIFY(old.written());
        {
            // The limit holds only inside this block, so the second save below runs without it.
            const FileSizeLimit limit(4096);
            QVERIFY(limit.active());
            QVERIFY(!save());
        }
        QCOMPARE(old.changed(), QStringList());
        QCOMPARE(old.strays(), QStringList());
        // With room, the file is replaced.
        QVERIFY(save());
        // This time unchanged() is empty: the save replaced the old file.
        QCOMPARE(old.unchanged(), QStringList());
        QCOMPARE(old.strays(), QStringList());
    }

    void writerStoresTheExposure()
    {
        QList<quint16> data(12, 321);
        const QString p = path(QStringLiteral("exposed.tif"));
        QVERIFY(TiffWriter().writeWithExposure(p, 4, 3, data.constData(), 50));
        TiffData img;
        QVERIFY(img.load(p, nullptr, 0));
        QCOMPARE(float(img.exposureMs), 50.0f);
        compareAll(img, asDoubles(data));
    }

    void flatAndDark()
    {
        const QString flat = path(QStringLiteral("flat.tif"));
        const QString dark = path(QStringLiteral("dark.tif"));
        // Flat pixels are all 1 and dark pixels all 0, as the two compareAll calls below expect.
        QVERIFY(TiffWriter().writeFlat(flat, 3, 2));
        QVERIFY(TiffWriter().writeDark(dark, 3, 2));
        TiffData f, d;
        QVERIFY(f.load(flat, nullptr, 0));
        QVERIFY(d.load(dark, nullptr, 0));
        compareAll(f, QList<double>(6, 1.0));
        compareAll(d, QList<double>(6, 0.0));
    }

    void pathsOutsideLatin1()
    {
        // Japanese folder and file names, which Latin-1 can't encode; both the writer and the
        // loader must pass them through.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("データ")));
        const QString p = path(QStringLiteral("データ/画像_0001.tif"));
        const QList<quint16> data{1, 2, 3, 4, 5, 6};
        QVERIFY(TiffWriter().write(p, 3, 2, data.constData()));
        QVERIFY(QFile::exists(p));
        TiffData img;
        QVERIFY(img.load(p, nullptr, 0));
        compareAll(img, asDoubles(data));
    }
};

// Starts only a core application, so the tests need no display.
QTEST_GUILESS_MAIN(TestImageReaders)
#include "tst_imagereaders.moc"

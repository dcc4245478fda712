/*
 * Unit tests for TiffData's in-memory image. They cover allocation and its refusals, how each
 * storage kind and sample format converts a stored double, and reads and writes through the dx, dy
 * shift. They also cover box sums, one at a time and as running sums along a line, rectangle
 * means, and interpolation of a box sum across images at different energies. Bad pixels on an
 * ErrPoints list are repaired from their neighbours. Images come from makeImage through three
 * helpers: a constant fill, a ramp with known values used in the worked examples, and seeded noise
 * for comparing the sum functions against plain sums of value().
 */
#include "image/errpoints.h"
#include "image/tiffdata.h"
#include "sampleimages.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace {

// Builds a w by h image of one storage kind and sample format with every pixel set to fill. The
// pixel count is formed in qsizetype, so w * h is not computed in int. The rows of
// setValueConverts_data show formats 0, 1 and 2 as unsigned, signed and floating samples.
std::unique_ptr<TiffData> image(TiffData::StorageKind kind, int format, int w, int h, double fill = 0)
{
    return makeImage(kind, format, w, QList<double>(qsizetype(w) * h, fill));
}

// Pixel (x, y) holds 10 y + x + 1.
std::unique_ptr<TiffData> rampImage(int w, int h)
{
    // A 16-bit unsigned image holds these small whole numbers exactly; a 4 by 3 ramp runs from 1
    // at (0, 0) to 24 at (3, 2).
    auto img = image(TiffData::Tiff16, 0, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->setValue(x, y, 10 * y + x + 1);
    return img;
}

// Random quarters from -75 to 750 (as far as the sample type holds them).
std::unique_ptr<TiffData> noiseImage(int kind, int format, int w, int h, unsigned seed)
{
    auto img = image(TiffData::StorageKind(kind), format, w, h);
    // A fixed seed gives the same image on every run, so any failure repeats.
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> dist(-300, 3000);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->setValue(x, y, dist(gen) / 4.0);
    return img;
}

} // namespace

class TestTiffData : public QObject
{
    Q_OBJECT

private slots:
    void freshRecord()
    {
        TiffData img;
        QCOMPARE(img.kind, TiffData::NoData);
        QCOMPARE(img.errPoints, &globalErrPoints);
        QCOMPARE(img.exposureMs, 100.0);
        // The minimum starts at the largest double and the maximum at the lowest, which is an
        // empty range.
        QCOMPARE(img.minValue, DBL_MAX);
        QCOMPARE(img.maxValue, -DBL_MAX);
        // With no pixels, reads, box sums and area means all give 0.
        QCOMPARE(img.value(0, 0), 0.0);
        QCOMPARE(img.boxSum(0, 0, 5, 5), 0.0);
        QCOMPARE(img.areaMean(QRectF(0, 0, 3, 3)), 0.0);
        img.setValue(0, 0, 1); // nothing to store into
        QCOMPARE(img.pixelBytes(), 0);
    }

    void allocateRefusesWhatCannotBeHeld_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("zero width") << int(TiffData::Tiff16) << 0 << 0 << 5;
        QTest::newRow("negative height") << int(TiffData::Tiff16) << 0 << 5 << -1;
        // Format 3 lies outside the unsigned, signed and floating formats 0 to 2.
        QTest::newRow("unknown sample format") << int(TiffData::Tiff32) << 3 << 5 << 5;
        QTest::newRow("no data kind") << int(TiffData::NoData) << 0 << 5 << 5;
    }

    void allocateRefusesWhatCannotBeHeld()
    {
        QFETCH(int, kind);
        QFETCH(int, format);
        QFETCH(int, w);
        QFETCH(int, h);
        TiffData img;
        // Each refused row must leave the record as fresh: no kind, no sample type and zero reads.
        QVERIFY(!img.allocate(TiffData::StorageKind(kind), format, w, h));
        QCOMPARE(img.kind, TiffData::NoData);
        QCOMPARE(img.sampleType(), TiffData::SampleType::None);
        QCOMPARE(img.value(0, 0), 0.0);
    }

    void sixteenBitCostsTwoBytesAPixel()
    {
        const auto img = image(TiffData::Tiff16, 0, 300, 200);
        // Tiff16 stores two bytes a pixel, so 300 × 200 × 2 = 120000 bytes; the 32-bit float image
        // takes 240000.
        QCOMPARE(img->pixelBytes(), 300 * 200 * 2);
        const auto wide = image(TiffData::Tiff32, 2, 300, 200);
        QCOMPARE(wide->pixelBytes(), 300 * 200 * 4);
    }

    void valueInShiftedCoordinates()
    {
        auto img = rampImage(4, 3);
        // value(x, y) reads stored pixel (x - dx, y - dy); anything outside the stored grid reads
        // 0.
        QCOMPARE(img->value(0, 0), 1.0);
        QCOMPARE(img->value(3, 2), 24.0);
        QCOMPARE(img->value(-1, 0), 0.0);
        QCOMPARE(img->value(4, 0), 0.0);
        QCOMPARE(img->value(0, 3), 0.0);

        img->dx = 3;
        QCOMPARE(img->value(3, 0), 1.0); // stored (0, 0)
        QCOMPARE(img->value(0, 0), 0.0);
        img->dy = -1;
        // With dy = -1, (3, 0) maps to stored (0, 1), which holds 10 × 1 + 0 + 1 = 11.
        QCOMPARE(img->value(3, 0), 11.0); // stored (0, 1)

        // setValue uses the same shift, so this writes stored (0, 1), which is read back once the
        // shift is cleared.
        img->setValue(3, 0, 99);
        img->dx = img->dy = 0;
        QCOMPARE(img->value(0, 1), 99.0);
    }

    void extremeCoordinatesStayOutside()
    {
        auto img = rampImage(4, 3);
        img->dx = std::numeric_limits<int>::min();
        // Here x - dx is INT_MAX - INT_MIN, beyond int. The read must still fall outside the image
        // and give 0 rather than land on a stored pixel.
        QCOMPARE(img->value(std::numeric_limits<int>::max(), 0), 0.0);
        img->dx = 0;
        QCOMPARE(img->value(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()), 0.0);
    }

    void setValueConverts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("format");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("read");

        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Integer kinds truncate toward zero and then wrap, so -1 becomes 65535 in 16 unsigned
        // bits.
        QTest::newRow("u16 truncates") << int(TiffData::Tiff16) << 0 << 2.9 << 2.0;
        QTest::newRow("u16 wraps") << int(TiffData::Tiff16) << 0 << -1.0 << 65535.0;
        QTest::newRow("u16 NaN is 0") << int(TiffData::Tiff16) << 0 << nan << 0.0;
        QTest::newRow("i16 truncates toward zero") << int(TiffData::Tiff16) << 1 << -2.9 << -2.0;
        QTest::newRow("i16 wraps") << int(TiffData::Tiff16) << 1 << 32768.0 << -32768.0;
        // Above 2048, half precision steps by 2. 2049 lies halfway between 2048 and 2050 and goes
        // to 2048, whose last mantissa bit is even; 2051 goes to 2052 for the same reason.
        QTest::newRow("half rounds to even down") << int(TiffData::Tiff16) << 2 << 2049.0 << 2048.0;
        QTest::newRow("half rounds to even up") << int(TiffData::Tiff16) << 2 << 2051.0 << 2052.0;
        // 1e6 is above the largest finite half, 65504, so it becomes infinity.
        QTest::newRow("half overflows to infinity") << int(TiffData::Tiff16) << 2 << 1e6 << inf;
        // 4294967301 is 2^32 + 5, so 32-bit wrapping leaves 5. In the next row, 1e300 saturates at
        // the largest unsigned 32-bit value instead.
        QTest::newRow("u32 wraps") << int(TiffData::Tiff32) << 0 << 4294967301.0 << 5.0;
        QTest::newRow("u32 huge saturates before narrowing") << int(TiffData::Tiff32) << 0 << 1e300 << 4294967295.0;
        QTest::newRow("i32 truncates") << int(TiffData::Tiff32) << 1 << -7.5 << -7.0;
        QTest::newRow("float keeps single precision") << int(TiffData::Tiff32) << 2 << 0.1 << double(0.1f);
        // 70000.7 truncates to 70000, and 70000 - 65536 = 4464 in 16 bits; the 32-bit kind keeps
        // 70000.
        QTest::newRow("itex16") << int(TiffData::Itex16) << 0 << 70000.7 << 4464.0;
        QTest::newRow("itex32") << int(TiffData::Itex32) << 0 << 70000.7 << 70000.0;
        QTest::newRow("float32 beyond float range") << int(TiffData::Float32) << 2 << -1e300 << -inf;
    }

    void setValueConverts()
    {
        QFETCH(int, kind);
        QFETCH(int, format);
        QFETCH(double, stored);
        QFETCH(double, read);
        auto img = image(TiffData::StorageKind(kind), format, 2, 2);
        QVERIFY(img);
        img->setValue(1, 1, stored);
        QCOMPARE(img->value(1, 1), read);
        // Pixel (0, 0) must stay 0, so the write touches only the addressed sample.
        QCOMPARE(img->value(0, 0), 0.0);
    }

    void boxSumAtTheEdges()
    {
        const auto ones = image(TiffData::Tiff16, 0, 2, 2, 1);
        QCOMPARE(ones->boxSum(0, 0, 1, 1), 4.0);
        // A negative half width acts as its absolute value: (-1, -1) covers the same 3 by 3 box as
        // (1, 1), cut to the 2 by 2 image.
        QCOMPARE(ones->boxSum(0, 0, -1, -1), 4.0);
        QCOMPARE(ones->boxSum(5, 5, 1, 1), 0.0);
        // Half widths at the int limits must still clip to the image and sum all four ones.
        QCOMPARE(ones->boxSum(0, 0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()), 4.0);

        const auto ramp = rampImage(4, 3);
        // Half widths of 0 give the centre pixel alone: ramp (1, 1) holds 12.
        QCOMPARE(ramp->boxSum(1, 1, 0, 0), 12.0);
        // This covers row 2 from column 2 to column 4; column 4 is off the image, which leaves 23
        // + 24.
        QCOMPARE(ramp->boxSum(3, 2, 1, 0), 23.0 + 24.0);
    }

    // The typed sums equal the sum of value() over the box, for every sample
    // type, at the edges and with a shift.
    void boxSumMatchesPixelSum_data() { addSampleKindRows(); }

    void boxSumMatchesPixelSum()
    {
        QFETCH(int, kind);
        QFETCH(int, format);
        const int w = 13, h = 9;
        // The shift and centres reaching three pixels past each side put boxes partly, wholly or
        // not at all on the image. The reference sums value() over the box using absolute half
        // widths.
        auto img = noiseImage(kind, format, w, h, 7);
        img->dx = 2;
        img->dy = -1;
        for (int cy = -3; cy < h + 3; ++cy) {
            for (int cx = -3; cx < w + 3; ++cx) {
                // The third pair has a negative half width.
                for (const auto &[hx, hy] : {std::pair{0, 0}, std::pair{2, 1}, std::pair{-3, 4}}) {
                    double expected = 0;
                    for (int j = -std::abs(hy); j <= std::abs(hy); ++j)
                        for (int i = -std::abs(hx); i <= std::abs(hx); ++i)
                            expected += img->value(cx + i, cy + j);
                    QCOMPARE(img->boxSum(cx, cy, hx, hy), expected);
                }
            }
        }
    }

    // The running sums along a line give boxSum() exactly at every point:
    // boxes cut by the edges, half widths 0, 1 and 2, negative ones, boxes
    // wider than the image, lines starting or ending outside it.
    void boxSumsAlongMatchBoxSums_data() { addSampleKindRows(); }

    void boxSumsAlongMatchBoxSums()
    {
        QFETCH(int, kind);
        QFETCH(int, format);
        const int w = 11, h = 8;
        auto img = noiseImage(kind, format, w, h, 11);
        img->dx = -1;
        img->dy = 2;
        // Half widths include zero, negative values and boxes far wider (30) or taller (20) than
        // the 11 by 8 image.
        const std::pair<int, int> halves[] = {{0, 0}, {1, 2}, {2, 1}, {-2, 3}, {1, 20}, {30, 0}};
        for (const bool alongRow : {true, false}) {
            for (const auto &[hx, hy] : halves) {
                // Lines from -4 to 13 include rows and columns wholly off the shifted image.
                for (int line = -4; line < 14; ++line) {
                    // Each pair is a start and a count. They give a full line, one beginning 5
                    // pixels early and running past the end, a short inner run, a single point,
                    // and one entirely beyond the image.
                    for (const auto &[start, count] : {std::pair{0, 11}, {-5, 22}, {3, 4}, {9, 1}, {20, 3}}) {
                        const int x = alongRow ? start : line, y = alongRow ? line : start;
                        const QList<double> sums = img->boxSumsAlong(alongRow, x, y, count, hx, hy);
                        QCOMPARE(sums.size(), qsizetype(count));
                        for (int i = 0; i < count; ++i)
                            QCOMPARE(sums[i], alongRow ? img->boxSum(x + i, y, hx, hy) : img->boxSum(x, y + i, hx, hy));
                    }
                }
            }
        }
        // A count of 0 gives an empty list; an image with no data gives count zeros.
        QVERIFY(img->boxSumsAlong(true, 0, 0, 0, 1, 1).isEmpty());
        QCOMPARE(TiffData().boxSumsAlong(false, 0, 0, 2, 1, 1), QList<double>({0.0, 0.0}));
    }

    void areaMean_data()
    {
        QTest::addColumn<QRectF>("area");
        QTest::addColumn<double>("mean");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The fractional 0.9 sizes add no pixel, while width and height 1 span two pixels each. So
        // (1, 1, 1, 1) averages the 2 by 2 block 12, 13, 22, 23 to 17.5.
        QTest::newRow("fraction covers one pixel") << QRectF(0.5, 0.5, 0.9, 0.9) << 1.0;
        QTest::newRow("size counts one more pixel") << QRectF(1, 1, 1, 1) << (12.0 + 13 + 22 + 23) / 4;
        QTest::newRow("negative width") << QRectF(1, 1, -1, 1) << 0.0;
        QTest::newRow("past the bottom right: its one pixel on the image") << QRectF(3, 2, 1, 1) << 24.0;
        QTest::newRow("past the top left: its one pixel on the image") << QRectF(-1, -1, 1, 1) << 1.0;
        // Only the part on the image counts: this keeps pixels 13 and 14 of row 1 and averages
        // them to 13.5.
        QTest::newRow("past the right: its pixels on the image") << QRectF(2, 1, 5, 0) << (13.0 + 14) / 2;
        QTest::newRow("beside the image") << QRectF(4, 0, 2, 2) << 0.0;
        // NaN and coordinates beyond int range give 0; the huge rectangle ends at (0, 0) and still
        // gives 0.
        QTest::newRow("not a number") << QRectF(nan, 0, 1, 1) << 0.0;
        QTest::newRow("huge rectangle") << QRectF(-1e12, -1e12, 1e12, 1e12) << 0.0;
    }

    void areaMean()
    {
        QFETCH(QRectF, area);
        QFETCH(double, mean);
        const auto ramp = rampImage(4, 3);
        QCOMPARE(ramp->areaMean(area), mean);
    }

    void areaMeanFollowsTheShift()
    {
        auto ramp = rampImage(4, 3);
        ramp->dx = 1;
        // Shifted (1, 0) is stored (0, 0), which holds 1.
        QCOMPARE(ramp->areaMean(QRectF(1, 0, 0, 0)), 1.0);
        // Column 0 lies off the shifted image: the mean is over column 1.
        QCOMPARE(ramp->areaMean(QRectF(0, 0, 1, 0)), 1.0);
    }

    void boxSumAtEnergy_data()
    {
        QTest::addColumn<QList<double>>("energies");
        QTest::addColumn<QList<double>>("sums");
        QTest::addColumn<double>("e");
        QTest::addColumn<double>("expected");

        // With no images the result is 1.0.
        QTest::newRow("no images") << QList<double>{} << QList<double>{} << 5.0 << 1.0;
        QTest::newRow("one image") << QList<double>{100} << QList<double>{10} << 500.0 << 10.0;
        // Between two energies the sum is interpolated linearly: at 150 it is 10 + (150 - 100) ×
        // (20 - 10) / 100 = 15.
        QTest::newRow("between") << QList<double>{100, 200} << QList<double>{10, 20} << 150.0 << 15.0;
        // Outside the range the nearest pair is extended: at 50 the result is 10 - 50 × 0.1 = 5,
        // and at 300 it is 30.
        QTest::newRow("below extrapolates") << QList<double>{100, 200} << QList<double>{10, 20} << 50.0 << 5.0;
        QTest::newRow("above extrapolates") << QList<double>{100, 200} << QList<double>{10, 20} << 300.0 << 30.0;
        QTest::newRow("at the last energy") << QList<double>{100, 200} << QList<double>{10, 20} << 200.0 << 20.0;
        // Two images at the same energy have no slope, and they give the mean of their sums, 15,
        // at any energy.
        QTest::newRow("equal energies give the mean") << QList<double>{100, 100} << QList<double>{10, 20} << 70.0 << 15.0;
        // 3.5 lies between 3 and 4, giving 40 + 0.5 × 40 = 60. At 6, the last pair (4, 80), (5,
        // 160) extends to 240.
        QTest::newRow("search among five") << QList<double>{1, 2, 3, 4, 5} << QList<double>{10, 20, 40, 80, 160}
                                           << 3.5 << 60.0;
        QTest::newRow("at an inner energy") << QList<double>{1, 2, 3, 4, 5} << QList<double>{10, 20, 40, 80, 160}
                                            << 3.0 << 40.0;
        QTest::newRow("last pair above") << QList<double>{1, 2, 3, 4, 5} << QList<double>{10, 20, 40, 80, 160}
                                         << 6.0 << 240.0;
        // Descending and shuffled stacks must give the same results as sorted ones.
        QTest::newRow("descending order") << QList<double>{5, 4, 3, 2, 1} << QList<double>{160, 80, 40, 20, 10}
                                          << 3.5 << 60.0;
        QTest::newRow("descending, below") << QList<double>{200, 100} << QList<double>{20, 10} << 50.0 << 5.0;
        QTest::newRow("shuffled order") << QList<double>{3, 1, 5, 2, 4} << QList<double>{40, 10, 160, 20, 80}
                                        << 1.5 << 15.0;
    }

    void boxSumAtEnergy()
    {
        QFETCH(QList<double>, energies);
        QFETCH(QList<double>, sums);
        QFETCH(double, e);
        QFETCH(double, expected);
        QList<TiffData *> images;
        for (qsizetype i = 0; i < energies.size(); ++i) {
            // Each image is 1 by 1 and holds its sum, so a box sum with half widths 1 returns that
            // one pixel.
            auto img = image(TiffData::Float32, 2, 1, 1, sums.at(i));
            img->energy = energies.at(i);
            // release() passes ownership to the raw list, which deleteImages frees at the end.
            images << img.release();
        }
        const QList<TiffData *> loadOrder = images;
        // The leading :: picks the free function, which the slot of the same name would otherwise
        // hide.
        QCOMPARE(::boxSumAtEnergy(images, e, 0, 0, 1, 1), expected);
        QCOMPARE(images, loadOrder); // the stack itself is not reordered
        // Sorting first and calling the in-order variant must give the same result.
        QCOMPARE(boxSumAtEnergyInOrder(sortedByEnergy(images), e, 0, 0, 1, 1), expected);
        deleteImages(images);
        // deleteImages also empties the list it frees.
        QVERIFY(images.isEmpty());
    }

    void sortedByEnergyIsStable()
    {
        QList<TiffData *> images;
        for (double e : {2.0, 1.0, 2.0, 1.0}) {
            images << new TiffData;
            images.last()->energy = e;
        }
        const QList<TiffData *> sorted = sortedByEnergy(images);
        // Equal energies keep their input order: the two 1.0 images at indices 1 and 3 come first,
        // then the 2.0 images at 0 and 2.
        QCOMPARE(sorted, (QList<TiffData *>{images[1], images[3], images[0], images[2]}));
        deleteImages(images);
    }

    void repairUsesGoodNeighbours_data()
    {
        QTest::addColumn<QList<QPoint>>("bad");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<double>("repaired");

        // The ramp's pixel (x, y) holds 10 y + x + 1; 16-bit samples keep the
        // mean truncated.
        QTest::newRow("corner takes its three neighbours") << QList<QPoint>{{0, 0}} << QPoint(0, 0)
                                                           << std::trunc((2.0 + 11 + 12) / 3);
        // Corner (0, 0) averages 2, 11 and 12 to 8.33, stored as 8. On the bottom row, (1, 2)
        // averages its five neighbours 11, 12, 13, 21 and 23 to exactly 16.
        QTest::newRow("bottom row takes nothing from below") << QList<QPoint>{{1, 2}} << QPoint(1, 2)
                                                             << (11.0 + 21 + 12 + 23 + 13) / 5;
        // (1, 1) has eight neighbours, but (2, 1) is also bad. That leaves 1, 2, 3, 11, 21, 22 and
        // 23, a sum of 83 and a mean of 11.86, stored as 11.
        QTest::newRow("bad neighbours are left out") << QList<QPoint>{{1, 1}, {2, 1}} << QPoint(1, 1)
                                                     << std::trunc((1.0 + 11 + 21 + 2 + 22 + 3 + 23) / 7);
        // When the whole 3 by 3 block around (1, 1) is bad, the repaired value is 0.
        QTest::newRow("no good neighbour gives 0")
            << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}} << QPoint(1, 1)
            << 0.0;
    }

    void repairUsesGoodNeighbours()
    {
        QFETCH(QList<QPoint>, bad);
        QFETCH(QPoint, pixel);
        QFETCH(double, repaired);
        auto ramp = rampImage(4, 3);
        ErrPoints list;
        for (const QPoint &p : bad)
            list.addPoint(p);
        list.use = true;
        // The image keeps a pointer to this local list for the rest of the test.
        ramp->errPoints = &list;
        const double before = ramp->value(3, 0); // never listed
        ramp->repairErrPoints();
        QCOMPARE(ramp->value(pixel.x(), pixel.y()), repaired);
        QCOMPARE(ramp->value(3, 0), before);
    }

    void repairCountsInDetectorCoordinates()
    {
        auto ramp = rampImage(4, 3);
        // Listed points are in detector coordinates. With origin (100, 50), stored (0, 0) is
        // detector (100, 50), and the image covers detector columns 100 to 103 and rows 50 to 52.
        ramp->originX = 100;
        ramp->originY = 50;
        ErrPoints list;
        list.addPoint({100, 50});
        list.addPoint({5, 5}); // outside this part of the detector
        list.use = true;
        ramp->errPoints = &list;
        ramp->repairErrPoints();
        // Only (0, 0) changes, to the corner mean of 8; every other pixel keeps its ramp value.
        QCOMPARE(ramp->value(0, 0), std::trunc((2.0 + 11 + 12) / 3));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                if (x || y)
                    QCOMPARE(ramp->value(x, y), 10.0 * y + x + 1);
    }

    void neighbourMeanHonoursTheUseFlag()
    {
        auto ramp = rampImage(4, 3);
        ErrPoints list;
        list.addPoint({0, 1});
        ramp->errPoints = &list;
        // With use unset the list is ignored: neighbours 2, 11 and 12 average to 25 / 3,
        // unrounded, since neighbourMean returns a double.
        QCOMPARE(ramp->neighbourMean(0, 0), (2.0 + 11 + 12) / 3);
        list.use = true;
        // With use set, the listed (0, 1), which holds 11, drops out and leaves (2 + 12) / 2 = 7.
        QCOMPARE(ramp->neighbourMean(0, 0), (2.0 + 12) / 2);
        // Without a list, no neighbour is left out.
        ramp->errPoints = nullptr;
        QCOMPARE(ramp->neighbourMean(0, 0), (2.0 + 11 + 12) / 3);
        ramp->dx = 1;
        QCOMPARE(ramp->neighbourMean(1, 0), (2.0 + 11 + 12) / 3); // shifted (1, 0) is stored (0, 0)
    }

    void repairOfManyPointsKeepsEveryOther()
    {
        // Every other pixel of a chequerboard is bad: each bad pixel takes the
        // mean of its good (edge-sharing) neighbours only.
        const int n = 64;
        auto img = image(TiffData::Itex32, 0, n, n, 7);
        ErrPoints list;
        for (int y = 0; y < n; ++y)
            for (int x = (y % 2); x < n; x += 2) {
                img->setValue(x, y, 1000);
                list.addPoint({x, y});
            }
        list.use = true;
        img->errPoints = &list;
        // Each bad pixel's edge-sharing neighbours are good and hold 7, while its diagonal ones
        // are listed. A mean over good neighbours therefore restores 7 everywhere, and any 1000
        // left behind or mixed in fails the check.
        img->repairErrPoints();
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                QCOMPARE(img->value(x, y), 7.0);
    }
};

// Expands to a main() that creates a non-GUI application object and runs every slot of
// TestTiffData.
QTEST_GUILESS_MAIN(TestTiffData)
#include "tst_tiffdata.moc"

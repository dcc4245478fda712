/*
 * Tests for the colour tables, their index lookups, the plot colour palette, image buffer helpers
 * and ColorMapper, which turns sample values into gray or heat pixels. A value first becomes a
 * fraction of the mapper's value range, then a fraction of the window low..high, and is then
 * clamped and cut into a table index. The helper definedIndex restates that chain in plain
 * doubles. The bin-edge tests bisect over the ordered set of all doubles to land on each point
 * where the index changes. There they compare ColorMapper's index, put and putRow against
 * definedIndex.
 */
#include "render/colormap.h"
#include "render/colorscale.h"
#include "render/colortables.h"

#include <QtTest>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// Each heatTable row holds red, green and blue in that order.
QColor heatColor(int k)
{
    return QColor(heatTable[k][0], heatTable[k][1], heatTable[k][2]);
}

// The table index of value v as the colour pipeline defines it, evaluated
// step by step in doubles: the fraction of the display range, the fraction of
// the window, clamped into 0..1 (a non-number to 0), cut into 256 gray steps
// or 766 heat steps.
int definedIndex(int mode, double vmin, double vmax, double low, double high, double v)
{
    const double t = (v - vmin) / (vmax - vmin);
    double u = (t - low) / (high - low);
    // A NaN fails u > 0 and becomes 0 here, before the upper clamp. For u = 0.5, gray gives
    // trunc(128) = 128 and heat gives trunc(383) = 383. For u = 1, gray's 256 is clamped to 255,
    // while heat keeps 766 as its last entry.
    u = u > 0 ? u : 0;
    u = u < 1 ? u : 1;
    if (mode == HeatMode)
        return std::clamp(int(std::trunc(u * 766)), 0, 766);
    return std::clamp(int(std::trunc(u * 256)), 0, 255);
}

// Doubles in their order as unsigned integers, for bisecting over every
// double: negative ones have their bits flipped, positive ones the sign set.
std::uint64_t orderKey(double d)
{
    constexpr std::uint64_t sign = std::uint64_t(1) << 63;
    const auto bits = std::bit_cast<std::uint64_t>(d);
    // Flipping every bit of a negative double reverses its magnitude order and clears the sign, so
    // negatives sort below every positive, whose key has the sign bit set. -0.0 and +0.0 get
    // adjacent keys.
    return bits & sign ? ~bits : bits | sign;
}

double fromOrderKey(std::uint64_t k)
{
    constexpr std::uint64_t sign = std::uint64_t(1) << 63;
    // A set sign bit marks a key from a non-negative double, so clearing that bit restores its
    // bits. Otherwise the whole key was flipped and is flipped back.
    return std::bit_cast<double>(k & sign ? k & ~sign : ~k);
}

// The first double at or above a where pred holds, pred being false at a and
// true at b and switching once in between.
template <typename Pred>
double firstWhere(double a, double b, Pred pred)
{
    std::uint64_t lo = orderKey(a);
    std::uint64_t hi = orderKey(b);
    // Invariant: pred is false at lo and true at hi. Halving the key gap ends in at most 64
    // rounds, leaving hi as the first double where pred holds.
    while (hi - lo > 1) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        (pred(fromOrderKey(mid)) ? hi : lo) = mid;
    }
    return fromOrderKey(hi);
}

} // namespace

class TestColorTables : public QObject
{
    Q_OBJECT

private slots:
    void plotColorIsBlackBeforeInit();
    void tables();
    void lookups_data();
    void lookups();
    void colorLookupFor();
    void plotColors();
    void strides();
    void allocImgBuf();
    void newQImageWrapsBuffer();
    void mapperThroughWindow_data();
    void mapperThroughWindow();
    void mapperWritesAndAdvances();
    void mapperValueRange();
    void uniformRangeShowsLowestFraction();
    void rowMatchesSingleValues_data();
    void rowMatchesSingleValues();
    void indexOnEdges_data();
    void indexOnEdges();
    void indexAtBinEdges_data();
    void indexAtBinEdges();
    void wholeNumbersIndexAsDefined_data();
    void wholeNumbersIndexAsDefined();
};

void TestColorTables::plotColorIsBlackBeforeInit()
{
    // This must run before plotColors calls initColorTables. Slots run in declaration order, which
    // is why this one is declared first.
    QCOMPARE(plotColor(0), QColor(0, 0, 0));
}

void TestColorTables::tables()
{
    QCOMPARE(grayTable.size(), size_t(256));
    QCOMPARE(grayTable[0], uchar(0));
    QCOMPARE(grayTable[128], uchar(128));
    QCOMPARE(grayTable[255], uchar(255));

    // The 767 heat entries ramp red in 0..255, green in 256..510 and blue in 511..765, and entry
    // 766 repeats white.
    QCOMPARE(heatTable.size(), size_t(767));
    QCOMPARE(heatColor(0), QColor(0, 0, 0));
    QCOMPARE(heatColor(255), QColor(255, 0, 0));
    QCOMPARE(heatColor(256), QColor(255, 1, 0));
    QCOMPARE(heatColor(510), QColor(255, 255, 0));
    QCOMPARE(heatColor(511), QColor(255, 255, 1));
    QCOMPARE(heatColor(765), QColor(255, 255, 255));
    QCOMPARE(heatColor(766), QColor(255, 255, 255));
}

void TestColorTables::lookups_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("gray");
    QTest::addColumn<int>("heat");

    QTest::newRow("0") << 0.0 << 0 << 0;
    QTest::newRow("0.5") << 0.5 << 128 << 383;
    // 0.999 x 256 is 255.7 and 0.999 x 766 is 765.2, so both truncate to the entry just below the
    // top.
    QTest::newRow("just below 1") << 0.999 << 255 << 765;
    QTest::newRow("1") << 1.0 << 255 << 766;
    QTest::newRow("below 0 clamps") << -0.3 << 0 << 0;
    QTest::newRow("above 1 clamps") << 7.0 << 255 << 766;
    QTest::newRow("NaN is first") << notANumber << 0 << 0;
    // Non-finite fractions take index 0 rather than clamping, +inf included.
    QTest::newRow("+inf is first") << inf << 0 << 0;
    QTest::newRow("-inf is first") << -inf << 0 << 0;
}

void TestColorTables::lookups()
{
    QFETCH(double, t);
    QFETCH(int, gray);
    QFETCH(int, heat);
    QCOMPARE(grayAt(t), &grayTable[gray]);
    QCOMPARE(heatAt(t), heatTable[heat].data());
}

void TestColorTables::colorLookupFor()
{
    QVERIFY(::colorLookupFor(GrayMode) == &grayAt);
    QVERIFY(::colorLookupFor(HeatMode) == &heatAt);
    // Any other mode value yields a null function pointer.
    QVERIFY(::colorLookupFor(QImage::Format_RGB32) == nullptr);
    // heatAt(0.5) is (255, 128, 0).
    const uchar* c = ::colorLookupFor(HeatMode)(0.5);
    QCOMPARE(QColor(c[0], c[1], c[2]), QColor(255, 128, 0));
}

void TestColorTables::plotColors()
{
    initColorTables();
    QCOMPARE(::plotColors.size(), 9);
    QCOMPARE(plotColor(0), QColor(255, 0, 0));
    QCOMPARE(plotColor(8), QColor(0, 200, 255));
    // Indices wrap modulo the nine colours: 10 gives entry 1 and -1 gives entry 8.
    QCOMPARE(plotColor(10), QColor(0, 255, 0));
    QCOMPARE(plotColor(-1), QColor(0, 200, 255));
    QVERIFY(currentColorBar == nullptr);
}

void TestColorTables::strides()
{
    QCOMPARE(lineBytes(0), 0);
    // lineBytes rounds a byte count up to a multiple of four, so 5 becomes 8. Heat uses 3 bytes
    // per pixel, so width 5 needs 15 bytes and a 16-byte stride.
    QCOMPARE(lineBytes(5), 8);
    QCOMPARE(lineBytes(8), 8);
    QCOMPARE(bytesPerPixel(HeatMode), 3);
    QCOMPARE(bytesPerPixel(GrayMode), 1);
    QCOMPARE(lineBytesOf(HeatMode, 5), 16);
    QCOMPARE(lineBytesOf(GrayMode, 5), 8);
    // Widths whose bytes overflow an int still give the right stride.
    QCOMPARE(lineBytesOf(HeatMode, 1'000'000'000), qsizetype(3'000'000'000));
}

void TestColorTables::allocImgBuf()
{
    const auto buf = ::allocImgBuf(HeatMode, 5, 2);
    QVERIFY(buf);
    // Two rows at the 16-byte stride for width 5 in heat make 32 bytes, all zeroed.
    for (int i = 0; i < 32; ++i)
        QCOMPARE(buf[i], uchar(0));

    // A zero or negative width or height yields a null buffer.
    QVERIFY(!::allocImgBuf(GrayMode, 0, 10));
    QVERIFY(!::allocImgBuf(GrayMode, 10, 0));
    QVERIFY(!::allocImgBuf(GrayMode, -4, 10));
}

void TestColorTables::newQImageWrapsBuffer()
{
    const auto buf = ::allocImgBuf(GrayMode, 5, 3);
    QImage img = newQImage(GrayMode, buf.get(), 5, 3);
    QCOMPARE(img.format(), QImage::Format_Grayscale8);
    QCOMPARE(img.size(), QSize(5, 3));
    // Width 5 in gray pads each row to 8 bytes, so the write below at byte 8 + 2 is pixel 2 of row
    // 1.
    QCOMPARE(img.bytesPerLine(), 8);
    // The image shows the caller's buffer, not a copy.
    buf[8 + 2] = 200;
    QCOMPARE(qGray(img.pixel(2, 1)), 200);

    const auto rgb = ::allocImgBuf(HeatMode, 5, 2);
    const QImage heat = newQImage(HeatMode, rgb.get(), 5, 2);
    QCOMPARE(heat.format(), QImage::Format_RGB888);
    QCOMPARE(heat.bytesPerLine(), 16);

    // An unknown mode or a null buffer gives a null image.
    QVERIFY(newQImage(99, buf.get(), 5, 3).isNull());
    QVERIFY(newQImage(GrayMode, nullptr, 5, 3).isNull());
}

void TestColorTables::mapperThroughWindow_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("gray");
    QTest::addColumn<int>("heat");

    QTest::newRow("full, below") << 0.0 << 1.0 << -1.0 << 0 << 0;
    QTest::newRow("full, middle") << 0.0 << 1.0 << 0.5 << 128 << 383;
    QTest::newRow("full, above") << 0.0 << 1.0 << 2.0 << 255 << 766;
    QTest::newRow("window, middle") << 0.25 << 0.75 << 0.5 << 128 << 383;
    QTest::newRow("window, below low") << 0.25 << 0.75 << 0.2 << 0 << 0;
    QTest::newRow("window, above high") << 0.25 << 0.75 << 0.8 << 255 << 766;
    // A reversed window runs the scale backwards: values below it take the last entry and values
    // above it the first.
    QTest::newRow("reversed, below") << 0.75 << 0.25 << 0.0 << 255 << 766;
    QTest::newRow("reversed, above") << 0.75 << 0.25 << 1.0 << 0 << 0;
    // With low equal to high the window is a step: values at the marker and below give 0, and
    // values above give the last entry.
    QTest::newRow("equal, at marker") << 0.5 << 0.5 << 0.5 << 0 << 0;
    QTest::newRow("equal, above") << 0.5 << 0.5 << 0.6 << 255 << 766;
    QTest::newRow("equal, below") << 0.5 << 0.5 << 0.4 << 0 << 0;
    QTest::newRow("NaN") << 0.0 << 1.0 << notANumber << 0 << 0;
    QTest::newRow("+inf") << 0.0 << 1.0 << inf << 0 << 0;
    QTest::newRow("-inf") << 0.0 << 1.0 << -inf << 0 << 0;
    // Non-finite values give index 0 even through a zero-width window.
    QTest::newRow("equal, +inf") << 0.5 << 0.5 << inf << 0 << 0;
}

void TestColorTables::mapperThroughWindow()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, t);
    QFETCH(int, gray);
    QFETCH(int, heat);

    const ColorMapper g(ColorWindow{GrayMode, low, high});
    QCOMPARE(g.index(t), gray);
    QCOMPARE(g.color(t), QColor(gray, gray, gray));

    const ColorMapper h(ColorWindow{HeatMode, low, high});
    QCOMPARE(h.index(t), heat);
    QCOMPARE(h.color(t), heatColor(heat));
}

void TestColorTables::mapperWritesAndAdvances()
{
    uchar buf[4] = {9, 9, 9, 9};
    const ColorMapper g(ColorWindow{GrayMode, 0, 1});
    QCOMPARE(g.put(0.5, buf), buf + 1);
    QCOMPARE(buf[0], uchar(128));
    QCOMPARE(buf[1], uchar(9));

    const ColorMapper h(ColorWindow{HeatMode, 0, 1});
    QCOMPARE(h.put(0.5, buf), buf + 3);
    QCOMPARE(QColor(buf[0], buf[1], buf[2]), QColor(255, 128, 0));
    QCOMPARE(buf[3], uchar(9));
}

void TestColorTables::mapperValueRange()
{
    // Values of 1000..3000 through the window 0.25..0.75: 1500..2500 spans the scale.
    const ColorMapper g(ColorWindow{GrayMode, 0.25, 0.75}, 1000, 3000);
    // 1000..3000 makes 2000 the fraction 0.5. Through 0.25..0.75 that becomes (0.5 - 0.25) / 0.5 =
    // 0.5, index 128, while 1500 and 2500 fall on the window ends.
    QCOMPARE(g.index(1000), 0);
    QCOMPARE(g.index(1500), 0);
    QCOMPARE(g.index(2000), 128);
    QCOMPARE(g.index(2500), 255);
    QCOMPARE(g.index(2999), 255);
    // A range given top-down runs the scale backwards.
    const ColorMapper r(ColorWindow{GrayMode, 0, 1}, 3000, 1000);
    QCOMPARE(r.index(3000), 0);
    QCOMPARE(r.index(1000), 255);
}

void TestColorTables::uniformRangeShowsLowestFraction()
{
    // With vmin equal to vmax, every value, NaN included, is placed at fraction 0.
    const ColorMapper g(ColorWindow{GrayMode, 0, 1}, 42, 42);
    QCOMPARE(g.index(42), 0);
    QCOMPARE(g.index(41), 0);
    QCOMPARE(g.index(notANumber), 0);
    // Through a reversed window the lowest fraction is the top colour.
    const ColorMapper r(ColorWindow{GrayMode, 1, 0}, 42, 42);
    QCOMPARE(r.index(42), 255);
}

void TestColorTables::rowMatchesSingleValues_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("gray") << GrayMode;
    QTest::newRow("heat") << HeatMode;
}

void TestColorTables::rowMatchesSingleValues()
{
    QFETCH(int, mode);
    const ColorMapper m(ColorWindow{mode, 0.1, 0.8}, -50, 1050);
    const int bpp = m.bytesPerPixel();

    std::vector<quint16> ints;
    // The samples are 0, 7, ..., 1099, which is 157 values; the ones above 1050 lie past the range
    // and are clamped.
    for (int v = 0; v < 1100; v += 7)
        ints.push_back(static_cast<quint16>(v));
    std::vector<float> floats(ints.begin(), ints.end());
    floats.push_back(std::numeric_limits<float>::quiet_NaN());
    floats.push_back(std::numeric_limits<float>::infinity());

    const auto check = [&](const auto& values) {
        // One spare byte set to 7 past the row's pixels catches any write beyond values.size() *
        // bpp bytes.
        std::vector<uchar> row(values.size() * bpp + 1, 7);
        // putRow returns the position after its last pixel, just as put does for one value.
        uchar* end = m.putRow(values.data(), qsizetype(values.size()), row.data());
        QCOMPARE(end, row.data() + values.size() * bpp);
        QCOMPARE(row.back(), uchar(7));
        uchar one[3];
        for (size_t i = 0; i < values.size(); ++i) {
            m.put(values[i], one);
            QVERIFY2(std::memcmp(one, row.data() + i * bpp, bpp) == 0,
                     qPrintable(QString::number(values[i])));
        }
    };
    check(ints);
    check(floats);
    // The non-finite values at the end of the row took the first colour.
    QCOMPARE(m.index(floats.back()), 0);
}

void TestColorTables::indexOnEdges_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("vmin");
    QTest::addColumn<double>("vmax");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("v");
    QTest::addColumn<int>("index");

    // below49 is the largest double under 49, so it must fall in the bin before the edge.
    const double below49 = std::nextafter(49.0, 0.0);
    // Half way up: t = 0.5 exactly, 0.5 x 256 = 128.
    QTest::newRow("half of 0..98, gray") << GrayMode << 0.0 << 98.0 << 0.0 << 1.0 << 49.0 << 128;
    QTest::newRow("just below half of 0..98, gray") << GrayMode << 0.0 << 98.0 << 0.0 << 1.0 << below49 << 127;
    QTest::newRow("quarter of 0..196, gray") << GrayMode << 0.0 << 196.0 << 0.0 << 1.0 << 49.0 << 64;
    QTest::newRow("just below a quarter of 0..196, gray") << GrayMode << 0.0 << 196.0 << 0.0 << 1.0 << below49 << 63;
    QTest::newRow("half of 0..322, gray") << GrayMode << 0.0 << 322.0 << 0.0 << 1.0 << 161.0 << 128;
    // 39 / 2298 = 13 / 766.
    QTest::newRow("13/766 of 0..2298, heat") << HeatMode << 0.0 << 2298.0 << 0.0 << 1.0 << 39.0 << 13;
    QTest::newRow("just below 13/766 of 0..2298, heat")
        << HeatMode << 0.0 << 2298.0 << 0.0 << 1.0 << std::nextafter(39.0, 0.0) << 12;
    // (0.25 - 0.1) / 0.8 in doubles lies just below 0.1875 = 48 / 256.
    QTest::newRow("t 0.25 through 0.1..0.9, gray") << GrayMode << 0.0 << 1.0 << 0.1 << 0.9 << 0.25 << 47;
    // In exact arithmetic this is 0.4375 = 112 / 256. The row expects 111, the index that the
    // double computation lands on.
    QTest::newRow("t 0.45 through 0.1..0.9, gray") << GrayMode << 0.0 << 1.0 << 0.1 << 0.9 << 0.45 << 111;
}

void TestColorTables::indexOnEdges()
{
    QFETCH(int, mode);
    QFETCH(double, vmin);
    QFETCH(double, vmax);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, v);
    QFETCH(int, index);

    const ColorMapper m(ColorWindow{mode, low, high}, vmin, vmax);
    QCOMPARE(m.index(v), index);
    uchar row[3];
    m.putRow(&v, 1, row);
    // putRow with one value must write the same table entry that index names.
    const uchar* want = mode == HeatMode ? heatTable[index].data() : &grayTable[index];
    QVERIFY(std::memcmp(row, want, size_t(m.bytesPerPixel())) == 0);
}

void TestColorTables::indexAtBinEdges_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("vmin");
    QTest::addColumn<double>("vmax");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");

    // Ranges and windows whose reciprocals are not exact, and ones whose are.
    const struct { const char* name; double vmin, vmax; } ranges[] = {
        {"0..3", 0, 3},
        {"0.1..0.7", 0.1, 0.7},
        {"-5..1e6", -5, 1e6},
        {"1000..60000", 1000, 60000},
        {"0..1", 0, 1},
        {"3..0 (reversed)", 3, 0},
        {"0..3e-310 (subnormal)", 0, 3e-310},
    };
    const struct { const char* name; double low, high; } windows[] = {
        {"full", 0, 1},
        {"0.1..0.8", 0.1, 0.8},
        {"-0.5..1.5", -0.5, 1.5},
        {"0.9..0.3 (reversed)", 0.9, 0.3},
    };
    for (const auto& r : ranges)
        for (const auto& w : windows)
            for (int mode : {GrayMode, HeatMode})
                QTest::addRow("%s, %s, %s", r.name, w.name, mode == HeatMode ? "heat" : "gray")
                    << mode << r.vmin << r.vmax << w.low << w.high;
}

void TestColorTables::indexAtBinEdges()
{
    QFETCH(int, mode);
    QFETCH(double, vmin);
    QFETCH(double, vmax);
    QFETCH(double, low);
    QFETCH(double, high);

    const auto defined = [&](double v) { return definedIndex(mode, vmin, vmax, low, high, v); };
    const int last = mode == HeatMode ? 766 : 255;
    // Values far enough out to reach either end of the table.
    const double reach = std::abs(vmax - vmin) * (std::abs(low) + std::abs(high) + 1);
    const double a = std::min(vmin, vmax) - reach;
    const double b = std::max(vmin, vmax) + reach;
    // rising is false when exactly one of the range and the window is reversed.
    const bool rising = defined(a) < defined(b);
    QCOMPARE(std::min(defined(a), defined(b)), 0);
    QCOMPARE(std::max(defined(a), defined(b)), last);

    // Every edge between two entries, and two doubles on either side of it.
    std::vector<double> values;
    for (int k = 1; k <= last; ++k) {
        // Bisection needs pred false at a and true at b. For a falling index that means defined(x)
        // < k, since defined(a) is then the last entry. The result is the first double on the far
        // side of edge k.
        double v = firstWhere(a, b, [&](double x) { return rising ? defined(x) >= k : defined(x) < k; });
        for (int i = 0; i < 2; ++i)
            v = std::nextafter(v, -std::numeric_limits<double>::infinity());
        for (int i = 0; i < 5; ++i, v = std::nextafter(v, std::numeric_limits<double>::infinity()))
            values.push_back(v);
    }

    const ColorMapper m(ColorWindow{mode, low, high}, vmin, vmax);
    const int bpp = m.bytesPerPixel();
    std::vector<uchar> row(values.size() * size_t(bpp));
    // The whole list goes through putRow at once; each pixel is then compared against both the
    // single-value index and the reference.
    m.putRow(values.data(), qsizetype(values.size()), row.data());
    for (size_t i = 0; i < values.size(); ++i) {
        const double v = values[i];
        const int k = defined(v);
        const QByteArray where = QByteArray::number(v, 'g', 17);
        QVERIFY2(m.index(v) == k, where + " gives " + QByteArray::number(m.index(v)) + ", not " + QByteArray::number(k));
        const uchar* want = mode == HeatMode ? heatTable[k].data() : &grayTable[k];
        QVERIFY2(std::memcmp(row.data() + i * size_t(bpp), want, size_t(bpp)) == 0, where + " in a row");
    }
}

void TestColorTables::wholeNumbersIndexAsDefined_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("vmin");
    QTest::addColumn<double>("vmax");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");

    // 768 = 3 x 256: every third value sits on a gray edge.
    QTest::newRow("0..768, gray") << GrayMode << 0.0 << 768.0 << 0.0 << 1.0;
    QTest::newRow("0..768, heat") << HeatMode << 0.0 << 768.0 << 0.0 << 1.0;
    QTest::newRow("100..868, window, gray") << GrayMode << 100.0 << 868.0 << 0.1 << 0.8;
    // 17..65000 bears no exact relation to the bin widths, so whole numbers fall at scattered
    // offsets within the bins.
    QTest::newRow("17..65000, gray") << GrayMode << 17.0 << 65000.0 << 0.0 << 1.0;
    QTest::newRow("17..65000, window, heat") << HeatMode << 17.0 << 65000.0 << 0.3 << 0.6;
}

void TestColorTables::wholeNumbersIndexAsDefined()
{
    QFETCH(int, mode);
    QFETCH(double, vmin);
    QFETCH(double, vmax);
    QFETCH(double, low);
    QFETCH(double, high);

    // Every 16-bit sample, as a detector image holds them.
    std::vector<quint16> samples(65536);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = quint16(i);
    const ColorMapper m(ColorWindow{mode, low, high}, vmin, vmax);
    const int bpp = m.bytesPerPixel();
    std::vector<uchar> row(samples.size() * size_t(bpp));
    m.putRow(samples.data(), qsizetype(samples.size()), row.data());
    for (size_t i = 0; i < samples.size(); ++i) {
        // definedIndex receives each sample widened to double, the same values putRow read as
        // quint16.
        const int k = definedIndex(mode, vmin, vmax, low, high, samples[i]);
        const uchar* want = mode == HeatMode ? heatTable[k].data() : &grayTable[k];
        QVERIFY2(std::memcmp(row.data() + i * size_t(bpp), want, size_t(bpp)) == 0,
                 qPrintable(QString::number(samples[i])));
    }
}

QTEST_GUILESS_MAIN(TestColorTables)
#include "tst_colortables.moc"

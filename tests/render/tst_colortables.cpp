#include "render/colormap.h"
#include "render/colorscale.h"
#include "render/colortables.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double notANumber = std::numeric_limits<double>::quiet_NaN();

QColor heatColor(int k)
{
    return QColor(heatTable[k][0], heatTable[k][1], heatTable[k][2]);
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
};

void TestColorTables::plotColorIsBlackBeforeInit()
{
    QCOMPARE(plotColor(0), QColor(0, 0, 0));
}

void TestColorTables::tables()
{
    QCOMPARE(grayTable.size(), size_t(256));
    QCOMPARE(grayTable[0], uchar(0));
    QCOMPARE(grayTable[128], uchar(128));
    QCOMPARE(grayTable[255], uchar(255));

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
    QTest::newRow("just below 1") << 0.999 << 255 << 765;
    QTest::newRow("1") << 1.0 << 255 << 766;
    QTest::newRow("below 0 clamps") << -0.3 << 0 << 0;
    QTest::newRow("above 1 clamps") << 7.0 << 255 << 766;
    QTest::newRow("NaN is first") << notANumber << 0 << 0;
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
    QCOMPARE(plotColor(10), QColor(0, 255, 0));
    QCOMPARE(plotColor(-1), QColor(0, 200, 255));
    QVERIFY(currentColorBar == nullptr);
}

void TestColorTables::strides()
{
    QCOMPARE(lineBytes(0), 0);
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
    for (int i = 0; i < 32; ++i)
        QCOMPARE(buf[i], uchar(0));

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
    QCOMPARE(img.bytesPerLine(), 8);
    // The image shows the caller's buffer, not a copy.
    buf[8 + 2] = 200;
    QCOMPARE(qGray(img.pixel(2, 1)), 200);

    const auto rgb = ::allocImgBuf(HeatMode, 5, 2);
    const QImage heat = newQImage(HeatMode, rgb.get(), 5, 2);
    QCOMPARE(heat.format(), QImage::Format_RGB888);
    QCOMPARE(heat.bytesPerLine(), 16);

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
    QTest::newRow("reversed, below") << 0.75 << 0.25 << 0.0 << 255 << 766;
    QTest::newRow("reversed, above") << 0.75 << 0.25 << 1.0 << 0 << 0;
    QTest::newRow("equal, at marker") << 0.5 << 0.5 << 0.5 << 0 << 0;
    QTest::newRow("equal, above") << 0.5 << 0.5 << 0.6 << 255 << 766;
    QTest::newRow("equal, below") << 0.5 << 0.5 << 0.4 << 0 << 0;
    QTest::newRow("NaN") << 0.0 << 1.0 << notANumber << 0 << 0;
    QTest::newRow("+inf") << 0.0 << 1.0 << inf << 0 << 0;
    QTest::newRow("-inf") << 0.0 << 1.0 << -inf << 0 << 0;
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
    for (int v = 0; v < 1100; v += 7)
        ints.push_back(static_cast<quint16>(v));
    std::vector<float> floats(ints.begin(), ints.end());
    floats.push_back(std::numeric_limits<float>::quiet_NaN());
    floats.push_back(std::numeric_limits<float>::infinity());

    const auto check = [&](const auto& values) {
        std::vector<uchar> row(values.size() * bpp + 1, 7);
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

QTEST_GUILESS_MAIN(TestColorTables)
#include "tst_colortables.moc"

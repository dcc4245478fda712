#include "analysis/analyzed2dres.h"
#include "analysis/mapstatistics.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

namespace {

// A 40 x 20 map scanned with windows of half size 2 (8 x 4 windows), each
// window holding value(cx, cy).
AnalyzeCond fill(Analyzed2DRes &map, const std::function<double(int, int)> &value)
{
    AnalyzeCond c;
    c.setArea(40, 20, 2, 2, QRectF(0, 0, 40, 20), 0, 0);
    map.setAnalyzeCond(c);
    c.start();
    do
        map.setData(c.cx, c.cy, c.xw, c.yw, value(c.cx, c.cy));
    while (c.next());
    return c;
}

int sum(const QList<int> &h)
{
    return std::accumulate(h.cbegin(), h.cend(), 0);
}

} // namespace

class TestMapStatistics : public QObject
{
    Q_OBJECT

private slots:
    void allEqualWindowsFallInTheFirstBin();
    void windowsCentredPastTheMapAreLeftOut();
    void windowsNeverRecordedAreLeftOut();
    void mapIsWalkedOnItsOwnWindows_data();
    void mapIsWalkedOnItsOwnWindows();
    void fixedScaleCountsOnlyInsideButBinsEveryWindow();
    void binsFromText_data();
    void binsFromText();
    void binCountIsBounded();
    void markersStartAsTheWholeRangeAndAreClipped();
    void rangeWithoutALowerEdgeSelectsNothing();
    void binOfDecidesInDouble_data();
    void binOfDecidesInDouble();
    void commitTellsWhetherTheRangeChanged();
};

void TestMapStatistics::allEqualWindowsFallInTheFirstBin()
{
    Analyzed2DRes map;
    const AnalyzeCond c = fill(map, [](int, int) { return 3.0; });
    MapStatistics s;
    s.calculate(map, c, 100, {});
    s.commit();
    QCOMPARE(s.count, 32);
    QCOMPARE(s.minValue, 3.0);
    QCOMPARE(s.maxValue, 3.0);
    QCOMPARE(s.mean, 3.0);
    QCOMPARE(s.sigma, 0.0);
    QCOMPARE(s.binWidth, 0.0);
    QCOMPARE(s.histogram.first(), 32);
    QCOMPARE(s.maxCount, 32);
    QCOMPARE(s.selCount, 32);
    QCOMPARE(s.selMean, 3.0);
}

// An area over the right border whose second window of each row is centred
// past the map: such a window holds no value of the map and is not counted.
void TestMapStatistics::windowsCentredPastTheMapAreLeftOut()
{
    Analyzed2DRes map;
    fill(map, [](int, int) { return 5.0; });
    AnalyzeCond c;
    // Centres at 37 and 42 in each of the 4 rows.
    c.setArea(40, 20, 2, 2, QRectF(35, 0, 9, 20), 0, 0);
    QCOMPARE(c.windowCount(), 8);
    MapStatistics s;
    s.calculate(map, c, 10, {});
    QCOMPARE(s.count, 4);
    QCOMPARE(s.minValue, 5.0);
    QCOMPARE(s.maxValue, 5.0);
    QCOMPARE(sum(s.histogram), 4);
}

// A run over part of the map, its statistics taken over the whole map: the
// windows the run never reached hold no value, not zeros.
void TestMapStatistics::windowsNeverRecordedAreLeftOut()
{
    Analyzed2DRes map;
    AnalyzeCond part;
    part.setArea(40, 20, 2, 2, QRectF(10, 5, 10, 10), 0, 0); // 2 x 2 windows
    map.setAnalyzeCond(part);
    part.start();
    do
        map.setData(part.cx, part.cy, part.xw, part.yw, part.cx == 12 ? -5.0 : -6.0);
    while (part.next());

    AnalyzeCond whole;
    whole.setArea(40, 20, 2, 2, QRectF(0, 0, 40, 20), 0, 0); // 8 x 4 windows
    MapStatistics s;
    s.calculate(map, whole, 10, {});
    s.commit();
    QCOMPARE(s.count, 4);
    QCOMPARE(s.mean, -5.5);
    QCOMPARE(s.sigma, 0.5);
    QCOMPARE(s.minValue, -6.0);
    QCOMPARE(s.maxValue, -5.0);
    QCOMPARE(sum(s.histogram), 4);
    QCOMPARE(s.selCount, 4);

    // A filter that takes 0 in counts no window that was never recorded.
    s.calculate(map, whole, 10, {true, -10, 10});
    QCOMPARE(s.count, 4);
}

void TestMapStatistics::mapIsWalkedOnItsOwnWindows_data()
{
    QTest::addColumn<int>("half");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("mean");
    // The map: 3 x 3 windows of half size 10 over (0, 0)-(63, 63) of a
    // 64 x 64 image, centres 10, 31 and 52, window k holding k (0..8).
    QTest::newRow("its own grid") << 10 << QRectF(0, 0, 63, 63) << 9 << 4.0;
    // On a grid of half size 5 the nine windows were sampled 25 times.
    QTest::newRow("smaller half sizes") << 5 << QRectF(0, 0, 63, 63) << 9 << 4.0;
    QTest::newRow("larger half sizes") << 30 << QRectF(0, 0, 63, 63) << 9 << 4.0;
    QTest::newRow("the area grown") << 5 << QRectF(0, 0, 64, 64) << 9 << 4.0;
    // A selection still narrows them: centres 10 and 31 of the first two rows.
    QTest::newRow("a selection") << 5 << QRectF(0, 0, 40, 40) << 4 << 2.0;
    QTest::newRow("a selection between centres") << 2 << QRectF(12, 12, 10, 10) << 0 << 0.0;
}

void TestMapStatistics::mapIsWalkedOnItsOwnWindows()
{
    QFETCH(int, half);
    QFETCH(QRectF, area);
    QFETCH(int, count);
    QFETCH(double, mean);
    Analyzed2DRes map;
    AnalyzeCond own;
    own.setArea(64, 64, 10, 10, QRectF(0, 0, 63, 63), 0, 0);
    QCOMPARE(own.windowCount(), 9);
    map.setAnalyzeCond(own);
    own.start();
    int k = 0;
    do
        map.setData(own.cx, own.cy, own.xw, own.yw, k++);
    while (own.next());

    AnalyzeCond now;
    now.setArea(64, 64, half, half, area, 0, 0);
    MapStatistics s;
    s.calculate(map, now, 9, {});
    s.commit();
    QCOMPARE(s.count, count);
    QCOMPARE(sum(s.histogram), count);
    QCOMPARE(s.mean, mean);
}

void TestMapStatistics::fixedScaleCountsOnlyInsideButBinsEveryWindow()
{
    Analyzed2DRes map;
    // Columns of windows 0..7: value 10 in the last two, -5 in the first,
    // in range otherwise (1..5).
    const AnalyzeCond c = fill(map, [](int cx, int) {
        const int col = (cx - 2) / 5;
        return col >= 6 ? 10.0 : col == 0 ? -5.0 : double(col);
    });
    MapStatistics s;
    s.calculate(map, c, 4, {true, 1.0, 5.0});
    QCOMPARE(s.count, 20);
    QCOMPARE(s.minValue, 1.0);
    QCOMPARE(s.maxValue, 5.0);
    QCOMPARE(s.mean, 3.0);
    QCOMPARE(s.binWidth, 1.0);
    QCOMPARE(sum(s.histogram), 32);
    // -5 and 1 in bin 0; 10 above the range in the last bin with 4 and 5.
    QCOMPARE(s.histogram, QList<int>({8, 4, 4, 16}));
    QCOMPARE(s.maxCount, 16);
}

void TestMapStatistics::binsFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bins");
    QTest::newRow("number") << "5" << 5;
    QTest::newRow("not a number") << "abc" << 100;
    QTest::newRow("negative") << "-5" << 100;
    QTest::newRow("zero") << "0" << 100;
    QTest::newRow("blanks") << " 20 " << 20;
    QTest::newRow("the most") << "1000000" << 1000000;
    // More are refused (no count), also where 32 bits do not hold them.
    QTest::newRow("too many") << "1000001" << -1;
    QTest::newRow("a stray digit") << "10000000000" << -1;
}

void TestMapStatistics::binsFromText()
{
    QFETCH(QString, text);
    QFETCH(int, bins);
    QCOMPARE(MapStatistics::binsFromText(text).value_or(-1), bins);
}

// A count from elsewhere than a field is kept to what a field may give.
void TestMapStatistics::binCountIsBounded()
{
    Analyzed2DRes map;
    const AnalyzeCond c = fill(map, [](int cx, int) { return double(cx); });
    MapStatistics s;
    s.calculate(map, c, 2000000000, {});
    QCOMPARE(s.bins, 1000000);
    QCOMPARE(s.histogram.size(), qsizetype(1000000));
    QCOMPARE(sum(s.histogram), 32);
}

void TestMapStatistics::markersStartAsTheWholeRangeAndAreClipped()
{
    Analyzed2DRes map;
    const AnalyzeCond c = fill(map, [](int cx, int) { return double((cx - 2) / 5); });
    MapStatistics s;
    s.calculate(map, c, 7, {});
    QCOMPARE(s.markerLo, 0.0);
    QCOMPARE(s.markerHi, 7.0);
    s.markerLo = 2;
    s.markerHi = 100;
    s.calculate(map, c, 7, {});
    QCOMPARE(s.markerLo, 2.0); // kept
    QCOMPARE(s.markerHi, 7.0); // clipped
}

void TestMapStatistics::rangeWithoutALowerEdgeSelectsNothing()
{
    Analyzed2DRes map;
    const AnalyzeCond c = fill(map, [](int cx, int) { return double((cx - 2) / 5); });
    MapStatistics s;
    s.calculate(map, c, 7, {}); // edges 0, 1, ..., 6
    s.markerLo = 2.2;
    s.markerHi = 2.8;
    s.commit();
    QCOMPARE(s.selCount, 0);
    QCOMPARE(s.selMean, 0.0);
    QCOMPARE(s.selSigma, 0.0);
    s.markerLo = 2;
    s.markerHi = 3;
    s.commit();
    QCOMPARE(s.selCount, 8); // the bins at 2 and 3, four windows each
    QCOMPARE(s.selMean, 2.5);
    QCOMPARE(s.selSigma, 0.5);
}

void TestMapStatistics::binOfDecidesInDouble_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("bin");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("inside") << 0.0 << 0.5 << 1.2 << 2;
    QTest::newRow("last edge") << 0.0 << 0.5 << 5.0 << 9;
    QTest::newRow("far above") << 0.0 << 0.5 << 1e300 << 9;
    QTest::newRow("below") << 0.0 << 0.5 << -1e300 << 0;
    QTest::newRow("nan") << 0.0 << 0.5 << nan << 0;
    QTest::newRow("infinite") << 0.0 << 0.5 << inf << 9;
    QTest::newRow("flat, equal") << 3.0 << 0.0 << 3.0 << 0;
    QTest::newRow("flat, above") << 3.0 << 0.0 << 4.0 << 9;
}

void TestMapStatistics::binOfDecidesInDouble()
{
    QFETCH(double, min);
    QFETCH(double, width);
    QFETCH(double, value);
    QFETCH(int, bin);
    MapStatistics s;
    s.bins = 10;
    s.minValue = min;
    s.binWidth = width;
    QCOMPARE(s.binOf(value), bin);
}

void TestMapStatistics::commitTellsWhetherTheRangeChanged()
{
    Analyzed2DRes map;
    const AnalyzeCond c = fill(map, [](int cx, int) { return double(cx); });
    MapStatistics s;
    s.calculate(map, c, 10, {});
    QVERIFY(s.commit());
    QVERIFY(!s.commit());
    s.calculate(map, c, 10, {});
    QVERIFY(!s.commit());
    s.markerHi = 20;
    QVERIFY(s.commit());
}

QTEST_GUILESS_MAIN(TestMapStatistics)
#include "tst_mapstatistics.moc"

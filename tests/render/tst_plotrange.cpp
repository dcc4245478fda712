/*
 * Table-driven QtTest cases for two free functions of the plot range code. usablePlotRange turns
 * the lowest and highest plotted values into a range the axes can use. zoomedAbout scales a range
 * about a point. Each _data slot fills rows that the slot of the same name fetches by column name,
 * so the column names and types in both must match.
 */
#include "render/plotrange.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestPlotRange : public QObject
{
    Q_OBJECT

private slots:
    void usableRange_data();
    void usableRange();
    void zoomKeepsThePointUnderTheCursor_data();
    void zoomKeepsThePointUnderTheCursor();
};

void TestPlotRange::usableRange_data()
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<double>("expectedLo");
    QTest::addColumn<double>("expectedHi");
    QTest::newRow("ordinary") << 8800.0 << 9200.0 << 8800.0 << 9200.0;
    // Kept as given although its width is only 1e-15, while the next rows treat a width near one
    // rounding step at 2 as flat. Flatness is judged against the size of the values.
    QTest::newRow("small values") << 1e-15 << 2e-15 << 1e-15 << 2e-15;
    QTest::newRow("flat") << 2.0 << 2.0 << 1.5 << 2.5;
    QTest::newRow("flat at zero") << 0.0 << 0.0 << -0.5 << 0.5;
    QTest::newRow("flat within rounding") << 2.0 << 2.0 + 4.5e-16 << 1.5 << 2.5;
    // A flat range is widened by 0.5 each way at 0 or 2, but by 1e6 at 1e12, a millionth of the
    // value.
    QTest::newRow("flat and large") << 1e12 << 1e12 << 1e12 - 1e6 << 1e12 + 1e6;
    // Extremes still at their start values because no point was seen have lo above hi, and fall
    // back to 0 to 1 like every unusable pair below.
    QTest::newRow("no points (reset extremes)") << 1e300 << -1e300 << 0.0 << 1.0;
    QTest::newRow("reversed") << 5.0 << 4.0 << 0.0 << 1.0;
    QTest::newRow("infinite") << -inf << 3.0 << 0.0 << 1.0;
    QTest::newRow("not a number") << nan << 3.0 << 0.0 << 1.0;
    // Both ends are finite, but the width 2e308 overflows a double to infinity.
    QTest::newRow("width overflows") << -1e308 << 1e308 << 0.0 << 1.0;
}

void TestPlotRange::usableRange()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(double, expectedLo);
    QFETCH(double, expectedHi);
    const PlotRange r = usablePlotRange(lo, hi);
    QCOMPARE(r.lo, expectedLo);
    QCOMPARE(r.hi, expectedHi);
    QVERIFY(isUsablePlotRange(r.lo, r.hi));
    // An input counts as usable exactly when usablePlotRange hands it back unchanged.
    QCOMPARE(isUsablePlotRange(lo, hi), lo == expectedLo && hi == expectedHi);
}

void TestPlotRange::zoomKeepsThePointUnderTheCursor_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("f");
    QTest::addColumn<double>("expectedLo");
    QTest::addColumn<double>("expectedHi");
    QTest::newRow("forward at the centre") << 9000.0 << 1 / 1.1 << 8909.090909090909 << 9090.909090909091;
    // Each new end is a + (end - a) * f: 9000 + (8900 - 9000) * 1.1 = 8890 and 9000 + 100 * 1.1 =
    // 9110.
    QTest::newRow("backward at the centre") << 9000.0 << 1.1 << 8890.0 << 9110.0;
    // Zooming about the left end keeps 8900 and moves only hi: 8900 + 200 / 1.1 = 9081.818...
    QTest::newRow("forward at the left end") << 8900.0 << 1 / 1.1 << 8900.0 << 9081.818181818182;
}

void TestPlotRange::zoomKeepsThePointUnderTheCursor()
{
    QFETCH(double, a);
    QFETCH(double, f);
    QFETCH(double, expectedLo);
    QFETCH(double, expectedHi);
    const PlotRange r = zoomedAbout({8900, 9100}, a, f);
    QCOMPARE(r.lo, expectedLo);
    QCOMPARE(r.hi, expectedHi);
}

QTEST_APPLESS_MAIN(TestPlotRange)
#include "tst_plotrange.moc"

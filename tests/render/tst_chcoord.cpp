/*
 * Unit tests for ChCoord's choice of axis ticks and its mapping between data and screen
 * coordinates. The static niceTicks and ticks are checked against tabled ranges, including ranges
 * for which they must yield nothing. An instance is set up in order by setScreenRange, then
 * optionally applyMargins, then setRealRange. The tests check the plot area each step leaves, and
 * that the real-to-screen conversions and their inverses agree in both y orientations.
 */
#include "render/chcoord.h"

#include <QtTest>

#include <cmath>

class TestChCoord : public QObject
{
    Q_OBJECT

private slots:
    void niceTicks_data();
    void niceTicks();
    void ticksListFirstToLast();
    void ticksOfDegenerateRangesEnd_data();
    void ticksOfDegenerateRangesEnd();
    void zeroTickPrintsAsZero();
    void screenRangeSetsPlotArea();
    void applyMargins();
    void roundTrip_data();
    void roundTrip();
    void deltasFollowAxisDirection();
};

void TestChCoord::niceTicks_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");

    // Every expected step is 1, 2 or 5 times a power of ten. First and last are the outermost
    // multiples of the step inside the range, so 3..47 with step 5 gives 5 and 45, and -3..95 with
    // step 20 gives 0 and 80.
    QTest::newRow("0..1") << 0.0 << 1.0 << 0.2 << 0.0 << 1.0;
    // In doubles 0.6 / 0.1 is 5.999999999999999, so a tick count taken by truncating that quotient
    // would lose the tick at 0.6.
    QTest::newRow("0..0.6 keeps its last tick") << 0.0 << 0.6 << 0.1 << 0.0 << 0.6;
    QTest::newRow("0..0.3 leading digit 3") << 0.0 << 0.3 << 0.05 << 0.0 << 0.3;
    QTest::newRow("3..47") << 3.0 << 47.0 << 5.0 << 5.0 << 45.0;
    QTest::newRow("7000..7600") << 7000.0 << 7600.0 << 100.0 << 7000.0 << 7600.0;
    QTest::newRow("-3..95") << -3.0 << 95.0 << 20.0 << 0.0 << 80.0;
    QTest::newRow("negative -5..-1") << -5.0 << -1.0 << 0.5 << -5.0 << -1.0;
    QTest::newRow("negative -0.37..-0.02") << -0.37 << -0.02 << 0.05 << -0.35 << -0.05;
    QTest::newRow("tiny 1e-9..5e-9") << 1e-9 << 5e-9 << 5e-10 << 1e-9 << 5e-9;
    QTest::newRow("0..2.9 leading digit 2") << 0.0 << 2.9 << 0.2 << 0.0 << 2.8;
    QTest::newRow("8900..9100") << 8900.0 << 9100.0 << 20.0 << 8900.0 << 9100.0;
}

void TestChCoord::niceTicks()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, step);
    QFETCH(double, first);
    QFETCH(double, last);

    double s, f, l;
    QVERIFY(ChCoord::niceTicks(min, max, s, f, l));
    QCOMPARE(s, step);
    QCOMPARE(f, first);
    QCOMPARE(l, last);
}

void TestChCoord::ticksListFirstToLast()
{
    const QList<double> t = ChCoord::ticks(0, 0.3);
    // 0..0.3 at step 0.05 holds the seven ticks 0, 0.05, ..., 0.3, and each gap is checked against
    // the step.
    QCOMPARE(t.size(), 7);
    QCOMPARE(t.first(), 0.0);
    QCOMPARE(t.last(), 0.3);
    for (qsizetype i = 1; i < t.size(); ++i)
        QCOMPARE(t[i] - t[i - 1], 0.05);

    QCOMPARE(ChCoord::ticks(-3, 95), (QList<double>{0, 20, 40, 60, 80}));
}

void TestChCoord::ticksOfDegenerateRangesEnd_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<bool>("usable");

    const double inf = std::numeric_limits<double>::infinity();
    // A span of a few units in the last place still counts as usable. Every later row must fail,
    // with a zero step and an empty tick list.
    QTest::newRow("nearly flat 0.5..0.5+4e-16") << 0.5 << 0.5 + 4e-16 << true;
    QTest::newRow("flat 5..5") << 5.0 << 5.0 << false;
    QTest::newRow("reversed 5..4") << 5.0 << 4.0 << false;
    QTest::newRow("NaN") << std::nan("") << 1.0 << false;
    QTest::newRow("infinite") << 0.0 << inf << false;
    // max - min overflows to infinity here, so this span is as unusable as an infinite one.
    QTest::newRow("whole double range") << -1.7976931348623157e308 << 1.7976931348623157e308
                                        << false;
}

void TestChCoord::ticksOfDegenerateRangesEnd()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(bool, usable);

    double step, first, last;
    QCOMPARE(ChCoord::niceTicks(min, max, step, first, last), usable);
    if (!usable)
        QCOMPARE(step, 0.0);

    const QList<double> t = ChCoord::ticks(min, max);
    // Every list, usable or not, stays within maxTicks and holds only finite values.
    QVERIFY(t.size() <= ChCoord::maxTicks);
    if (!usable)
        QVERIFY(t.isEmpty());
    for (double v : t)
        QVERIFY(std::isfinite(v));
}

void TestChCoord::zeroTickPrintsAsZero()
{
    double step, first, last;
    QVERIFY(ChCoord::niceTicks(-3, 95, step, first, last));
    QCOMPARE(QString::number(first, 'g', 6), QStringLiteral("0"));

    // Ticks are whole multiples of the step, so the one at zero is exactly zero.
    const QList<double> t = ChCoord::ticks(-0.7, 0.2);
    QVERIFY(t.contains(0.0));
    for (double v : t)
        QVERIFY(QString::number(v, 'g', 6).size() <= 4);
}

void TestChCoord::screenRangeSetsPlotArea()
{
    ChCoord c;
    // The arguments are x0, y0, x1, y1, with y0 = 450 as the bottom edge. Before margins are
    // applied, the plot area equals the window.
    c.setScreenRange(0, 450, 600, 0);
    QCOMPARE(c.plotX0(), 0.0);
    QCOMPARE(c.plotY0(), 450.0);
    QCOMPARE(c.plotX1(), 600.0);
    QCOMPARE(c.plotY1(), 0.0);
    QCOMPARE(c.screenY0(), 450.0);
}

void TestChCoord::applyMargins()
{
    ChCoord c;
    c.setScreenRange(0, 450, 600, 0);
    c.applyMargins();
    // From the 600 by 450 window the margins take 60 on the left, 30 on the right, 45 at the
    // bottom and 22 at the top.
    QCOMPARE(c.plotX0(), 60.0);
    QCOMPARE(c.plotX1(), 570.0);
    QCOMPARE(c.plotY0(), 405.0);
    QCOMPARE(c.plotY1(), 22.0);
    // The window itself is untouched.
    QCOMPARE(c.screenX1(), 600.0);
    QCOMPARE(c.screenY0(), 450.0);
}

void TestChCoord::roundTrip_data()
{
    QTest::addColumn<bool>("upward");
    QTest::newRow("y grows upward") << true;
    QTest::newRow("y grows downward") << false;
}

void TestChCoord::roundTrip()
{
    QFETCH(bool, upward);
    ChCoord c;
    if (upward)
        c.setScreenRange(0, 300, 400, 0);
    else
        c.setScreenRange(0, 0, 400, 300);
    c.applyMargins();
    // x 8900..9100 and y -0.2..1.4 are stretched over the plot area the margins left, not over the
    // whole window.
    c.setRealRange(8900, -0.2, 9100, 1.4);

    QCOMPARE(c.realToScreenX(8900), c.plotX0());
    QCOMPARE(c.realToScreenX(9100), c.plotX1());
    QCOMPARE(c.realToScreenY(-0.2), c.plotY0());
    QCOMPARE(c.realToScreenY(1.4), c.plotY1());
    // 9300 lies beyond the real range, so the mapping must also extrapolate and invert there.
    for (double x : {8900.0, 8979.5, 9100.0, 9300.0})
        QCOMPARE(c.screenToRealX(c.realToScreenX(x)), x);
    for (double y : {-0.2, 0.0, 0.37, 2.0})
        QVERIFY(std::abs(c.screenToRealY(c.realToScreenY(y)) - y) < 1e-12);
    // Screen 0 and 400 lie in the margins, outside the plot area.
    for (double sx : {0.0, 123.0, 400.0})
        QCOMPARE(c.realToScreenX(c.screenToRealX(sx)), sx);

    // Larger data values lie higher on the screen exactly when y grows upward.
    QCOMPARE(c.realToScreenY(1.0) < c.realToScreenY(0.0), upward);
}

void TestChCoord::deltasFollowAxisDirection()
{
    ChCoord c;
    // No margins are applied, so the plot spans x 0..100 and y from 200 up to 0.
    c.setScreenRange(0, 200, 100, 0);
    c.setRealRange(10, 0, 0, 1); // x reversed
    // Real x falls from 10 to 0 across 100 pixels, which is -10 pixels per unit. Real y rises by 1
    // over 200 pixels upward, so 0.5 gives -100. x = 2 is 8 units from 10, hence screen 80.
    QCOMPARE(c.realToScreenDX(1), -10.0);
    QCOMPARE(c.realToScreenDY(0.5), -100.0);
    QCOMPARE(c.realToScreenX(2), 80.0);
}

// QTEST_GUILESS_MAIN runs the private slots in declaration order, with only a core application
// object.
QTEST_GUILESS_MAIN(TestChCoord)
#include "tst_chcoord.moc"

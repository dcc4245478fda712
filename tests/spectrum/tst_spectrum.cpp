/*
 * Checks Spectrum and SpectrumWalker through Qt Test. append stores points and keeps the x and y
 * extremes, with the indices of the y extremes. valueAt interpolates linearly between points and
 * extrapolates past the ends from the two outermost points; with useOffset it reads each abscissa
 * less the offset. smooth(w) fills the smoothed list with moving averages, which smoothedValueAt
 * reads. clear drops the offset, the smoothed list and the extremes but keeps the points, and a
 * SpectrumWalker must give exactly the values of valueAt.
 */
#include "spectrum/spectrum.h"

#include <QtTest>

using Doubles = QList<double>;

namespace {

// Pairs xs[i] with ys[i], so ys must be at least as long as xs.
Spectrum fromLists(const Doubles &xs, const Doubles &ys)
{
    Spectrum s;
    for (qsizetype i = 0; i < xs.size(); ++i)
        s.append(xs[i], ys[i]);
    return s;
}

} // namespace

class TestSpectrum : public QObject
{
    Q_OBJECT

private slots:
    void valueAt_data();
    void valueAt();
    void smooth_data();
    void smooth();
    void smoothedValueAtFollowsSmoothedList();
    void appendTracksExtremes();
    void clearKeepsPointsOnly();
    void walkerMatchesValueAt_data();
    void walkerMatchesValueAt();
};

void TestSpectrum::valueAt_data()
{
    QTest::addColumn<Doubles>("xs");
    QTest::addColumn<Doubles>("ys");
    QTest::addColumn<double>("offset"); // 0: offset not in use
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");

    const Doubles xs{10, 20, 30, 40};
    const Doubles ys{1, 3, 2, 6};
    QTest::newRow("empty") << Doubles{} << Doubles{} << 0.0 << 5.0 << 0.0;
    QTest::newRow("one point") << Doubles{10} << Doubles{7} << 0.0 << -100.0 << 7.0;
    // This extrapolates from (10, 1) and (20, 3): the slope is 0.2, so 1 - 5 * 0.2 = 0.
    QTest::newRow("below first extrapolates") << xs << ys << 0.0 << 5.0 << 0.0;
    // This extrapolates from (30, 2) and (40, 6): 6 + 10 * 0.4 = 10.
    QTest::newRow("above last extrapolates") << xs << ys << 0.0 << 50.0 << 10.0;
    QTest::newRow("exact hit") << xs << ys << 0.0 << 30.0 << 2.0;
    QTest::newRow("first point") << xs << ys << 0.0 << 10.0 << 1.0;
    QTest::newRow("last point") << xs << ys << 0.0 << 40.0 << 6.0;
    QTest::newRow("interior") << xs << ys << 0.0 << 25.0 << 2.5;
    QTest::newRow("two points") << Doubles{0, 2} << Doubles{0, 4} << 0.0 << 1.5 << 3.0;
    // Points at the same x are averaged, so 2 and 4 give 3.
    QTest::newRow("equal abscissae give the mean") << Doubles{10, 10, 30} << Doubles{2, 4, 0} << 0.0 << 10.0 << 3.0;
    // With offset 5 the point at 25 sits at 20, giving 2. At 15 the lookup falls halfway between
    // 10 and 20, giving 1.5.
    QTest::newRow("offset") << Doubles{15, 25, 35} << Doubles{1, 2, 3} << 5.0 << 20.0 << 2.0;
    QTest::newRow("offset between points") << Doubles{15, 25, 35} << Doubles{1, 2, 3} << 5.0 << 15.0 << 1.5;
}

void TestSpectrum::valueAt()
{
    QFETCH(Doubles, xs);
    QFETCH(Doubles, ys);
    QFETCH(double, offset);
    QFETCH(double, x);
    QFETCH(double, expected);

    Spectrum s = fromLists(xs, ys);
    s.useOffset = offset != 0;
    s.offset = offset;
    QCOMPARE(s.valueAt(x), expected);
}

void TestSpectrum::smooth_data()
{
    QTest::addColumn<uint>("w");
    QTest::addColumn<Doubles>("ys");
    QTest::addColumn<Doubles>("expected");

    // The window runs w points each side and is cut at the ends. Index 0 averages {1, 2, 3} to 2,
    // and index 1 averages {1, 2, 3, 4} to 2.5.
    QTest::newRow("five points, w 2") << 2u << Doubles{1, 2, 3, 4, 5} << Doubles{2, 2.5, 3, 3.5, 4};
    QTest::newRow("window wider than the list") << 5u << Doubles{3, 6, 9} << Doubles{6, 6, 6};
    QTest::newRow("w 0 keeps the values") << 0u << Doubles{4, 1, 8} << Doubles{4, 1, 8};
    // Index 1 averages {0, 0, 0, 5} to 1.25, and index 3 averages {0, 0, 5, 5, 5} to 3.
    QTest::newRow("step") << 2u << Doubles{0, 0, 0, 5, 5, 5, 5} << Doubles{0, 1.25, 2, 3, 4, 5, 5};
    QTest::newRow("empty") << 2u << Doubles{} << Doubles{};
}

void TestSpectrum::smooth()
{
    QFETCH(uint, w);
    QFETCH(Doubles, ys);
    QFETCH(Doubles, expected);

    Doubles xs;
    for (qsizetype i = 0; i < ys.size(); ++i)
        xs << double(i);
    Spectrum s = fromLists(xs, ys);
    s.smooth(w);
    QVERIFY(s.smoothedValid);
    QCOMPARE(s.smoothed, expected);

    // Smoothing again replaces the list rather than extending it.
    s.smooth(w);
    QCOMPARE(s.smoothed, expected);
}

void TestSpectrum::smoothedValueAtFollowsSmoothedList()
{
    Spectrum s = fromLists({0, 1, 2, 3, 4}, {1, 2, 3, 4, 5});
    s.smooth(2);
    // The smoothed list is {2, 2.5, 3, 3.5, 4}. At -1 it extrapolates from (0, 2) and (1, 2.5) to
    // 1.5.
    QCOMPARE(s.smoothedValueAt(1), 2.5);
    QCOMPARE(s.smoothedValueAt(1.5), 2.75);
    QCOMPARE(s.smoothedValueAt(-1), 1.5);

    // Without smoothed values there is nothing to read.
    Spectrum raw = fromLists({0, 1, 2}, {1, 2, 3});
    QCOMPARE(raw.smoothedValueAt(1), 0.0);
}

void TestSpectrum::appendTracksExtremes()
{
    // yMinIndex and yMaxIndex count in append order, not in order of x.
    Spectrum s = fromLists({5, 2, 9}, {3, 1, 1});
    QCOMPARE(s.xMin, 2.0);
    QCOMPARE(s.xMax, 9.0);
    QCOMPARE(s.yMin, 1.0);
    QCOMPARE(s.yMinIndex, 1); // the first of the equal minima
    QCOMPARE(s.yMax, 3.0);
    QCOMPARE(s.yMaxIndex, 0);
}

void TestSpectrum::clearKeepsPointsOnly()
{
    Spectrum s = fromLists({1, 2, 3}, {10, 20, 30});
    s.useOffset = true;
    s.offset = 4;
    s.smooth(1);

    s.clear();
    QCOMPARE(s.points.size(), 3);
    QVERIFY(s.smoothed.isEmpty());
    QVERIFY(!s.smoothedValid);
    QVERIFY(!s.useOffset);
    QCOMPARE(s.offset, 0.0);
    QCOMPARE(s.xMin, Spectrum::rangeLowReset);
    QCOMPARE(s.yMaxIndex, Spectrum::yMaxIndexReset);

    // The extremes start afresh from the next point appended.
    s.append(7, 5);
    QCOMPARE(s.xMin, 7.0);
    QCOMPARE(s.xMax, 7.0);
    // Index 3 shows that the three earlier points are still there.
    QCOMPARE(s.yMinIndex, 3);
    QCOMPARE(s.yMaxIndex, 3);
}

void TestSpectrum::walkerMatchesValueAt_data()
{
    QTest::addColumn<Doubles>("xs");
    QTest::addColumn<double>("offset"); // 0: offset not in use

    QTest::newRow("ascending") << Doubles{1, 2, 4, 8, 16, 32} << 0.0;
    QTest::newRow("equal abscissae") << Doubles{1, 2, 2, 2, 5, 5, 9} << 0.0;
    QTest::newRow("offset") << Doubles{1, 2, 4, 8, 16, 32} << 3.0;
    QTest::newRow("not ascending") << Doubles{1, 5, 3, 8, 2, 9} << 0.0;
    QTest::newRow("two points") << Doubles{1, 2} << 0.0;
    QTest::newRow("one point") << Doubles{4} << 0.0;
    QTest::newRow("empty") << Doubles{} << 0.0;
}

void TestSpectrum::walkerMatchesValueAt()
{
    QFETCH(Doubles, xs);
    QFETCH(double, offset);

    Doubles ys;
    // (i * 7 % 5) - 1.5 gives -1.5, 0.5, 2.5, -0.5, 1.5, and so on, so neighbouring values differ.
    for (qsizetype i = 0; i < xs.size(); ++i)
        ys << (i * 7 % 5) - 1.5;
    Spectrum s = fromLists(xs, ys);
    s.useOffset = offset != 0;
    s.offset = offset;

    // Ascending lookups first, then jumps back and forth.
    Doubles lookups;
    for (double x = -3; x <= 40; x += 0.25)
        lookups << x;
    lookups << 30 << 1 << 2 << 2 << 17.5 << 0.5 << 5 << 40 << -10;
    SpectrumWalker walker(s);
    for (double x : lookups)
        QVERIFY2(walker.valueAt(x) == s.valueAt(x), qPrintable(QString::number(x)));
}

QTEST_GUILESS_MAIN(TestSpectrum)
#include "tst_spectrum.moc"

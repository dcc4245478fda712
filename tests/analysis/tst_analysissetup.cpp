/*
 * Tests of the analysis setup: which analysis kinds run and the order they are reported in, and
 * how lcfTarget cuts a spectrum to an energy range into a new target normalised on its own points.
 * The spectra are synthetic edges from the engine fixtures.
 */
#include "analysis/analysissetup.h"

#include "enginefixtures.h"

#include <QtTest>

using namespace fixtures;

class TestAnalysisSetup : public QObject
{
    Q_OBJECT

private slots:
    void kindsInSendingOrder();
    void lcfTargetKeepsRangeOnRawEnergies();
    void lcfTargetWithoutPointsInRange_data();
    void lcfTargetWithoutPointsInRange();
};

void TestAnalysisSetup::kindsInSendingOrder()
{
    AnalysisSetup s;
    QVERIFY(s.runningKinds().isEmpty());
    s.setRuns(AnalysisKind::Fv, true);
    s.setRuns(AnalysisKind::Lcf, true);
    s.setRuns(AnalysisKind::Ra, true);
    // Kinds come back in a fixed order, Lcf, Ra, Fv, not in the order they were switched on.
    QCOMPARE(s.runningKinds(), (QList<AnalysisKind>{AnalysisKind::Lcf, AnalysisKind::Ra, AnalysisKind::Fv}));
    QVERIFY(!s.runs(AnalysisKind::DEdge));
}

void TestAnalysisSetup::lcfTargetKeepsRangeOnRawEnergies()
{
    SuggestElm nickel;
    nickel.use = true;
    nickel.z = 28;
    nickel.edgeEV = 8333;
    XafsSpectrum s(sampled(8800, 9300, 1, [](double e) { return edgeMu(e, 8980, 1); }), QStringLiteral("s"), 0, 0,
                   1.5, nickel);
    // An energy offset is not applied: the range is compared with the stored energies.
    s.useOffset = true;
    s.offset = 100;

    const XafsSpectrum t = lcfTarget(s, 8900, 9100);
    QCOMPARE(t.name, QStringLiteral("limited-S"));
    // With points at 8800, 8801, ... and both ends included, the range 8900 to 9100 keeps 201
    // points, the first at stored index 100 (8900 - 8800).
    QCOMPARE(t.points.size(), 201);
    QCOMPARE(t.points.first(), s.points.at(100));
    QCOMPARE(t.points.last().x(), 9100.0);
    QVERIFY(!t.useOffset);
    QCOMPARE(t.eShift, 1.5);
    QCOMPARE(t.preMode, int(VictLine::Straight));
    QCOMPARE(t.sElm.use, false);
    QCOMPARE(t.sElm.z, 29);
    // Normalised on its own points: the same as a spectrum made of them.
    Spectrum same;
    for (const QPointF &p : t.points)
        same.append(p.x(), p.y());
    const XafsSpectrum expected(same, QStringLiteral("x"), 1, 1, 1.5, SuggestElm());
    QCOMPARE(t.dMut, expected.dMut);
    QCOMPARE(t.midx, expected.midx);
    QVERIFY(t.dMut != s.dMut);
}

void TestAnalysisSetup::lcfTargetWithoutPointsInRange_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    // Each row gives a range that takes no stored energy: below the data, with reversed bounds, or
    // with a NaN bound, which fails every comparison.
    QTest::newRow("below") << 0.0 << 100.0;
    QTest::newRow("reversed") << 9100.0 << 8900.0;
    QTest::newRow("not a number") << qQNaN() << 9100.0;
}

void TestAnalysisSetup::lcfTargetWithoutPointsInRange()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    const XafsSpectrum s(sampled(8800, 9300, 1, [](double e) { return edgeMu(e, 8980, 0); }), QStringLiteral("s"), 1,
                         1, 0, SuggestElm());
    const XafsSpectrum t = lcfTarget(s, lo, hi);
    // Even without points a target is returned, just empty and with a dMut of zero.
    QVERIFY(t.points.isEmpty());
    QCOMPARE(t.dMut, 0.0);
}

QTEST_GUILESS_MAIN(TestAnalysisSetup)
#include "tst_analysissetup.moc"

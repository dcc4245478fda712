#include "spectrum/xafsspectrum.h"

#include "spectrumfixtures.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

XafsSpectrum edge(double shift)
{
    return XafsSpectrum(sampled(8800, 9300, 0.5, [shift](double e) { return edgeShape(e - shift, 8980); }),
                        QStringLiteral("edge"), 1, 1, 0, SuggestElm());
}

} // namespace

class TestEnergyShift : public QObject
{
    Q_OBJECT

private slots:
    void itselfGivesZero();
    void recoversKnownShift_data();
    void recoversKnownShift();
    void rangeZeroGivesEdgeDifference();
    void nothingToCompareFindsNothing_data();
    void nothingToCompareFindsNothing();
    void unusableParametersGiveZero_data();
    void unusableParametersGiveZero();
    void stepLostInRoundingEnds();
};

void TestEnergyShift::itselfGivesZero()
{
    const XafsSpectrum s = edge(0);
    QCOMPARE(s.findEnergyShift(s, 10, 1, 0.1), 0.0);
}

void TestEnergyShift::recoversKnownShift_data()
{
    QTest::addColumn<double>("shift");
    QTest::newRow("+2.37 eV") << 2.37;
    QTest::newRow("-4.81 eV") << -4.81;
}

void TestEnergyShift::recoversKnownShift()
{
    QFETCH(double, shift);
    const XafsSpectrum ref = edge(0);
    const XafsSpectrum s = edge(shift);
    QVERIFY(std::fabs(s.findEnergyShift(ref, 5, 1, 0.01) - shift) < 0.01);
    QVERIFY(std::fabs(ref.findEnergyShift(s, 5, 1, 0.01) + shift) < 0.01);
}

void TestEnergyShift::rangeZeroGivesEdgeDifference()
{
    const XafsSpectrum ref = edge(0);
    const XafsSpectrum s = edge(3.3);
    QCOMPARE(s.findEnergyShift(ref, 0, 1, 0.01), s.midx - ref.midx);
}

void TestEnergyShift::nothingToCompareFindsNothing_data()
{
    QTest::addColumn<XafsSpectrum>("s");
    QTest::addColumn<XafsSpectrum>("ref");
    // Not normalised: no normalised values, so no candidate compares anything.
    XafsSpectrum raw;
    raw.points = edge(0).points;
    QTest::newRow("spectrum never normalised") << raw << edge(0);
    // 100 eV past the reference's end, with the edge energy the suggestion
    // puts where no edge is found: searched 10 eV around an edge difference of 0.
    XafsSpectrum far(sampled(9400, 9900, 0.5, [](double e) { return edgeShape(e, 9600); }), QStringLiteral("far"),
                     1, 1, 0, SuggestElm());
    far.midx = edge(0).midx;
    QTest::newRow("energy ranges apart") << far << edge(0);
}

void TestEnergyShift::nothingToCompareFindsNothing()
{
    QFETCH(XafsSpectrum, s);
    QFETCH(XafsSpectrum, ref);
    // Not the first candidate tried (the edge difference less the range).
    QCOMPARE(s.findEnergyShift(ref, 10, 1, 0.1), 0.0);
}

void TestEnergyShift::unusableParametersGiveZero_data()
{
    QTest::addColumn<double>("range");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("minStep");

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("step below minimum step") << 10.0 << 0.05 << 0.1;
    QTest::newRow("step 0") << 10.0 << 0.0 << 0.0;
    QTest::newRow("minimum step 0") << 10.0 << 1.0 << 0.0;
    QTest::newRow("negative steps") << 10.0 << -1.0 << -0.1;
    QTest::newRow("negative range") << -10.0 << 1.0 << 0.1;
    QTest::newRow("infinite range") << inf << 1.0 << 0.1;
    QTest::newRow("infinite step") << 10.0 << inf << 0.1;
    QTest::newRow("undefined step") << 10.0 << nan << 0.1;
}

void TestEnergyShift::unusableParametersGiveZero()
{
    QFETCH(double, range);
    QFETCH(double, step);
    QFETCH(double, minStep);
    const XafsSpectrum ref = edge(0);
    const XafsSpectrum s = edge(2);
    QCOMPARE(s.findEnergyShift(ref, range, step, minStep), 0.0);
}

void TestEnergyShift::stepLostInRoundingEnds()
{
    // At 1e17 a step of 1 does not change a double: the stage ends after its
    // first candidate instead of running forever. That candidate, 1e17 eV
    // away, compares nothing: no shift is found.
    const XafsSpectrum ref = edge(0);
    const XafsSpectrum s = edge(2);
    QCOMPARE(s.findEnergyShift(ref, 1e17, 1, 1), 0.0);
    QCOMPARE(s.findEnergyShift(ref, 1e17, 1e17, 1e17), s.midx - ref.midx); // its own edge, 1e17 above and below
}

QTEST_GUILESS_MAIN(TestEnergyShift)
#include "tst_energyshift.moc"

/*
 * Tests residualAbsorption on a spectrum with straight pre- and post-edge lines. The cases show
 * that dMut is post less pre, scaledDMut is dMut times the factor, and rest is pre less the scaled
 * jump. withLines builds the spectrum, the data rows pick factors and energies, and the checks
 * cover an energy offset and refused non-finite input.
 */
#include "analysis/residualabsorption.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

VictLine straight(double a, double slope)
{
    VictLine l;
    l.mode = VictLine::Straight;
    l.a = a;
    l.slope = slope;
    return l;
}

// pre = 0.1 + 0.0001 E, post = 1.3 - 0.00002 E.
XafsSpectrum withLines()
{
    XafsSpectrum s;
    s.append(8000, 0);
    s.append(9000, 1);
    s.pre = straight(0.1, 1e-4);
    s.post = straight(1.3, -2e-5);
    return s;
}

} // namespace

class TestResidualAbsorption : public QObject
{
    Q_OBJECT

private slots:
    void valuesOfTheLines_data();
    void valuesOfTheLines();
    void offsetAppliesShiftDoesNot();
    void nonFiniteValuesAreRefused_data();
    void nonFiniteValuesAreRefused();
};

void TestResidualAbsorption::valuesOfTheLines_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("atEV");
    QTest::addColumn<double>("rest");
    // At 8200: pre 0.92, post 1.136, jump 0.216.
    QTest::newRow("factor 1: twice pre less post") << 1.0 << 8200.0 << 2 * 0.92 - 1.136;
    QTest::newRow("factor 0: pre") << 0.0 << 8200.0 << 0.92;
    // The jump at 8200 is 0.216, so half of it, 0.108, comes off pre.
    QTest::newRow("factor 0.5") << 0.5 << 8200.0 << 0.92 - 0.108;
    // Far outside any fit range the lines are extrapolated.
    QTest::newRow("extrapolated") << 1.0 << 20000.0 << 2 * 2.1 - 0.9;
}

void TestResidualAbsorption::valuesOfTheLines()
{
    QFETCH(double, factor);
    QFETCH(double, atEV);
    QFETCH(double, rest);
    const RaValues v = residualAbsorption(withLines(), factor, atEV);
    const double pre = 0.1 + 1e-4 * atEV;
    const double post = 1.3 - 2e-5 * atEV;
    // Both expected lines are recomputed here from the same formulas withLines uses, so each data
    // row only has to give the rest.
    QCOMPARE(v.dMut, post - pre);
    QCOMPARE(v.scaledDMut, (post - pre) * factor);
    QCOMPARE(v.rest, rest);
    // An empty refusal means the input was accepted.
    QVERIFY(v.refusal.isEmpty());
}

void TestResidualAbsorption::offsetAppliesShiftDoesNot()
{
    XafsSpectrum s = withLines();
    s.useOffset = true;
    s.offset = 100;
    s.eShift = 7;
    // With the offset on, the lines are read at 8300 less 100, which is 8200. The eShift of 7
    // moves nothing, so the results equal the plain spectrum's at 8200.
    const RaValues shifted = residualAbsorption(s, 1, 8300);
    const RaValues plain = residualAbsorption(withLines(), 1, 8200);
    QCOMPARE(shifted.dMut, plain.dMut);
    QCOMPARE(shifted.rest, plain.rest);
}

void TestResidualAbsorption::nonFiniteValuesAreRefused_data()
{
    QTest::addColumn<XafsSpectrum>("s");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("atEV");
    QTest::newRow("energy not a number") << withLines() << 1.0 << NaN;
    QTest::newRow("factor not a number") << withLines() << NaN << 8200.0;
    QTest::newRow("infinite factor") << withLines() << Inf << 8200.0;
    XafsSpectrum victoreen = withLines();
    victoreen.pre.mode = VictLine::Victoreen;
    victoreen.pre.b = 1;
    // Its value at 0 eV is not finite, so this input is refused just as the NaN and infinite
    // inputs are.
    QTest::newRow("Victoreen line at 0 eV") << victoreen << 1.0 << 0.0;
}

void TestResidualAbsorption::nonFiniteValuesAreRefused()
{
    QFETCH(XafsSpectrum, s);
    QFETCH(double, factor);
    QFETCH(double, atEV);
    const RaValues v = residualAbsorption(s, factor, atEV);
    QVERIFY(!v.refusal.isEmpty());
    // A refused input reports zeros, not partial values.
    QCOMPARE(v.dMut, 0.0);
    QCOMPARE(v.scaledDMut, 0.0);
    QCOMPARE(v.rest, 0.0);
}

QTEST_GUILESS_MAIN(TestResidualAbsorption)
#include "tst_residualabsorption.moc"

/*
 * Tests the conversion between photon energy and Bragg angle for a crystal spacing d, both as the
 * free functions braggAngle(eV, d) and braggEnergy(degrees, d) and through a Units object whose D
 * can be changed with setD. Data rows drive the two directions separately, roundTrip checks that
 * one undoes the other, and energies the crystal cannot reach give an angle of -1.
 */
#include "spectrum/units.h"

#include <QtTest>

class TestUnits : public QObject
{
    Q_OBJECT

private slots:
    void angleOfEnergy_data();
    void angleOfEnergy();
    void energyOfAngle_data();
    void energyOfAngle();
    void roundTrip();
    void setDChangesTheConversions();
};

void TestUnits::angleOfEnergy_data()
{
    QTest::addColumn<double>("eV");
    QTest::addColumn<double>("d");
    QTest::addColumn<double>("degrees");
    QTest::newRow("Si(111) 8000 eV") << 8000.0 << 3.13553 << 14.308084449070329;
    QTest::newRow("Si(111) 9000 eV") << 9000.0 << 3.13553 << 12.690016092583072;
    QTest::newRow("Si(311) 8000 eV") << 8000.0 << 1.92 << 23.803083915292707;
    // hc / (2 d) = 1977.0859 eV is the lowest energy the crystal reaches.
    QTest::newRow("just reachable") << 1977.086 << 3.13553 << 89.9826145570645;
    // Just below hc / (2 d) the sine of the angle would exceed 1, so braggAngle answers -1 instead
    // of an angle.
    QTest::newRow("below the crystal's range") << 1977.0 << 3.13553 << -1.0;
    QTest::newRow("zero energy") << 0.0 << 3.13553 << -1.0;
}

void TestUnits::angleOfEnergy()
{
    QFETCH(double, eV);
    QFETCH(double, d);
    QFETCH(double, degrees);
    QVERIFY(qAbs(braggAngle(eV, d) - degrees) < 1e-9);
}

void TestUnits::energyOfAngle_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<double>("eV");
    // 30 degrees at the default spacing gives 1977.0859 / sin 30 = 1977.0859 / 0.5 = 3954.1718 eV.
    QTest::newRow("30 deg") << 30.0 << 3954.1718180687362;
    QTest::newRow("14.308084 deg") << 14.308084 << 8000.000245844999;
    // An angle of -1 (an energy out of reach) gives a negative energy.
    QTest::newRow("-1 deg") << -1.0 << -113284.4296369343;
}

void TestUnits::energyOfAngle()
{
    QFETCH(double, degrees);
    QFETCH(double, eV);
    // QCOMPARE on doubles is a fuzzy comparison, so these energies need only agree to relative
    // precision.
    QCOMPARE(braggEnergy(degrees, Units::defaultD), eV);
}

void TestUnits::roundTrip()
{
    // Every energy lies above the 1977 eV limit, so each angle is real and the round trip must
    // return it to 1e-9.
    for (double e : {2500.0, 5000.0, 8979.0, 12000.0, 25000.0})
        QVERIFY(qAbs(braggEnergy(braggAngle(e, 3.13553), 3.13553) - e) < 1e-9);
}

void TestUnits::setDChangesTheConversions()
{
    Units u;
    QCOMPARE(u.D, 3.13553);
    QCOMPARE(u.angleOfEnergy(8000), braggAngle(8000, 3.13553));
    // After setD both directions use the new spacing; 8000 eV now gives the Si(311) angle of the
    // data row above.
    u.setD(1.92);
    QCOMPARE(u.D, 1.92);
    QCOMPARE(u.angleOfEnergy(8000), 23.803083915292707);
    QCOMPARE(u.energyOfAngle(23.803083915292707), braggEnergy(23.803083915292707, 1.92));
}

QTEST_GUILESS_MAIN(TestUnits)
#include "tst_units.moc"

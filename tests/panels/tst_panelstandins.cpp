/*
 * Checks the calibration control and the Analyzer2 panel as the main window uses them. For
 * CalibCtrl it covers how progress is formatted and which background radio the control starts
 * with. For Analyzer2 it covers how the threshold and histogram fields are read, and which signals
 * the buttons emit. Each test builds its own panel, so no state passes between tests.
 */
#include "panels/analyzer2.h"
#include "panels/calibctrl.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

// What the stand-ins of the auxiliary and calibration windows
// already do for the main window.
class TestPanelStandIns : public QObject
{
    Q_OBJECT

private slots:
    void calibrationProgress_data();
    void calibrationProgress();
    void calibrationBackgroundRadios();
    void analyzer2Fields_data();
    void analyzer2Fields();
    void analyzer2Signals();
};

void TestPanelStandIns::calibrationProgress_data()
{
    QTest::addColumn<double>("p");
    QTest::addColumn<QString>("shown");
    // progress shows one decimal, right-aligned in five characters: 9.87 rounds to "  9.9", and
    // 100 fills all five.
    QTest::newRow("9.87") << 9.87 << "  9.9";
    QTest::newRow("100") << 100.0 << "100.0";
    QTest::newRow("0") << 0.0 << "  0.0";
}

void TestPanelStandIns::calibrationProgress()
{
    QFETCH(double, p);
    QFETCH(QString, shown);
    CalibCtrl c;
    // Before any call, the field reads a bare "0", not the padded format.
    QCOMPARE(c.Progress->text(), "0");
    c.progress(p);
    QCOMPARE(c.Progress->text(), shown);
}

void TestPanelStandIns::calibrationBackgroundRadios()
{
    CalibCtrl c;
    QVERIFY(c.TargetBGSimple->isChecked());
    QVERIFY(!c.TargetBGVictreen->isChecked());
    // The Victoreen radio starts unchecked and disabled, leaving only the simple background.
    QVERIFY(!c.TargetBGVictreen->isEnabled());
}

void TestPanelStandIns::analyzer2Fields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("integer");
    // Text that is not a number reads as 0. HistgBins also reads 0 for a fraction and for
    // 4294967296, which overflows a 32-bit int, while the two double fields take that value whole.
    QTest::newRow("integer") << "100" << 100.0 << 100;
    QTest::newRow("fraction") << "12.5" << 12.5 << 0;
    QTest::newRow("word") << "abc" << 0.0 << 0;
    QTest::newRow("beyond 32 bits") << "4294967296" << 4294967296.0 << 0;
}

void TestPanelStandIns::analyzer2Fields()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(int, integer);
    Analyzer2 a;
    // Defaults before any edit: 20000, 60000 and 100 bins.
    QCOMPARE(a.darkTh(), 20000.0);
    QCOMPARE(a.histgMax(), 60000.0);
    QCOMPARE(a.histgBins(), 100);
    a.DarkTh->setText(text);
    a.HistgMax->setText(text);
    a.HistgBins->setText(text);
    QCOMPARE(a.darkTh(), number);
    QCOMPARE(a.histgMax(), number);
    QCOMPARE(a.histgBins(), integer);
}

void TestPanelStandIns::analyzer2Signals()
{
    Analyzer2 a;
    QSignalSpy dark(&a, &Analyzer2::askedDarkCheck);
    QSignalSpy mask(&a, &Analyzer2::useErrPMaskToggled);
    // The mask box starts checked, so one click reports false through useErrPMaskToggled.
    QVERIFY(a.UseErrPMask->isChecked());
    a.DarkCheck->click();
    a.UseErrPMask->click();
    QCOMPARE(dark.count(), 1);
    QCOMPARE(mask.count(), 1);
    QCOMPARE(mask.at(0).at(0).toBool(), false);
    a.setUseErrPMaskEnabled(false);
    QVERIFY(!a.UseErrPMask->isEnabled());
    a.setErrPMaskFileName("/data/bad.txt");
    QCOMPARE(a.ErrPMaskFileName->text(), "/data/bad.txt");
}

QTEST_MAIN(TestPanelStandIns)
#include "tst_panelstandins.moc"

/*
 * Qt Test cases for two panels: SaveDataCfg, which chooses between TIFF and text output and holds
 * the TIFF scale fields and two radio pairs for the text format, and SumUpCtrl, which keeps a list
 * of image-number ranges that are added from two fields and deleted from a combo box. Each slot
 * builds its own panel, drives it through setters, typed field text or simulated clicks, and then
 * checks widget states and the `ranges` list. Refusals from SumUpCtrl's fields are seen through
 * the `refused` signal of `ValueGate::of(field)`. No slot shares a panel with another, so the
 * slots do not depend on their order.
 */
#include "panels/savedatacfg.h"
#include "panels/sumupctrl.h"
#include "widgets/valuegate.h"

#include <QtTest>

class TestSavingPanels : public QObject
{
    Q_OBJECT

private slots:
    void saveDataCfgDefaults();
    void saveKindSwitchesFrames();
    void scaleFields_data();
    void scaleFields();
    void textPairsAreExclusive();
    void checkSetters();
    void sumUpAddDefaults();
    void sumUpRefusesPartialNumbers_data();
    void sumUpRefusesPartialNumbers();
    void sumUpDelMiddle();
    void sumUpDelFirstAndEmpty();
};

// A freshly built dialog starts with TIFF chosen, so only the TiffCfg frame is enabled, the scale
// is 0 to 10, and comma-separated X-Y-value text is preselected.
void TestSavingPanels::saveDataCfgDefaults()
{
    SaveDataCfg c;
    QCOMPARE(c.windowTitle(), "Save Data Configuration");
    QVERIFY(c.SaveAsTiff->isChecked());
    QVERIFY(!c.SaveAsTextData->isChecked());
    QVERIFY(c.TiffCfg->isEnabled());
    QVERIFY(!c.TextCfg->isEnabled());
    QVERIFY(c.TiffFixedScale->isChecked());
    QVERIFY(c.TiffAsAnalyzed->isChecked());
    QCOMPARE(c.TiffScaleMin->text(), "0");
    QCOMPARE(c.TiffScaleMax->text(), "10");
    QCOMPARE(c.label->text(), "  Max");
    QVERIFY(c.DataCommaSeparated->isChecked());
    QVERIFY(c.DataXYVal->isChecked());
    QVERIFY(!c.DataSpaceSeparated->isChecked());
    QVERIFY(!c.DataValValVal->isChecked());
}

// Each setter moves the radio choice and also swaps which of the two frames is enabled.
void TestSavingPanels::saveKindSwitchesFrames()
{
    SaveDataCfg c;
    c.setSaveAsText();
    QVERIFY(c.SaveAsTextData->isChecked());
    QVERIFY(!c.SaveAsTiff->isChecked());
    QVERIFY(c.TextCfg->isEnabled());
    QVERIFY(!c.TiffCfg->isEnabled());
    c.setSaveAsTiff();
    QVERIFY(!c.SaveAsTextData->isChecked());
    QVERIFY(c.TiffCfg->isEnabled());
    QVERIFY(!c.TextCfg->isEnabled());
    // A click on the radio does the same.
    QTest::mouseClick(c.SaveAsTextData, Qt::LeftButton);
    QVERIFY(c.TextCfg->isEnabled());
}

// The expected texts use six significant digits: 65535 has only five and stays whole, while
// 1234567 rounds to 1.23457e+06.
void TestSavingPanels::scaleFields_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 65535.0 << "65535";
    QTest::newRow("large") << 1234567.0 << "1.23457e+06";
    QTest::newRow("fraction") << -0.125 << "-0.125";
}

void TestSavingPanels::scaleFields()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    SaveDataCfg c;
    // Both ends get the same value, so this only checks formatting, not any ordering of min and
    // max.
    c.setSaveTiffScaleMax(value);
    c.setSaveTiffScaleMin(value);
    QCOMPARE(c.TiffScaleMax->text(), text);
    QCOMPARE(c.TiffScaleMin->text(), text);
    // The getter's result is compared with the parsed shown text rather than with `value`, because
    // "1.23457e+06" reads back as 1234570, not 1234567.
    QCOMPARE(c.tiffScaleMax(), text.toDouble());
    // A word typed and not taken: the value in force counts.
    c.TiffScaleMin->setText("abc");
    QCOMPARE(c.tiffScaleMin(), text.toDouble());
}

// Separator (comma or space) and layout (X-Y-value or value-value-value) are two independent radio
// pairs.
void TestSavingPanels::textPairsAreExclusive()
{
    SaveDataCfg c;
    c.setSaveTextAsSSV();
    QVERIFY(c.DataSpaceSeparated->isChecked());
    QVERIFY(!c.DataCommaSeparated->isChecked());
    QVERIFY(c.DataXYVal->isChecked()); // the other pair stays
    c.setSaveTextAsValValVal();
    QVERIFY(c.DataValValVal->isChecked());
    QVERIFY(!c.DataXYVal->isChecked());
    QVERIFY(c.DataSpaceSeparated->isChecked());
    // Both pairs are set back to their defaults before the check that the save kind leaves them
    // alone.
    c.setSaveTextAsCSV();
    c.setSaveTextAsXYVal();
    QVERIFY(c.DataCommaSeparated->isChecked() && !c.DataSpaceSeparated->isChecked());
    QVERIFY(c.DataXYVal->isChecked() && !c.DataValValVal->isChecked());
    // The save kind is a pair of its own.
    c.setSaveAsText();
    // Switching to text output changes neither of the text-format choices.
    QVERIFY(c.DataCommaSeparated->isChecked() && c.DataXYVal->isChecked());
}

// Both boxes start checked, so clearing them first shows that the setters really change state in
// each direction.
void TestSavingPanels::checkSetters()
{
    SaveDataCfg c;
    c.setSaveTiffScaleFixed(false);
    c.setSaveTiffAsAnalyzed(false);
    QVERIFY(!c.TiffFixedScale->isChecked());
    QVERIFY(!c.TiffAsAnalyzed->isChecked());
    c.setSaveTiffScaleFixed(true);
    c.setSaveTiffAsAnalyzed(true);
    QVERIFY(c.TiffFixedScale->isChecked());
    QVERIFY(c.TiffAsAnalyzed->isChecked());
}

// With the fields untouched, a click on AddSumUp adds the default range 0 to 1000, listed as
// "from-to".
void TestSavingPanels::sumUpAddDefaults()
{
    SumUpCtrl s;
    QCOMPARE(s.windowTitle(), "Sum Up Control");
    QTest::mouseClick(s.AddSumUp, Qt::LeftButton);
    QCOMPARE(s.ranges, QList<SumUpRange>({{0, 1000}}));
    QCOMPARE(s.SumUps->count(), 1);
    QCOMPARE(s.SumUps->itemText(0), "0-1000");
    // From is typed greater than To, and the range is expected to be stored ordered: 70 and 7 give
    // {7, 70} and the item "7-70".
    s.SumUpFrom->setText("70");
    s.SumUpTo->setText("7");
    s.add();
    QCOMPARE(s.ranges.last(), SumUpRange({7, 70}));
    QCOMPARE(s.SumUps->itemText(1), "7-70");
}

// An image number is a whole number: a word or a partial number adds no
// range (it was read as 0) and says why; the field shows the number in force.
void TestSavingPanels::sumUpRefusesPartialNumbers_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("notice");
    QTest::newRow("with a dot") << "10." << "20" << "Sum Up: From 10. not taken: not a whole number; From stays 0";
    // "1e2" is refused even though it stands for the whole number 100; only plain digits count.
    QTest::newRow("exponent form") << "0" << "1e2" << "Sum Up: To 1e2 not taken: not a whole number; To stays 1000";
    QTest::newRow("a fraction") << "0" << "60.5" << "Sum Up: To 60.5 not taken: not a whole number; To stays 1000";
    QTest::newRow("a word") << "x" << "7" << "Sum Up: From x not taken: not a whole number; From stays 0";
    // An empty field is named in the notice as a quoted empty string.
    QTest::newRow("empty") << "" << "7" << "Sum Up: From \"\" not taken: not a whole number; From stays 0";
}

// Each row spoils exactly one field, so exactly one of the two spies must fire.
void TestSavingPanels::sumUpRefusesPartialNumbers()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    SumUpCtrl s;
    QSignalSpy fromRefused(ValueGate::of(s.SumUpFrom), &ValueGate::refused);
    QSignalSpy toRefused(ValueGate::of(s.SumUpTo), &ValueGate::refused);
    s.SumUpFrom->setText(from);
    s.SumUpTo->setText(to);
    s.add();
    QVERIFY(s.ranges.isEmpty());
    QCOMPARE(s.SumUps->count(), 0);
    QCOMPARE(fromRefused.size() + toRefused.size(), 1);
    // The spy that fired is chosen, and its first signal's first argument is compared with the
    // row's notice.
    const QSignalSpy &refused = fromRefused.isEmpty() ? toRefused : fromRefused;
    QTEST(refused.first().first().toString(), "notice");
    // A refused From is reset to "0", and an untouched From keeps the text it was given.
    QCOMPARE(s.SumUpFrom->text(), fromRefused.isEmpty() ? from : QStringLiteral("0"));
    // A refused To is reset to "1000".
    if (!toRefused.isEmpty())
        QCOMPARE(s.SumUpTo->text(), QStringLiteral("1000"));

    // Added again, the fields add what they show.
    s.add();
    // After the reset both fields hold whole numbers, so this second add succeeds.
    QCOMPARE(s.SumUps->count(), 1);
}

// After the middle item is deleted, the list and the combo box stay in step, and the current index
// is expected to be 0 rather than staying at 1.
void TestSavingPanels::sumUpDelMiddle()
{
    SumUpCtrl s;
    const QList<QPair<QString, QString>> typed{{"0", "10"}, {"20", "30"}, {"40", "50"}};
    for (const auto &[f, t] : typed) {
        s.SumUpFrom->setText(f);
        s.SumUpTo->setText(t);
        s.add();
    }
    s.SumUps->setCurrentIndex(1);
    QTest::mouseClick(s.DelSumUp, Qt::LeftButton);
    QCOMPARE(s.ranges, QList<SumUpRange>({{0, 10}, {40, 50}}));
    QCOMPARE(s.SumUps->count(), 2);
    QCOMPARE(s.SumUps->itemText(1), "40-50");
    QCOMPARE(s.SumUps->currentIndex(), 0);
}

// Deleting from an empty list is a no-op. Two adds with the default fields store the same range
// twice, which is allowed: one entry is still left after the first delete.
void TestSavingPanels::sumUpDelFirstAndEmpty()
{
    SumUpCtrl s;
    s.del(); // nothing to delete
    QVERIFY(s.ranges.isEmpty());
    s.add();
    s.add();
    s.SumUps->setCurrentIndex(0);
    s.del();
    QCOMPARE(s.ranges.size(), 1);
    QCOMPARE(s.SumUps->count(), 1);
    QCOMPARE(s.SumUps->currentIndex(), 0);
    s.del();
    QVERIFY(s.ranges.isEmpty());
    QCOMPARE(s.SumUps->count(), 0);
}

// QTEST_MAIN supplies main. The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestSavingPanels)
#include "tst_savingpanels.moc"

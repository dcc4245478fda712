/*
 * Qt Test cases for the Analyzer panel and its ElemCtrl rows. initTestCase loads the Victoreen
 * table once, because rows take their edge energies from victoreenTable. Each case builds its own
 * Analyzer and gives it an element list. It then checks the rows built from it, the request
 * structs read back, the correlation figure and maps, or the text commands that address rows by
 * name or index. The names helper joins the row names into one string, so a whole row list
 * compares in one QCOMPARE.
 */
#include "core/victoreen.h"
#include "panels/aelemsconds.h"
#include "panels/analyzer.h"
#include "panels/elemctrl.h"
#include "support/privateconfig.h"
#include "widgets/fieldtext.h"
#include "widgets/spektrane.h"

#include <QButtonGroup>
#include <QSignalSpy>

#include <cmath>

// The element rows of the analysis panel: building them from the names,
// their fields and results, the correlation with its colours and maps, and
// the command operations.
class TestElementPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rowsFromNames_data();
    void rowsFromNames();
    void rowFieldsAndRequests();
    void cutResults_data();
    void cutResults();
    void standardRatioField();
    void correlationColours();
    void correlationMaps();
    void commands();
    void plotMarksTheRows();
    void rebuildWaitsForTheRun();

private:
    // Row names joined by single spaces in row order; no rows gives an empty string.
    static QString names(const Analyzer &a)
    {
        QStringList n;
        for (const ElemCtrl *e : a.elems())
            n << e->Name->text();
        return n.join(u' ');
    }
};

// Runs once before every case.
void TestElementPanel::initTestCase()
{
    loadVictoreenTable();
}

// Items without an edge get "-K", and empty items between commas are skipped. Items that are not a
// well-formed symbol, such as "fe" or "-K", are dropped, while an unknown edge such as Fe-M is
// kept.
void TestElementPanel::rowsFromNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sort");
    QTest::addColumn<QString>("rows");
    QTest::newRow("two edges") << "Fe-K, Ni-L3" << true << "Fe-K Ni-L3";
    QTest::newRow("sorted") << "Zn, Fe" << true << "Fe-K Zn-K";
    QTest::newRow("as typed") << "Zn, Fe" << false << "Zn-K Fe-K";
    QTest::newRow("wrong case and no symbol") << "fe -K Cu" << true << "Cu-K";
    QTest::newRow("unknown edge") << "Fe-M" << true << "Fe-M";
    QTest::newRow("empty items") << "Fe,,Ni" << true << "Fe-K Ni-K";
    QTest::newRow("empty") << "" << true << "";
}

void TestElementPanel::rowsFromNames()
{
    QFETCH(QString, text);
    QFETCH(bool, sort);
    QFETCH(QString, rows);
    Analyzer a;
    // The Cu Ag Au rows built first mean each case replaces an existing list.
    a.setTargetElements("Cu Ag Au");
    a.setSortByAN(sort);
    a.AElemNames->setText(text);
    // editingFinished is emitted by hand because setText does not emit it.
    emit a.AElemNames->editingFinished();
    QCOMPARE(names(a), rows);
    // The grid holds exactly the rows, in row order.
    auto *layout = static_cast<QGridLayout *>(a.AElemBaseFrame->layout());
    QCOMPARE(layout->count(), a.elems().size());
    for (int i = 0; i < a.elems().size(); ++i) {
        ElemCtrl *row = a.elems()[i];
        QCOMPARE(layout->indexOf(row), i);
        // Each row's button ids equal its index, and only the first row starts as main target and
        // shown.
        QCOMPARE(row->MainTarget->group()->id(row->MainTarget), i);
        QCOMPARE(row->Show->group()->id(row->Show), i);
        QCOMPARE(row->MainTarget->isChecked(), i == 0);
        QCOMPARE(row->Show->isChecked(), i == 0);
    }
    // With no rows there is no main target, so the answer is -1.
    QCOMPARE(a.elemsMainTarget(), a.elems().isEmpty() ? -1 : 0);
}

void TestElementPanel::rowFieldsAndRequests()
{
    Analyzer a;
    // Fm and D lie past the edge table, as the checks below show.
    a.setTargetElements("Cu Fm D");
    QCOMPARE(names(a), "Cu-K Fm-K D-K");
    const ElemCtrl *cu = a.elems()[0];
    QCOMPARE(cu->No->text(), "29");
    QCOMPARE(cu->z, 29);
    // Eng shows the table's first edge scaled by 1000, giving roughly 8979 for Cu-K.
    QCOMPARE(cu->Eng->text(), fieldText(victoreenTable[29].edges[0] * 1000));
    QVERIFY(std::fabs(cu->eng() - 8979) < 10);
    QCOMPARE(cu->resMaps[ElemCtrl::MapDMut0]->name(), "Cu-K Elem Ctrl 0");
    QCOMPARE(cu->resMaps[ElemCtrl::MapNROI]->name(), "Cu-K Elem Ctrl NROI");
    // Beyond the edge table: no edge energy, and nothing read past its end.
    QCOMPARE(a.elems()[1]->No->text(), "100");
    QCOMPARE(a.elems()[1]->Eng->text(), "0");
    QCOMPARE(a.elems()[2]->No->text(), "110");
    QCOMPARE(a.elems()[2]->Eng->text(), "0");

    // What a request carries.
    a.elemsSetROI("Cu-K", "8990", "9030");
    a.elemsSetThDMut("Cu-K", "0.25");
    a.elemsSetNoNeg("Cu-K", false);
    a.elemsSetDEVs("15");
    a.elemsSelectTarget("Fm-K");
    a.AElemsCds->setBGVDMut(-2);
    a.AElemsCds->setBGVDMutR(9);
    a.AElemsCds->setBGVROI(0.5);
    // One request per row, in row order.
    const QList<ElemRowConds> rows = a.elemRowConds();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].eng, cu->eng());
    QCOMPARE(rows[0].roiS, 8990.0);
    QCOMPARE(rows[0].roiE, 9030.0);
    QCOMPARE(rows[0].thDMut, 0.25);
    QCOMPARE(rows[0].noNeg, false);
    QCOMPARE(rows[2].prePostDE, 15.0);
    // Only Cu's no-negative flag was turned off, while the DE from elemsSetDEVs reaches every row.
    QCOMPARE(rows[2].noNeg, true);
    // A region typed from its upper end covers the same energies.
    a.elems()[1]->ROIs->setText(QStringLiteral("9100"));
    a.elems()[1]->ROIe->setText(QStringLiteral("9050"));
    // With ROIs 9100 and ROIe 9050 the request is swapped to 9050 to 9100.
    QCOMPARE(a.elemRowConds()[1].roiS, 9050.0);
    QCOMPARE(a.elemRowConds()[1].roiE, 9100.0);
    // Selecting "Fm-K" by name made row 1 the main target.
    QCOMPARE(a.elemsMainTarget(), 1);
    const ElemBGValues bg = a.elemBGValues();
    QCOMPARE(bg.bgvDMut, -2.0);
    QCOMPARE(bg.bgvROI, 0.5);
    // bgvNROI was not set here and reads -1.
    QCOMPARE(bg.bgvNROI, -1.0);
    QCOMPARE(a.AElemsCds->BGVDMutR->text(), "9");
}

// ROI and NROI text is cut, not rounded: 12.3456 shows "12.34", where rounding would give 12.35.
void TestElementPanel::cutResults_data()
{
    QTest::addColumn<double>("v");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short") << 0.5 << "0.5";
    QTest::newRow("two integer digits") << 12.3456 << "12.34";
    QTest::newRow("small fraction") << 0.000123 << "0.000";
    QTest::newRow("large: exponent kept") << 1234567.0 << "1.2e6";
    QTest::newRow("negative") << -1.0 << "-1";
}

void TestElementPanel::cutResults()
{
    QFETCH(double, v);
    QFETCH(QString, shown);
    ElemCtrl row;
    row.setROI(v);
    row.setNROI(v);
    QCOMPARE(row.ROI->text(), shown);
    QCOMPARE(row.NROI->text(), shown);
    row.setDMut(v);
    row.setRatio(v);
    row.setDE(v);
    // DMuT, Ratio and DE use fieldText instead, and setRatio also stores the number in ratio.
    QCOMPARE(row.DMuT->text(), fieldText(v));
    QCOMPARE(row.Ratio->text(), fieldText(v));
    QCOMPARE(row.ratio, v);
    QCOMPARE(row.DE->text(), fieldText(v));
}

void TestElementPanel::standardRatioField()
{
    // stdRatio starts at 1.
    ElemCtrl row;
    // A word is refused: the ratio in force stays.
    row.StdRatio->setText("abc");
    emit row.StdRatio->editingFinished();
    QCOMPARE(row.stdRatio, 1.0);
    QCOMPARE(row.StdRatio->text(), "1");
    row.setStdRatio(0.75);
    QCOMPARE(row.StdRatio->text(), "0.75");
}

// The correlation is the cosine between the rows' ratios and a vector of ones, and its colour
// depends on a threshold.
void TestElementPanel::correlationColours()
{
    Analyzer a;
    a.setTargetElements("Fe Ni");
    const QString above = "background-color: rgb(211, 255, 241);";
    const QString below = "background-color: rgb(176, 192, 192);";
    // The first value below the threshold changes the number only.
    a.elems()[0]->setRatio(1);
    a.elems()[1]->setRatio(0);
    a.calcCorrelation();
    // Ratios (1, 0) against (1, 1) give 1 / sqrt(1 · 2), about 0.707.
    QCOMPARE(a.elemsCor(), 1 / std::sqrt(2.0));
    QCOMPARE(a.ElemsCorrelation->text(), fieldText(1 / std::sqrt(2.0)));
    QVERIFY(a.ElemsCorrelation->styleSheet().isEmpty());
    a.elems()[1]->setRatio(1);
    a.calcCorrelation();
    // Ratios (1, 1) give 1, above the default threshold that setCorrelation(0.999) meets below.
    QCOMPARE(a.ElemsCorrelation->styleSheet(), above);
    a.elems()[1]->setRatio(0);
    a.calcCorrelation();
    QCOMPARE(a.ElemsCorrelation->styleSheet(), below);
    // Equal to the threshold is not above it; a new threshold does not recolour.
    a.setCorrelation(0.999);
    QCOMPARE(a.ElemsCorrelation->styleSheet(), below);
    a.setCorTh(0.5);
    QCOMPARE(a.ElemsCorrelation->styleSheet(), below);
    // Ratios that are all 0 give no correlation, nor does no row in use: the
    // last figure is not shown as theirs.
    a.elems()[0]->setRatio(0);
    // With all ratios 0 the norm is zero, and the field is cleared instead of dividing.
    a.calcCorrelation();
    QCOMPARE(a.ElemsCorrelation->text(), QString());
    a.setCorrelation(0.5);
    a.elems()[0]->setRatio(1);
    // elemsSetUse takes either a row index or a name.
    a.elemsSetUse("0", false);
    a.elemsSetUse("Ni-K", false);
    a.calcCorrelation();
    QCOMPARE(a.ElemsCorrelation->text(), QString());
}

void TestElementPanel::correlationMaps()
{
    Analyzer a;
    a.setTargetElements("Fe Ni");
    // A 4 x 2 grid of 1 x 1 windows; the rows' N maps hold a ratio per window.
    AnalyzeCond c;
    // Only the 4 x 2 grid described above is relied on.
    c.setArea(4, 2, 0, 0, QRectF(0, 0, 4, 2), -1, -1);
    a.elemsCorMap.setAnalyzeCond(c);
    a.elemsCorThMap.setAnalyzeCond(c);
    Analyzed2DRes *fe = a.elems()[0]->resMaps[ElemCtrl::MapDMutN];
    Analyzed2DRes *ni = a.elems()[1]->resMaps[ElemCtrl::MapDMutN];
    fe->setAnalyzeCond(c);
    ni->setAnalyzeCond(c);
    const double feN[] = {1, 1, 2, 0, 1, 1, 1, 0};
    const double niN[] = {1, 0, 2, 0, 0.999, 1.1, 1, 1};
    for (int i = 0; i < 8; ++i) {
        // Window i sits at column i % 4, row i / 4, so i = 5 is (1, 1).
        fe->setData(i % 4, i / 4, 0, 0, feN[i]);
        ni->setData(i % 4, i / 4, 0, 0, niN[i]);
    }
    a.elems()[0]->setRatio(0.3);
    a.elems()[1]->setRatio(0.3);
    QSignalSpy changed(&a, &Analyzer::changedSelection);
    a.SetSTD->click(); // standards 0.3, 0.3: the cosine against (1, 1)
    QCOMPARE(changed.size(), 1);
    QCOMPARE(a.Progress->text(), "100.00");
    for (int i = 0; i < 8; ++i) {
        const double x = feN[i] + niN[i];
        const double n = feN[i] * feN[i] + niN[i] * niN[i];
        // Window 0 gives 2 / sqrt(4) = 1; window 1 gives 1 / sqrt(2), about 0.707; window 3 has n
        // = 0 and gives 0.
        const double cor = n > 0 ? x / std::sqrt(n * 2) : 0;
        QVERIFY2(std::fabs(a.elemsCorMap.valueAt(i % 4, i / 4) - cor) < 1e-12, qPrintable(QString::number(i)));
        // The threshold map keeps values at or above 0.999 and zeroes the rest.
        QCOMPARE(a.elemsCorThMap.valueAt(i % 4, i / 4), cor < 0.999 ? 0 : cor);
    }
    QVERIFY(a.elemsCorMap.hasData());

    // Threshold equal to a value keeps it.
    const double cor0 = a.elemsCorMap.valueAt(0, 0);
    // Seventeen digits make the threshold exactly equal to the window's value.
    a.CorTh->setText(QString::number(cor0, 'g', 17));
    emit a.CorTh->editingFinished();
    QCOMPARE(a.elemsCorThMap.valueAt(0, 0), cor0);

    // No row in use: 0 everywhere.
    a.elemsSetUse("Fe-K", false);
    a.elemsSetUse("Ni-K", false);
    a.recalcCorMap();
    for (int i = 0; i < 8; ++i)
        QCOMPARE(a.elemsCorMap.valueAt(i % 4, i / 4), 0.0);
}

// Commands address rows by index or name; an unmatched target changes nothing and emits nothing.
void TestElementPanel::commands()
{
    Analyzer a;
    a.setTargetElements("Fe Ni");
    QSignalSpy changed(&a, &Analyzer::changedSelection);
    a.elemsSelectTarget("3"); // no such row
    QCOMPARE(a.elemsMainTarget(), 0);
    QCOMPARE(changed.size(), 0);
    a.elemsSelectTarget("1");
    QCOMPARE(a.elemsMainTarget(), 1);
    QVERIFY(!a.elemsSelectTarget("nothing")); // no name, no number: no row
    QCOMPARE(a.elemsMainTarget(), 1);
    a.elemsSelectShow("Ni-K");
    QVERIFY(a.elems()[1]->Show->isChecked());
    // Each successful selection emits changedSelection once: two so far.
    QCOMPARE(changed.size(), 2);
    // Mode 9 checks ShowElemsDMut0 and mode 8 ShowElemsNROI, each with one more signal.
    a.elemsSelectDispMode(9);
    QCOMPARE(changed.size(), 3);
    QVERIFY(a.ShowElemsDMut0->isChecked());
    a.elemsSelectDispMode(8);
    QVERIFY(a.ShowElemsNROI->isChecked());
    QCOMPARE(changed.size(), 4);
    a.elemsSetROI("Ni-K", "8400", "8450");
    QCOMPARE(a.elems()[1]->roiS(), 8400.0);
    QCOMPARE(a.elems()[0]->roiS(), 7000.0);
    // elemsSetROI matches names only, so "1" finds no row, while elemsSetUse just below accepts
    // it.
    a.elemsSetROI("1", "1", "2"); // no index for names
    QCOMPARE(a.elems()[1]->roiS(), 8400.0);
    a.elemsSetUse("1", false);
    QVERIFY(!a.elems()[1]->Use->isChecked());
    a.setSortByAN(false);
    QVERIFY(!a.SortByANo->isChecked());
    // Unsorted order applies only when the list is next rebuilt.
    QCOMPARE(names(a), "Fe-K Ni-K"); // applies at the next list
    // The clicked display radio tells the main window.
    a.ShowElemsDE->click();
    QCOMPARE(changed.size(), 5);
    a.elems()[0]->Show->click();
    QCOMPARE(changed.size(), 6);
}

// The plot's edge marks mirror the rows: one per row, with its name and energy.
void TestElementPanel::plotMarksTheRows()
{
    Analyzer a;
    QVERIFY(a.spektrane()->elemRows().isEmpty());
    a.setTargetElements("Cu, Zn");
    QList<EdgeMark> marks = a.spektrane()->elemRows();
    QCOMPARE(marks.size(), 2);
    QCOMPARE(marks[0].name, "Cu-K");
    QCOMPARE(marks[0].eng, a.elems()[0]->eng());
    // Edits show at the next paint.
    a.elems()[1]->Eng->setText("9700");
    // The energy is read from the field when asked for, not copied when the rows are built.
    QCOMPARE(a.spektrane()->elemRows()[1].eng, 9700.0);
}

// While setContAccess(true) is in force, a new element list is held back: the same row objects
// stay. Clearing it applies the pending list.
void TestElementPanel::rebuildWaitsForTheRun()
{
    Analyzer a;
    a.setTargetElements("Fe Ni");
    const QList<ElemCtrl *> rows = a.elems();
    a.setContAccess(true);
    a.setTargetElements("Zn");
    QCOMPARE(a.elems(), rows);
    QCOMPARE(names(a), "Fe-K Ni-K");
    a.setContAccess(false);
    QCOMPARE(names(a), "Zn-K");
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestElementPanel)
#include "tst_elementpanel.moc"

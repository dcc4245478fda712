/*
 * Checks the analysis panel's form as built. One `Analyzer` is created in `initTestCase` and
 * shared by the read-only slots. `widgets` matches each named form widget to a table of class,
 * text and state. Other slots check layout, styles, the four reference rows and the run setup.
 * Fresh row widgets are checked on their own, and a bare `Ui_Analyzer` shows the form's values
 * before the panel's constructor replaces them. The data functions and several slots add each
 * visible text to `m_texts`, and the last slot needs all of those texts to be present in the
 * Japanese `.ts` catalogue, so it relies on Qt Test running slots in declaration order.
 */
#include "core/victoreen.h"
#include "panels/aelemsconds.h"
#include "panels/analyzer.h"
#include "panels/elemctrl.h"
#include "panels/lcfreference.h"
#include "panels/sumupctrl.h"
#include "support/privateconfig.h"
#include "support/tscatalogue.h"
#include "support/widgetstate.h"
#include "widgets/spektrane.h"
#include "widgets/xafsfileselect.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

// The analysis panel as the user first sees it: every widget of its form by
// object name with its kind, caption or default and state after construction;
// the forms of its rows; and the Japanese catalogue complete for all of them.
class TestAnalyzerForm : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every other slot, so `m_panel` exists for all of them.
    void initTestCase();
    void cleanupTestCase();
    // Each data function runs before its test function, so the `m_texts` entries it adds are in
    // place before the catalogue slot runs.
    void widgets_data();
    void widgets();
    void layoutAndStyle();
    void referenceRowsAtStart();
    void rowForms_data();
    void rowForms();
    void formOnItsOwn();
    // Declared last so that `m_texts` is complete when it runs; moving it earlier would check only
    // part of the texts.
    void japaneseCatalogueCoversThePanel();

private:
    // Owned here: created in `initTestCase` and deleted in `cleanupTestCase`. No slot changes it,
    // so each one sees the state right after construction.
    Analyzer *m_panel = nullptr;
    // Texts the catalogue must hold, by context.
    QHash<QString, QStringList> m_texts;
};

namespace {

// The text a widget shows: a button's or label's caption, a field's text.
QString textOf(QWidget *w)
{
    // Covers buttons, line edits and labels; any other widget, such as a `QFrame` or
    // `XafsFileSelect`, gives an empty string, which is why those table rows have "" as their
    // text.
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    return QString();
}

// The widget of the panel's own form with that name: not one of the same
// name inside a row or an embedded panel.
QWidget *formWidget(QWidget *panel, const QString &name, int *count)
{
    // `found` is the last own match and `count` the number of own matches, so the caller can tell
    // a missing name (0, null) from a duplicate (2 or more).
    QWidget *found = nullptr;
    *count = 0;
    // `findChildren` searches recursively, so the list also holds same-named widgets inside rows:
    // "label" exists in the form, in each `LCFReference` and in each `ElemCtrl`.
    for (QWidget *w : panel->findChildren<QWidget *>(name)) {
        bool own = true;
        // Only ancestors up to the panel are tested, not the widget itself, so an embedded panel
        // such as `AElemsCds` or `SumUpC` still counts as part of the form.
        for (QWidget *p = w->parentWidget(); p && p != panel; p = p->parentWidget()) {
            if (qobject_cast<LCFReference *>(p) || qobject_cast<ElemCtrl *>(p) || qobject_cast<AElemsConds *>(p)
                || qobject_cast<XafsFileSelect *>(p) || qobject_cast<SumUpCtrl *>(p))
                own = false;
        }
        // A widget with no excluded ancestor counts; "label" therefore gives `count` 1, coming
        // only from the panel's own form.
        if (own) {
            found = w;
            ++*count;
        }
    }
    return found;
}

// The shared widget state, and the widest the widget may be.
QString stateOf(QWidget *w)
{
    // `widgetState` may return an empty string. For Progress, `["", "max 60"]` loses the empty
    // item and joins to "max 60" rather than " max 60".
    QStringList s{widgetState(w)};
    // `QWIDGETSIZE_MAX` is the default limit, so only a width the form sets is recorded, e.g.
    // "read-only max 80" for DispDEdge.
    if (w->maximumWidth() < QWIDGETSIZE_MAX)
        s << QStringLiteral("max %1").arg(w->maximumWidth());
    s.removeAll(QString());
    return s.join(u' ');
}

// Compared byte for byte with the sheets of the result fields, `LCFReference::R` included, so
// spacing and punctuation must match exactly.
const char *const resultStyle = "background-color: rgb(255, 254, 210);";
// The sheet of the radio buttons that choose the map shown; both selectors must be present as
// written.
const char *const mapRadioStyle =
    "::indicator:unchecked { background-color: #ccddcc; border-radius: 5px; border: 2px solid #999999; }"
    "::indicator:checked   { background-color: #ffffaa; border-radius: 5px; border: 2px solid #ffaa00; }";

} // namespace

void TestAnalyzerForm::initTestCase()
{
    loadVictoreenTable();
    // This panel exists for the whole run; `loadVictoreenTable` is called first.
    m_panel = new Analyzer;
}

void TestAnalyzerForm::cleanupTestCase()
{
    // Qt parent ownership also deletes the panel's child widgets and rows.
    delete m_panel;
}

// One row per form widget in form order; the expected state is whatever `stateOf` gives:
// hidden/checked/unchecked/read-only plus any maximum width.
void TestAnalyzerForm::widgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("state");
    // Besides adding the data row, the lambda records the caption for the catalogue check under
    // context "Analyzer"; the form texts of Progress and CorTh ("0%", "0.9") are added by
    // `formOnItsOwn` instead.
    const auto row = [this](const char *name, const char *kind, const char *text, const char *state) {
        // The object name doubles as the row tag, which is why the names in this table are all
        // distinct.
        QTest::newRow(name) << QString(name) << QString(kind) << QString(text) << QString(state);
        // Two fields show what the construction wrote, no text of the form.
        if (qstrcmp(name, "Progress") != 0 && qstrcmp(name, "CorTh") != 0)
            m_texts["Analyzer"] << QString(text);
    };

    // Top bar.
    row("Sel2DA", "QRadioButton", "2D Analysis", "checked");
    row("AskAnalyze", "QPushButton", "Analyze", "");
    row("Progress", "QLabel", "100.00", "max 60"); // the correlation maps were computed once
    row("DispOnTime", "QCheckBox", "Disp. on Time", "unchecked");
    row("TwoDASaveCondsB", "QPushButton", "Save Cond.", "");
    // Edge position: switch and parameters (hidden until switched on).
    row("Sel2DADEdgeA", "QCheckBox", "Exec. Gen dEge Map", "unchecked");
    // Hidden because Sel2DADEdgeA starts unchecked; the LCF parameter frames below differ and are
    // shown while their box is unchecked.
    row("TwoDA_1_DEdge_Params1", "QFrame", "", "hidden");
    row("TwoDA_1_DEdge_Params2", "QFrame", "", "hidden");
    row("ShowDEdge", "QRadioButton", "Show dEge Map", "checked");
    row("label_17", "QLabel", "    dEdge at Cursor", "");
    row("DispDEdge", "QLineEdit", "0.0", "read-only max 80");
    row("label_18", "QLabel", "[eV]", "");
    row("DEdgeMidPoint", "QRadioButton", "Mid Point", "checked");
    row("label_32", "QLabel", "Mid Ratio (a)", "");
    row("DEdgeMidRatio", "QLineEdit", "0.5", "max 60");
    row("label_33", "QLabel", "(Mid = ( Post - Pre ) * a + Pre", "");
    row("DEdgeCompWith", "QRadioButton", "Comp. with", "unchecked");
    row("label_28", "QLabel", "Comp. Target", "");
    row("DEdgeCWFile", "QRadioButton", "File", "checked");
    // The expected kind is the custom class name, so embedded classes must keep their `Q_OBJECT`
    // name.
    row("DEdgeCWFileSelect", "XafsFileSelect", "", "");
    row("DEdgeCWStep", "QRadioButton", "Step at", "unchecked");
    row("DEdgeCWStepAt", "QLineEdit", "9000", "max 80");
    row("label_20", "QLabel", "[eV]", "");
    row("label_21", "QLabel", "(Step Gen Params: ", "");
    row("label_29", "QLabel", "SW", "");
    row("DEdgeCWStepWeV", "QLineEdit", "300", "max 50");
    row("label_22", "QLabel", "dE", "");
    row("DEdgeCWStepDEeV", "QLineEdit", "0.01", "max 50");
    row("label_23", "QLabel", "[eV] )", "");
    row("label_39", "QLabel", "Seek Min. Params:", "");
    row("label_24", "QLabel", "Comp. Range", "");
    row("DEdgeCWFullRangeEV", "QLineEdit", "20", "max 50");
    row("label_27", "QLabel", "[eV]", "");
    row("label_25", "QLabel", "Init. Step", "");
    row("DEdgeCWInitDEeV", "QLineEdit", "1", "max 50");
    row("label_26", "QLabel", "Min. Step", "");
    row("DEdgeCWMinDEeV", "QLineEdit", "0.1", "max 50");
    // Linear-combination fits: parameters shown from the start.
    row("Sel2DAMLCFA", "QCheckBox", "Exec. LCF / MLCF Analysis", "unchecked");
    row("TwoDA_2_LCF_Params1", "QFrame", "", "");
    row("TwoDA_2_LCF_Params2", "QFrame", "", "");
    row("ShowZ", "QRadioButton", "Show Zansa Map", "unchecked");
    row("label_15", "QLabel", "(", "");
    row("AsOldLCF", "QCheckBox", "as Old", "unchecked");
    row("label_16", "QLabel", ")", "");
    row("MLCF", "QCheckBox", "MLCF", "unchecked");
    row("label_34", "QLabel", "Zansa at Cursor", "");
    row("DispZansa", "QLineEdit", "0.0", "read-only max 80");
    row("label_12", "QLabel", "Fitting Range: ", "");
    row("LCFRange1", "QLineEdit", "0", "max 80");
    row("label_13", "QLabel", "-", "");
    row("LCFRange2", "QLineEdit", "30000", "max 80");
    row("label_14", "QLabel", "[eV]", "");
    row("label", "QLabel", "Reference Spectra", "");
    row("AddRef", "QPushButton", "Add Ref", "");
    row("ShowView", "QPushButton", "Show View", "");
    row("label_8", "QLabel", "Image Type:", "");
    row("SelRatio", "QRadioButton", "Ratio", "unchecked");
    row("label_7", "QLabel", "Max.", "");
    row("RatioScaleMax", "QLineEdit", "1.0", "max 60");
    row("label_9", "QLabel", "Min.", "");
    row("RatioScaleMin", "QLineEdit", "0.0", "max 60");
    row("FixedScale", "QCheckBox", "Fixed Scale", "unchecked");
    row("SelDMut", "QRadioButton", "DMut", "checked");
    row("label_6", "QLabel", "Max.", "");
    row("DMutScaleMax", "QLineEdit", "1.0", "max 60");
    row("label000", "QLabel", "Min.", "");
    row("DMutScaleMin", "QLineEdit", "0.0", "max 60");
    row("UseUpperLimit", "QCheckBox", "Upper Limit V.", "unchecked");
    row("UpperLimitV", "QLineEdit", "10", "max 60");
    // Elements.
    row("Sel2DAElemA", "QCheckBox", "Element Analysis", "unchecked");
    row("TwoDA_3_ElemA_Params1", "QFrame", "", "hidden");
    row("TwoDA_3_ElemA_Params2", "QFrame", "", "hidden");
    row("label_11", "QLabel", "    Target Element Names", "");
    row("AElemNames", "QLineEdit", "", "");
    row("SortByANo", "QCheckBox", "Sort by A. No.", "checked");
    // Matches the embedded panel itself; its own children are excluded by `formWidget` and are
    // checked in `rowForms`.
    row("AElemsCds", "AElemsConds", "", "");
    row("SetSTD", "QPushButton", "Set STD", "");
    row("label_2", "QLabel", "Correlation", "");
    row("ElemsCorrelation", "QLineEdit", "1.0", "max 80");
    row("label_10", "QLabel", "Cor. Th.", "");
    row("CorTh", "QLineEdit", "0.999", "max 80");
    row("ShowResElemsA", "QRadioButton", "Show Res. Elems A.", "unchecked");
    row("ReCalcCor", "QPushButton", "ReCalc Cor.", "");
    row("label_3", "QLabel", "Show Map of", "");
    row("ShowElemsDMut0", "QRadioButton", "dMut of The Elem.", "checked");
    row("ShowElemsDMutN", "QRadioButton", "N. dMut of The Elem.", "unchecked");
    row("ShowElemsCorr", "QRadioButton", "Correlation", "unchecked");
    row("ShowElemsCorrTh", "QRadioButton", "Cor. Th", "unchecked");
    row("ShowElemsMutPlus", "QRadioButton", "Mut+", "unchecked");
    row("ShowElemsMutMinus", "QRadioButton", "Mut-", "unchecked");
    row("ShowElemsDE", "QRadioButton", "dE", "unchecked");
    row("ShowElemsROI", "QRadioButton", "ROI", "unchecked");
    row("ShowElemsNROI", "QRadioButton", "N.ROI", "unchecked");
    // Residual absorption.
    row("Sel2DARAA", "QCheckBox", "Residual Absorption Analysis", "unchecked");
    row("TwoDA_4_ResAbsA_Params", "QFrame", "", "hidden");
    row("label_4", "QLabel", "Res = mut(", "");
    row("RAAtEV", "QLineEdit", "8200", "max 80");
    row("label_5", "QLabel", " [eV])- dmut x", "");
    row("RAFactor", "QLineEdit", "1.0", "max 80");
    row("ShowDMuT", "QRadioButton", "Show dmut", "unchecked");
    row("ShowRest", "QRadioButton", "Show the Rest", "unchecked");
    row("ShowRatio", "QRadioButton", "Show Ratio", "unchecked");
    // Feature values.
    row("Sel2DAFVA", "QCheckBox", "Feature Val. Analysis", "unchecked");
    row("TwoDA_5_FeatureVA_Params", "QFrame", "", "hidden");
    row("SelFVofRS", "QRadioButton", "T.Mervik.F.V", "unchecked");
    row("label_38", "QLabel", "Step[eV]", "");
    row("FVeStep", "QLineEdit", "0.01", "max 50");
    row("label00", "QLabel", "Elim Reg[eV].", "");
    row("FVElimReg", "QLineEdit", "1", "max 50");
    row("label_36", "QLabel", "dM", "");
    row("FVdM", "QLineEdit", "0.0", "read-only max 80");
    row("label_37", "QLabel", "dE12", "");
    row("FVdE12", "QLineEdit", "0.0", "read-only max 80");
    row("FVE2E1", "QLabel", "E2-E1", "");
    row("showFVMap_", "QPushButton", "Show FV Map", "");
    // Sum Up and Process Maps.
    row("SelZZImgProc1_SumUp", "QRadioButton", "Sum Up", "unchecked");
    row("ZZ_ImgProc1_Params1", "QFrame", "", "hidden");
    row("ZZ_ImgProc1_Params2", "QFrame", "", "hidden");
    row("AskSumUp", "QPushButton", "Sum Up", "");
    row("SumUpC", "SumUpCtrl", "", "");
    row("SelZZImgProc2_ProcMaps", "QRadioButton", "Process Maps", "unchecked");
    row("ZZ_ImgProc2_Params1", "QFrame", "", "hidden");
    row("ZZ_ImgProc2_Params2", "QFrame", "", "hidden");
    row("ProcTypeSub", "QRadioButton", "Sub.", "checked");
    row("ProcTypeDiv", "QRadioButton", "Div.", "unchecked");
    row("ProcTypeMask", "QRadioButton", "Mask", "unchecked");
    row("AskProcessMaps", "QPushButton", "Process", "");
    row("SelMap1", "QPushButton", "Select Map 1", "");
    row("CaptureAsMap1", "QPushButton", "Capture", "");
    row("Map1Name", "QLineEdit", "", "");
    row("SelMap2", "QPushButton", "Select Map 2", "");
    row("CaptureAsMap2", "QPushButton", "Capture", "");
    row("Map2Name", "QLineEdit", "", "");
    row("ShowMap1", "QRadioButton", "Map1", "unchecked");
    row("ShowMap2", "QRadioButton", "Map2", "unchecked");
    row("ShowProcessedMap", "QRadioButton", "Processed", "checked");
    // Last row: whatever follows this entry in the form is not covered.
    row("ShowAnalyzer2", "QPushButton", "Show Analyzer2", "");
}

// Reads the shared panel and never changes it.
void TestAnalyzerForm::widgets()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, state);
    int count = 0;
    QWidget *w = formWidget(m_panel, name, &count);
    // A `count` of 1 proves both presence and uniqueness; with 0, `w` is null, but the failed
    // `QCOMPARE` returns before `w` is used.
    QCOMPARE(count, 1); // names are unique in the form
    // `metaObject()` reports the most derived class that has `Q_OBJECT`, so this tells a
    // `QRadioButton` from a `QCheckBox`.
    QCOMPARE(QString(w->metaObject()->className()), kind);
    QCOMPARE(textOf(w), text);
    QCOMPARE(stateOf(w), state);
}

// Checks geometry and looks that the data table does not: grid rows, margins, frames, sheets and
// the spectrum view.
void TestAnalyzerForm::layoutAndStyle()
{
    Analyzer &a = *m_panel;
    QCOMPARE(a.windowTitle(), "Analyzer");
    // Sections in their order, separated by lines.
    auto *grid = static_cast<QGridLayout *>(a.TwoDA_BASE->layout());
    // Sections sit on rows 1, 3, 6, 10, 14 and 16 of the base grid; the rows skipped between them
    // are outside the check.
    const QList<QPair<QWidget *, int>> rows{{a.TwoDA_0_Top, 1},          {a.TwoDA_1_DEdge, 3},
                                            {a.TwoDA_2_LCF, 6},          {a.TwoDA_3_ElemA, 10},
                                            {a.TwoDA_4_ResAbsA_BASE, 14}, {a.TwoDA_5_FeatureA_Base, 16}};
    for (const auto &[w, r] : rows) {
        int row = -1, col, rs, cs;
        // Only the row is compared; column and spans are read but not used.
        grid->getItemPosition(grid->indexOf(w), &row, &col, &rs, &cs);
        QVERIFY2(row == r, qPrintable(w->objectName()));
    }
    QCOMPARE(grid->contentsMargins().bottom(), 8);
    QCOMPARE(a.TwoDA_BASE->frameShape(), QFrame::StyledPanel);
    QCOMPARE(a.TwoDA_BASE->frameShadow(), QFrame::Raised);
    // Each inner parameter frame is indented by a left margin of 16; the LCF's first frame is
    // indented by 20 instead.
    for (QWidget *params : {a.TwoDA_1_DEdge_Params2, a.TwoDA_2_LCF_Params2, a.TwoDA_3_ElemA_Params2,
                            a.TwoDA_4_ResAbsA_Params, a.TwoDA_5_FeatureVA_Params, a.ZZ_ImgProc1_Params2,
                            a.ZZ_ImgProc2_Params2})
        QVERIFY2(params->layout()->contentsMargins().left() == 16, qPrintable(params->objectName()));
    QCOMPARE(a.TwoDA_2_LCF_Params1->layout()->contentsMargins().left(), 20);
    QCOMPARE(a.AElemBaseFrame->layout()->objectName(), "AElemBaseLayout");
    QCOMPARE(static_cast<QGridLayout *>(a.AElemBaseFrame->layout())->horizontalSpacing(), 6);
    // Styles.
    for (QWidget *w : {static_cast<QWidget *>(a.DispDEdge), static_cast<QWidget *>(a.DispZansa),
                       static_cast<QWidget *>(a.FVdM), static_cast<QWidget *>(a.FVdE12),
                       static_cast<QWidget *>(a.FVE2E1)})
        QVERIFY2(w->styleSheet() == resultStyle, qPrintable(w->objectName()));
    // Only these map selectors carry the shared radio sheet; other radio buttons are not checked
    // for it.
    for (QWidget *w : {a.ShowDEdge, a.ShowZ, a.ShowResElemsA, a.ShowDMuT, a.ShowRest, a.ShowRatio})
        QVERIFY2(w->styleSheet() == mapRadioStyle, qPrintable(w->objectName()));
    QCOMPARE(a.Map1Name->styleSheet(), "background-color: rgb(255, 255, 222);");
    QCOMPARE(a.FVE2E1->frameShape(), QFrame::StyledPanel);
    QCOMPARE(a.Progress->frameShape(), QFrame::Panel);
    QCOMPARE(a.Progress->alignment(), Qt::AlignCenter);
    QCOMPARE(a.Progress->minimumWidth(), 60);
    QCOMPARE(a.DEdgeMidRatio->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QVERIFY(a.DEdgeCWSelectBox->isEnabled());
    // The spectrum view, with the fitted curve's pen first.
    QCOMPARE(a.spektrane()->windowTitle(), "Analyzing Spectrum");
    // `QPen` equality compares colour and width, here 2 pixels of `rgb(128,192,0)`.
    QCOMPARE(a.spektrane()->pens.first(), QPen(QColor(128, 192, 0), 2));
    QCOMPARE(a.spektrane()->allSpectra().size(), 2 + 1 + 4); // target, standard, fitted, four rows
    // The window and view titles are recorded here because the data tables do not hold them.
    m_texts["Analyzer"] << "Analyzer" << "Analyzing Spectrum";
}

// State of the shared panel right after construction: reference rows, element lists, counters,
// chosen maps and the setup read from the form.
void TestAnalyzerForm::referenceRowsAtStart()
{
    Analyzer &a = *m_panel;
    // Four rows are created at start; the loop assumes that count.
    QCOMPARE(a.lcfRefs().size(), 4);
    auto *refGrid = static_cast<QGridLayout *>(a.TwoDA_2_LCF_RefBase->layout());
    for (int i = 0; i < 4; ++i) {
        LCFReference *row = a.lcfRefs()[i];
        // Captions number from 1 while the index starts at 0: row 0 shows "Select Ref1", row 3
        // "Select Ref4".
        QCOMPARE(row->XFS->Select->text(), QStringLiteral("Select Ref%1").arg(i + 1));
        // Only the first two rows start with Use checked: `i < 2` is true for 0 and 1.
        QCOMPARE(row->XFS->Use->isChecked(), i < 2);
        QVERIFY(!row->XFS->Use->isHidden());
        QCOMPARE(refGrid->indexOf(row), i);
        // Every row's maps carry the names "LCF Ref 1" and "LCF Ref 2", whatever the row index.
        QCOMPARE(row->maps[0]->name(), "LCF Ref 1");
        QCOMPARE(row->maps[1]->name(), "LCF Ref 2");
        QVERIFY(row->useOffset);
        QCOMPARE(row->offset, 0.0);
        // Even a checked row takes no part until a file is chosen.
        QVERIFY(!row->takesPart()); // no file yet
    }
    // The catalogue holds the format string, not each numbered caption, so only "Select Ref%1" is
    // recorded.
    m_texts["Analyzer"] << "Select Ref%1";
    QVERIFY(a.elems().isEmpty());
    QCOMPARE(a.elemsCor(), 1.0);
    QCOMPARE(a.corTh(), 0.999);
    QVERIFY(a.ElemsCorrelation->styleSheet().isEmpty());
    QVERIFY(!a.isContAccess());
    QCOMPARE(a.pending(), 0);
    // Compares addresses: the current map must be the panel's own `dEdgeMap` object, not merely an
    // equal one.
    QCOMPARE(a.currentResultMap(), &a.dEdgeMap);
    QCOMPARE(a.imageType(), 0);
    QCOMPARE(a.elemsMainTarget(), 0);
    // The run parameters as the form gave them.
    const AnalysisSetup s = a.currentSetup();
    // No analysis kind runs at start because every Sel2DA… box is unchecked in the table.
    QVERIFY(s.runningKinds().isEmpty());
    QCOMPARE(s.isMidPoint, true);
    QCOMPARE(s.midRatio, 0.5);
    QCOMPARE(s.cwRangeEV, 20.0);
    QCOMPARE(s.cwInitDEeV, 1.0);
    QCOMPARE(s.cwMinDEeV, 0.1);
    QCOMPARE(s.raFactor, 1.0);
    QCOMPARE(s.raAtEV, 8200.0);
    QCOMPARE(s.fvElimReg, 1.0);
    QCOMPARE(s.lcfTo, 30000.0);
    const QStringList maps{a.zansaMap.name(),     a.dEdgeMap.name(),      a.dMutMap.name(),   a.restMap.name(),
                           a.ratioMap.name(),     a.elemsCorMap.name(),   a.elemsCorThMap.name(),
                           a.fvMap.name(),        a.sumUpMap.name(),      a.processedMap.name(),
                           a.eShiftMap1.name(),   a.eShiftMap2.name()};
    // The order must match the `maps` list above; "a2d Rati" is compared exactly as written.
    QCOMPARE(maps, (QStringList{"a2d Zansa", "a2d dEdge", "a2d DMut", "a2d Rest", "a2d Rati", "a2d ElemsCor",
                                "a2d ElemsCorTh", "a2d FV", "Sum Up Img", "Processed Map", "E-Shift Map 1",
                                "E-Shift Map 2"}));
}

// Rows for the three row widgets; `context` is both the class to build and the catalogue context.
void TestAnalyzerForm::rowForms_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("toolTip");
    const auto row = [this](const char *context, const char *name, const char *text, const char *state,
                            const char *tip = "") {
        // The tag joins context and name because names such as "label" or "Show" repeat across the
        // three classes.
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(context, name)))
            << QString(context) << QString(name) << QString(text) << QString(state) << QString(tip);
        // Tooltips are recorded too; empty ones are skipped in the catalogue check.
        m_texts[context] << QString(text) << QString(tip);
    };
    // Wraps a sentence in Qt's rich-text shell; the ThDMut tooltip is written out in full because
    // it has two paragraphs.
    const auto html = [](const char *p) { return QStringLiteral("<html><head/><body><p>%1</p></body></html>").arg(p); };
    row("LCFReference", "label_4", "  dE [eV]", "");
    row("LCFReference", "DeltaE", "0", "max 60");
    row("LCFReference", "label", "dMut", "");
    row("LCFReference", "DMut", "", "max 80");
    row("LCFReference", "label_2", "at", "");
    row("LCFReference", "MidE", "", "max 80");
    row("LCFReference", "label_3", "[eV]  ", "");
    row("LCFReference", "IsVictreen", "Victreen", "unchecked");
    row("LCFReference", "R", "", "max 60");
    row("LCFReference", "label_5", "[%]  ", "");
    row("LCFReference", "label_6", "mut", "");
    row("LCFReference", "T", "", "max 80");
    row("LCFReference", "Show", "", "unchecked");

    row("ElemCtrl", "MainTarget", "Target", "unchecked");
    row("ElemCtrl", "Name", "H", "read-only");
    row("ElemCtrl", "No", "1", "read-only");
    row("ElemCtrl", "Eng", "0.0", "", qPrintable(html("Expected Absorption Edge.")));
    row("ElemCtrl", "label", "[eV]", "");
    row("ElemCtrl", "label_4", "Pre/Post dE", "");
    row("ElemCtrl", "PrePostDE", "20", "", qPrintable(html("dmut is calculated as mu(E0+dE) - mu(E0-dE).")));
    row("ElemCtrl", "label_5", "[eV] Th", "");
    row("ElemCtrl", "Th", "0.5", "");
    row("ElemCtrl", "label_2", "dmut", "");
    row("ElemCtrl", "DMuT", "0.0", "read-only");
    row("ElemCtrl", "RatioLabel", "Ratio", "");
    row("ElemCtrl", "Ratio", "1.0", "read-only",
        qPrintable(html("Relative strength of the dmut against the dmut of selecte element as Target.")));
    row("ElemCtrl", "label_6", "dE", "");
    row("ElemCtrl", "DE", "0", "",
        qPrintable(html("Position of the absorption edge, where the mut is ( mu(E0+dE) + mu(E0-dE) ) / 2.")));
    row("ElemCtrl", "label_7", "[eV]", "");
    row("ElemCtrl", "label_8", "ROI", "");
    row("ElemCtrl", "ROIs", "7000", "", qPrintable(html("Start position of the ROI.")));
    row("ElemCtrl", "ROIe", "7005", "", qPrintable(html("End position of the ROI.")));
    row("ElemCtrl", "label_9", "[eV]", "");
    row("ElemCtrl", "label100", "Th dmut", "");
    row("ElemCtrl", "ThDMut", "0.1", "",
        "<html><head/><body><p>Threshold value of the dmut.</p><p>When the dmut is less than the Threshold, most of "
        "the values (ROI, dmut,...) is set at BG Val.</p></body></html>");
    row("ElemCtrl", "NoNeg", "No Neg", "checked",
        qPrintable(html("When the ROI is negative, the BG value is used instead of the calculated one.")));
    row("ElemCtrl", "ROI", "0", "", qPrintable(html("ROI Value")));
    row("ElemCtrl", "NROI", "0", "", qPrintable(html("Normalized ROI value calculated as ROI / dmut.")));
    row("ElemCtrl", "label_3", "Std. Ratio", "");
    row("ElemCtrl", "StdRatio", "1.0", "");
    row("ElemCtrl", "Use", "Use", "checked");
    row("ElemCtrl", "Show", "Show", "unchecked");

    row("AElemsConds", "label", "BG Values : ", "");
    row("AElemsConds", "label_2", "dmut", "");
    row("AElemsConds", "BGVDMut", "0", "");
    row("AElemsConds", "label_3", "dmut-Ratio", "");
    row("AElemsConds", "BGVDMutR", "0", "");
    row("AElemsConds", "label_4", "dE", "");
    row("AElemsConds", "BGVDE", "0", "");
    row("AElemsConds", "label_5", "ROI", "");
    row("AElemsConds", "BGVROI", "-1", "");
    row("AElemsConds", "label_6", "NROI", "");
    row("AElemsConds", "BGVNROI", "-1", "");
}

// Builds fresh, standalone rows, so names cannot collide with the panel's form.
void TestAnalyzerForm::rowForms()
{
    QFETCH(QString, context);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, state);
    QFETCH(QString, toolTip);
    LCFReference lcf;
    ElemCtrl elem;
    AElemsConds conds;
    // Any context other than the first two falls through to `AElemsConds`.
    QWidget *form = context == u"LCFReference" ? static_cast<QWidget *>(&lcf)
        : context == u"ElemCtrl"               ? static_cast<QWidget *>(&elem)
                                               : static_cast<QWidget *>(&conds);
    // `findChild` searches recursively and returns a match, so a name must be unique within the
    // row for this lookup to be definite.
    QWidget *w = form->findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(textOf(w), text);
    QCOMPARE(stateOf(w), state);
    QCOMPARE(w->toolTip(), toolTip);
}

// `setupUi` on a plain `QFrame` shows the form's own values. The constructor later changes them:
// CorTh "0.9" becomes 0.999, Progress "0%" becomes "100.00", and Sel2DA goes from unchecked to
// checked.
void TestAnalyzerForm::formOnItsOwn()
{
    QFrame frame;
    Ui_Analyzer form;
    form.setupUi(&frame);
    QCOMPARE(frame.size(), QSize(1072, 760));
    QCOMPARE(form.CorTh->text(), "0.9");
    QCOMPARE(form.Progress->text(), "0%");
    QVERIFY(form.ShowRatio->isChecked());
    QVERIFY(!form.Sel2DA->isChecked());
    // These texts stand in for the Progress and CorTh captions left out of `widgets_data`.
    m_texts["Analyzer"] << "0.9" << "0%";

    LCFReference lcf;
    ElemCtrl elem;
    AElemsConds conds;
    QCOMPARE(lcf.windowTitle(), "LCFReference");
    QCOMPARE(elem.windowTitle(), "Frame");
    QCOMPARE(elem.size(), QSize(1654, 27));
    QCOMPARE(conds.windowTitle(), "Analyze Elems Conditions");
    QCOMPARE(conds.size(), QSize(916, 41));
    // Compared verbatim, including both declarations and the newline between them.
    QCOMPARE(elem.Eng->styleSheet(), "background-color: rgb(255, 255, 231);\nbackground-color: rgb(255, 255, 255);");
    QCOMPARE(elem.DMuT->styleSheet(), "background-color: rgb(255, 255, 231);");
    QCOMPARE(elem.Name->alignment(), Qt::AlignCenter);
    // The horizontal stretch factor is 50, read from the size policy.
    QCOMPARE(elem.DMuT->sizePolicy().horizontalStretch(), 50);
    QCOMPARE(elem.Name->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(lcf.Show->styleSheet(), mapRadioStyle);
    QCOMPARE(lcf.R->styleSheet(), resultStyle);
    QCOMPARE(lcf.DMut->styleSheet(), "background-color: rgb(240, 240, 240);");
    m_texts["LCFReference"] << "LCFReference";
    m_texts["ElemCtrl"] << "Frame";
    m_texts["AElemsConds"] << "Analyze Elems Conditions";
}

// Runs last, after every data function and slot has filled `m_texts`.
void TestAnalyzerForm::japaneseCatalogueCoversThePanel()
{
    TsCatalogue catalogue;
    // `VK_SOURCE_DIR` is a compile-time string, so the catalogue is read from the source tree, not
    // from an installed copy.
    QVERIFY(readTsCatalogue(QStringLiteral(VK_SOURCE_DIR "/resources/Vendrakola_ja_JP.ts"), catalogue));
    // For each context, every recorded non-empty text must appear as a source text in that context
    // of the catalogue.
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        for (const QString &text : it.value()) {
            // Empty texts, such as frames, blank fields and absent tooltips, are not looked up.
            if (!text.isEmpty())
                QVERIFY2(catalogue[it.key()].contains(text), qPrintable(it.key() + ": " + text));
        }
    }
    // Captions are translated, not copied: the Japanese differs from the English.
    QVERIFY(catalogue["Analyzer"].value("Add Ref") != "Add Ref");
    // One caption per context stands as a sample that the translation really differs from the
    // English.
    QVERIFY(catalogue["ElemCtrl"].value("Std. Ratio") != "Std. Ratio");
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestAnalyzerForm)
#include "tst_analyzerform.moc"

/*
 * Checks the main window's form against a fixed table of widgets. Each row gives an object name,
 * class, caption, default and state, and widgets() finds the widget by name and compares them.
 * Every caption and default that the rows and later cases see is gathered into m_texts. The last
 * case checks all of them against the Japanese .ts catalogue, so it depends on running after the
 * others, as QtTest runs slots in their declared order. Other cases check the exclusive button
 * groups, the tool box pages, sizes and styles, the form built alone from Ui::Body, and the
 * start-up flag for the second analyzer button.
 */
#include "bodyfixture.h"

#include "core/victoreen.h"
#include "support/tscatalogue.h"
#include "support/widgetstate.h"
#include "widgets/colorbar.h"
#include "widgets/crosssview.h"
#include "widgets/imgdispa.h"
#include "widgets/selectdatafiles.h"
#include "widgets/vwidgets.h"
#include "widgets/xafsfileselect.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBox>
#include <QtTest>

#include <algorithm>

// The main window's form as the user first sees it: every widget by object
// name with its kind, caption, default, state and exclusive group, and the
// Japanese catalogue complete for its texts.
class TestBodyForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void widgets_data();
    void widgets();
    void exclusiveGroups_data();
    void exclusiveGroups();
    void displayGroupIds();
    void toolBoxPages();
    void layoutProperties();
    void formOnItsOwn();
    void analyzer2ButtonFollowsStartupFlag();
    void japaneseCatalogueCoversTheForm();

private:
    BodyFixture m_fixture;
    Body *m_body = nullptr;
    // Filled by widgets_data, toolBoxPages and formOnItsOwn, and read only by the catalogue case.
    QStringList m_texts; // every caption and default text of the table
};

namespace {

// The caption of a widget: its own text, or that of the label it is the buddy of.
QString captionOf(QWidget *w)
{
    // A SelectDataFiles panel is captioned by the text of its Select button.
    if (auto *panel = qobject_cast<SelectDataFiles *>(w))
        return panel->Select->text();
    if (auto *v = qobject_cast<VPushButton *>(w))
        return v->text();
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    // Otherwise the caption is found by scanning every label in the widget's top-level window for
    // one whose buddy is this widget. The first match wins, and no match gives an empty caption.
    const QList<QLabel *> labels = w->window()->findChildren<QLabel *>();
    for (QLabel *l : labels) {
        if (l->buddy() == w)
            return l->text();
    }
    return QString();
}

// The default a widget holds: a field's text, a combo box's items, a value label's text.
QString valueOf(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w)) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
        // Worked: items K, L1, L2, L3 with K current give "K,L1,L2,L3@K"; an empty combo gives
        // "@".
        return items.join(u',') + u'@' + c->currentText();
    }
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    // Other kinds give an empty string, which matches only rows that leave the value blank and so
    // skip it.
    return QString();
}

} // namespace

void TestBodyForm::initTestCase()
{
    // The element table is loaded before the window is built, since the form writes the Cu K
    // energy into its field at start-up.
    loadVictoreenTable();
    m_body = &m_fixture.make();
}

void TestBodyForm::widgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("state");

    // Read from the table, so the SuggestingEeV row matches whatever energy the table holds.
    const QString cuK = tableEdgeEV(29, 0);
    const auto row = [this](const char *name, const char *kind, const QString &caption, const QString &value,
                            const char *state) {
        QTest::newRow(name) << QString(name) << QString(kind) << caption << value << QString(state);
        // Only the part before '@' is kept and split at commas, so a combo's items become separate
        // texts and its current item is not added twice. Blank captions and values are added too
        // and dropped later.
        m_texts << caption << value.section(u'@', 0, 0).split(u',');
    };

    // Data panels and corrections.
    row("SelectI1Files", "SelectDataFiles", "I1 Data", "", "");
    row("UseI0", "QCheckBox", "Use", "", "checked");
    row("SelectI0Files", "SelectDataFiles", "I0 Data", "", "");
    row("FluoType", "QCheckBox", "Fluo. Type", "", "unchecked");
    row("SelectDark", "QPushButton", "Dark Data", "", "");
    row("ClearDark", "QPushButton", "Clear", "", "");
    row("DarkFileName", "QLabel", "", "", "");
    row("DarkExpTime", "QLineEdit", "Exp.", "50", "");
    row("TotalI0ofI1XAFS", "XafsFileSelect", "Total I0 of I1", "", "");
    row("NewDMut", "QCheckBox", "New dMut", "", "unchecked");
    row("SelectBG", "QPushButton", "BG Data", "", "");
    row("ShowBG", "QPushButton", "Show", "", "");
    row("TotalI0ofI0XAFS", "XafsFileSelect", "Total I0 of I0", "", "");
    row("UseSuggestElm", "QCheckBox", "Suggest Elm.", "", "unchecked");
    row("SuggestingElm", "QLineEdit", "", "Cu", "");
    row("SuggestingEdge", "QComboBox", "", "K,L1,L2,L3@K", "");
    row("SuggestingEeV", "QLineEdit", "", cuK, "");
    row("DPreE", "QLineEdit", "dPreE", "-20", "");
    row("DPostS", "QLineEdit", "dPostS", "20", "");
    row("ThJumpSigma", "QLineEdit", "Th. Jmp.", "1", "");
    row("DMut", "QLineEdit", "dmut", "0.0", "read-only");
    row("SigmaPre", "QLineEdit", "sPre", "0.0", "read-only");
    row("SigmaPost", "QLineEdit", "sPost", "0.0", "read-only");
    // Display selection and window buttons.
    row("ShowData", "QRadioButton", "Data", "", "checked");
    row("ShowI0", "QRadioButton", "I0", "", "unchecked");
    row("ShowShiftMap", "QRadioButton", "Eng. Shift", "", "unchecked");
    row("ShowResAnalysis", "QRadioButton", "Res. Analysis", "", "unchecked");
    row("ShowStatistics", "QPushButton", "Show Stats", "", "");
    row("ShowSpektrane", "QPushButton", "Show Spectrum", "", "");
    row("ShowImgProc", "QPushButton", "Show Img. Proc.", "", "");
    row("OpenCalibCtrl", "QPushButton", "Show Cali. Ctrl.", "", "");
    row("ShowAnalyzer", "QPushButton", "Show Analyzer", "", "");
    // Hidden because the start-up flag is false when the shared window is built.
    row("ShowAnalyzer2", "QPushButton", "Show Analyser2", "", "hidden");
    // Image view, profiles and colour bar.
    row("dispA", "ImgDispA", "", "", "");
    row("VCross", "CrossSView", "", "", "");
    row("CBar", "ColorBar", "", "", "");
    row("CBarAll", "VPushButton", "Set All", "", "");
    row("HCross", "CrossSView", "", "", "");
    // Bins and browsing.
    row("vHWidth_", "QLineEdit", "Sum R.", "10", "");
    row("vVWidth_", "QLineEdit", "x", "10", "");
    row("aHWidth_", "QLineEdit", "A. Step", "10", "");
    row("aVWidth_", "QLineEdit", "x", "10", "");
    row("EBins", "QLineEdit", "E. Bins", "1", "");
    row("Prev", "QToolButton", "", "", "");
    row("SeekBar", "QSlider", "", "", "");
    row("Next", "QToolButton", "", "", "");
    row("ImgNo", "QLineEdit", "Img. No.", "0", "");
    row("ZoomIn", "QPushButton", "Zoom in", "", "");
    row("ResetScale", "QPushButton", "Reset Scale", "", "");
    row("resetMax_", "QCheckBox", "Max", "", "checked");
    // Positions and values.
    row("Value", "QLineEdit", "Val:", "0.0", "");
    row("PosX", "QLineEdit", "(", "0", "");
    row("PosY", "QLineEdit", "", "0", "");
    row("Value2", "QLabel", ")", "0", "");
    row("PosMem", "QPushButton", "Mem.", "", "");
    row("PosLbl", "QLineEdit", "LBL", "A00", "");
    // An empty combo with no current item.
    row("PosSelect", "QComboBox", "", "@", "");
    row("PosGo", "QPushButton", "Go", "", "");
    row("PosDel", "QPushButton", "Del", "", "");
    row("DarkValue", "QLabel", "Dark : ", "0.0", "");
    row("EShiftFromStd", "QLabel", "   dE from Std.: ", "0.0", "");
    row("EShiftOnTbl", "QLabel", "    from Tbl.: ", "0.0", "");
    row("QuadSurfFittedEShift", "QCheckBox", "Q.S. Fitted", "", "unchecked");
    // Selected area and two buttons.
    row("BoxSize", "QLabel", "Selected Area", "", "");
    row("SelAreaFull", "QPushButton", "Full", "", "");
    row("BatchCtrlB", "QPushButton", "Batch Ctrl.", "", "");
    row("CheckVals", "QPushButton", "Chk Vals", "", "");
    // Tool box.
    row("SaveImage", "QPushButton", "Save Image", "", "");
    row("SaveData", "QPushButton", "Save Data", "", "");
    row("SaveDataCfgB", "QPushButton", "Cfg.", "", "");
    row("SaveFlatDark", "QPushButton", "Save Flat Dark", "", "");
    row("SaveEachSpectrum", "QPushButton", "Save Each Spectrum", "", "");
    row("SaveAsNormalizedXAFS", "QRadioButton", "Normalized XAFS", "", "checked");
    row("SaveAsRawXAFS", "QRadioButton", "Raw XAFS", "", "unchecked");
    row("SaveAsRaw", "QRadioButton", "Raw", "", "unchecked");
    row("NormalizeEShift", "QPushButton", "NES", "", "");
    row("DeGlitch", "QPushButton", "de Glitch", "", "");
    row("DeGlitchFactor", "QLineEdit", "", "2.0", "");
    row("DeGlitchRatio", "QLineEdit", "", "0.1", "");
    row("ExecFourierA", "QPushButton", "Exec F.A.", "", "");
    // Written at start-up from the element table, not a text of the form.
    m_texts.removeOne(cuK);
}

void TestBodyForm::widgets()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QString, value);
    QFETCH(QString, state);

    // Exactly one match also rules out two widgets sharing a name.
    const QList<QWidget *> found = m_body->findChildren<QWidget *>(name);
    QCOMPARE(found.size(), 1);
    QWidget *w = found.first();
    // className() is the most-derived class, so subclassed widgets are checked under their own
    // name.
    QCOMPARE(QString(w->metaObject()->className()), kind);
    QCOMPARE(captionOf(w), caption);
    // A blank value skips the comparison, but a blank state is still compared.
    if (!value.isEmpty())
        QCOMPARE(valueOf(w), value);
    QCOMPARE(widgetState(w), state);
}

void TestBodyForm::exclusiveGroups_data()
{
    QTest::addColumn<QStringList>("group");
    QTest::newRow("display") << QStringList{"ShowData", "ShowI0", "ShowShiftMap", "ShowResAnalysis"};
    QTest::newRow("per-pixel spectra") << QStringList{"SaveAsNormalizedXAFS", "SaveAsRawXAFS", "SaveAsRaw"};
}

void TestBodyForm::exclusiveGroups()
{
    QFETCH(QStringList, group);
    QList<QAbstractButton *> buttons;
    for (const QString &name : group)
        buttons << m_body->findChild<QAbstractButton *>(name);
    QAbstractButton *first = buttons.first();
    // Clicking each button in turn must leave that one checked and all the others unchecked.
    for (QAbstractButton *b : buttons) {
        b->click();
        for (QAbstractButton *other : buttons)
            QCOMPARE(other->isChecked(), other == b);
    }
    // Unchecking the checked one changes nothing; another must be chosen.
    buttons.last()->setChecked(false);
    QVERIFY(buttons.last()->isChecked());
    // Clicking the first button again hands the check back from the last.
    first->click();
    QVERIFY(first->isChecked());
}

void TestBodyForm::displayGroupIds()
{
    // The ids are pinned as 0 to 3 in the order Data, I0, Eng. Shift, Res. Analysis.
    QCOMPARE(m_body->dispGroup.id(m_body->ShowData), 0);
    QCOMPARE(m_body->dispGroup.id(m_body->ShowI0), 1);
    QCOMPARE(m_body->dispGroup.id(m_body->ShowShiftMap), 2);
    QCOMPARE(m_body->dispGroup.id(m_body->ShowResAnalysis), 3);
    QVERIFY(m_body->dispGroup.exclusive());
}

void TestBodyForm::toolBoxPages()
{
    QToolBox *box = m_body->ToolBox;
    QStringList titles;
    for (int i = 0; i < box->count(); ++i)
        titles << box->itemText(i);
    QCOMPARE(titles, (QStringList{"Save Img/Data", "Save Proc. Data", "DeGlitch", "Extra"}));
    QCOMPARE(box->currentIndex(), 0);
    // Page titles and tooltips need translations as well, and the tooltips go in as their full
    // HTML, since the catalogue is matched by exact text.
    m_texts << titles;
    QCOMPARE(m_body->NormalizeEShift->toolTip(), "<html><head/><body><p>Deglitch E-Shift Map</p></body></html>");
    QCOMPARE(m_body->DeGlitch->toolTip(), "<html><head/><body><p>Deglitch Selected Map</p></body></html>");
    m_texts << m_body->NormalizeEShift->toolTip() << m_body->DeGlitch->toolTip();
}

void TestBodyForm::layoutProperties()
{
    // Widths the fields are given, and the view's frame.
    const QList<QPair<QWidget *, int>> maxWidths{
        {m_body->ClearDark, 50},     {m_body->DarkExpTime, 40}, {m_body->SuggestingElm, 30},
        {m_body->SuggestingEdge, 40}, {m_body->DPreE, 40},      {m_body->DPostS, 40},
        {m_body->ThJumpSigma, 40},    {m_body->vHWidth_, 40},
        {m_body->EBins, 30},          {m_body->ImgNo, 60},      {m_body->ZoomIn, 80},
        {m_body->PosMem, 40},         {m_body->PosGo, 40},      {m_body->CBarAll, 18},
        {m_body->TotalI0ofI1XAFS->Select, 50}, {m_body->TotalI0ofI0XAFS->Clear, 50}};
    for (const auto &[w, width] : maxWidths)
        QVERIFY2(w->maximumWidth() == width, qPrintable(w->objectName()));
    // The readouts of the spectrum at the cursor: wider than the form's 60
    // pixels where four significant digits need it, and fixed there.
    for (QLineEdit *readout : {m_body->DMut, m_body->SigmaPre, m_body->SigmaPost}) {
        // The width of "0.0001234" in the readout's own font, with 60 as the floor.
        const int digits = readout->fontMetrics().horizontalAdvance(QStringLiteral("0.0001234"));
        QVERIFY2(readout->maximumWidth() >= std::max(60, digits), qPrintable(readout->objectName()));
        // Equal minimum and maximum widths fix the readout's width.
        QCOMPARE(readout->minimumWidth(), readout->maximumWidth());
    }
    QCOMPARE(m_body->SuggestingEeV->minimumWidth(), 70);
    QCOMPARE(m_body->VCross->minimumWidth(), 100);
    QCOMPARE(m_body->HCross->minimumHeight(), 100);
    QCOMPARE(m_body->CBar->minimumWidth(), 20);
    QCOMPARE(m_body->dispA->frameShape(), QFrame::StyledPanel);
    QCOMPARE(m_body->dispA->frameShadow(), QFrame::Raised);
    // The vertical bits are masked off, so only the horizontal alignment is compared.
    QCOMPARE(m_body->SuggestingElm->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QCOMPARE(m_body->DarkExpTime->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(m_body->ImgNo->styleSheet(), "background-color: rgb(255, 255, 222);");
    QCOMPARE(m_body->PosX->styleSheet(), "background-color: rgb(255, 255, 255);");
    QVERIFY(m_body->VCross->isVertical());
    QVERIFY(!m_body->HCross->isVertical());
    QVERIFY(m_body->dispA->resetMax());
}

void TestBodyForm::formOnItsOwn()
{
    // The form as designed, before the window fits itself to a small screen.
    QMainWindow window;
    Ui::Body form;
    form.setupUi(&window);
    QCOMPARE(window.objectName(), "Body");
    QCOMPARE(window.windowTitle(), "Vendrakola");
    QCOMPARE(window.size(), QSize(1032, 1031));
    QCOMPARE(form.dispA->minimumSize(), QSize(600, 600));
    QVERIFY(form.menubar->actions().isEmpty());
    QCOMPARE(form.CBarAll->text(), "B");
    QCOMPARE(form.SuggestingEeV->text(), "0");
    // These designed texts need catalogue entries too.
    m_texts << "Vendrakola" << "B" << "0";
}

void TestBodyForm::analyzer2ButtonFollowsStartupFlag()
{
    // A second Body is built with its own fixture so that the flag affects only this window. The
    // flag must be set before make() and is put back afterwards.
    BodyFixture fixture;
    showAnalyzer2Button = true;
    Body &body = fixture.make();
    QVERIFY(!body.ShowAnalyzer2->isHidden());
    showAnalyzer2Button = false;
}

void TestBodyForm::japaneseCatalogueCoversTheForm()
{
    TsCatalogue catalogue;
    // Read from the source tree; failing to read it fails the case at once.
    QVERIFY(readTsCatalogue(QStringLiteral(VK_SOURCE_DIR "/resources/Vendrakola_ja_JP.ts"), catalogue));
    // Only the "Body" context is searched.
    const QHash<QString, QString> body = catalogue.value(QStringLiteral("Body"));
    // Blank captions and values are dropped and repeats removed before the lookup.
    m_texts.removeAll(QString());
    m_texts.removeDuplicates();
    // More than 80 texts shows that the earlier cases did fill the list.
    QVERIFY(m_texts.size() > 80);
    for (const QString &text : std::as_const(m_texts))
        QVERIFY2(body.contains(text), qPrintable(text));
    // Texts that the window uses beyond the form's widgets, looked up exactly as written.
    for (const char *extra : {"Set All", "I1 Data", "I0 Data", "Spectrum at the position", "BG File", "BG Specturm"})
        QVERIFY2(body.contains(extra), extra);
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestBodyForm)
#include "tst_bodyform.moc"

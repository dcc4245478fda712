/*
 * Drives the analysis panel. The constructor builds the button groups, the LCF reference rows and
 * the spectrum and feature-value views, and starts an AnalyzeProc worker on its own thread, which
 * it reaches through signals. Each spectrum is sent as one request per analysis kind that runs,
 * tagged with run, point and kind. m_answers keeps the tags awaited, so a late answer from an
 * earlier exchange is dropped, and finished is emitted once none is pending. During a run
 * (contAccess) requests use the setup frozen in m_runSetup and the readouts are left alone. The
 * rest picks the map shown, applies colour scales, rebuilds element rows and processes the
 * energy-shift maps.
 */
#include "analyzer.h"

#include "analysis/analyzecond.h"
#include "analysis/analyzeproc.h"
#include "analysis/edgeposition.h"
#include "analysis/elementrows.h"
#include "analysis/metatypes.h"
#include "core/chosenfile.h"
#include "core/memorybudget.h"
#include "panels/elemctrl.h"
#include "panels/eshiftmapdialog.h"
#include "panels/fvview.h"
#include "panels/lcfreference.h"
#include "panels/twodasaveconds.h"
#include "widgets/fieldtext.h"
#include "widgets/fieldwidth.h"
#include "widgets/filedialog.h"
#include "widgets/spektrane.h"
#include "widgets/valuegate.h"
#include "widgets/windowplace.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QScrollBar>
#include <QThread>

#include <algorithm>

Analyzer::Analyzer(QWidget *parent)
    : QFrame(parent)
{
    registerAnalysisMetaTypes();
    setupUi(this);
    gateNumbers();

    hideSections();
    connectSections();

    // The mode radios are grouped so that Sel2DA and the map-processing mode exclude each other;
    // Sel2DA starts checked.
    modeGroup = std::make_unique<QButtonGroup>();
    modeGroup->addButton(Sel2DA);
    modeGroup->addButton(SelZZImgProc2_ProcMaps);
    Sel2DA->setChecked(true);
    // The mode decides which map is shown: the view follows a click, as it
    // does for the map choices.
    connect(modeGroup.get(), &QButtonGroup::buttonClicked, this, &Analyzer::changedSelection);

    m_specView = std::make_unique<Spektrane>();
    m_specView->setWindowTitle(tr("Analyzing Spectrum"));
    m_specView->addSpectrum(&m_fitted);
    m_specView->pens << QPen(QColor(128, 192, 0), 2);

    imageSelGroup = std::make_unique<QButtonGroup>();
    // Four rows at the start: their Show buttons get ids 0 to 3 in imageSelGroup, which must exist
    // first. wireImageSelection then numbers the map radios from the row count, 4, onward.
    for (int i = 0; i < 4; ++i)
        addNewRef();

    // The worker is made before anything connects to proc: connectWorker and the AsOldLCF
    // connection below both use it.
    startWorker();
    wireImageSelection();

    // fvEStep is read once here, then again on each finished edit of FVeStep.
    setFVEStep();
    m_fvView = std::make_unique<FVView>();
    m_fvView->setStats(&fvStats);
    // The view's notices go out as the panel's own.
    connect(m_fvView.get(), &FVView::notice, this, &Analyzer::notice);
    connect(showFVMap_, &QPushButton::clicked, m_fvView.get(), &QWidget::show);
    connect(FVeStep, &QLineEdit::editingFinished, this, &Analyzer::setFVEStep);

    imageTypeGroup = std::make_unique<QButtonGroup>();
    imageTypeGroup->addButton(SelRatio);
    imageTypeGroup->addButton(SelDMut);

    connect(AddRef, &QPushButton::clicked, this, &Analyzer::addNewRef);
    connect(ShowView, &QPushButton::clicked, this, &Analyzer::showXv);
    connect(AskAnalyze, &QPushButton::clicked, this, &Analyzer::askAnalyze);
    connect(AskSumUp, &QPushButton::clicked, this, &Analyzer::askSumUp);

    connectWorker();
    connect(imageSelGroup.get(), &QButtonGroup::idClicked, this, &Analyzer::selectedNewRef);
    // Any change of image type, fixed flag, upper limit or a scale field reapplies the scales of
    // every map.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(SelRatio), static_cast<QAbstractButton *>(FixedScale),
                               static_cast<QAbstractButton *>(UseUpperLimit)})
        connect(b, &QAbstractButton::toggled, this, &Analyzer::colorScaleChanged);
    for (QLineEdit *e : {DMutScaleMax, DMutScaleMin, RatioScaleMax, RatioScaleMin, UpperLimitV})
        connect(e, &QLineEdit::editingFinished, this, &Analyzer::colorScaleChanged);
    // The old-LCF choice goes to the worker as a plain signal into its thread, outside the tagged
    // requests.
    connect(AsOldLCF, &QCheckBox::toggled, proc, &AnalyzeProc::setLcfOld);

    wireDEdge();
    connect(ShowAnalyzer2, &QPushButton::clicked, this, &Analyzer::showAnalyzer2);
    twoDASaveConds = std::make_unique<TwoDASaveConds>();
    connect(TwoDASaveCondsB, &QPushButton::clicked, twoDASaveConds.get(), &QWidget::show);

    // initAElems sets the spectrum view's element marks, so it must come after the view is made.
    initAElems();
    for (QLineEdit *result : {DispDEdge, DispZansa, FVdM, FVdE12, ElemsCorrelation})
        keepRoomFor(result);
    keepCappedWidths(this);
    initMapProcessing();

    // The worker stops with the application's event loop, the panel may live longer.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &Analyzer::stopWorker);
}

Analyzer::~Analyzer()
{
    // The thread is stopped and waited for before proc is deleted, so no worker slot can still be
    // running on an object that is gone.
    stopWorker();
    delete proc;
    delete procThread;
    // The view draws the rows' spectra and the fitted curve: it goes first.
    m_specView.reset();
    twoDASaveConds.reset();
    m_fvView.reset();
}

// --- Construction -------------------------------------------------------------

void Analyzer::gateNumbers()
{
    // Every number of the analyses is one finite number: a word read as 0
    // would make whole maps of 0 in silence.
    const QList<std::pair<QLineEdit *, QString>> numbers = {
        {RAFactor, tr("RA factor")},
        {LCFRange1, tr("LCF range start")},
        {LCFRange2, tr("LCF range end")},
        {DEdgeCWStepAt, tr("Step at")},
        {DEdgeCWStepWeV, tr("Step SW")},
        {DEdgeCWStepDEeV, tr("Step dE")},
        {DEdgeCWFullRangeEV, tr("Comp. Range")},
        {DEdgeCWInitDEeV, tr("Init. Step")},
        {DEdgeCWMinDEeV, tr("Min. Step")},
        {CorTh, tr("Cor. Th.")},
        {FVeStep, tr("FV Step")},
        {FVElimReg, tr("FV Elim Reg")},
        {DMutScaleMax, tr("DMut Max.")},
        {DMutScaleMin, tr("DMut Min.")},
        {RatioScaleMax, tr("Ratio Max.")},
        {RatioScaleMin, tr("Ratio Min.")},
        {UpperLimitV, tr("Upper Limit V.")},
    };
    for (const auto &[field, label] : numbers)
        gateNumberField(field, label);
    // The background lines are read there: at 0 eV and below there is no absorption to read.
    gateNumberField(RAAtEV, tr("RA energy"), energyRefusal);
}

void Analyzer::hideSections()
{
    // Only the LCF parameters start shown. Each call emits minimizeMe, so it is emitted seven
    // times while the panel is built.
    show2DADEdgeAParams(false);
    show2DAMLCFAParams(true);
    show2DAElemAParams(false);
    show2DARAAParams(false);
    show2DAFVAParams(false);
    showZZImgProc1Params(false);
    showZZImgProc2Params(false);
}

void Analyzer::connectSections()
{
    // Each section follows its check box both ways: toggled carries the new state to its show
    // function.
    connect(Sel2DADEdgeA, &QCheckBox::toggled, this, &Analyzer::show2DADEdgeAParams);
    connect(Sel2DAMLCFA, &QCheckBox::toggled, this, &Analyzer::show2DAMLCFAParams);
    connect(Sel2DAElemA, &QCheckBox::toggled, this, &Analyzer::show2DAElemAParams);
    connect(Sel2DARAA, &QCheckBox::toggled, this, &Analyzer::show2DARAAParams);
    connect(Sel2DAFVA, &QCheckBox::toggled, this, &Analyzer::show2DAFVAParams);
    // The image-processing parts follow their radios, and are hidden again when another radio of
    // the group is checked.
    connect(SelZZImgProc1_SumUp, &QRadioButton::toggled, this, &Analyzer::showZZImgProc1Params);
    connect(SelZZImgProc2_ProcMaps, &QRadioButton::toggled, this, &Analyzer::showZZImgProc2Params);
}

void Analyzer::startWorker()
{
    // proc and procThread are plain pointers, deleted in the destructor. contAccess false means no
    // run has begun.
    procThread = new QThread;
    proc = new AnalyzeProc;
    proc->moveToThread(procThread);
    // The worker thread runs at the priority of the thread that starts it.
    procThread->start(QThread::InheritPriority);
    contAccess = false;
}

void Analyzer::connectWorker()
{
    // proc lives in procThread, so these connections are queued: requests run there in the order
    // emitted, and answers come back to the GUI thread.
    connect(this, &Analyzer::analyzeSpectrum0, proc, &AnalyzeProc::analyzeSpectrum0);
    connect(this, &Analyzer::analyzeSpectrumDEdge0, proc, &AnalyzeProc::analyzeSpectrumDEdge0);
    connect(this, &Analyzer::analyzeSpectrumElems0, proc, &AnalyzeProc::analyzeSpectrumElems0);
    connect(this, &Analyzer::analyzeSpectrumRA, proc, &AnalyzeProc::analyzeSpectrumRA);
    connect(this, &Analyzer::analyzeSpectrumFV, proc, &AnalyzeProc::analyzeSpectrumFV);
    connect(proc, &AnalyzeProc::finished, this, &Analyzer::analyze2DFinished);
    connect(proc, &AnalyzeProc::finishedAElems, this, &Analyzer::analyze2DElemsFinished);
    connect(proc, &AnalyzeProc::finishedAFV, this, &Analyzer::analyze2DFVFinished);
    connect(proc, &AnalyzeProc::newZ, this, &Analyzer::noticedNewZ);
    connect(proc, &AnalyzeProc::newDEdge, this, &Analyzer::noticedNewDEdge);
}

void Analyzer::wireImageSelection()
{
    // Batch image numbers: the rows at construction 0 to 3, these 4 to 10.
    const int n = int(m_lcfRefs.size());
    mapRadios = {ShowDEdge, ShowZ, ShowResElemsA, ShowDMuT, ShowRest, ShowRatio, SelZZImgProc1_SumUp};
    // Example: with the 4 starting rows, ShowDEdge gets id 4, ShowZ 5 and SelZZImgProc1_SumUp 10;
    // selectImage undoes the same offset.
    for (int i = 0; i < mapRadios.size(); ++i)
        imageSelGroup->addButton(mapRadios[i], n + i);
    ShowDEdge->setChecked(true);
}

void Analyzer::wireDEdge()
{
    // The edge is where the spectrum crosses this fraction of its jump: a
    // fraction outside 0 to 1 is crossed nowhere.
    auto *ratio = new ValueGate(DEdgeMidRatio, [](const QString &asked, const QString &kept) {
        QString why = numberRefusal(asked);
        // The range test is negated so that a NaN, for which every comparison is false, is refused
        // as well.
        if (why.isEmpty() && !(fieldDouble(asked) >= 0 && fieldDouble(asked) <= 1))
            why = tr("a fraction of the edge jump is from 0 to 1");
        // An empty text lets the fraction through; any other text is the refusal notice.
        return why.isEmpty() ? QString() : valueNotTaken(QString(), tr("dEdge mid point"), asked, why, kept);
    });
    // Each finished edit offers the text to the gate, which takes or refuses it.
    connect(DEdgeMidRatio, &QLineEdit::editingFinished, ratio, [this, ratio] { ratio->offer(DEdgeMidRatio->text()); });
    // The shift shown is the spectrum's under the ratio in force: a new one
    // asks for it again at once, not only when the cursor moves.
    connect(ratio, &ValueGate::taken, this, [this] {
        // m_shownMidRatio is the ratio the shown shift was asked with, so a ratio taken again
        // unchanged asks for nothing.
        if (const double r = dEdgeMidRatio(); r != m_shownMidRatio) {
            m_shownMidRatio = r;
            // With no spectrum loaded yet there is nothing to ask for again.
            if (!curSpectrum.points.isEmpty())
                reAnalyzeSpectrum();
        }
    });
    dEdgeModeGroup = std::make_unique<QButtonGroup>();
    dEdgeModeGroup->addButton(DEdgeMidPoint);
    dEdgeModeGroup->addButton(DEdgeCompWith);
    DEdgeMidPoint->setChecked(true);
    // Starts as the gate's usable ratio, so the first value taken asks again only if it differs.
    m_shownMidRatio = dEdgeMidRatio();
    DEdgeCWSelectBox->setEnabled(true);
    connect(DEdgeCompWith, &QRadioButton::toggled, this, &Analyzer::toggledDEdgeCompWith);

    dEdgeTargetGroup = std::make_unique<QButtonGroup>();
    dEdgeTargetGroup->addButton(DEdgeCWFile);
    dEdgeTargetGroup->addButton(DEdgeCWStep);
    DEdgeCWFile->setChecked(true);
    // A new comparison file is read and normalised as soon as it is chosen.
    connect(DEdgeCWFileSelect, &XafsFileSelect::newFile, this, &Analyzer::selectedNewDEdgeCWFile);
    // A cleared comparison file leaves nothing to compare with.
    connect(DEdgeCWFileSelect, &XafsFileSelect::cleared, this, [this] { m_cwRef = XafsSpectrum(); });
}

void Analyzer::initAElems()
{
    corAboveTh = false;
    // Writes 0.999 into the field and recomputes the correlation maps over the rows that exist so
    // far.
    setCorTh(0.999);
    connect(SetSTD, &QPushButton::clicked, this, &Analyzer::setElemsStd);
    // calcCorrelation reaches setCorrelation through this signal rather than by a direct call.
    connect(this, &Analyzer::setNewCorrelation, this, &Analyzer::setCorrelation);
    connect(CorTh, &QLineEdit::editingFinished, this, &Analyzer::newCorTh);
    connect(ReCalcCor, &QPushButton::clicked, this, &Analyzer::recalcCorMap);
    // Thousands of rows named would build thousands of widget rows. The
    // form's list is empty: no rows are made before one is named.
    new ValueGate(AElemNames, [](const QString &asked, const QString &) {
        const qsizetype rows = parseElementNames(asked).size();
        // Example: one name more than maxElementRows is refused, and nothing is rebuilt.
        return rows <= maxElementRows
                   ? QString()
                   : tr("Element rows not made: %1 rows named, more than %2; the rows stay as they were")
                         .arg(rows)
                         .arg(maxElementRows);
    });
    // The gate above is offered the names in rebuildElems, where a refusal leaves the rows in
    // place; nothing here offers to it.
    connect(AElemNames, &QLineEdit::editingFinished, this, &Analyzer::newElems);

    // Read at every paint, so edits of the rows show at once.
    m_specView->elemRows = [this] {
        QList<EdgeMark> marks;
        for (const ElemCtrl *e : m_elems)
            marks << EdgeMark{e->Name->text(), e->eng()};
        return marks;
    };

    elemsDispGroup = std::make_unique<QButtonGroup>();
    const QList<QAbstractButton *> modes = {ShowElemsDMut0,    ShowElemsDMutN,    ShowElemsCorr,
                                            ShowElemsCorrTh,   ShowElemsMutPlus,  ShowElemsMutMinus,
                                            ShowElemsDE,       ShowElemsROI,      ShowElemsNROI};
    // The ids 0 to 8, in this order, are the values of m that elemsSelectDispMode checks.
    for (int i = 0; i < modes.size(); ++i)
        elemsDispGroup->addButton(modes[i], i);
    ShowElemsDMut0->setChecked(true);
    connect(elemsDispGroup.get(), &QButtonGroup::buttonClicked, this, &Analyzer::changedSelection);
}

void Analyzer::stopWorker()
{
    // Runs at aboutToQuit and again from the destructor; a thread never made or already finished
    // returns at once.
    if (!procThread || procThread->isFinished())
        return;
    procThread->quit();
    // quit ends the worker's event loop, and wait blocks until the thread has left it.
    procThread->wait();
}

// --- Sections and windows -------------------------------------------------------

void Analyzer::show2DADEdgeAParams(bool f)
{
    // Both parameter boxes of the section follow the flag together, and minimizeMe is emitted each
    // time, whether shown or hidden.
    TwoDA_1_DEdge_Params1->setVisible(f);
    TwoDA_1_DEdge_Params2->setVisible(f);
    emit minimizeMe();
}

void Analyzer::show2DAMLCFAParams(bool f)
{
    TwoDA_2_LCF_Params1->setVisible(f);
    TwoDA_2_LCF_Params2->setVisible(f);
    emit minimizeMe();
}

void Analyzer::show2DAElemAParams(bool f)
{
    TwoDA_3_ElemA_Params1->setVisible(f);
    TwoDA_3_ElemA_Params2->setVisible(f);
    emit minimizeMe();
}

void Analyzer::show2DARAAParams(bool f)
{
    TwoDA_4_ResAbsA_Params->setVisible(f);
    emit minimizeMe();
}

void Analyzer::show2DAFVAParams(bool f)
{
    TwoDA_5_FeatureVA_Params->setVisible(f);
    emit minimizeMe();
}

void Analyzer::showZZImgProc1Params(bool f)
{
    ZZ_ImgProc1_Params1->setVisible(f);
    ZZ_ImgProc1_Params2->setVisible(f);
    emit minimizeMe();
}

void Analyzer::showZZImgProc2Params(bool f)
{
    ZZ_ImgProc2_Params1->setVisible(f);
    ZZ_ImgProc2_Params2->setVisible(f);
    emit minimizeMe();
}

void Analyzer::minimizeUi()
{
    // Layouts of widgets not shown yet keep the sizes their parts had when
    // last measured: bring them up to date, the innermost first.
    const QList<QWidget *> parts = Sections->findChildren<QWidget *>();
    // findChildren lists a parent before its children, so walking the list backwards settles inner
    // layouts before the outer ones that measure them.
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (QLayout *layout = (*part)->layout()) {
            layout->invalidate();
            layout->activate();
        }
    }
    // The sections' own layout is done last, after all the inner ones.
    Sections->layout()->invalidate();
    Sections->layout()->activate();
    // The panel's own smallest size is that of its scroll area: ask the sections.
    QSize size = Sections->minimumSizeHint() + QSize(2, 2) * SectionsScroll->frameWidth();
    const QSize room = roomOnScreen(this);
    // An empty room from roomOnScreen leaves the hint unbounded.
    if (!room.isEmpty()) {
        // Past the screen's bottom the sections scroll, beside their scroll bar.
        if (size.height() > room.height())
            size.rwidth() += SectionsScroll->verticalScrollBar()->sizeHint().width();
        size = size.boundedTo(room);
    }
    resize(size);
}

void Analyzer::show()
{
    // Showing the panel shows the spectrum view with it; showXv shows the view alone.
    QWidget::show();
    m_specView->show();
}

void Analyzer::showXv()
{
    m_specView->show();
}

// --- LCF rows ---------------------------------------------------------------------

void Analyzer::addNewRef()
{
    auto *row = new LCFReference;
    m_lcfRefs << row;
    // n counts the new row: the first row is Ref1, at grid row 0, with button id 0.
    const int n = int(m_lcfRefs.size());
    // What the row's notices name it.
    row->setWindowTitle(tr("Ref%1").arg(n));
    row->XFS->Select->setText(tr("Select Ref%1").arg(n));
    // Only Ref1 and Ref2 start in use.
    row->XFS->setUse(n < 3);
    static_cast<QGridLayout *>(TwoDA_2_LCF_RefBase->layout())->addWidget(row, n - 1, 0);
    // Room for the row, as far as the screen has it.
    const QSize room = roomOnScreen(this);
    // Example: height 600 with room 610 grows to 610 rather than 622. With room 590 it stays 600,
    // as the max never shrinks the panel. With no room known it grows by 22.
    resize(width(), room.isEmpty() ? height() + 22 : std::max(height(), std::min(height() + 22, room.height())));
    fdGroup.addDialog(row->XFS->fileDialog());
    // A row past the fourth takes an id of 4 or more, the same as a map radio, so selections go by
    // the checked button and not by the id.
    imageSelGroup->addButton(row->Show, n - 1);
    m_specView->addSpectrum(row);
    connect(row, &LCFReference::newFileSelected, m_specView.get(), &Spektrane::update);
    // A row's new energy shift asks for the analysis again, which reAnalyzeSpectrum declines
    // during a run.
    connect(row, &LCFReference::newDeltaE, this, &Analyzer::reAnalyzeSpectrum);
    connect(row, &LCFReference::notice, this, &Analyzer::notice);
    // A file that gives nothing is refused as a value of the row's selector,
    // and the next file the row takes ends the refusal.
    connect(row, &LCFReference::fileUnusable, this, [n, row](const QString &, const QString &why) {
        ValueGate::on(row->XFS)->refuse(notTakenNotice(
            tr("Ref%1").arg(n), why, row->points.isEmpty() ? QString() : tr("the previous reference stays in use")));
    });
    connect(row, &LCFReference::newFileSelected, row,
            [row] { ValueGate::on(row->XFS)->take(row->XFS->Selected->text()); });
}

void Analyzer::selectedNewRef(int)
{
    // The id is ignored: selectedMap reads the checked button itself.
    emit changedSelection();
}

void Analyzer::setLCFMode(int f)
{
    // Any mode other than 1 clears MLCF.
    MLCF->setChecked(f == 1);
}

void Analyzer::setLCFAsOld(bool f)
{
    AsOldLCF->setChecked(f);
}

void Analyzer::setLCFRange(double fromEV, double toEV)
{
    putFieldNumber(LCFRange1, fromEV);
    putFieldNumber(LCFRange2, toEV);
}

bool Analyzer::setLCFStd(int no, bool use, const QString &dE, const QString &fname, const QString &isVic)
{
    // A row number outside the rows changes nothing and returns false.
    if (no < 0 || no >= m_lcfRefs.size())
        return false;
    m_lcfRefs[no]->setStd(use, dE, fname, isVic);
    return true;
}

void Analyzer::selectImage(int id)
{
    const int first = 4; // the batch number of "ShowDEdge"
    // Ids 4 to 10 always select a map radio, so rows numbered 4 to 10 cannot be chosen by number;
    // a row number of 11 or more selects its row. changedSelection is emitted even when nothing
    // matched.
    if (id >= first && id < first + mapRadios.size())
        mapRadios[id - first]->setChecked(true);
    else if (id >= 0 && id < m_lcfRefs.size())
        m_lcfRefs[id]->Show->setChecked(true);
    emit changedSelection();
}

// --- Small setters ----------------------------------------------------------------

void Analyzer::setRaEnergy(double eng)
{
    putFieldNumber(RAAtEV, eng);
}

void Analyzer::setRaFactor(double factor)
{
    putFieldNumber(RAFactor, factor);
}

void Analyzer::setContAccess(bool f)
{
    if (f != contAccess) {
        // Answers of an exchange begun on the other side of a run's start or end count for nothing.
        m_answers.await(0, 0, {});
    }
    contAccess = f;
    // Sent through proc's queue, so the worker changes its mode only after the requests already
    // queued to it.
    QMetaObject::invokeMethod(proc, [p = proc, f] { p->setContAccess(f); }, Qt::QueuedConnection);
    // A rebuild put off while the run went on is done as soon as the run ends.
    if (!f && elemsRebuildDeferred)
        newElems();
}

void Analyzer::toggledDEdgeCompWith(bool)
{
    DEdgeCWSelectBox->setEnabled(true);
}

void Analyzer::selectedNewDEdgeCWFile(const QString &fname)
{
    XafsSpectrum ref;
    XafsSpectrum::ReadDefects defects;
    if (ref.readChosenFile(fname, &defects)) {
        // The comparison spectrum is normalised with its own pre- and post-edge modes before use.
        ref.normalize(ref.preMode, ref.postMode);
        DEdgeCWFileSelect->fileNameValid(true);
        m_cwRef = ref;
        ValueGate::on(DEdgeCWFileSelect)->take(fname);
        // A file read with defects is still used; the notice names the defects.
        if (defects.any())
            emit notice(spectrumReadNotice(fname, defects));
        return;
    }
    // A file that gives nothing leaves the spectrum compared with so far.
    const bool kept = !m_cwRef.points.isEmpty();
    if (kept)
        DEdgeCWFileSelect->putBack();
    else
        DEdgeCWFileSelect->fileNameValid(false);
    ValueGate::on(DEdgeCWFileSelect)
        ->refuse(notTakenNotice(tr("Comparison spectrum for dEdge"), spectrumGivesNothingWhy(fname, defects),
                                kept ? tr("the previous comparison spectrum stays in use") : QString()));
}

QString Analyzer::stepRefFaultText(const StepRefFault &fault) const
{
    // The fields as the gates name them, the words of the panel's row.
    const QString at = tr("Step at"), width = tr("Step SW"), dE = tr("Step dE");
    const QString user = tr("the step spectrum");
    using Value = StepRefFault::Value;
    // The value the fault concerns picks both the field name and the current number the text
    // shows.
    const QString label = fault.value == Value::Centre ? at : fault.value == Value::Width ? width : dE;
    const double value = fault.value == Value::Centre  ? stepAtEV()
                       : fault.value == Value::Width   ? stepWidthEV()
                                                       : stepDEeV();
    switch (fault.kind) {
    case StepRefFault::Kind::None:
        // No fault gives an empty text.
        break;
    case StepRefFault::Kind::NotFinite:
        return valueNotFinite(label, value, user);
    case StepRefFault::Kind::NotAbove0:
        return valueNotAbove0(label, value, user);
    case StepRefFault::Kind::TooManyPoints:
        // Too many points comes from width and step together, so both are named with their
        // numbers.
        return tr("%1 is %2 with %3 %4; %5 would have more than %6 points")
            .arg(width, fieldText(stepWidthEV()), dE, fieldText(stepDEeV()), user)
            .arg(maxStepPoints);
    case StepRefFault::Kind::StepLost:
        return tr("%1 is %2 with %3 %4; %5 would lose it in rounding")
            .arg(dE, fieldText(stepDEeV()), at, fieldText(stepAtEV()), user);
    }
    return QString();
}

bool Analyzer::genDEdgeStepRef()
{
    QString why;
    StepRefFault fault;
    const std::optional<XafsSpectrum> step =
        ::genDEdgeStepRef(stepAtEV(), stepWidthEV(), stepDEeV(), &why, &fault);
    // Refused where it is used: the three numbers are set one after the
    // other, and only together they make a step spectrum or none. The step
    // taken next ends the refusal.
    ValueGate *gate = ValueGate::on(DEdgeCWStepDEeV);
    if (!step) {
        // why is the low-level reason, for the debug log only; the notice is built from fault.
        qDebug().noquote() << "step spectrum refused:" << why;
        gate->refuse(tr("Step spectrum for dEdge not made: %1; the comparison spectrum stays as it was")
                         .arg(stepRefFaultText(fault)));
        return false;
    }
    // The three numbers joined are recorded as the gate's taken value.
    gate->take(QStringLiteral("%1 %2 %3").arg(stepAtEV()).arg(stepWidthEV()).arg(stepDEeV()));
    m_cwRef = *step;
    // The run's driver builds it for the run it is starting.
    if (contAccess)
        m_runSetup.cwRef = m_cwRef;
    return true;
}

void Analyzer::setFVEStep()
{
    fvEStep = fieldNumber(FVeStep);
}

void Analyzer::setNormalize(bool f)
{
    if (m_specView)
        m_specView->setNormalize(f);
}

void Analyzer::setEnergyCorrection(bool f)
{
    if (m_specView)
        m_specView->setEnergyCorrection(f);
}

// --- Command setters --------------------------------------------------------------

void Analyzer::setDEdgeSelectMode(int mode)
{
    if (mode == 0)
        DEdgeMidPoint->setChecked(true);
    else if (mode == 1)
        DEdgeCompWith->setChecked(true);
}

void Analyzer::setDEdgeCompTarget(int target)
{
    if (target == 0)
        DEdgeCWFile->setChecked(true);
    else if (target == 1)
        DEdgeCWStep->setChecked(true);
}

void Analyzer::selectAnalysisMode(int type)
{
    // Each analysis kind is a check box, so checking one adds it to those already on. Types 3 and
    // 4 check the sum-up and map-processing radios, and any other type changes nothing.
    switch (type) {
    case 0:
        Sel2DA->setChecked(true);
        Sel2DAMLCFA->setChecked(true);
        break;
    case 1:
        Sel2DA->setChecked(true);
        Sel2DARAA->setChecked(true);
        break;
    case 2:
        Sel2DA->setChecked(true);
        Sel2DAElemA->setChecked(true);
        break;
    case 3:
        SelZZImgProc1_SumUp->setChecked(true);
        break;
    case 4:
        SelZZImgProc2_ProcMaps->setChecked(true);
        break;
    case 5:
        Sel2DA->setChecked(true);
        Sel2DADEdgeA->setChecked(true);
        break;
    default:
        break;
    }
}

void Analyzer::setMainMode(int mode)
{
    if (mode == 0)
        Sel2DA->setChecked(true);
    else if (mode == 1)
        SelZZImgProc2_ProcMaps->setChecked(true);
}

void Analyzer::setImageType(int type)
{
    if (type == 0)
        SelRatio->setChecked(true);
    else if (type == 1)
        SelDMut->setChecked(true);
}

void Analyzer::setSubMode(int main, int sub, bool on)
{
    // Only main mode 0 has sub analyses here; sub 0 to 4 are the kinds in the order of this list.
    if (main != 0)
        return;
    const QList<QCheckBox *> kinds = {Sel2DADEdgeA, Sel2DAMLCFA, Sel2DAElemA, Sel2DARAA, Sel2DAFVA};
    if (sub >= 0 && sub < kinds.size())
        kinds[sub]->setChecked(on);
}

// --- Parameter getters ------------------------------------------------------------

double Analyzer::lcfRangeFrom() const
{
    return fieldNumber(LCFRange1);
}

double Analyzer::lcfRangeTo() const
{
    return fieldNumber(LCFRange2);
}

double Analyzer::dEdgeMidRatio() const
{
    // Read from the gate's usable text rather than from the field's text.
    return fieldDouble(ValueGate::of(DEdgeMidRatio)->usable());
}

double Analyzer::cwFullRangeEV() const
{
    return fieldNumber(DEdgeCWFullRangeEV);
}

double Analyzer::cwInitDEeV() const
{
    return fieldNumber(DEdgeCWInitDEeV);
}

double Analyzer::cwMinDEeV() const
{
    return fieldNumber(DEdgeCWMinDEeV);
}

double Analyzer::stepAtEV() const
{
    return fieldNumber(DEdgeCWStepAt);
}

double Analyzer::stepWidthEV() const
{
    return fieldNumber(DEdgeCWStepWeV);
}

double Analyzer::stepDEeV() const
{
    return fieldNumber(DEdgeCWStepDEeV);
}

double Analyzer::raFactor() const
{
    return fieldNumber(RAFactor);
}

double Analyzer::raAtEV() const
{
    return fieldNumber(RAAtEV);
}

double Analyzer::upperLimitV() const
{
    return fieldNumber(UpperLimitV);
}

// --- Requests -----------------------------------------------------------------------

QList<LCFRefInput> Analyzer::lcfRefInputs() const
{
    QList<LCFRefInput> refs;
    for (const LCFReference *row : m_lcfRefs)
        refs << row->refInput();
    return refs;
}

QList<ElemRowConds> Analyzer::elemRowConds() const
{
    QList<ElemRowConds> rows;
    for (const ElemCtrl *row : m_elems)
        rows << row->conds();
    return rows;
}

ElemBGValues Analyzer::elemBGValues() const
{
    return AElemsCds->values();
}

int Analyzer::elemsMainTarget() const
{
    // Before the element rows are first built there is no target group, and target 0 is sent.
    return elemsTargetGroup ? elemsTargetGroup->checkedId() : 0;
}

XafsSpectrum Analyzer::lcfTarget(const XafsSpectrum &s) const
{
    // Cut to the LCF range fields in force, as the requests are.
    return ::lcfTarget(s, lcfRangeFrom(), lcfRangeTo());
}

AnalysisSetup Analyzer::currentSetup() const
{
    // A snapshot of every setting a request needs. A run freezes one in m_runSetup, so edits made
    // during the run do not reach its requests.
    AnalysisSetup setup;
    setup.setRuns(AnalysisKind::Lcf, Sel2DAMLCFA->isChecked());
    setup.setRuns(AnalysisKind::DEdge, Sel2DADEdgeA->isChecked());
    setup.setRuns(AnalysisKind::Elems, Sel2DAElemA->isChecked());
    setup.setRuns(AnalysisKind::Ra, Sel2DARAA->isChecked());
    setup.setRuns(AnalysisKind::Fv, Sel2DAFVA->isChecked());
    setup.refs = lcfRefInputs();
    setup.isMLCF = MLCF->isChecked();
    setup.lcfFrom = lcfRangeFrom();
    setup.lcfTo = lcfRangeTo();
    setup.isMidPoint = DEdgeMidPoint->isChecked();
    setup.midRatio = dEdgeMidRatio();
    // The comparison spectrum goes into the setup by value; during a run only genDEdgeStepRef
    // writes a new one into the run's setup.
    setup.cwRef = m_cwRef;
    setup.cwRangeEV = cwFullRangeEV();
    setup.cwInitDEeV = cwInitDEeV();
    setup.cwMinDEeV = cwMinDEeV();
    setup.elemRows = elemRowConds();
    setup.mainT = elemsMainTarget();
    setup.elemBG = elemBGValues();
    setup.raFactor = raFactor();
    setup.raAtEV = raAtEV();
    setup.fvElimReg = fieldNumber(FVElimReg);
    return setup;
}

void Analyzer::initAnalyzeSpectrum()
{
    // Each run gets a new number, so answers tagged with an earlier run's number do not match the
    // tags awaited for its points.
    ++m_run;
    m_runSetup = currentSetup();
}

void Analyzer::analyzeSpectrum(XafsSpectrum &s, SuggestElm sElm)
{
    curSElm = sElm;
    // In a run the frozen setup is used whether or not the 2-D mode is checked; outside one,
    // nothing is asked unless it is checked.
    if (contAccess) {
        sendRequests(s, sElm, m_runSetup);
        return;
    }
    if (!Sel2DA->isChecked())
        return;
    sendRequests(s, sElm, currentSetup());
}

void Analyzer::sendRequests(const XafsSpectrum &s, const SuggestElm &sElm, const AnalysisSetup &setup)
{
    const QList<AnalysisKind> kinds = setup.runningKinds();
    // Outside a run every exchange carries run 0, and the rising point number alone tells the
    // exchanges apart.
    const quint64 run = contAccess ? m_run : 0;
    const quint64 point = ++m_point;
    // Awaiting the new tags first means any answer still due for an earlier point is dropped when
    // it comes.
    m_answers.await(run, point, kinds);
    if (kinds.isEmpty()) {
        // A run's point that asks nothing is complete at once, after the caller has returned.
        if (contAccess)
            QMetaObject::invokeMethod(this, &Analyzer::finished, Qt::QueuedConnection);
        return;
    }
    const auto tag = [run, point](AnalysisKind kind) { return RequestTag{run, point, kind}; };
    if (setup.runs(AnalysisKind::Lcf))
        emit analyzeSpectrum0(::lcfTarget(s, setup.lcfFrom, setup.lcfTo), setup.refs, setup.isMLCF, setup.lcfFrom,
                              setup.lcfTo, sElm, tag(AnalysisKind::Lcf));
    if (setup.runs(AnalysisKind::DEdge))
        emit analyzeSpectrumDEdge0(s, sElm, setup.isMidPoint, setup.midRatio, setup.cwRef, setup.cwRangeEV * 0.5,
                                   setup.cwInitDEeV, setup.cwMinDEeV, tag(AnalysisKind::DEdge));
    if (setup.runs(AnalysisKind::Elems))
        emit analyzeSpectrumElems0(s, setup.elemRows, setup.mainT, setup.elemBG, tag(AnalysisKind::Elems));
    if (setup.runs(AnalysisKind::Ra))
        emit analyzeSpectrumRA(s, setup.raFactor, setup.raAtEV, tag(AnalysisKind::Ra));
    if (setup.runs(AnalysisKind::Fv))
        emit analyzeSpectrumFV(s, sElm, setup.fvElimReg, tag(AnalysisKind::Fv));
}

void Analyzer::analyzeAndShowSpectrum(XafsSpectrum s, SuggestElm sElm)
{
    // The spectrum is kept, with its suggestion in curSElm, so reAnalyzeSpectrum can ask again
    // when a setting changes.
    curSpectrum = s;
    analyzeSpectrum(curSpectrum, sElm);
    m_specView->setTargetSpectrum(curSpectrum);
}

void Analyzer::reAnalyzeSpectrum()
{
    // A run's exchanges are the run's alone.
    if (contAccess)
        return;
    analyzeSpectrum(curSpectrum, curSElm);
}

void Analyzer::countDown()
{
    // Called after each awaited answer; finished is emitted once the last answer of the point is
    // in.
    if (m_answers.pending() == 0)
        emit finished();
}

void Analyzer::analyze2DFinished(const AnalyzeResults &r, const RequestTag &tag)
{
    // An answer not awaited, from an earlier point or run, is dropped before it is shown or
    // counted.
    if (!m_answers.take(tag))
        return;
    m_lastResults = r;
    // This slot answers more than one kind of request, so the no-fit branches test tag.kind. A
    // dEdge shift noticed for this very request stays shown.
    if (r.lcfFitted) {
        m_fitted = r.fitCurve;
        if (!contAccess) {
            // Only indices present in all three lists are used, and a row number outside the rows
            // is skipped.
            const qsizetype n = std::min({r.fitRows.size(), r.fractions.size(), r.amounts.size()});
            for (qsizetype i = 0; i < n; ++i) {
                const int row = r.fitRows[i];
                if (row < 0 || row >= m_lcfRefs.size())
                    continue;
                m_lcfRefs[row]->setRatio(r.fractions[i]);
                m_lcfRefs[row]->setTValue(r.amounts[i]);
            }
        }
    } else if (tag.kind == AnalysisKind::Lcf && !contAccess) {
        // Nothing was fitted to this spectrum (no edge jump, say): the last
        // spectrum's curve, residual and fractions are not shown as its own;
        // the rows read 0, as a 2-D run records there.
        m_fitted = XafsSpectrum();
        DispZansa->clear();
        // Only the rows the answer names are set to 0; the others keep their figures.
        for (const int row : r.fitRows) {
            if (row < 0 || row >= m_lcfRefs.size())
                continue;
            m_lcfRefs[row]->setRatio(0);
            m_lcfRefs[row]->setTValue(0);
        }
    } else if (tag.kind == AnalysisKind::DEdge && !contAccess && !(m_dEdgeShown == tag)) {
        // No edge shift was found for this spectrum: the last one's is not
        // shown as its own.
        DispDEdge->clear();
    }
    // During a run neither the rows nor the view are touched here.
    if (!contAccess)
        m_specView->update();
    countDown();
}

void Analyzer::analyze2DElemsFinished(const AnalyzeResults &r, const RequestTag &tag)
{
    if (!m_answers.take(tag))
        return;
    // m_lastResults holds the latest answer of any kind, the element one included.
    m_lastResults = r;
    // During a run, or with the element analysis off, the rows are not touched.
    if (Sel2DAElemA->isChecked() && !contAccess) {
        // Each result list is read only as far as it reaches, so a shorter list leaves the later
        // rows as they were.
        for (qsizetype i = 0; i < m_elems.size(); ++i) {
            ElemCtrl *row = m_elems[i];
            if (i < r.elemsDMut0.size())
                row->setDMut(r.elemsDMut0[i]);
            if (i < r.elemsDMutN.size())
                row->setRatio(r.elemsDMutN[i]);
            if (i < r.elemsDE.size())
                row->setDE(r.elemsDE[i]);
            if (i < r.elemsROI.size())
                row->setROI(r.elemsROI[i]);
            if (i < r.elemsNROI.size())
                row->setNROI(r.elemsNROI[i]);
        }
        // The correlation is taken once every row has its new ratio.
        calcCorrelation();
    }
    if (!contAccess)
        m_specView->update();
    countDown();
}

void Analyzer::analyze2DFVFinished(const FeatureValue &fv, const RequestTag &tag)
{
    if (!m_answers.take(tag))
        return;
    m_lastFeatureValue = fv;
    // During a run the figures are kept only in m_lastFeatureValue.
    if (!contAccess) {
        FVdM->setText(fieldText(fv.height));
        // Example: a peak at 8980 and a valley at 8985 show 5 as dE12, with (8985-8980) beside it.
        FVdE12->setText(fieldText(fv.valleyE - fv.peakE));
        FVE2E1->setText(QStringLiteral("(%1-%2)").arg(fieldText(fv.valleyE), fieldText(fv.peakE)));
        m_specView->update();
    }
    countDown();
}

void Analyzer::noticedNewZ(double z, const RequestTag &tag)
{
    // An interim value is shown only for an awaited request, and does not remove that request from
    // those awaited.
    if (m_answers.isAwaited(tag))
        DispZansa->setText(fieldText(z));
}

void Analyzer::noticedNewDEdge(double dEdge, const RequestTag &tag)
{
    if (m_answers.isAwaited(tag)) {
        DispDEdge->setText(fieldText(dEdge));
        // The tag marks which request the shown shift belongs to, so an answer with no shift to
        // that same request does not clear it.
        m_dEdgeShown = tag;
    }
}

void Analyzer::showRunReadout(const TwoDReadout &r)
{
    // Only the parts the readout carries replace what is shown; the others keep their fields.
    if (r.z)
        DispZansa->setText(fieldText(*r.z));
    if (r.dEdge)
        DispDEdge->setText(fieldText(*r.dEdge));
    if (r.fitCurve) {
        m_fitted = *r.fitCurve;
        m_specView->update();
    }
}

// --- The current map and the colour scales ------------------------------------------

int Analyzer::shownRefNo() const
{
    for (int i = 0; i < m_lcfRefs.size(); ++i) {
        if (m_lcfRefs[i]->Show->isChecked())
            return i;
    }
    // With no row shown, row 0 is given.
    return 0;
}

int Analyzer::imageType() const
{
    // 0 picks a row's dMut map and 1 its ratio map; with neither checked, 0 is given.
    if (SelDMut->isChecked())
        return 0;
    return SelRatio->isChecked() ? 1 : 0;
}

Analyzed2DRes *Analyzer::refResultMap(int row, int type) const
{
    if (row < 0 || row >= m_lcfRefs.size())
        return nullptr;
    const QList<Analyzed2DRes *> &maps = m_lcfRefs[row]->maps;
    // A type outside the row's maps falls back to the row's first map.
    return (type >= 0 && type < maps.size()) ? maps[type] : maps[0];
}

Analyzed2DRes *Analyzer::selectedMap()
{
    // By the checked button, never by its number: rows added after
    // construction share numbers with the map radios.
    Analyzed2DRes *r = nullptr;
    const QAbstractButton *checked = imageSelGroup->checkedButton();
    // The checks run in order and each match overwrites r, so the last one that matches wins: the
    // image-processing modes beat every map radio.
    for (int i = 0; i < m_lcfRefs.size(); ++i) {
        if (checked == m_lcfRefs[i]->Show)
            r = refResultMap(i, imageType());
    }
    if (ShowZ->isChecked())
        r = &zansaMap;
    if (ShowDEdge->isChecked())
        r = &dEdgeMap;
    if (ShowDMuT->isChecked())
        r = &dMutMap;
    if (ShowRest->isChecked())
        r = &restMap;
    if (ShowRatio->isChecked())
        r = &ratioMap;
    // elemsShowGroup exists only once element rows have been built.
    if (ShowResElemsA->isChecked() && !m_elems.isEmpty() && elemsShowGroup) {
        const QAbstractButton *shown = elemsShowGroup->checkedButton();
        const ElemCtrl *e = nullptr;
        for (const ElemCtrl *row : m_elems) {
            if (row->Show == shown)
                e = row;
        }
        if (e) {
            // The two correlation maps belong to the panel, one for all rows; the other displays
            // are the shown row's own maps.
            if (ShowElemsDMut0->isChecked())
                r = e->resMaps[ElemCtrl::MapDMut0];
            else if (ShowElemsDMutN->isChecked())
                r = e->resMaps[ElemCtrl::MapDMutN];
            else if (ShowElemsCorr->isChecked())
                r = &elemsCorMap;
            else if (ShowElemsCorrTh->isChecked())
                r = &elemsCorThMap;
            else if (ShowElemsMutPlus->isChecked())
                r = e->resMaps[ElemCtrl::MapMutPlus];
            else if (ShowElemsMutMinus->isChecked())
                r = e->resMaps[ElemCtrl::MapMutMinus];
            else if (ShowElemsDE->isChecked())
                r = e->resMaps[ElemCtrl::MapDE];
            else if (ShowElemsROI->isChecked())
                r = e->resMaps[ElemCtrl::MapROI];
            else if (ShowElemsNROI->isChecked())
                r = e->resMaps[ElemCtrl::MapNROI];
        }
    }
    if (SelZZImgProc1_SumUp->isChecked())
        r = &sumUpMap;
    // ShowMap1, ShowMap2 and ShowProcessedMap form one group, so one of the three wins.
    if (SelZZImgProc2_ProcMaps->isChecked()) {
        if (ShowMap1->isChecked())
            r = &eShiftMap1;
        if (ShowMap2->isChecked())
            r = &eShiftMap2;
        if (ShowProcessedMap->isChecked())
            r = &processedMap;
    }
    return r;
}

Analyzed2DRes *Analyzer::currentResultMap()
{
    Analyzed2DRes *r = selectedMap();
    // The residual-absorption maps are shown only once drawn.
    if ((r == &dMutMap || r == &restMap || r == &ratioMap) && !r->hasData())
        return nullptr;
    return r;
}

namespace {

bool holdsValues(const Analyzed2DRes *map)
{
    // Null holds nothing, so the element entry of the radio table never counts here.
    return map && map->windowsHoldingValues() > 0;
}

QString choice(const QAbstractButton *button, const QString &command)
{
    // Example: a button labelled dEdge with the command analyzer_select_image 4 gives “dEdge”
    // (analyzer_select_image 4).
    return Analyzer::tr("\u201c%1\u201d (%2)").arg(button->text(), command);
}

} // namespace

QString Analyzer::selectionWithValues()
{
    // Empty when the selected map holds values; otherwise every other choice that would show
    // values, joined with or.
    if (holdsValues(selectedMap()))
        return {};
    QStringList choices;
    const QAbstractButton *checked = imageSelGroup->checkedButton();
    for (int i = 0; i < m_lcfRefs.size(); ++i) {
        // The row selected now is left out, as is any row whose map holds nothing.
        if (checked == m_lcfRefs[i]->Show || !holdsValues(refResultMap(i, imageType())))
            continue;
        // Rows 4 to 10 share their numbers with the map radios, which the command selects.
        const bool numbered = i < 4 || i >= 4 + mapRadios.size();
        // Example: with 7 map radios, rows 0 to 3 and 11 on are named with their command, and rows
        // 4 to 10 by their row number alone.
        choices << (numbered ? choice(m_lcfRefs[i]->Show, QStringLiteral("analyzer_select_image %1").arg(i))
                             : tr("\u201c%1\u201d of LCF row %2").arg(m_lcfRefs[i]->Show->text()).arg(i));
    }
    // In the order of mapRadios; the element radio's entry is null, as its maps are checked row by
    // row.
    const Analyzed2DRes *const radioMaps[] = {&dEdgeMap, &zansaMap, nullptr, &dMutMap, &restMap, &ratioMap,
                                              &sumUpMap};
    for (int i = 0; i < mapRadios.size() && i < int(std::size(radioMaps)); ++i) {
        const QString command = QStringLiteral("analyzer_select_image %1").arg(i + 4);
        if (mapRadios[i] == ShowResElemsA) {
            // The element radio is offered when any map of any row holds values.
            const bool anyElementMap = std::any_of(m_elems.cbegin(), m_elems.cend(), [](const ElemCtrl *row) {
                return std::any_of(row->resMaps.cbegin(), row->resMaps.cend(), holdsValues);
            });
            if (!anyElementMap)
                continue;
            // The element shown is no display of its maps: the display is chosen apart.
            if (!ShowResElemsA->isChecked())
                choices << choice(ShowResElemsA, command);
        } else if (!mapRadios[i]->isChecked() && holdsValues(radioMaps[i])) {
            choices << choice(mapRadios[i], command);
        }
    }
    // The processing mode is offered once for its three maps, with the command that selects it.
    if (!SelZZImgProc2_ProcMaps->isChecked()
        && (holdsValues(&processedMap) || holdsValues(&eShiftMap1) || holdsValues(&eShiftMap2)))
        choices << choice(SelZZImgProc2_ProcMaps, QStringLiteral("analyzer_select_analysis_mode 4"));
    return choices.join(tr(" or "));
}

void Analyzer::applyScales(Analyzed2DRes &map, bool fixed, double min, double max, bool useLimit, double limit)
{
    map.setFixedScale(fixed);
    map.setScale(min, max);
    map.setUpperLimit(useLimit, limit);
}

void Analyzer::colorScaleChanged()
{
    // Every map gets the same fixed flag and upper limit; ratio maps take the ratio range, and all
    // the others take the dMut range.
    const bool fixed = FixedScale->isChecked();
    const double dMutMin = dMutScaleMin();
    const double dMutMax = dMutScaleMax();
    const double ratioMin = ratioScaleMin();
    const double ratioMax = ratioScaleMax();
    const bool useLimit = UseUpperLimit->isChecked();
    const double limit = upperLimitV();
    for (LCFReference *row : m_lcfRefs) {
        // Map 0 of a row is its dMut map and map 1 its ratio map, as imageType numbers them.
        applyScales(*row->maps[0], fixed, dMutMin, dMutMax, useLimit, limit);
        applyScales(*row->maps[1], fixed, ratioMin, ratioMax, useLimit, limit);
    }
    for (Analyzed2DRes *map : {&zansaMap, &dEdgeMap, &dMutMap, &restMap})
        applyScales(*map, fixed, dMutMin, dMutMax, useLimit, limit);
    applyScales(ratioMap, fixed, ratioMin, ratioMax, useLimit, limit);
    for (ElemCtrl *row : m_elems) {
        // Every map of every element row takes the dMut range.
        for (Analyzed2DRes *map : row->resMaps)
            applyScales(*map, fixed, dMutMin, dMutMax, useLimit, limit);
    }
    // The selection is announced again so the map shown can be drawn with its new scale.
    emit changedSelection();
}

void Analyzer::setFixedScale(bool f)
{
    FixedScale->setChecked(f);
    // setChecked emits toggled only when the state changes, so the scales are applied here in any
    // case.
    colorScaleChanged();
}

void Analyzer::setUseUpperLimit(bool f)
{
    UseUpperLimit->setChecked(f);
    colorScaleChanged();
}

void Analyzer::setUpperLimitV(double v)
{
    putFieldNumber(UpperLimitV, v);
    // Setting the text emits no editingFinished, so the scales are applied here.
    colorScaleChanged();
}

void Analyzer::setDMutScaleMax(double max)
{
    putFieldNumber(DMutScaleMax, max);
    colorScaleChanged();
}

void Analyzer::setDMutScaleMin(double min)
{
    putFieldNumber(DMutScaleMin, min);
    colorScaleChanged();
}

void Analyzer::setRatioScaleMax(double max)
{
    putFieldNumber(RatioScaleMax, max);
    colorScaleChanged();
}

void Analyzer::setRatioScaleMin(double min)
{
    putFieldNumber(RatioScaleMin, min);
    colorScaleChanged();
}

double Analyzer::ratioScaleMax() const
{
    return fieldNumber(RatioScaleMax);
}

double Analyzer::ratioScaleMin() const
{
    return fieldNumber(RatioScaleMin);
}

double Analyzer::dMutScaleMax() const
{
    return fieldNumber(DMutScaleMax);
}

double Analyzer::dMutScaleMin() const
{
    return fieldNumber(DMutScaleMin);
}

// --- Element rows ---------------------------------------------------------------------

void Analyzer::setTargetElements(const QString &elements)
{
    AElemNames->setText(elements);
    // setText emits no editingFinished, so the rows are rebuilt here, or put off during a run.
    newElems();
}

void Analyzer::newElems()
{
    // A running run records into the rows' maps: the list is built once it is over.
    if (contAccess) {
        elemsRebuildDeferred = true;
        return;
    }
    // The flag is cleared before the rebuild, which the gate may still refuse.
    elemsRebuildDeferred = false;
    rebuildElems();
}

void Analyzer::rebuildElems()
{
    // Names the gate refuses, with too many rows, leave the rows and groups as they were.
    if (!ValueGate::of(AElemNames)->offer(AElemNames->text()))
        return;
    QList<ElementEdge> items = parseElementNames(AElemNames->text());

    // The groups are replaced before the old rows go; elemsMainTarget and selectedMap see the new,
    // empty groups until rows are added.
    elemsTargetGroup = std::make_unique<QButtonGroup>();
    elemsShowGroup = std::make_unique<QButtonGroup>();
    connect(elemsShowGroup.get(), &QButtonGroup::buttonClicked, this, &Analyzer::changedSelection);

    auto *layout = static_cast<QGridLayout *>(AElemBaseFrame->layout());
    for (ElemCtrl *row : m_elems) {
        layout->removeWidget(row);
        delete row;
    }
    m_elems.clear();

    // Sorting comes before the notice, so the notice names rows in the order they are built.
    if (SortByANo->isChecked())
        sortByAtomicNumber(items);
    tellEdgelessRows(items);
    // Row i gets id i in both groups, matching its place in m_elems and in the grid.
    for (int i = 0; i < items.size(); ++i) {
        auto *row = new ElemCtrl;
        row->setElement(items[i].z, items[i].edge, items[i].name);
        m_elems << row;
        layout->addWidget(row, i, 0);
        elemsTargetGroup->addButton(row->MainTarget, i);
        elemsShowGroup->addButton(row->Show, i);
    }
    // The first row starts as both the main target and the row shown, so elemsMainTarget gives 0.
    if (!m_elems.isEmpty()) {
        m_elems.first()->MainTarget->setChecked(true);
        m_elems.first()->Show->setChecked(true);
    }
    // A repaint now drops the marks of the deleted rows.
    m_specView->update();
}

void Analyzer::tellEdgelessRows(const QList<ElementEdge> &items)
{
    // Such rows are made all the same, but their "Eng" is not the edge
    // asked for: the element analysis would look for it in the wrong place.
    QStringList named;
    for (const ElementEdge &item : items) {
        QStringList why;
        // A row can be named for both reasons at once, joined by a semicolon.
        if (!item.edgeKnown)
            why << tr("%1 is not K, L1, L2 or L3: the K edge is used").arg(item.edgeText);
        // Negated so that a NaN edge energy is reported too.
        if (!(item.edgeEV() > 0))
            why << tr("no energy for this edge in the edge table");
        if (!why.isEmpty())
            named << QStringLiteral("%1 (%2)").arg(item.name, why.join(QStringLiteral("; ")));
    }
    if (!named.isEmpty())
        emit notice(tr("Element rows without their edge energy: %1").arg(named.join(QStringLiteral(", "))));
}

void Analyzer::calcCorrelation()
{
    CorrelationSums sums;
    for (const ElemCtrl *row : m_elems) {
        // Only rows in use add their ratio and reference ratio to the sums.
        if (row->Use->isChecked())
            sums.add(row->ratio, row->stdRatio);
    }
    if (const std::optional<double> cor = sums.cosine())
        emit setNewCorrelation(*cor);
    else
        ElemsCorrelation->clear(); // no row in use, or no ratio: the last figure is not this one's
}

void Analyzer::setCorrelation(double cor)
{
    m_elemsCor = cor;
    // m_elemsCor is stored even in a nested call; the flag keeps the display from being entered
    // again while it updates.
    if (inSetCorrelation)
        return;
    inSetCorrelation = true;
    ElemsCorrelation->setText(fieldText(cor));
    const bool above = cor > m_corTh;
    // The colour changes only when the value crosses the threshold. corAboveTh starts false, so a
    // first value at or below the threshold keeps the form's colour. Example: with threshold
    // 0.999, 0.9995 is above it.
    if (above != corAboveTh) {
        ElemsCorrelation->setStyleSheet(above ? QStringLiteral("background-color: rgb(211, 255, 241);")
                                              : QStringLiteral("background-color: rgb(176, 192, 192);"));
        corAboveTh = above;
    }
    inSetCorrelation = false;
}

void Analyzer::setCorTh(double th)
{
    putFieldNumber(CorTh, th);
    m_corTh = th;
    // A new threshold rebuilds both correlation maps at once.
    recalcCorMap();
}

void Analyzer::newCorTh()
{
    // The gated field's number is written back and becomes the threshold in force.
    setCorTh(fieldNumber(CorTh));
}

void Analyzer::recalcCorMap()
{
    QList<CorrelationRow> rows;
    for (const ElemCtrl *row : m_elems)
        rows << CorrelationRow{row->resMaps[ElemCtrl::MapDMutN], row->stdRatio, row->Use->isChecked()};
    // Both maps are rebuilt from each row's MapDMutN map, reference ratio and use flag, with
    // progress shown as the work goes on.
    recalcCorrelationMaps(rows, m_corTh, elemsCorMap, elemsCorThMap, [this](double p) { setProgress(p); });
    emit changedSelection();
}

void Analyzer::setElemsStd()
{
    // Each row's current ratio becomes its reference, and then the maps are rebuilt against it.
    for (ElemCtrl *row : m_elems)
        row->setStdRatio(row->ratio);
    recalcCorMap();
}

void Analyzer::setProgress(double perCent)
{
    // Example: 7.5 shows as " 7.50", five wide with two decimals.
    Progress->setText(QString::asprintf("%5.2f", perCent));
}

ElemCtrl *Analyzer::elemRowByNameOrIndex(const QString &nameOrIndex) const
{
    for (ElemCtrl *row : m_elems) {
        // A name match wins over an index: a row named 2 is found before the third row.
        if (row->Name->text() == nameOrIndex)
            return row;
    }
    // A name that is no row's is no number either: not row 0.
    if (judgeCount(nameOrIndex, 0, m_elems.size() - 1) != CountText::Taken)
        return nullptr;
    // Example: with three rows, 2 gives the third row, and 3, outside 0 to 2, gives none.
    return m_elems[fieldInt(nameOrIndex)];
}

QList<ElemCtrl *> Analyzer::elemRowsNamed(const QString &name) const
{
    QList<ElemCtrl *> rows;
    for (ElemCtrl *row : m_elems) {
        if (row->Name->text() == name)
            rows << row;
    }
    return rows;
}

bool Analyzer::selectElemRow(const QString &nameOrIndex, const std::function<QAbstractButton *(ElemCtrl *)> &button)
{
    // True only when a row was found; its button is then checked and the selection announced.
    ElemCtrl *row = elemRowByNameOrIndex(nameOrIndex);
    if (!row)
        return false;
    button(row)->setChecked(true);
    emit changedSelection();
    return true;
}

bool Analyzer::elemsSelectTarget(const QString &nameOrIndex)
{
    return selectElemRow(nameOrIndex, [](ElemCtrl *row) { return row->MainTarget; });
}

bool Analyzer::elemsSelectShow(const QString &nameOrIndex)
{
    return selectElemRow(nameOrIndex, [](ElemCtrl *row) { return row->Show; });
}

bool Analyzer::elemsSetUse(const QString &nameOrIndex, bool f)
{
    ElemCtrl *row = elemRowByNameOrIndex(nameOrIndex);
    if (row)
        row->Use->setChecked(f);
    // True when a row was found, whether or not its check changed.
    return row;
}

void Analyzer::setSortByAN(bool f)
{
    // The order takes effect at the next rebuild of the rows.
    SortByANo->setChecked(f);
}

void Analyzer::elemsSetDEVs(const QString &v)
{
    // The same text is offered to each row's field, and each field is gated on its own.
    for (ElemCtrl *row : m_elems)
        offerNumber(row->PrePostDE, v);
}

void Analyzer::elemsSelectDispMode(int m)
{
    // An id outside 0 to 8 checks nothing, yet the selection is still announced.
    if (QAbstractButton *b = elemsDispGroup->button(m))
        b->setChecked(true);
    // Checking from code emits no click.
    emit changedSelection();
}

bool Analyzer::elemsSetROI(const QString &name, const QString &start, const QString &end)
{
    // The ends in order, as a region is meant whichever comes first; an end
    // that is no number is refused as given, and neither end changes.
    const bool swapped = numberRefusal(start).isEmpty() && numberRefusal(end).isEmpty()
                         && fieldDouble(end) < fieldDouble(start);
    const QList<ElemCtrl *> rows = elemRowsNamed(name);
    for (ElemCtrl *row : rows)
        offerFieldNumbers({{row->ROIs, swapped ? end : start}, {row->ROIe, swapped ? start : end}});
    return !rows.isEmpty();
}

bool Analyzer::elemsSetThDMut(const QString &name, const QString &v)
{
    const QList<ElemCtrl *> rows = elemRowsNamed(name);
    // All rows of that name get the value; false when no row has that name.
    for (ElemCtrl *row : rows)
        offerNumber(row->ThDMut, v);
    return !rows.isEmpty();
}

bool Analyzer::elemsSetNoNeg(const QString &name, bool f)
{
    const QList<ElemCtrl *> rows = elemRowsNamed(name);
    for (ElemCtrl *row : rows)
        row->NoNeg->setChecked(f);
    return !rows.isEmpty();
}

// --- Map processing -------------------------------------------------------------------

void Analyzer::initMapProcessing()
{
    showMapGroup = std::make_unique<QButtonGroup>();
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(ShowMap1), static_cast<QAbstractButton *>(ShowMap2),
                               static_cast<QAbstractButton *>(ShowProcessedMap)})
        showMapGroup->addButton(b);
    ShowProcessedMap->setChecked(true);
    connect(showMapGroup.get(), &QButtonGroup::buttonClicked, this, &Analyzer::changedSelection);

    procTypeGroup = std::make_unique<QButtonGroup>();
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(ProcTypeSub), static_cast<QAbstractButton *>(ProcTypeDiv),
                               static_cast<QAbstractButton *>(ProcTypeMask)})
        procTypeGroup->addButton(b);
    ProcTypeSub->setChecked(true);

    // The dialogs have no parent: the panel's unique pointers own them.
    m_map1Dialog = std::make_unique<EShiftMapDialog>(QString(), nullptr);
    m_map2Dialog = std::make_unique<EShiftMapDialog>(QString(), nullptr);
    connect(SelMap1, &QPushButton::clicked, m_map1Dialog.get(), &QWidget::show);
    connect(SelMap2, &QPushButton::clicked, m_map2Dialog.get(), &QWidget::show);
    // A chosen file is loaded into its slot at once.
    connect(m_map1Dialog.get(), &QFileDialog::fileSelected, this, &Analyzer::map1FileSelected);
    connect(m_map2Dialog.get(), &QFileDialog::fileSelected, this, &Analyzer::map2FileSelected);

    connect(CaptureAsMap1, &QPushButton::clicked, this, &Analyzer::captureAsMap1);
    connect(CaptureAsMap2, &QPushButton::clicked, this, &Analyzer::captureAsMap2);
    connect(AskProcessMaps, &QPushButton::clicked, this, &Analyzer::processMaps);
}

MapOperation Analyzer::mapOperation() const
{
    if (ProcTypeSub->isChecked())
        return MapOperation::Sub;
    if (ProcTypeDiv->isChecked())
        return MapOperation::Div;
    if (ProcTypeMask->isChecked())
        return MapOperation::Mask;
    // With no operation checked, subtraction is used.
    return MapOperation::Sub;
}

void Analyzer::loadSlot(const QString &fname, Analyzed2DRes &slot, QLineEdit *nameField)
{
    EMPHeader header;
    // slot and header go to the receiver by reference; the name field shows the file only when the
    // header came back valid.
    emit loadMap(fname, slot, header);
    // The load has reported a file it could not take in its own words.
    if (header.valid)
        nameField->setText(fname);
}

void Analyzer::map1FileSelected(const QString &fname)
{
    loadSlot(fname, eShiftMap1, Map1Name);
}

void Analyzer::map2FileSelected(const QString &fname)
{
    loadSlot(fname, eShiftMap2, Map2Name);
}

void Analyzer::captureSlot(Analyzed2DRes &slot, QLineEdit *nameField)
{
    const Analyzed2DRes *shown = currentResultMap();
    // The copy is made once the slot's map has gone.
    if (shown && shown != &slot) {
        const MemoryBudget::Ask memory = MemoryBudget::ask(shown->heldBytes(), slot.heldBytes());
        if (!memory.fits()) {
            qDebug().noquote() << "map not captured:" << memory.refusal();
            emit notice(tr("%1 not captured: %2").arg(shown->name(), memory.refusal()));
            return;
        }
    }
    // A capture that runs out of memory part way leaves the slot and its name empty, never half a
    // map.
    if (!MemoryBudget::completes([&] { captureMap(slot, shown); })) {
        slot.clear();
        nameField->clear();
        emit notice(tr("%1 not captured: %2; the slot is emptied").arg(shown->name(), MemoryBudget::failedText()));
        return;
    }
    nameField->setText(slot.name());
}

void Analyzer::captureAsMap1()
{
    captureSlot(eShiftMap1, Map1Name);
}

void Analyzer::captureAsMap2()
{
    captureSlot(eShiftMap2, Map2Name);
}

void Analyzer::processMaps()
{
    // Both slots must hold a map; otherwise the request does nothing and reports nothing.
    if (!eShiftMap1.hasData() || !eShiftMap2.hasData())
        return;
    AnalyzeCond ac;
    emit askAnalyzeCond(ac);
    // Windows past the images hold no value of either map.
    if (ac.width <= 0 || ac.height <= 0) {
        qDebug() << "maps not processed: no I1 image";
        emit notice(tr("Maps not processed: no I1 image"));
        return;
    }
    // A grid the area walk refuses is reported before any memory is asked for.
    if (const QString why = areaWalkRefusal(ac); !why.isEmpty()) {
        qDebug().noquote() << "maps not processed:" << why;
        emit notice(tr("Maps not processed: %1").arg(why));
        return;
    }
    // The processed map is made anew over the grid, once the last one has gone.
    const MemoryBudget::Ask memory =
        MemoryBudget::ask(Analyzed2DRes::bytesFor(ac.width, ac.height), processedMap.heldBytes());
    if (!memory.fits()) {
        qDebug().noquote() << "maps not processed:" << memory.refusal();
        emit notice(tr("Maps not processed: %1").arg(memory.refusal()));
        return;
    }
    // A processing run that runs out of memory part way leaves the processed map empty.
    if (!MemoryBudget::completes([&] { ::processMaps(eShiftMap1, eShiftMap2, ac, mapOperation(), processedMap); })) {
        processedMap.clear();
        emit notice(tr("Maps not processed: %1; the processed map is emptied").arg(MemoryBudget::failedText()));
    }
}

void Analyzer::updateFVMap()
{
    // The view redraws from the stats it was given at construction.
    m_fvView->updateMap();
}

// The suggested element, the analysis grid and the 2-D analysis driver.
#include "body.h"

#include "analysis/edgeposition.h"
#include "analysis/residualabsorption.h"
#include "calibration/calibrationcalc.h"
#include "core/memorybudget.h"
#include "core/textitems.h"
#include "core/textutil.h"
#include "core/victoreen.h"
#include "image/tiffdata.h"
#include "panels/analyzer.h"
#include "panels/calibctrl.h"
#include "panels/elemctrl.h"
#include "panels/lcfreference.h"
#include "panels/twodasaveconds.h"
#include "saving/mapsave.h"
#include "saving/savenames.h"
#include "widgets/fieldtext.h"
#include "widgets/imgdispa.h"
#include "widgets/valuegate.h"

#include <QDateTime>
#include <QDebug>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// A half size typed into a field (the one in force while the field holds
// none): negative ones count by absolute value, so every walk and every pixel
// count stays positive.
int halfSize(const QLineEdit *field)
{
    const qint64 v = fieldInt(ValueGate::of(field)->usable());
    return int(std::min<qint64>(v < 0 ? -v : v, std::numeric_limits<int>::max()));
}
}

int Body::analyzeHWidth() const
{
    return halfSize(aHWidth_);
}

int Body::analyzeVWidth() const
{
    return halfSize(aVWidth_);
}

int Body::viewHWidth() const
{
    return halfSize(vHWidth_);
}

int Body::viewVWidth() const
{
    return halfSize(vVWidth_);
}

SuggestElm Body::suggestElm() const
{
    SuggestElm s;
    s.use = UseSuggestElm->isChecked();
    s.z = elementZ(SuggestingElm->text());
    s.edge = SuggestingEdge->currentIndex();
    s.edgeEV = fieldDouble(edgeEVGate->usable());
    s.preEnd = fieldDouble(preEndGate->usable());
    s.postStart = fieldDouble(postStartGate->usable());
    s.thJumpSigma = fieldDouble(jumpGate->usable());
    return s;
}

bool Body::setupAnalyzeCond(AnalyzeCond &ac)
{
    if (i1Images.isEmpty())
        return false;
    const TiffData *first = i1Images.first();
    // Every walk over the area (runs, calibration, statistics, saves) stays
    // on the image, whatever the view shows or an area set before the image
    // came reaches: windows beyond it hold nothing.
    const QRectF area = dispA->isAreaSelected() ? dispA->selectedArea() : dispA->viewWindow();
    ac.setAreaOnImage(first->width, first->height, analyzeHWidth(), analyzeVWidth(), area);
    return true;
}

QString Body::analysisAreaRefusal(AnalyzeCond &ac)
{
    if (!setupAnalyzeCond(ac))
        return tr("no I1 image");
    // A walk takes at least one window, which may lie past the image: its
    // results would be made of nothing, and would replace those there are.
    return areaWalkRefusal(ac);
}

void Body::newElmSuggested()
{
    // The element and its edge decide where the cursor's spectrum has its edge.
    emit spectrumInputsChanged();
    const int z = elementZ(SuggestingElm->text());
    if (z <= 0)
        return;
    // Without an edge energy in the table (no record for the element, or none
    // for this edge) the field keeps what it holds: a 0 there would become
    // every later spectrum's E0.
    const double keV = edgeEnergyKeV(z, SuggestingEdge->currentIndex());
    if (!(keV > 0))
        return;
    edgeEVGate->put(fieldText(keV * 1000));
}

void Body::newEdgeSuggested(int)
{
    newElmSuggested();
}

void Body::start2DAnalysis0()
{
    start2DAnalysis(QString());
}

void Body::askAnalyzeCond(AnalyzeCond &ac)
{
    setupAnalyzeCond(ac);
}

void Body::startCollectQInfo()
{
}

// ---- The 2-D run

// What a run's workers read, fixed at its start: lists of the stacks' images
// of their own (a load or a clear empties the main window's lists, and the
// images stay alive because the run counts as a long pass until its workers
// are done), the spectrum settings and each window's energy shift.
struct Body::TwoDSnapshot {
    ImageStack i1;
    ImageStack i0;
    std::unique_ptr<const StackSpectra> spectra;
    std::vector<double> shifts; // per window, in walk order
    ScanGrid grid;
    int binHalfWidth = 0;
    int binHalfHeight = 0;
    int fitMode = 0;
    SuggestElm sElm;

    explicit TwoDSnapshot(const AnalyzeCond &cond)
        : grid(cond)
    {
    }
    ~TwoDSnapshot()
    {
        // The images belong to the main window.
        spectra.reset();
        i1.release();
        i0.release();
    }
    XafsSpectrum spectrumAt(int cx, int cy) const
    {
        const qint64 i = grid.indexOf(cx, cy);
        const double shift = (i >= 0 && i < qint64(shifts.size())) ? shifts[size_t(i)] : 0.0;
        return XafsSpectrum(spectra->spectrumAt(cx, cy, binHalfWidth, binHalfHeight),
                            QStringLiteral("Body-AaP-%1-%2").arg(cx).arg(cy), fitMode, fitMode, shift, sElm);
    }
};

void Body::exec2DAnalysisFor(int id, quint64 token, const QString &additionalTag)
{
    if (analyzing && !twoDCommands.contains(twoDRun->currentRun())) {
        // A command never stops or replaces what the user started.
        qDebug().noquote() << QStringLiteral("Err: a 2-D analysis started by the user is running");
        tellAbout(Told::TwoDAnalysis, tr("2-D analysis not started: a 2-D analysis started by the user is running"));
        emit finishBatchExec(id, token);
        return;
    }
    twoDCommandPending = CalibCommand{id, token};
    start2DAnalysis(additionalTag);
}

void Body::refuse2DAnalysis(const QString &reason, std::optional<CalibCommand> cmd)
{
    qDebug().noquote() << QStringLiteral("2-D analysis refused:") << reason;
    tellAbout(Told::TwoDAnalysis, tr("2-D analysis not started: %1").arg(reason));
    reportActivity(Stars::Activity::Analysis, false);
    completeCalibCommand(cmd);
}

void Body::start2DAnalysis(const QString &additionalTag)
{
    const std::optional<CalibCommand> cmd = std::exchange(twoDCommandPending, std::nullopt);

    // A second start stops the run going on, without images or saving.
    if (analyzing) {
        stop2DAnalysis();
        completeCalibCommand(cmd);
        return;
    }
    // An area with no window in the images leaves the grid of the run before.
    AnalyzeCond cond;
    if (const QString why = analysisAreaRefusal(cond); !why.isEmpty()) {
        refuse2DAnalysis(why, cmd);
        return;
    }
    analyzeCond = cond;
    // The tag goes into the field only when the run starts, and only when
    // the file names it makes can be made: a refused run or tag leaves the
    // field as it was for the runs after it.
    QString tag;
    if (!additionalTag.isEmpty()) {
        if (SaveNames::isPlainComponent(additionalTag)
            && SaveNames::autoSaveNameFits(analyzer->twoDASaveConds->BaseName->text(), additionalTag))
            tag = additionalTag;
        else
            qDebug().noquote() << QStringLiteral("Err: the tag is not a plain file name that fits, the run goes on "
                                                 "without it:")
                               << lineHead(additionalTag);
    }

    // The step comparison spectrum is made first, so that the run takes it.
    if (analyzer->Sel2DADEdgeA->isChecked() && analyzer->DEdgeCWStep->isChecked())
        analyzer->genDEdgeStepRef();
    analyzer->initAnalyzeSpectrum();
    const AnalysisSetup &setup = analyzer->runSetup();
    if (setup.runningKinds().isEmpty()) {
        refuse2DAnalysis(tr("no analysis is switched on"), cmd);
        return;
    }
    const LcfKind lcfKind = setup.isMLCF ? LcfKind::Mlcf : analyzer->AsOldLCF->isChecked() ? LcfKind::LcfOld
                                                                                          : LcfKind::Lcf;
    PointAnalysis::ElemCorrelation correlation;
    for (const ElemCtrl *row : analyzer->elems()) {
        correlation.use << row->Use->isChecked();
        correlation.stdRatio << row->stdRatio;
    }
    auto analysis = std::make_shared<const PointAnalysis>(setup, lcfKind, std::move(correlation));
    // A kind with nothing to compare with records 0 everywhere, as windows
    // without a fit do, while the other kinds run; only a run in which no kind
    // can produce anything is refused.
    QStringList idle;
    // Steps typed so that the search would not end, or end only after too many
    // tries, are refused for every window: the user hears of it.
    if (setup.runs(AnalysisKind::DEdge) && !setup.isMidPoint && setup.cwRef.points.isEmpty())
        idle << tr("the edge comparison has no reference spectrum");
    else if (setup.runs(AnalysisKind::DEdge) && !setup.isMidPoint) {
        // The search spans half the compared range either side.
        if (const ShiftSearchFault fault = shiftSearchFault(setup.cwRangeEV * 0.5, setup.cwInitDEeV, setup.cwMinDEeV))
            idle << shiftSearchNotice(fault, {tr("the edge comparison"),
                                              QCoreApplication::translate("Analyzer", "Comp. Range"),
                                              QCoreApplication::translate("Analyzer", "Init. Step"),
                                              QCoreApplication::translate("Analyzer", "Min. Step"),
                                              setup.cwRangeEV,
                                              setup.cwInitDEeV,
                                              setup.cwMinDEeV});
    }
    if (setup.runs(AnalysisKind::Lcf) && analysis->lcfRows().isEmpty())
        idle << tr("no LCF reference takes part");
    if (idle.size() == setup.runningKinds().size()) {
        refuse2DAnalysis(idle.first(), cmd);
        return;
    }
    for (const QString &why : std::as_const(idle))
        qDebug().noquote() << QStringLiteral("2-D analysis: its maps stay 0:") << why;
    // What makes a map stand for nothing is told once, when the run ends.
    TwoDNotes notes = twoDNotesAtStart(setup, *analysis, idle);

    auto snapshot = std::make_shared<TwoDSnapshot>(analyzeCond);
    // What the run makes before it starts, against the memory left: its maps
    // (those of the run before go first) and a shift for every window.
    const MemoryBudget::Ask memory = twoDRunMemory(setup, snapshot->grid.count());
    if (!memory.fits()) {
        refuse2DAnalysis(memory.refusal(), cmd);
        return;
    }
    for (TiffData *img : i1Images)
        snapshot->i1.append(img);
    for (TiffData *img : i0Images)
        snapshot->i0.append(img);
    snapshot->spectra = std::make_unique<const StackSpectra>(snapshot->i1, snapshot->i0, spectrumSettings());
    snapshot->binHalfWidth = viewHWidth();
    snapshot->binHalfHeight = viewVWidth();
    snapshot->fitMode = calibCtrl->TargetBGVictreen->isChecked() ? VictLine::Victoreen : VictLine::Straight;
    snapshot->sElm = suggestElm();
    const bool made = MemoryBudget::completes([&] {
        snapshot->shifts.resize(size_t(snapshot->grid.count()));
        for (qint64 i = 0; i < snapshot->grid.count(); ++i) {
            const ScanWindow w = snapshot->grid.window(i);
            snapshot->shifts[size_t(i)] = eShiftAt(w.cx, w.cy);
        }
        setUp2DMaps(setup);
    });
    if (!made) {
        // Those of the run before went first: no half-made map stays.
        for (Analyzed2DRes *map : runMaps(setup))
            map->clear();
        refuse2DAnalysis(tr("not enough memory for its maps; the maps of its kinds are emptied"), cmd);
        return;
    }

    analyzing = true;
    toldDone(Told::TwoDAnalysis);
    analyzer->setContAccess(true);
    analyzer->setProgress(0);
    runKinds = setup.kinds;
    analyzer->fvStats.reset();
    lastOnTimeImagesMs = QDateTime::currentMSecsSinceEpoch();

    // Images dropped meanwhile are freed only once the workers are done.
    beginLongPass();
    twoDSnapshot = snapshot;
    reportActivity(Stars::Activity::Analysis, true);

    TwoDRun::Request request;
    request.cond = analyzeCond;
    request.spectrumAt = [snapshot](int cx, int cy) { return snapshot->spectrumAt(cx, cy); };
    request.sElm = snapshot->sElm;
    request.analysis = analysis;
    request.maps.lcf = lcfMaps;
    request.maps.zansa = &analyzer->zansaMap;
    request.maps.dEdge = &analyzer->dEdgeMap;
    request.maps.elems = elemMaps;
    request.maps.raDMut = raDMutMap;
    request.maps.raRest = raRestMap;
    request.corTh = analyzer->corTh();
    request.featureValue = [this](const FeatureValue &fv) { analyzer->fvStats.add(fv); };
    request.options = twoDRunOptions;
    std::optional<RunTag> runTag;
    if (!tag.isEmpty()) {
        runTag = RunTag{0, tag, analyzer->twoDASaveConds->AdditionalTag->text()};
        analyzer->twoDASaveConds->setAdditionalTag(tag);
    }
    const quint64 run = twoDRun->start(request);
    if (runTag)
        runTag->run = run;
    twoDRunTag = runTag;
    notes.run = run;
    twoDNotes = notes;
    if (cmd)
        twoDCommands.insert(run, *cmd);
}

Body::TwoDNotes Body::twoDNotesAtStart(const AnalysisSetup &setup, const PointAnalysis &analysis,
                                        const QStringList &idle) const
{
    TwoDNotes notes;
    notes.setup = idle;
    notes.kinds = setup.kinds;
    if (setup.runs(AnalysisKind::Lcf) && analysis.lcfRefused())
        notes.setup << tr("the LCF fit is refused: more than %1 references take part, or a DeltaE is not a number")
                           .arg(LcfReferenceSet::maxMembers);
    notes.lcfFits = !analysis.lcfRows().isEmpty() && !analysis.lcfRefused();
    if (setup.runs(AnalysisKind::Lcf)) {
        // A reference without an edge has normalised curves of 0: nothing to fit with.
        QStringList edgeless;
        for (const int row : analysis.lcfRows()) {
            if (!setup.refs.at(row).spectrum.showsEdge())
                edgeless << QStringLiteral("Ref%1").arg(row + 1);
        }
        if (!edgeless.isEmpty())
            notes.setup << tr("LCF references that show no edge: %1").arg(edgeless.join(QStringLiteral(", ")));
    }
    if (setup.runs(AnalysisKind::DEdge) && !setup.isMidPoint && !setup.cwRef.points.isEmpty()
        && !setup.cwRef.showsEdge())
        notes.setup << tr("the comparison spectrum for dEdge shows no edge");
    notes.lcfFrom = setup.lcfFrom;
    notes.lcfTo = setup.lcfTo;
    for (const ElemCtrl *row : analyzer->elems())
        notes.elemNames << row->Name->text();
    notes.fvEdgeEV = suggestElm().edgeEV;
    return notes;
}

void Body::tell2DNotes(quint64 run)
{
    if (twoDNotes.run != run || twoDRun->tally().run != run)
        return;
    const TwoDNotes &n = twoDNotes;
    const TwoDTally &t = twoDRun->tally();
    QStringList told = n.setup;
    const auto runs = [&n](AnalysisKind k) { return n.kinds[size_t(k)]; };
    if (t.windows == 0) {
        told << tr("no window of the area lies in the images");
    } else {
        // A range is told only when no window's spectrum had a point in it:
        // then every value of its maps stands for nothing.
        const bool lcf = runs(AnalysisKind::Lcf) && n.lcfFits;
        if (lcf && t.lcfInRange == 0)
            told << tr("the LCF fit range %1 to %2 eV holds no point of the spectra")
                        .arg(fieldText(n.lcfFrom), fieldText(n.lcfTo));
        else if (lcf && t.lcfInFit == 0)
            told << tr("the LCF fit range %1 to %2 eV holds no point within the energy ranges of the references")
                        .arg(fieldText(n.lcfFrom), fieldText(n.lcfTo));
        if (runs(AnalysisKind::Elems)) {
            QStringList rows;
            for (qsizetype j = 0; j < n.elemNames.size(); ++j) {
                if (t.elemsInRange.value(j) == 0)
                    rows << n.elemNames[j];
            }
            if (!rows.isEmpty())
                told << tr("element rows whose pre-edge or post-edge range holds no point of the spectra: %1")
                            .arg(rows.join(QStringLiteral(", ")));
        }
        if (runs(AnalysisKind::Fv) && t.fvInRange == 0)
            told << tr("the feature-value range %1 to %2 eV holds no point of the spectra")
                        .arg(fieldText(n.fvEdgeEV - 10), fieldText(n.fvEdgeEV + 50));
    }
    // The maps stand for nothing: said before anything else the end tells,
    // until a later run starts.
    if (!told.isEmpty())
        tellAbout(Told::TwoDAnalysis, tr("2-D analysis: %1").arg(told.join(QStringLiteral("; "))), Weight::Voids);
}

QList<Analyzed2DRes *> Body::lcfRunMaps() const
{
    QList<Analyzed2DRes *> maps;
    const qsizetype n = analyzer->lcfRefs().size();
    for (int kind = 0; kind < Analyzer::refMapKinds; ++kind) {
        for (qsizetype row = 0; row < n; ++row)
            maps << analyzer->refResultMap(int(row), kind);
    }
    return maps;
}

QList<Analyzed2DRes *> Body::elemRunMaps() const
{
    QList<Analyzed2DRes *> maps;
    for (int kind = 0; kind < ElemCtrl::MapKinds; ++kind) {
        for (ElemCtrl *row : analyzer->elems())
            maps << row->resMaps[kind];
    }
    return maps << &analyzer->elemsCorMap << &analyzer->elemsCorThMap;
}

QList<Analyzed2DRes *> Body::runMaps(const AnalysisSetup &setup) const
{
    QList<Analyzed2DRes *> maps;
    if (setup.runs(AnalysisKind::Lcf))
        maps << lcfRunMaps() << &analyzer->zansaMap;
    if (setup.runs(AnalysisKind::DEdge))
        maps << &analyzer->dEdgeMap;
    if (setup.runs(AnalysisKind::Elems))
        maps << elemRunMaps();
    if (setup.runs(AnalysisKind::Ra))
        maps << &analyzer->dMutMap << &analyzer->restMap << &analyzer->ratioMap;
    if (setup.runs(AnalysisKind::Fv))
        maps << &analyzer->fvMap;
    return maps;
}

MemoryBudget::Ask Body::twoDRunMemory(const AnalysisSetup &setup, qint64 windows) const
{
    const QList<Analyzed2DRes *> maps = runMaps(setup);
    qint64 needed = MemoryBudget::times(maps.size(), Analyzed2DRes::bytesFor(analyzeCond.width, analyzeCond.height));
    // The energy shift of every window, taken at the start.
    needed = MemoryBudget::plus(needed, MemoryBudget::times(windows, sizeof(double)));
    // Height and gap of every window, in lists that may grow to twice that.
    if (setup.runs(AnalysisKind::Fv))
        needed = MemoryBudget::plus(needed, MemoryBudget::times(windows, 4 * sizeof(double)));
    qint64 freed = 0;
    for (const Analyzed2DRes *map : maps)
        freed = MemoryBudget::plus(freed, map->heldBytes());
    return MemoryBudget::ask(needed, freed);
}

void Body::setUp2DMaps(const AnalysisSetup &setup)
{
    const QList<Analyzed2DRes *> maps = runMaps(setup);
    // The maps of the run before go before any new one is made: a map the
    // size of the images is not held twice.
    for (Analyzed2DRes *map : maps)
        map->clear();
    int no = 0;
    for (Analyzed2DRes *map : maps) {
        map->setAnalyzeCond(analyzeCond);
        map->setNo(no++);
    }
    lcfMaps = setup.runs(AnalysisKind::Lcf) ? lcfRunMaps() : QList<Analyzed2DRes *>();
    elemMaps = setup.runs(AnalysisKind::Elems) ? elemRunMaps() : QList<Analyzed2DRes *>();
    if (setup.runs(AnalysisKind::Ra)) {
        raDMutMap = &analyzer->dMutMap;
        raRestMap = &analyzer->restMap;
        raRatioMap = &analyzer->ratioMap;
    }
    if (setup.runs(AnalysisKind::Fv))
        fvMap = &analyzer->fvMap;
}

KindSwitches Body::twoDKindsOn() const
{
    const QAbstractButton *switches[analysisKindCount] = {analyzer->Sel2DAMLCFA, analyzer->Sel2DADEdgeA,
                                                          analyzer->Sel2DAElemA, analyzer->Sel2DARAA,
                                                          analyzer->Sel2DAFVA};
    KindSwitches on{};
    for (int k = 0; k < analysisKindCount; ++k)
        on[size_t(k)] = runKinds[size_t(k)] && switches[k]->isChecked();
    return on;
}

void Body::stop2DAnalysis()
{
    analysisOver();
    analyzer->setContAccess(false);
    // The maps keep what was recorded; nothing of the run arrives afterwards.
    twoDRun->stop();
}

void Body::twoDRecordedSome()
{
    // A kind switched off during a run stops being recorded.
    twoDRun->setRecorded(twoDKindsOn());
    // The panel's read-outs follow the run as fast as it delivers windows.
    analyzer->showRunReadout(twoDRun->takeReadout());
    if (!analyzer->DispOnTime->isChecked())
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - lastOnTimeImagesMs < onTimeImagesEveryMs)
        return;
    lastOnTimeImagesMs = now;
    generateResImages();
    dispA->update();
}

void Body::release2DSnapshot()
{
    if (!twoDSnapshot)
        return;
    // A stopped run's workers finish the window in hand: wait for them.
    twoDRun->waitForWorkers();
    twoDSnapshot.reset();
    endLongPass();
}

void Body::twoDRunEnded(quint64 run, AreaScanRunner::End how)
{
    if (how != AreaScanRunner::End::Refused)
        release2DSnapshot();
    if (how == AreaScanRunner::End::Completed) {
        // What the end tells, of the maps and of their files, is shown together.
        const NoticeGroup told(*this);
        generateResImages();
        {
            // A save that fails is told where the one who started the run looks.
            const QScopedValueRollback<bool> reportTo(forCommand, twoDCommands.contains(run));
            tell2DNotes(run);
            bool tagFailed = false;
            if (!MemoryBudget::completes([&] { tagFailed = saveResImages(); })) {
                qDebug() << "auto save: not enough memory, the files not written yet are not saved";
                tellAbout(Told::AutoSave, tr("Automatic save: %1; the files not written yet are not saved")
                                              .arg(MemoryBudget::failedText()));
            }
            // A tag that its own run could not save with does not stay for
            // the runs after it, unless someone has set another meanwhile.
            const QString fieldTag = analyzer->twoDASaveConds->AdditionalTag->text();
            if (tagFailed && twoDRunTag && twoDRunTag->run == run && fieldTag == twoDRunTag->tag)
                analyzer->twoDASaveConds->setAdditionalTag(twoDRunTag->before);
        }
        dispA->update();
        analysisOver();
        analyzer->setContAccess(false);
        analyzer->setProgress(100);
    }
    reportActivity(Stars::Activity::Analysis, false);
    const auto it = twoDCommands.constFind(run);
    if (it != twoDCommands.cend()) {
        const CalibCommand cmd = *it;
        twoDCommands.erase(it);
        completeCalibCommand(cmd);
    }
    if (how == AreaScanRunner::End::Completed)
        selectedNewRef();
}

void Body::analyzeASpectrumFinished()
{
    // A run records through its own workers: the panel's exchanges are those
    // of single spectra, and nothing of them goes into the maps.
}

void Body::recordResForAPoint()
{
    // Recording happens as the run delivers its windows (TwoDRun).
}

void Body::generateResImages()
{
    // The maps were made at the start: only their pictures and the ratio map
    // are made again here, over buffers of the same size.
    if (!MemoryBudget::completes([this] { generateResImagesOf(twoDKindsOn()); })) {
        qDebug() << "2-D analysis: not enough memory for the pictures of its maps";
        tellAbout(Told::TwoDAnalysis, tr("2-D analysis: not enough memory for the pictures of its maps"));
    }
    dispA->setOverlayMap(analyzer->currentResultMap());
}

void Body::generateResImagesOf(const KindSwitches &on)
{
    if (on[size_t(AnalysisKind::Lcf)]) {
        for (Analyzed2DRes *map : std::as_const(lcfMaps))
            map->genImg();
        analyzer->zansaMap.genImg();
    }
    if (on[size_t(AnalysisKind::DEdge)])
        analyzer->dEdgeMap.genImg();
    if (on[size_t(AnalysisKind::Elems)]) {
        for (Analyzed2DRes *map : std::as_const(elemMaps))
            map->genImg();
    }
    if (on[size_t(AnalysisKind::Ra)] && raDMutMap && raRestMap && raRatioMap) {
        residualAbsorptionRatio(*raDMutMap, *raRestMap, *raRatioMap);
        raDMutMap->genImg();
        raRestMap->genImg();
        raRatioMap->genImg();
    }
    if (on[size_t(AnalysisKind::Fv)])
        analyzer->updateFVMap();
}

void Body::setupResAnalysisImage()
{
    if (Analyzed2DRes *map = analyzer->currentResultMap())
        map->genImg();
}

// ---- Automatic saving

namespace {

// Where an automatic save puts a file: subDir/base.suffix under dir.
QString autoSavePath(const QDir &dir, const QString &subDir, const QString &baseName, const QString &addTag,
                     const QString &suffix)
{
    return dir.absoluteFilePath(subDir + u'/' + SaveNames::autoSaveBase(baseName, addTag) + u'.' + suffix);
}

} // namespace

void Body::autoSaveAsPng(const QDir &dir, const QString &subDir, const QString &baseName, const QString &addTag,
                         const QImage *img)
{
    if (!img || img->isNull())
        return;
    ++autoSaves.tried;
    const QString path = autoSavePath(dir, subDir, baseName, addTag, QStringLiteral("png"));
    if (!dir.mkpath(subDir)) {
        noteUnsaved(path, tr("cannot make the folder %1").arg(subDir));
        return;
    }
    // The run's area in whole pixels; parts beyond the image come out black.
    QString why;
    if (!savePicture(img->copy(analyzeCond.iArea), path, &why)) {
        qDebug() << "Can't write" << lineHead(path) << why;
        noteUnsaved(path, why);
        return;
    }
    ++autoSaves.written;
}

void Body::autoSaveAsTiff(const QDir &dir, const QString &subDir, const QString &baseName, const QString &addTag,
                          Analyzed2DRes *a2dr, double min, double max, const QString &scaleSetIn)
{
    if (!a2dr || !a2dr->hasData())
        return;
    ++autoSaves.tried;
    const QString path = autoSavePath(dir, subDir, baseName, addTag, QStringLiteral("tiff"));
    // A scale that would save only zeros is refused before a folder is made.
    if (!usableScale(min, max)) {
        qDebug() << "Unusable fixed scale, not saved:" << lineHead(path) << min << max;
        MapTiff refused;
        refused.status = MapTiff::Status::UnusableScale;
        noteScale(scaleSetIn, min, max, path, refused);
        return;
    }
    const bool folder = dir.mkpath(subDir);
    const MapTiff saved = folder ? saveMapTiff(path, a2dr, true, true, min, max) : MapTiff{};
    if (saved) {
        ++autoSaves.written;
        noteScale(scaleSetIn, min, max, path, saved);
    } else {
        const QString why = !folder                        ? tr("cannot make the folder %1").arg(subDir)
                            : !saved.memoryRefusal.isEmpty() ? saved.memoryRefusal
                                                             : saved.why;
        qDebug().noquote() << "Can't save the map" << lineHead(path) << why;
        noteUnsaved(path, why);
    }
}

void Body::autoSaveAsText(const QDir &dir, const QString &subDir, const QString &baseName, const QString &addTag,
                          Analyzed2DRes *a2dr)
{
    ++autoSaves.tried;
    const QString path = autoSavePath(dir, subDir, baseName, addTag, QStringLiteral("dat"));
    if (!dir.mkpath(subDir)) {
        noteUnsaved(path, tr("cannot make the folder %1").arg(subDir));
        return;
    }
    // The text saver writes aside itself.
    if (saveDataAsText(QFileInfo(path), a2dr, false, false, true))
        ++autoSaves.written;
}

bool Body::saveResImages()
{
    const TwoDASaveConds *conds = analyzer->twoDASaveConds.get();
    if (!conds->AutoSaveAfterAnalysis->isChecked())
        return false;
    const SaveReport report(*this, Told::AutoSave);
    const QString folder = conds->BaseFolder->text();
    QString name = conds->BaseName->text();
    QString tag = conds->AdditionalTag->text();
    const bool asTiff = conds->AsTiff->isChecked();
    const bool asPng = conds->AsPng->isChecked();
    const bool asText = conds->AsText->isChecked();
    const double ratioMin = analyzer->ratioScaleMin();
    const double ratioMax = analyzer->ratioScaleMax();
    const double dMutMin = analyzer->dMutScaleMin();
    const double dMutMax = analyzer->dMutScaleMax();

    // Names come from fields a command may have set or a user typed: each
    // must be one plain file-name component, and the file names they make
    // must fit the system's limit, before any path is built.
    // A base name of blanks or dots names nothing: it is no base name.
    if (!holdsNameWord(name))
        name.clear();
    if (!name.isEmpty() && !SaveNames::isPlainComponent(name)) {
        qDebug().noquote() << QStringLiteral("Err: auto save: the base name is not a plain file name:")
                           << lineHead(name);
        tellAbout(Told::AutoSave,
                  tr("Automatic save: the base name %1 is not a plain file name, nothing saved").arg(lineHead(name)));
        return false;
    }
    if (!SaveNames::autoSaveNameFits(name, QString())) {
        qDebug().noquote() << QStringLiteral("Err: auto save: the base name is too long:") << lineHead(name);
        tellAbout(Told::AutoSave, tr("Automatic save: the base name %1 makes file names longer than %2 bytes, "
                                     "nothing saved")
                                      .arg(lineHead(name))
                                      .arg(maxNameComponentBytes));
        return false;
    }
    bool tagFailed = false;
    if (!tag.isEmpty() && !SaveNames::isPlainComponent(tag)) {
        qDebug().noquote() << QStringLiteral("Err: auto save: the tag is not a plain file name, saved without it:")
                           << lineHead(tag);
        tellAbout(Told::AutoSave,
                  tr("Automatic save: the tag %1 is not a plain file name, saved without it").arg(lineHead(tag)));
        tag.clear();
        tagFailed = true;
    } else if (!SaveNames::autoSaveNameFits(name, tag)) {
        qDebug().noquote() << QStringLiteral("Err: auto save: the tag makes file names too long, saved without it:")
                           << lineHead(tag);
        tellAbout(Told::AutoSave, tr("Automatic save: the tag %1 makes file names longer than %2 bytes, saved "
                                     "without it")
                                      .arg(lineHead(tag))
                                      .arg(maxNameComponentBytes));
        tag.clear();
        tagFailed = true;
    }
    // Without either the files would be named by their suffix alone.
    if (!SaveNames::hasFileBase(SaveNames::autoSaveLongestName(name, tag))) {
        qDebug().noquote() << QStringLiteral("Err: auto save: no base name or tag to name the files");
        tellAbout(Told::AutoSave, tr("Automatic save: no base name or tag to name the files, nothing saved"));
        return tagFailed;
    }
    QDir dir = QDir::current();
    if (!fitsNameComponents(folder) || !dir.mkpath(folder) || !dir.cd(folder)) {
        qDebug().noquote() << QStringLiteral("auto save: cannot make the folder, nothing saved:") << lineHead(folder);
        tellAbout(Told::AutoSave, tr("Automatic save: cannot make the folder %1, nothing saved")
                                      .arg(lineHead(dir.absoluteFilePath(folder))));
        return tagFailed;
    }
    autoSaves = {};

    // Where the user sets the two scales the TIFF files are saved over.
    const QString ratioSetIn = tr("by Ratio Max. and Min. in the analysis panel, or analyzer_set_ratio_scale_max "
                                  "and analyzer_set_ratio_scale_min");
    const QString dMutSetIn = tr("by DMut Max. and Min. in the analysis panel, or analyzer_set_dMut_scale_max "
                                 "and analyzer_set_dMut_scale_min");
    const auto saveMap = [&](const QString &png, const QString &tiff, const QString &text, Analyzed2DRes *map,
                             double min, double max, const QString &scaleSetIn) {
        if (asPng)
            autoSaveAsPng(dir, png, name, tag, map->img());
        if (asTiff)
            autoSaveAsTiff(dir, tiff, name, tag, map, min, max, scaleSetIn);
        if (asText)
            autoSaveAsText(dir, text, name, tag, map);
    };
    const KindSwitches on = twoDKindsOn();
    if (on[size_t(AnalysisKind::DEdge)])
        saveMap(QStringLiteral("DEdge-Png"), QStringLiteral("DEdge-Tiff"), QStringLiteral("DEdge-Text"),
                &analyzer->dEdgeMap, ratioMin, ratioMax, ratioSetIn);
    if (on[size_t(AnalysisKind::Lcf)]) {
        saveMap(QStringLiteral("ZanSa-Png"), QStringLiteral("ZanSa-Tiff"), QStringLiteral("ZanSa-Text"),
                &analyzer->zansaMap, ratioMin, ratioMax, ratioSetIn);
        const QString kindNames[Analyzer::refMapKinds] = {QStringLiteral("dMut"), QStringLiteral("Ratio")};
        for (int kind = 0; kind < Analyzer::refMapKinds; ++kind) {
            for (qsizetype i = 0; i < analyzer->lcfRefs().size(); ++i) {
                if (!analyzer->lcfRefs()[i]->takesPart())
                    continue;
                const QString stem = QStringLiteral("LCF%1-%2").arg(i).arg(kindNames[kind]);
                saveMap(stem + QStringLiteral("-Png"), stem + QStringLiteral("-Tiff"), stem + QStringLiteral("-Data"),
                        analyzer->refResultMap(int(i), kind), kind == 0 ? dMutMin : ratioMin,
                        kind == 0 ? dMutMax : ratioMax, kind == 0 ? dMutSetIn : ratioSetIn);
            }
        }
    }
    if (on[size_t(AnalysisKind::Elems)]) {
        for (qsizetype p = 0; p < elemMaps.size(); ++p) {
            // The text files lie beside the TIFF files, as they always have.
            const QString stem = QStringLiteral("Elems%1").arg(p);
            saveMap(stem + QStringLiteral("-Png"), stem + QStringLiteral("-Tiff"), stem + QStringLiteral("-Tiff"),
                    elemMaps[p], ratioMin, ratioMax, ratioSetIn);
        }
    }
    if (on[size_t(AnalysisKind::Ra)] && raDMutMap && raRestMap && raRatioMap) {
        const QString stems[] = {QStringLiteral("RAADMuT"), QStringLiteral("RAARest"), QStringLiteral("RAARati")};
        Analyzed2DRes *maps[] = {raDMutMap, raRestMap, raRatioMap};
        for (int i = 0; i < 3 && asPng; ++i)
            autoSaveAsPng(dir, stems[i] + QStringLiteral("-Png"), name, tag, maps[i]->img());
        for (int i = 0; i < 3 && asTiff; ++i)
            autoSaveAsTiff(dir, stems[i] + QStringLiteral("-Tiff"), name, tag, maps[i], ratioMin, ratioMax, ratioSetIn);
        for (int i = 0; i < 3 && asText; ++i)
            autoSaveAsText(dir, stems[i] + QStringLiteral("-Text"), name, tag, maps[i]);
    }
    return tagFailed || (!tag.isEmpty() && autoSaves.tried > 0 && autoSaves.written == 0);
}

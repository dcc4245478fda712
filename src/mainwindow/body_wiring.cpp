// The connections of the main window, group by group in the order the
// constructor makes them. Where several slots hang on one signal they run in
// the order they are connected here, and other code relies on that order:
// a loader's completion reaches the batch side before the end-of-load work, a
// right press sends the spectrum before the point is remembered, and the
// statistics panel is fed before it is shown. A cursor move only notes the
// point and gives the statistics panel the map value under the cursor; the
// profiles and values, then the spectrum, follow at the next turn of the
// event loop, once for all the moves of that turn (body_display.cpp).
#include "body.h"

#include "batch/batchdispatcher.h"
#include "image/tiffdata.h"
#include "panels/analyzer.h"
#include "panels/analyzer2.h"
#include "panels/batchctrl.h"
#include "panels/calibctrl.h"
#include "panels/fvview.h"
#include "panels/savedatacfg.h"
#include "render/colorscale.h"
#include "saving/mapsave.h"
#include "saving/savenames.h"
#include "widgets/selectdatafiles.h"
#include "widgets/valuegate.h"
#include "widgets/windowplace.h"

#include <QDebug>
#include <QPainter>
#include <QSet>

#include <initializer_list>
#include <memory>
#include <utility>

void Body::wireForm()
{
    connect(NewDMut, &QCheckBox::toggled, NewDMut, [](bool f) { qDebug() << "use vfit" << f; });
    currentColorBar = CBar;
    CBarAll->setText(tr("Set All"));
    connect(CBar, &ColorBar::cBarUpdating, this, &Body::cBarUpdating);
    connect(CBarAll, &QPushButton::clicked, this, &Body::cBarUpdated);
    dispGroup.addButton(ShowData, 0);
    dispGroup.addButton(ShowI0, 1);
    dispGroup.addButton(ShowShiftMap, 2);
    dispGroup.addButton(ShowResAnalysis, 3);
    for (QRadioButton *r : {ShowData, ShowI0, ShowShiftMap, ShowResAnalysis}) {
        connect(r, &QRadioButton::toggled, this, &Body::dispImgSelected);
        // The profiles, values and image marker read the shown series.
        connect(r, &QRadioButton::toggled, this, &Body::redoCursorWork);
    }
}

void Body::wireBatch()
{
    bringToFrontOnClick(BatchCtrlB, batchCtrl);
    connect(batchDispatcher, &BatchDispatcher::execCmdSig, this, &Body::execCmdSlot, Qt::QueuedConnection);
    connect(this, &Body::finishBatchExec, batchDispatcher, &BatchDispatcher::finishBatchExec, Qt::QueuedConnection);
    // Queued behind the command it names, so that its load is there to end.
    connect(batchDispatcher, &BatchDispatcher::stoppedWaitingFor, this, &Body::endCommandLoads, Qt::QueuedConnection);
}

void Body::wireSpectrumWindow()
{
    bringToFrontOnClick(ShowSpektrane, spektrane);
    wireSpectrumSaves(spektrane);
    connect(spektrane, &Spektrane::sendXafsDataToStars, this, &Body::sendXafsDataToStars);
    connect(spektrane, &Spektrane::notSent, this,
            [this](const QString &why) { tellAbout(Told::SpectrumWindow, tr("Spectrum not sent: %1").arg(why)); });
    connect(this, &Body::currentPosition, spektrane, &Spektrane::currentPosition);
}

void Body::wireSpectrumSaves(Spektrane *view)
{
    // The picture of the view where the spectra were taken is saved with
    // them, as one set.
    view->screenPicture = [this](const QString &base) {
        const QString name = SaveNames::screenPicture(base);
        return WholeFile{name, pictureBytes(screenImage(), name)};
    };
    connect(view, &Spektrane::saveScreenAs, this, &Body::saveScreenAs);
    connect(view, &Spektrane::savedXafsData, this, &Body::savedXafsData);
    connect(view, &Spektrane::savedScreen, this, &Body::savedScreen);
    connect(view, &Spektrane::notSaved, this, &Body::spectraNotSaved);
}

void Body::wireLoader(LoadTiff *loader, EX_CMD_ID id, LoadRequests &requests, void (Body::*request)(const LoadJob &),
                      void (Body::*loaded)(TiffData *, int, int, bool, quint64), void (Body::*finished)())
{
    connect(this, request, loader, &LoadTiff::loadTiffs, Qt::QueuedConnection);
    // Both come before the images and the end of their request.
    connect(
        loader, &LoadTiff::sized, &loaderInbox,
        [&requests](QSize size, quint64 serial) { requests.setCommonSize(serial, size); }, Qt::QueuedConnection);
    connect(
        loader, &LoadTiff::skipped, &loaderInbox,
        [this, id, &requests](const QString &file, FileFault why, quint64 serial) {
            if (!releasing)
                loadSkipped(id, requests, file, why, serial);
        },
        Qt::QueuedConnection);
    connect(
        loader, &LoadTiff::skippedMore, &loaderInbox,
        [this, &requests](qint64 count, quint64 serial) {
            if (LoadRequests::Notes *notes = releasing ? nullptr : requests.notes(serial))
                notes->leftOut.count += count;
        },
        Qt::QueuedConnection);
    connect(
        loader, &LoadTiff::framesMissing, &loaderInbox,
        [this, &requests](const QString &file, int present, int counted, quint64 serial) {
            if (!releasing)
                framesMissing(requests, file, present, counted, serial);
        },
        Qt::QueuedConnection);
    connect(
        loader, &LoadTiff::refused, &loaderInbox,
        [this, id, &requests](const LoadJob &job, const LoadRefusal &why) {
            if (!releasing)
                loadRefused(id, requests, job, why);
        },
        Qt::QueuedConnection);
    connect(
        loader, &LoadTiff::loaded, &loaderInbox,
        [this, loaded](TiffData *data, int fNo, int totalFiles, bool busy, quint64 serial) {
            if (releasing)
                delete data;
            else
                (this->*loaded)(data, fNo, totalFiles, busy, serial);
        },
        Qt::QueuedConnection);
    // The command that asked for the load completes first, then the
    // end-of-load work runs.
    connect(
        loader, &LoadTiff::finishLoadFiles, &loaderInbox,
        [this, &requests, finished](EX_CMD_ID endId, quint64 serial) {
            if (releasing)
                return;
            // The end of a stopped load: its commands completed at the stop.
            const bool took = requests.tookSinceEnd();
            const std::optional<QList<LoadRequests::Ended>> ended = requests.finished(serial);
            if (!ended)
                return;
            loadEnded(endId, *ended);
            // Loads that took no image changed nothing to work on: the cursor
            // and the spectrum stay.
            if (took)
                (this->*finished)();
        },
        Qt::QueuedConnection);
}

void Body::wireLoading()
{
    connect(SelectI1Files, &SelectDataFiles::filesSelected, this, &Body::readI1Files);
    connect(SelectI0Files, &SelectDataFiles::filesSelected, this, &Body::readI0Files);
    connect(SelectI1Files, &SelectDataFiles::clear, this, &Body::clearI1Files);
    connect(SelectI0Files, &SelectDataFiles::clear, this, &Body::clearI0Files);
    // Only the I1 panel's choice changes the shown image.
    connect(SelectI1Files, &SelectDataFiles::currentIndexChanged, this, &Body::showData);
    connect(ImgNo, &QLineEdit::editingFinished, this, &Body::newImageNo);
    connect(SelectDark, &QPushButton::clicked, &darkDialog, &QWidget::show);
    connect(ClearDark, &QPushButton::clicked, this, &Body::clearDark);
    connect(&darkDialog, &QFileDialog::fileSelected, this, &Body::selectedDark);
    connect(SelectI0Files, &SelectDataFiles::setDarkArea, this, &Body::setI0DarkArea);
    connect(SelectI1Files, &SelectDataFiles::setDarkArea, this, &Body::setI1DarkArea);
    connect(SelectI0Files, &SelectDataFiles::updateDarkArea, this, &Body::clearUpdateI0DarkArea);
    connect(SelectI1Files, &SelectDataFiles::updateDarkArea, this, &Body::clearUpdateI1DarkArea);
    connect(SelectI0Files, &SelectDataFiles::clearDarkArea, this, &Body::clearI0DarkArea);
    connect(SelectI1Files, &SelectDataFiles::clearDarkArea, this, &Body::clearI1DarkArea);
    connect(TotalI0ofI1XAFS, &XafsFileSelect::newFile, this, &Body::newTotalI0ofI1File);
    connect(TotalI0ofI0XAFS, &XafsFileSelect::newFile, this, &Body::newTotalI0ofI0File);
    for (SelectDataFiles *panel : {SelectI1Files, SelectI0Files})
        connect(panel, &SelectDataFiles::notice, this, &Body::tellUser);
}

void Body::wireBrowsing()
{
    connect(Prev, &QToolButton::clicked, this, &Body::prev);
    connect(Next, &QToolButton::clicked, this, &Body::next);
    connect(SeekBar, &QSlider::sliderMoved, this, &Body::sliderMoved);
    connect(ZoomIn, &QPushButton::clicked, dispA, &ImgDispA::setViewWAsSelectedArea);
    connect(ResetScale, &QPushButton::clicked, dispA, &ImgDispA::resetImageViewWindow);
    connect(dispA, &ImgDispA::mouseMoved, this, qOverload<double, double>(&Body::showXafsSpectrum));
    connect(dispA, &DispA::drawImage2, this, &Body::draw);
    connect(dispA, &DispA::mouseMoved0, this, &Body::onMouseMovedInDispA);
    connect(dispA, &DispA::mousePressed0, this, &Body::onMousePressedInDispA);
    connect(dispA, &ImgDispA::areaHeldToImage, this, &Body::areaHeldToImage);
    connect(EBins, &QLineEdit::editingFinished, this, &Body::eBinsEdited);
    // The spectrum goes out before the point is remembered, both as the
    // cursor and the settings stand at the press.
    connect(dispA, &ImgDispA::mouseRPressed, this, &Body::settleCursorWork);
    connect(dispA, &ImgDispA::mouseRPressed, spektrane, &Spektrane::toStars);
    connect(dispA, &ImgDispA::mouseRPressed, this, &Body::savePos);
    connect(resetMax_, &QCheckBox::toggled, dispA, &ImgDispA::setResetMax);
}

void Body::wireCalibration()
{
    calibRun = std::make_unique<CalibrationRun>(eShiftMap);
    bringToFrontOnClick(OpenCalibCtrl, calibCtrl);
    connect(calibCtrl, &CalibCtrl::newStdFileLoaded, this, &Body::newStdFile);
    connect(calibCtrl, &CalibCtrl::stdFileUnusable, this, &Body::stdFileUnusable);
    connect(calibCtrl, &CalibCtrl::notice, this, &Body::tellUser);
    // Posted even within the GUI thread: a button press starts the run at the
    // next turn of the event loop.
    connect(calibCtrl, &CalibCtrl::execCalibration, this, &Body::execCalibration, Qt::QueuedConnection);
    connect(calibRun.get(), &CalibrationRun::progress, this, &Body::calibProgress);
    connect(calibRun.get(), &CalibrationRun::ended, this, &Body::calibrationEnded);
    connect(this, &Body::calibProgress, calibCtrl, &CalibCtrl::progress);
    connect(this, &Body::doFinishCalib, this, &Body::finishCalib);
    connect(calibCtrl, &CalibCtrl::saveEMap, this, qOverload<const QString &>(&Body::saveEMap));
    connect(calibCtrl, &CalibCtrl::loadEMap, this, &Body::loadEMap);
    connect(calibCtrl, &CalibCtrl::clearMap, this, &Body::clearShiftMap);
    connect(QuadSurfFittedEShift, &QAbstractButton::toggled, this, [this] { tellIfNoShiftSurface(Told::Calibration); });
}

void Body::wireAnalyzer()
{
    // Shrinks the panel once its layout has taken a hidden or shown frame.
    connect(analyzer, &Analyzer::minimizeMe, analyzer, &Analyzer::minimizeUi, Qt::QueuedConnection);
    // The panel comes with its spectrum window, the panel in front.
    connect(ShowAnalyzer, &QPushButton::clicked, analyzer, [this] {
        bringToFront(analyzer->spektrane());
        bringToFront(analyzer);
    });
    connect(analyzer, &Analyzer::askAnalyzeCond, this, &Body::askAnalyzeCond, Qt::DirectConnection);
    connect(analyzer, &Analyzer::askAnalyze, this, &Body::start2DAnalysis0);
    connect(analyzer, &Analyzer::finished, this, &Body::analyzeASpectrumFinished);
    twoDRun = std::make_unique<TwoDRun>();
    connect(twoDRun.get(), &TwoDRun::progress, analyzer, &Analyzer::setProgress);
    connect(twoDRun.get(), &TwoDRun::recordedSome, this, &Body::twoDRecordedSome);
    connect(twoDRun.get(), &TwoDRun::ended, this, &Body::twoDRunEnded);
    Spektrane *view = analyzer->spektrane();
    wireSpectrumSaves(view);
    connect(this, &Body::currentPosition, view, &Spektrane::currentPosition);
    connect(analyzer, &Analyzer::changedSelection, this, &Body::selectedNewRef);
    connect(analyzer, &Analyzer::loadMap, this, &Body::loadMap, Qt::DirectConnection);
    connect(analyzer, &Analyzer::notice, this, &Body::tellUser);
    // The feature-value pictures go under fixed names into the working folder.
    FVView *fv = analyzer->fvView();
    connect(fv, &FVView::written, this,
            [this](const QStringList &files) { tellWritten(Told::FVPictures, tr("FV pictures"), files); });
    connect(fv, &FVView::notWritten, this, &Body::fvPicturesNotSaved);
}

void Body::wireAnalyzer2()
{
    bringToFrontOnClick(ShowAnalyzer2, analyzer2);
    connect(analyzer, &Analyzer::showAnalyzer2, analyzer2, [this] { bringToFront(analyzer2); });
    connect(analyzer2, &Analyzer2::startCollectQInfo, this, &Body::startCollectQInfo);
    connect(this, &Body::doCollectQInfo, analyzer2, &Analyzer2::doCollectQInfo);
    connect(analyzer2, &Analyzer2::askedDarkCheck, this, &Body::darkCheck);
}

void Body::wireSaving()
{
    connect(SaveImage, &QPushButton::clicked, imageSaveDialog, &QWidget::show);
    connect(imageSaveDialog, &QFileDialog::fileSelected, this, &Body::saveImage);
    connect(SaveDataCfgB, &QPushButton::clicked, saveDataCfg, &QWidget::show);
    connect(SaveData, &QPushButton::clicked, this, &Body::showSaveDataDialog);
    connect(dataSaveDialog, &QFileDialog::fileSelected, this, &Body::saveData);
    connect(SaveFlatDark, &QPushButton::clicked, this, &Body::saveFlatDark);
}

void Body::wireSpectraSaving()
{
    connect(SaveEachSpectrum, &QPushButton::clicked, spectraSaveDialog, &QWidget::show);
    connect(spectraSaveDialog, &QFileDialog::fileSelected, this, &Body::saveEachSpectrum);
}

void Body::wireTools()
{
    connect(DeGlitch, &QPushButton::clicked, this, &Body::deglitch);
    connect(NormalizeEShift, &QPushButton::clicked, this, &Body::normalizeEShift);
    bringToFrontOnClick(ShowImgProc, &imgProc);
    connect(&imgProc, &ImgProc::askGiveData, this, &Body::giveProcData);
    connect(&imgProc, &ImgProc::imgShift, this, &Body::setImgShift);
    connect(&imgProc, &ImgProc::askClearAllShifts, this, &Body::clearAllShifts);
    connect(&imgProc, &ImgProc::notice, this, &Body::tellUser);
    connect(ExecFourierA, &QPushButton::clicked, this, &Body::execFourierA);
    connect(analyzer, &Analyzer::askSumUp, this, &Body::doSumUp);
    connect(analyzer2, &Analyzer2::useErrPMaskToggled, this, &Body::useErrPMaskToggled);
    // The panel is fed before it is shown.
    connect(ShowStatistics, &QPushButton::clicked, this, &Body::showStatistics);
    bringToFrontOnClick(ShowStatistics, &stats);
    connect(&stats, &Stats::rangeSelected, this, &Body::selectedRangeInStats);
    connect(&stats, &Stats::shown, this, &Body::showStatistics);
    connect(dispA, &ImgDispA::mouseMoved, &stats, &Stats::pointedAt);
}

void Body::wireRemote()
{
    connect(ctLink.get(), &CTLink::askBatchExecRaw, this, &Body::askedBatchExecRaw);
    connect(ctLink.get(), &CTLink::askBatchExec, this, &Body::askedBatchExec);
    // The link counts its requests by their lists, which end exactly once
    // also when Stop ends or drops them.
    connect(batchCtrl, &BatchCtrl::listEnded, ctLink.get(), &CTLink::listEnded);
    // Queued behind the lists dispatched before, so it finds them all.
    connect(ctLink.get(), &CTLink::askDropLists, batchDispatcher, &BatchDispatcher::dropLists);
    // A script runs from its dispatch to its end, queued ones included.
    auto scripts = std::make_shared<QSet<quint64>>();
    connect(batchCtrl, &BatchCtrl::doDispatchCmds, this, [this, scripts](const QStringList &, quint64 tag) {
        scripts->insert(tag);
        reportActivity(Stars::Activity::Script, true);
    });
    connect(batchCtrl, &BatchCtrl::listEnded, this, [this, scripts](quint64 tag, BatchListEnd) {
        scripts->remove(tag);
        reportActivity(Stars::Activity::Script, !scripts->isEmpty());
    });
}

void Body::wireCheckVals()
{
    connect(CheckVals, &QPushButton::clicked, this, &Body::showAnalyzedVals);
}

void Body::wireBackground()
{
    connect(SelectBG, &QPushButton::clicked, &bgFileSelect, &QWidget::show);
    connect(ShowBG, &QPushButton::clicked, &bgView, &QWidget::show);
    connect(&bgFileSelect, &XafsFileSelect::newFile, this, &Body::selectedBG);
    connect(&bgFileSelect, &XafsFileSelect::cleared, this, &Body::clearedBG);
}

void Body::wirePositions()
{
    connect(SelAreaFull, &QPushButton::clicked, this, &Body::selAreaFull);
    connect(PosX, &QLineEdit::editingFinished, this, &Body::newCurPos);
    connect(PosY, &QLineEdit::editingFinished, this, &Body::newCurPos);
    connect(PosMem, &QPushButton::clicked, this, &Body::savePos);
    connect(PosGo, &QPushButton::clicked, this, &Body::rememberPos);
    connect(PosDel, &QPushButton::clicked, this, &Body::deletePos);
}

void Body::wireSpectrumInputs()
{
    // The window's own changes (dark image and areas, I0 totals, maps, image
    // shifts, series, the standard) say so where they are made; the fields
    // and switches say so here. Whatever changed, the spectrum is made once,
    // at the next turn of the event loop, as after a move.
    connect(this, &Body::spectrumInputsChanged, this, &Body::redoCursorWork);
    for (QAbstractButton *flag : std::initializer_list<QAbstractButton *>{
             UseI0, FluoType, QuadSurfFittedEShift, UseSuggestElm, calibCtrl->TargetBGVictreen})
        connect(flag, &QAbstractButton::toggled, this, &Body::spectrumInputsChanged);
    // A field counts once its gate takes a value other than the one in force.
    for (const QObject *field : std::initializer_list<const QObject *>{
             EBins, vHWidth_, vVWidth_, DarkExpTime, SelectI1Files->ExpTime, SelectI0Files->ExpTime, SuggestingEeV,
             DPreE, DPostS, ThJumpSigma, SuggestingEdge})
        connect(ValueGate::of(field), &ValueGate::taken, this, &Body::spectrumInputsChanged);
    // A cleared chooser leaves no totals in use.
    for (auto [chooser, totals] : {std::pair{TotalI0ofI1XAFS, &totalI0ofI1}, {TotalI0ofI0XAFS, &totalI0ofI0}}) {
        connect(chooser, &XafsFileSelect::cleared, this, [this, totals] {
            *totals = XafsSpectrum();
            emit spectrumInputsChanged();
        });
    }
}

// The energy calibration run and the energy-shift map.
#include "body.h"

#include "calibration/empfile.h"
#include "core/chosenfile.h"
#include "core/memorybudget.h"
#include "core/textitems.h"
#include "core/textutil.h"
#include "image/tiffdata.h"
#include "panels/calibctrl.h"
#include "stack/stackspectra.h"
#include "widgets/fieldtext.h"
#include "widgets/imgdispa.h"
#include "widgets/valuegate.h"

#include <QDebug>
#include <QFileInfo>
#include <QScopedValueRollback>

double Body::eShiftAt(int x, int y) const
{
    const EShiftPlacement placement{imgXOffset, imgYOffset, mapXOffset, mapYOffset};
    return ::eShiftAt(eShiftMap, x, y, placement, QuadSurfFittedEShift->isChecked());
}

CalibSettings Body::calibSettings() const
{
    CalibSettings s;
    s.method = calibCtrl->CalibTypeInnerP->isChecked() ? CalibMethod::InnerProduct : CalibMethod::DMidx;
    s.fitMode = calibCtrl->TargetBGVictreen->isChecked() ? VictLine::Victoreen : VictLine::Straight;
    s.searchRange = calibCtrl->searchRange();
    s.searchStep = calibCtrl->searchStep();
    s.minSearchStep = calibCtrl->minSearchStep();
    s.suggestion = suggestElm();
    return s;
}

std::shared_ptr<const StackSpectra> Body::calibrationSpectra()
{
    if (i1Images.isEmpty())
        return nullptr;
    // Copies of the stacks: a reload during the run changes Body's stacks,
    // not the run's, and the images it drops are retired until the run's
    // workers are done (calibrationEnded).
    return StackSpectra::snapshot(i1Images, i0Images, spectrumSettings());
}

Body::ShiftSearchFields Body::calibSearchFields() const
{
    // The panel's own labels: the notice names what the user sees there.
    return {calibCtrl->CalibTypeInnerP->text(),
            calibCtrl->label_6->text(),
            calibCtrl->label_7->text(),
            calibCtrl->label_8->text(),
            calibCtrl->searchRange(),
            calibCtrl->searchStep(),
            calibCtrl->minSearchStep()};
}

QString Body::shiftSearchNotice(const ShiftSearchFault &fault, const ShiftSearchFields &f)
{
    using Value = ShiftSearchFault::Value;
    const QString field = fault.value == Value::Range  ? f.range
                        : fault.value == Value::Step   ? f.step
                                                       : f.minStep;
    const double value = fault.value == Value::Range  ? f.rangeValue
                       : fault.value == Value::Step   ? f.stepValue
                                                      : f.minStepValue;
    switch (fault.kind) {
    case ShiftSearchFault::Kind::None:
        break;
    case ShiftSearchFault::Kind::NotFinite:
        return valueNotFinite(field, value, f.method);
    case ShiftSearchFault::Kind::NotAbove0:
        return valueNotAbove0(field, value, f.method);
    case ShiftSearchFault::Kind::StepBelowMin:
        return tr("%1 is %2, below %3 %4; %5 would try no shift")
            .arg(f.step, fieldText(f.stepValue), f.minStep, fieldText(f.minStepValue), f.method);
    case ShiftSearchFault::Kind::TooManyShifts:
        return tr("%1 is %2 with %3 %4 down to %5 %6; %7 would try more than %8 shifts")
            .arg(f.range, fieldText(f.rangeValue), f.step, fieldText(f.stepValue), f.minStep,
                 fieldText(f.minStepValue), f.method, fieldText(EnergyShiftSearch::maxCandidates));
    }
    return QString();
}

void Body::execCalibrationFor(int id, quint64 token)
{
    if (calibrating && !calibCommands.contains(calibRun->currentRun())) {
        // A command never stops what the user started.
        qDebug().noquote() << QStringLiteral("Err: calib_exec : a calibration started by the user is running");
        tellAbout(Told::Calibration, tr("Calibration not started: a calibration started by the user is running"));
        emit finishBatchExec(id, token);
        return;
    }
    calibCommandPending = CalibCommand{id, token};
    execCalibration();
}

void Body::completeCalibCommand(std::optional<CalibCommand> cmd)
{
    if (cmd)
        emit finishBatchExec(cmd->id, cmd->token);
}

void Body::execCalibration()
{
    const std::optional<CalibCommand> cmd = std::exchange(calibCommandPending, std::nullopt);

    // A second start request stops the run in hand; the map keeps the windows
    // done so far, and no statistics are taken.
    if (calibrating) {
        calibrating = false;
        calibRun->stop();
        completeCalibCommand(cmd);
        return;
    }
    // The grid becomes the map's, and the one a saved map file records, only
    // when the run starts: a refused start leaves both as they were.
    AnalyzeCond cond;
    if (const QString why = analysisAreaRefusal(cond); !why.isEmpty()) {
        qDebug().noquote() << QStringLiteral("Calibration refused:") << why;
        tellAbout(Told::Calibration, tr("Calibration not started: %1").arg(why));
        reportActivity(Stars::Activity::Calibration, false);
        completeCalibCommand(cmd);
        return;
    }

    CalibrationRun::Request request;
    request.cond = cond;
    request.plan = std::make_shared<const CalibrationPlan>(stdSpectrum, calibSettings());
    request.binHalfWidth = viewHWidth();
    request.binHalfHeight = viewVWidth();
    request.options = calibRunOptions;
    if (!request.plan->usable()) {
        tellAbout(Told::Calibration,
                  stdSpectrum.points.isEmpty()
                      ? tr("Calibration not started: no standard spectrum (Select Std.)")
                      : tr("Calibration not started: %1")
                            .arg(shiftSearchNotice(request.plan->searchFault(), calibSearchFields())));
    } else {
        request.spectra = calibrationSpectra();
        // The map is made anew over the images (the one it replaces goes
        // first): refused when that would not fit.
        const MemoryBudget::Ask memory =
            MemoryBudget::ask(Analyzed2DRes::bytesFor(cond.width, cond.height), eShiftMap.heldBytes());
        const QString refusal = !request.spectra ? tr("no I1 image") : memory.fits() ? QString() : memory.refusal();
        if (!refusal.isEmpty()) {
            qDebug().noquote() << QStringLiteral("Calibration refused:") << refusal;
            tellAbout(Told::Calibration, tr("Calibration not started: %1").arg(refusal));
            reportActivity(Stars::Activity::Calibration, false);
            completeCalibCommand(cmd);
            return;
        }
        // The run makes the map before it starts: a failed allocation leaves
        // no run, and no half-made map.
        quint64 run = 0;
        if (!MemoryBudget::completes([&] { run = calibRun->start(request); })) {
            clearShiftMap();
            qDebug() << "Calibration refused: not enough memory for its map; the energy-shift map is cleared";
            tellAbout(Told::Calibration,
                      tr("Calibration not started: not enough memory for its map; the energy-shift map is cleared"));
            reportActivity(Stars::Activity::Calibration, false);
            completeCalibCommand(cmd);
            return;
        }
        if (cmd)
            calibCommands.insert(run, *cmd);
        calibrating = true;
        toldDone(Told::Calibration);
        calibCond = cond;
        // The map is this standard's, whichever is chosen before it is saved.
        shiftMapStd = currentStandard();
        reportActivity(Stars::Activity::Calibration, true);
        debugWithTime(QStringLiteral("Start Calibration"));
        // The run goes on, but its shifts are not those of an edge.
        if (!stdSpectrum.showsEdge())
            tellAbout(Told::Calibration,
                      tr("Calibration: the standard %1 shows no edge (edge jump %2)")
                          .arg(QFileInfo(stdSpectrumFile).fileName(), fieldText(stdSpectrum.dMut)),
                      Weight::Voids);
        const TiffData *first = i1Images.first();
        calibCtrl->Width->setText(QString::number(first->width));
        calibCtrl->Height->setText(QString::number(first->height));
        calibCtrl->XOffset->setText(QString::number(first->originX));
        calibCtrl->YOffset->setText(QString::number(first->originY));
        mapXOffset = first->originX;
        mapYOffset = first->originY;
        calibPassRun = run;
        beginLongPass();
        return;
    }
    // A refused request (no standard, unusable search steps) comes back as
    // refused, with the plan's reason in a debug line.
    const quint64 run = calibRun->start(request);
    if (cmd)
        calibCommands.insert(run, *cmd);
}

void Body::calibrationEnded(quint64 run, AreaScanRunner::End how)
{
    if (run == calibPassRun) {
        // A stopped run's workers finish the window in hand: the images they
        // read are released only afterwards.
        calibRun->waitForWorkers();
        calibPassRun = 0;
        endLongPass();
    }
    if (how == AreaScanRunner::End::Completed) {
        // What the end tells goes where the one who started the run looks,
        // all of it together.
        const NoticeGroup told(*this);
        const QScopedValueRollback<bool> reportTo(forCommand, calibCommands.contains(run));
        emit doFinishCalib();
    }
    // A refusal's end comes a turn later, perhaps while a new run goes on.
    if (!calibrating)
        reportActivity(Stars::Activity::Calibration, false);
    const auto it = calibCommands.constFind(run);
    if (it == calibCommands.cend())
        return;
    const CalibCommand cmd = *it;
    calibCommands.erase(it);
    completeCalibCommand(cmd);
}

void Body::finishCalib()
{
    calibrating = false;
    emit calibProgress(100);
    const std::optional<CalibrationSummary> summary = calibRun->finish(QuadSurfFittedEShift->isChecked());
    if (!summary) {
        // Cleared or loaded during the run: the map is not the run's, and
        // statistics of the shifts it no longer holds would describe nothing.
        tellAbout(Told::Calibration,
                  tr("Calibration: the energy-shift map was cleared or replaced during the run; its shifts are not "
                     "kept"),
                  Weight::Voids);
        debugWithTime(QStringLiteral("End Calibration   "));
        return;
    }
    const CalibrationSummary &s = *summary;
    calibCtrl->DEMin->setText(fieldText(s.min));
    calibCtrl->DEMax->setText(fieldText(s.max));
    calibCtrl->DEAvr->setText(fieldText(s.mean));
    calibCtrl->DESigma->setText(fieldText(s.sigma));
    // An area beside the images leaves a map of zeros that looks made.
    if (s.count == 0 && s.noEdge == 0)
        tellAbout(Told::Calibration, tr("Calibration: no bin of the area lies in the images"), Weight::Voids);
    else if (s.count > 0)
        tellIfNoShiftSurface(Told::Calibration);
    // Bins without an edge hold no shift and are in no statistic: how many,
    // so that the figures are read over the bins they describe.
    if (s.noEdge > 0)
        tellAbout(Told::Calibration,
                  tr("Calibration: %1 of %2 bins showed no edge; they hold no shift")
                      .arg(s.noEdge)
                      .arg(s.noEdge + s.count),
                  s.count == 0 ? Weight::Voids : Weight::Done);
    emit spectrumInputsChanged();
    dispA->update();
    debugWithTime(QStringLiteral("End Calibration   "));
}

void Body::newStdFile()
{
    const XafsSpectrum *standard = calibCtrl->standard();
    if (!standard)
        return;
    spektrane->standard = *standard;
    stdSpectrum = *standard;
    stdSpectrumFile = calibCtrl->SelectStd->Selected->text();
    emit spectrumInputsChanged();
    toldDone(Told::Standard);
}

Body::MapStandard Body::currentStandard() const
{
    return MapStandard{stdSpectrumFile, stdSpectrum.midx};
}

void Body::stdFileUnusable(const QString &fname, const QString &why)
{
    // The calibration keeps the standard it was last given; the user learns
    // that the file chosen is not it.
    qDebug().noquote() << QStringLiteral("Standard spectrum not taken: no points read from") << lineHead(fname);
    tellAbout(Told::Standard,
              notTakenNotice(tr("Standard"), why,
                             stdSpectrum.points.isEmpty() ? QString() : tr("the previous standard stays in use")));
}

void Body::saveEMap(const QString &fname)
{
    saveEMap(fname, eShiftMap);
}

void Body::saveEMap(const QString &fname, const Analyzed2DRes &map)
{
    // A cleared map, or none yet, would write zero angles under the header of
    // the map that was.
    if (map.width() <= 0 || map.height() <= 0) {
        qDebug() << "No energy-shift map: nothing saved";
        tellAbout(Told::ShiftMapSave,
                  tr("Could not save (there is no energy-shift map): %1").arg(empFilePath(fname)));
        return;
    }
    EMPWriteInput in;
    const double spacing = shiftMapStd.spacing > 0 ? shiftMapStd.spacing : calibCtrl->crystalD();
    // The offsets in force, not their read-only fields read back.
    in.header = empHeaderOf(calibCond, mapXOffset, mapYOffset, shiftMapStd.edgeEV, spacing);
    in.stdFileName = shiftMapStd.fileName;
    // A refused or failed save has written its debug line and left no file.
    const EMPSaveResult saved = saveEMPFile(fname, in, map);
    switch (saved.status) {
    case EMPSaveStatus::Saved:
        calibCtrl->EMPFileName->setText(fname);
        toldDone(Told::ShiftMapSave);
        break;
    case EMPSaveStatus::UndefinedAngle:
        tellAbout(Told::ShiftMapSave,
                  tr("Could not save (the edge energy, the crystal spacing or a shift gives no Bragg angle): %1")
                      .arg(saved.path));
        break;
    case EMPSaveStatus::TooLarge:
        tellAbout(Told::ShiftMapSave, tr("Could not save (the map is larger than %1 pixels a side): %2")
                                          .arg(EMPHeader::maxSide)
                                          .arg(saved.path));
        break;
    case EMPSaveStatus::CannotOpen:
    case EMPSaveStatus::WriteFailed: {
        const SaveReport report(*this, Told::ShiftMapSave);
        noteUnsaved(saved.path, saved.why);
        break;
    }
    }
}

void Body::loadEMap(const QString &fname)
{
    qDebug().noquote() << QStringLiteral("loading emap") << lineHead(fname);
    EMPHeader header;
    loadMap(fname, eShiftMap, header);
}

void Body::loadMap(const QString &fname, Analyzed2DRes &map, EMPHeader &header)
{
    EMPLoadOptions options;
    options.edgeEV = calibCtrl->edgeEV();
    options.checkSize = calibCtrl->CheckSize->isChecked();
    options.imageW = imageW;
    options.imageH = imageH;
    EMPLoadResult r;
    if (!MemoryBudget::completes([&] { r = loadEMPFile(fname, map, options); })) {
        // The map it replaced went before the new one was made.
        if (&map == &eShiftMap)
            clearShiftMap();
        else
            map.clear();
        qDebug().noquote() << QStringLiteral("map file not loaded, not enough memory:") << lineHead(fname);
        tellAbout(Told::ShiftMapLoad, tr("%1 not loaded: %2; the map is emptied")
                                          .arg(lineHead(fname), MemoryBudget::failedText()));
        return;
    }
    switch (r.status) {
    case EMPLoadResult::Loaded:
        toldDone(Told::ShiftMapLoad);
        break;
    case EMPLoadResult::CannotOpen:
        tellAbout(Told::ShiftMapLoad, tr("%1 not loaded: the file cannot be opened").arg(lineHead(fname)));
        return;
    case EMPLoadResult::Invalid:
    case EMPLoadResult::NoValues:
        // An empty file, an image or a grid without numbers gives nothing,
        // whatever its header: told as every chosen file that gives nothing.
        if (r.status == EMPLoadResult::NoValues || r.yield.state != FileYield::State::Read)
            tellAbout(Told::ShiftMapLoad,
                      tr("%1 not loaded: %2")
                          .arg(lineHead(fname), givesNothingWhy(r.yield, tr("the file"), tr("map values"))));
        else
            tellAbout(Told::ShiftMapLoad,
                      tr("%1 not loaded: not a valid energy-shift map file").arg(lineHead(fname)));
        break;
    case EMPLoadResult::NoMemory:
        tellAbout(Told::ShiftMapLoad, tr("%1 not loaded: %2").arg(lineHead(fname), r.memory.refusal()));
        break;
    case EMPLoadResult::SizeMismatch:
        tellAbout(Told::ShiftMapLoad, tr("%1 not loaded: the map is %2 x %3 pixels, the images %4 x %5 (Chk. Size)")
                     .arg(lineHead(fname))
                     .arg(r.header.width)
                     .arg(r.header.height)
                     .arg(imageW)
                     .arg(imageH));
        break;
    }
    header = r.header;
    if (!r.loaded())
        return;
    // The shifts, or the image size a map without images gives.
    emit spectrumInputsChanged();
    if (r.adoptsImageSize) {
        imageW = r.header.width;
        imageH = r.header.height;
    }
    const bool shiftMap = &map == &eShiftMap;
    if (shiftMap) {
        // The shifts are those of the edge energy and spacing the angles were
        // read with ("EdgeEeV" may name another standard's edge): a save
        // converts back with the same two, or every value would move.
        shiftMapStd = MapStandard{r.header.stdFileName, r.edgeEV, r.header.spacing};
        calibCond = map.cond();
        calibCtrl->Width->setText(QString::number(r.header.width));
        calibCtrl->Height->setText(QString::number(r.header.height));
        calibCtrl->XOffset->setText(QString::number(r.header.xOffset));
        calibCtrl->YOffset->setText(QString::number(r.header.yOffset));
        mapXOffset = r.header.xOffset;
        mapYOffset = r.header.yOffset;
    }
    dispA->update();
    if (shiftMap) {
        calibCtrl->EMPFileName->setText(fname);
        tellIfNoShiftSurface(Told::ShiftMapLoad);
    }
    tellMapReadShort(fname, r);
    // Its statistics and a save go over the held area: a map saved again
    // would record the held area as if the file had it.
    if (r.areaCut())
        tellAbout(Told::ShiftMapLoad, tr("%1: Area %2 reaches past the map: held to %3")
                                          .arg(lineHead(fname), areaCornersText(r.headerArea),
                                               areaCornersText(r.heldArea)));
}

void Body::tellMapReadShort(const QString &fname, const EMPLoadResult &r)
{
    // Their zeros look like shifts: a map saved again would look complete.
    if (r.missingValues > 0 && r.unreadValues > 0)
        tellUser(tr("%1 loaded with %2 of %3 values missing and %4 not numbers; they read as 0")
                     .arg(lineHead(fname))
                     .arg(r.missingValues)
                     .arg(r.values)
                     .arg(r.unreadValues));
    else if (r.missingValues > 0)
        tellUser(tr("%1 loaded with %2 of %3 values missing; they read as 0")
                     .arg(lineHead(fname))
                     .arg(r.missingValues)
                     .arg(r.values));
    else if (r.unreadValues > 0)
        tellUser(tr("%1 loaded with %2 of %3 values that are not numbers; they read as 0")
                     .arg(lineHead(fname))
                     .arg(r.unreadValues)
                     .arg(r.values));
}

void Body::tellIfNoShiftSurface(Told about)
{
    if (!QuadSurfFittedEShift->isChecked() || !eShiftMap.hasData() || eShiftMap.surfaceFitted())
        return;
    tellAbout(about, tr("No quadratic surface fits the energy-shift map (its shifts lie on fewer than three rows or "
                        "columns, or the fit is singular): the map's own shifts are used"));
}

void Body::clearShiftMap()
{
    eShiftMap.clear();
    shiftMapStd = MapStandard();
    for (QLineEdit *field : {calibCtrl->Width, calibCtrl->Height, calibCtrl->XOffset, calibCtrl->YOffset})
        field->setText(QStringLiteral("0"));
    mapXOffset = 0;
    mapYOffset = 0;
    emit spectrumInputsChanged();
}

void Body::normalizeEShift()
{
    ::normalizeEShift(eShiftMap);
    emit spectrumInputsChanged();
    dispA->update();
}

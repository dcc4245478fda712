/*
 * Runs one calibration through an AreaScanRunner. start resets the map to the request's grid,
 * records the map's serial, and hands the runner a compute closure for the worker threads and a
 * delivery callback that writes each shift into the map and the statistics. The runner's progress
 * and end signals come back through slice and ended. finish and every delivery first compare the
 * map's serial with the recorded one.
 */
#include "calibration/calibrationrun.h"

#include "analysis/analyzed2dres.h"
#include "stack/stackspectra.h"

#include <QDebug>

CalibrationRun::CalibrationRun(Analyzed2DRes &map, QObject *parent)
    : QObject(parent)
    , m_map(map)
{
    // slice turns the runner's frequent progress signals into at most one percent value per slice.
    connect(&m_runner, &AreaScanRunner::progressed, this, &CalibrationRun::slice);
    connect(&m_runner, &AreaScanRunner::finished, this, &CalibrationRun::ended);
}

CalibrationRun::~CalibrationRun() = default;

quint64 CalibrationRun::start(const Request &request)
{
    // Stopped before anything is reset, so an earlier run's deliveries cannot reach the new
    // statistics.
    m_runner.stop();
    if (!request.spectra || !request.plan || !request.plan->usable()) {
        qDebug().noquote() << (request.plan && !request.plan->usable() ? request.plan->refusal()
                                                                          : QStringLiteral("Calibration refused: no images"));
        return m_runner.refuse();
    }
    m_cond = request.cond;
    m_cond.start();
    m_map.setAnalyzeCond(m_cond);
    // The serial is read after setAnalyzeCond, so the run's own reset is its reference.
    m_mapSerial = m_map.serial();
    m_stats = CalibrationStats();
    m_rowProgress.reset();

    // The shared pointers are captured by value and keep the spectra and plan alive for the
    // workers. cond is a copy because deliver rewrites m_cond's position while the workers still
    // read.
    const std::shared_ptr<const StackSpectra> spectra = request.spectra;
    const std::shared_ptr<const CalibrationPlan> plan = request.plan;
    const int hw = request.binHalfWidth;
    const int vw = request.binHalfHeight;
    // Windows centred outside the images have no spectrum and give nothing.
    const AnalyzeCond cond = m_cond;
    AreaScanRunner::Compute<BinOutcome> compute = [spectra, plan, hw, vw, cond](const ScanWindow &w) -> BinOutcome {
        BinOutcome out;
        if (cond.centreInMap(w.cx, w.cy))
            out.shift = calibrateBinAt(*spectra, w.cx, w.cy, hw, vw, *plan, &out.noEdge);
        return out;
    };
    AreaScanRunner::Deliver<BinOutcome> take = [this](const ScanWindow &w, BinOutcome &&bin) { deliver(w, bin); };
    return m_runner.start(m_cond, std::move(compute), std::move(take), request.options);
}

quint64 CalibrationRun::refuse()
{
    return m_runner.refuse();
}

void CalibrationRun::stop()
{
    m_runner.stop();
}

void CalibrationRun::deliver(const ScanWindow &w, const BinOutcome &bin)
{
    m_rowProgress.delivered(m_cond, w);
    // m_cond follows the last delivered window, which cond() exposes.
    m_cond.cx = w.cx;
    m_cond.cy = w.cy;
    m_cond.newRow = w.newRow;
    // A map cleared or loaded since the start is not this run's: its shifts
    // go neither into it nor into statistics of it.
    if (!holdsMap())
        return;
    // A bin without an edge holds no shift: the map keeps no value there.
    if (bin.noEdge)
        m_stats.addNoEdge();
    if (!bin.shift)
        return;
    // Tiles the shift over the window's xw by yw half sizes.
    m_map.setData(w.cx, w.cy, m_cond.xw, m_cond.yw, *bin.shift);
    m_stats.add(*bin.shift);
}

bool CalibrationRun::holdsMap() const
{
    return m_map.serial() == m_mapSerial;
}

void CalibrationRun::slice()
{
    if (const std::optional<double> p = m_rowProgress.take())
        emit progress(*p);
}

std::optional<CalibrationSummary> CalibrationRun::finish(bool useSurface)
{
    if (!holdsMap())
        return std::nullopt;
    return finishCalibration(m_map, m_cond, m_stats, useSurface);
}

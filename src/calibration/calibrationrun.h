#pragma once

#include "analysis/analyzecond.h"
#include "analysis/areascanrunner.h"
#include "analysis/rowprogress.h"
#include "calibration/calibrationcalc.h"

#include <QObject>

#include <memory>
#include <optional>

class Analyzed2DRes;
class StackSpectra;

// One energy calibration over the windows of a scan record: each window's bin
// spectrum is taken from the stacks, normalised and compared with the
// standard on worker threads; the shifts come back in window order and are
// tiled into the energy-shift map and counted into the statistics, so the map
// is the same whatever the number of workers.
//
// The map belongs to the caller (the main window's energy-shift map); the
// run writes into it only while it is the map the run made (its serial), so
// a map cleared or loaded during a run is left alone by the run's later
// windows, which count no more in the statistics either: they are dropped.
class CalibrationRun : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        AnalyzeCond cond; // the windows; the map takes this grid
        // The bins' spectra. The stacks and dark image behind it must stay
        // unchanged until waitForWorkers() has returned after the run.
        std::shared_ptr<const StackSpectra> spectra;
        std::shared_ptr<const CalibrationPlan> plan;
        int binHalfWidth = 0; // of the bin spectrum, "vHWidth_"
        int binHalfHeight = 0;
        AreaScanRunner::Options options;
    };

    explicit CalibrationRun(Analyzed2DRes &map, QObject *parent = nullptr);
    ~CalibrationRun() override;

    // Starts a run: the map is zeroed over the request's grid and the
    // statistics reset. A run going on is stopped first. Returns the run
    // number that ended() will carry. A request without spectra or with a
    // plan that is not usable is refused: one debug line with the plan's
    // reason, nothing changed, ended (Refused) at the next turn of the event
    // loop.
    quint64 start(const Request &request);
    // A run number for a start refused by the caller; ended (Refused) at the
    // next turn of the event loop.
    quint64 refuse();
    // Ends the run going on; ended (Stopped) before this returns. The map
    // keeps the windows delivered so far; no statistics are finished.
    void stop();

    bool isRunning() const { return m_runner.isRunning(); }
    quint64 currentRun() const { return m_runner.currentRun(); }
    const CalibrationStats &stats() const { return m_stats; }
    const AnalyzeCond &cond() const { return m_cond; }

    // The end of a completed run: mean, the map's picture and its surface
    // fitted to this run's shifts, and the deviation pass over its windows.
    // Nothing, and the map left alone, when the map was cleared or replaced
    // during the run.
    std::optional<CalibrationSummary> finish(bool useSurface);
    // The map is still the one this run made.
    bool holdsMap() const;

    // Blocks until no worker reads the stacks any more.
    void waitForWorkers() { m_runner.waitForWorkers(); }

signals:
    // In percent, at each row begun (at most once per slice of deliveries).
    void progress(double percent);
    void ended(quint64 run, AreaScanRunner::End how);

private:
    // What one window gave: its shift, or none, and whether its bin showed
    // no edge.
    struct BinOutcome
    {
        std::optional<double> shift;
        bool noEdge = false;
    };
    void deliver(const ScanWindow &w, const BinOutcome &bin);
    void slice();

    Analyzed2DRes &m_map;
    AreaScanRunner m_runner;
    AnalyzeCond m_cond;
    quint64 m_mapSerial = 0;
    CalibrationStats m_stats;
    RowProgress m_rowProgress;
};

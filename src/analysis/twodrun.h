#pragma once

#include "analysis/analyzecond.h"
#include "analysis/areascanrunner.h"
#include "analysis/pointanalysis.h"
#include "analysis/rowprogress.h"

#include <QList>
#include <QObject>
#include <QPoint>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class Analyzed2DRes;

// The maps a 2-D run records into, in the main window's lists. Null entries
// and missing lists are skipped.
struct TwoDMaps {
    QList<Analyzed2DRes *> lcf; // the dMut maps of all n reference rows, then their n ratio maps
    Analyzed2DRes *zansa = nullptr;
    Analyzed2DRes *dEdge = nullptr;
    QList<Analyzed2DRes *> elems; // kind k of row j at k * m + j, then the correlation and its thresholded map
    Analyzed2DRes *raDMut = nullptr;
    Analyzed2DRes *raRest = nullptr;
};

// Which kinds are recorded, by AnalysisKind.
using KindSwitches = std::array<bool, analysisKindCount>;

// Writes the values found at window (cx, cy) into the maps of the recorded
// kinds, each filling the window's tile. Feature values go to no map.
void recordPoint(const TwoDMaps &maps, const KindSwitches &recorded, const AnalyzeCond &cond, int cx, int cy,
                 const PointValues &v, double corTh);

// What the analysis panel shows of a run as it goes: the values of the newest
// windows delivered since the last readout. Unset where none of them gave one.
struct TwoDReadout {
    std::optional<double> z;              // residual figure of the newest fit
    std::optional<XafsSpectrum> fitCurve; // the fitted curve of that window
    std::optional<double> dEdge;          // edge shift of the newest edge found
};

// What the windows of a run held, counted as they are delivered, so that a
// run whose ranges held no point of any spectrum can say so once.
struct TwoDTally {
    quint64 run = 0;
    qint64 windows = 0;       // windows analysed (centred in the image)
    qint64 lcfInRange = 0;    // with a point in the LCF fit range
    qint64 lcfInFit = 0;      // ... also within every taking-part reference's range
    QList<qint64> elemsInRange; // per element row: with points in its pre- and post-edge ranges
    qint64 fvInRange = 0;     // with a point in the feature-value window
};

// One 2-D analysis over the windows of a grid: each window's spectrum is made
// and analysed on worker threads, and the values come back in window order
// and are recorded into the maps, so the maps are those of a walk that takes
// one window at a time, whatever the number of workers and the batch size.
// Windows centred outside the image are skipped.
class TwoDRun : public QObject
{
    Q_OBJECT

public:
    struct Request {
        AnalyzeCond cond; // the windows; the maps must already have this grid
        // The normalised spectrum of the window centred at (cx, cy) and its
        // suggested element. Called from several threads at once.
        std::function<XafsSpectrum(int cx, int cy)> spectrumAt;
        SuggestElm sElm;
        std::shared_ptr<const PointAnalysis> analysis;
        TwoDMaps maps;
        double corTh = 0.999;
        // Receives the feature values of each window, in window order.
        std::function<void(const FeatureValue &)> featureValue;
        AreaScanRunner::Options options;
    };

    explicit TwoDRun(QObject *parent = nullptr);
    ~TwoDRun() override;

    // Starts a run and returns its number; a run going on is stopped first.
    // A request without spectra or analysis is refused: ended (Refused) at
    // the next turn of the event loop.
    quint64 start(const Request &request);
    quint64 refuse();
    // Ends the run going on: ended (Stopped) before this returns; the maps
    // keep the windows recorded so far.
    void stop();

    // The kinds recorded from now on: a kind switched off during a run stops
    // being recorded. All of the setup's kinds at start.
    void setRecorded(const KindSwitches &recorded) { m_recorded = recorded; }
    const KindSwitches &recorded() const { return m_recorded; }

    bool isRunning() const { return m_runner.isRunning(); }
    quint64 currentRun() const { return m_runner.currentRun(); }
    const AnalyzeCond &cond() const { return m_cond; }
    // Blocks until no worker reads the stacks any more.
    void waitForWorkers() { m_runner.waitForWorkers(); }
    // Of the last run started, over the windows delivered so far.
    const TwoDTally &tally() const { return m_tally; }
    // The newest values of the kinds recorded, among the windows delivered
    // since the last call; empty once the run has ended. The fitted curve is
    // made here, for that one window, on the calling thread.
    TwoDReadout takeReadout();

signals:
    // In percent, when a row of windows was begun (at most once per slice).
    void progress(double percent);
    // After each slice of recorded windows.
    void recordedSome();
    void ended(quint64 run, AreaScanRunner::End how);

private:
    void deliver(const ScanWindow &w, std::optional<PointValues> &&v);
    void tally(const PointValues &v);
    void slice();
    void runnerFinished(quint64 run, AreaScanRunner::End how);

    // What the readout of the run going on needs. The workers keep no curve:
    // only the newest fit is shown, so only its curve is made, once more.
    struct Shown {
        quint64 run = 0;
        std::function<XafsSpectrum(int cx, int cy)> spectrumAt;
        std::shared_ptr<const PointAnalysis> analysis;
        SuggestElm sElm;
        std::optional<QPoint> fitAt; // the window of the newest fit
        double z = 0;
        std::optional<double> dEdge;
    };

    AreaScanRunner m_runner;
    AnalyzeCond m_cond;
    TwoDMaps m_maps;
    KindSwitches m_recorded{};
    double m_corTh = 0.999;
    std::function<void(const FeatureValue &)> m_featureValue;
    RowProgress m_rowProgress;
    TwoDTally m_tally;
    Shown m_shown;
    LcfFitter m_fitter; // takeReadout's, on its caller's thread (the workers have their own)
};

/*
 * Drives a 2-D run. start hands AreaScanRunner a compute step and a deliver step. The compute step
 * analyses each window whose centre lies in the map. The deliver step tallies the values, writes
 * them into the run's maps through recordPoint and keeps the latest fit position and edge shift.
 * Each slice of deliveries reports the last row begun and recordedSome, and takeReadout yields the
 * pending fit curve and shift once. The run id ties the readout and the end signal to the current
 * run, and the shown state is dropped when that run ends.
 */
#include "analysis/twodrun.h"

#include "analysis/analyzed2dres.h"

namespace {

// Null maps are skipped, so any map left unset is simply not written.
void put(Analyzed2DRes *map, const AnalyzeCond &c, int cx, int cy, double value)
{
    if (map)
        map->setData(cx, cy, c.xw, c.yw, value);
}

bool on(const KindSwitches &k, AnalysisKind kind)
{
    return k[std::size_t(kind)];
}

} // namespace

void recordPoint(const TwoDMaps &maps, const KindSwitches &recorded, const AnalyzeCond &cond, int cx, int cy,
                 const PointValues &v, double corTh)
{
    if (on(recorded, AnalysisKind::Lcf)) {
        // The first half of maps.lcf holds the amount maps and the second the fraction maps: 6
        // maps give n 3, and row 2's fraction goes to index 5.
        const qsizetype n = maps.lcf.size() / 2;
        for (qsizetype i = 0; i < v.lcfRows.size(); ++i) {
            const int row = v.lcfRows[i];
            // Rows without a map are skipped; value(i) gives 0 for a missing entry.
            if (row < 0 || row >= n)
                continue;
            put(maps.lcf[row], cond, cx, cy, v.lcfAmounts.value(i));
            put(maps.lcf[n + row], cond, cx, cy, v.lcfFractions.value(i));
        }
        // Fractions of a window without a fit are results (0); its residual
        // is none: a 0 there would read as a perfect fit.
        if (v.lcfFitted)
            put(maps.zansa, cond, cx, cy, v.z);
        else if (maps.zansa)
            maps.zansa->setDataOutsideRange(cx, cy, cond.xw, cond.yw, 0);
    }
    if (on(recorded, AnalysisKind::DEdge) && maps.dEdge) {
        // A window where no edge position was found holds 0 but is no shift:
        // it stays out of the map's range and surface.
        if (v.dEdgeFound)
            put(maps.dEdge, cond, cx, cy, v.dEdge);
        else
            maps.dEdge->setDataOutsideRange(cx, cy, cond.xw, cond.yw, 0);
    }
    if (on(recorded, AnalysisKind::Elems) && maps.elems.size() >= 2) {
        // Seven blocks of m row maps follow PointValues::elems order, then the correlation map and
        // its thresholded copy: 23 maps give m 3, and kind 2, row 1 goes to index 7.
        const qsizetype m = (maps.elems.size() - 2) / PointValues::elemKinds;
        for (int k = 0; k < PointValues::elemKinds; ++k) {
            const QList<double> &values = v.elems[std::size_t(k)];
            for (qsizetype j = 0; j < m && j < values.size(); ++j)
                put(maps.elems[k * m + j], cond, cx, cy, values[j]);
        }
        put(maps.elems[maps.elems.size() - 2], cond, cx, cy, v.elemsCor);
        // Below corTh the thresholded map records 0 rather than leaving the window without a
        // value.
        put(maps.elems.last(), cond, cx, cy, v.elemsCor < corTh ? 0 : v.elemsCor);
    }
    if (on(recorded, AnalysisKind::Ra)) {
        put(maps.raDMut, cond, cx, cy, v.raDMut);
        put(maps.raRest, cond, cx, cy, v.raRest);
    }
}

TwoDRun::TwoDRun(QObject *parent)
    : QObject(parent)
{
    connect(&m_runner, &AreaScanRunner::progressed, this, &TwoDRun::slice);
    connect(&m_runner, &AreaScanRunner::finished, this, &TwoDRun::runnerFinished);
}

TwoDRun::~TwoDRun() = default;

quint64 TwoDRun::start(const Request &request)
{
    // The previous run is stopped before the members its deliveries use are replaced.
    m_runner.stop();
    if (!request.spectrumAt || !request.analysis)
        return m_runner.refuse();
    m_cond = request.cond;
    // deliver then moves m_cond's cx, cy and newRow along with each delivered window.
    m_cond.start();
    m_maps = request.maps;
    m_recorded = request.analysis->setup().kinds;
    m_corTh = request.corTh;
    m_featureValue = request.featureValue;
    m_rowProgress.reset();

    const auto spectrumAt = request.spectrumAt;
    const auto analysis = request.analysis;
    const SuggestElm sElm = request.sElm;
    // Kept for takeReadout, which rebuilds the last fitted curve from these; run is set once the
    // runner gives the id.
    m_shown = Shown{0, spectrumAt, analysis, sElm, std::nullopt, 0, std::nullopt};
    // compute gets its own copy of the grid, so workers never read m_cond, which deliver changes.
    const AnalyzeCond cond = m_cond;
    AreaScanRunner::Compute<std::optional<PointValues>> compute =
        [spectrumAt, analysis, sElm, cond](const ScanWindow &w) -> std::optional<PointValues> {
        // Windows centred outside the map come back empty: they still move progress and the
        // current window but record nothing.
        if (!cond.centreInMap(w.cx, w.cy))
            return std::nullopt;
        // The fitter only holds scratch buffers: one per worker thread.
        thread_local LcfFitter fitter;
        return analysis->analyze(spectrumAt(w.cx, w.cy), sElm, fitter);
    };
    AreaScanRunner::Deliver<std::optional<PointValues>> take =
        [this](const ScanWindow &w, std::optional<PointValues> &&v) { deliver(w, std::move(v)); };
    // Reset before the runner starts, then tagged with the new run's id.
    m_tally = TwoDTally();
    m_shown.run = m_runner.start(m_cond, std::move(compute), std::move(take), request.options);
    m_tally.run = m_shown.run;
    return m_shown.run;
}

quint64 TwoDRun::refuse()
{
    return m_runner.refuse();
}

void TwoDRun::stop()
{
    m_runner.stop();
}

void TwoDRun::deliver(const ScanWindow &w, std::optional<PointValues> &&v)
{
    m_rowProgress.delivered(m_cond, w);
    m_cond.cx = w.cx;
    m_cond.cy = w.cy;
    m_cond.newRow = w.newRow;
    // Progress and the current window are updated before this test, so empty windows still advance
    // them.
    if (!v)
        return;
    tally(*v);
    recordPoint(m_maps, m_recorded, m_cond, w.cx, w.cy, *v, m_corTh);
    if (on(m_recorded, AnalysisKind::Fv) && m_featureValue)
        m_featureValue(v->fv);
    // Only the position of the latest fit is kept; takeReadout computes its curve, once per
    // readout rather than once per window.
    if (on(m_recorded, AnalysisKind::Lcf) && v->lcfFitted) {
        m_shown.fitAt = QPoint(w.cx, w.cy);
        m_shown.z = v->z;
    }
    if (on(m_recorded, AnalysisKind::DEdge) && v->dEdgeFound)
        m_shown.dEdge = v->dEdge;
}

void TwoDRun::tally(const PointValues &v)
{
    TwoDTally &t = m_tally;
    ++t.windows;
    t.lcfInRange += v.lcfRangePoints > 0 ? 1 : 0;
    t.lcfInFit += v.lcfFitPoints > 0 ? 1 : 0;
    // Grows to the longest list seen, so each window's rows are counted.
    if (t.elemsInRange.size() < v.elemsInRange.size())
        t.elemsInRange.resize(v.elemsInRange.size());
    for (qsizetype j = 0; j < v.elemsInRange.size(); ++j)
        t.elemsInRange[j] += v.elemsInRange[j] ? 1 : 0;
    t.fvInRange += v.fvInRange ? 1 : 0;
}

TwoDReadout TwoDRun::takeReadout()
{
    TwoDReadout r;
    // Nothing after the shown state was cleared (run 0), nor for a run the runner no longer runs.
    if (m_shown.run == 0 || m_shown.run != m_runner.currentRun())
        return r;
    // exchange clears the pending fit, so each fit position is read out once.
    if (const std::optional<QPoint> at = std::exchange(m_shown.fitAt, std::nullopt)) {
        r.z = m_shown.z;
        r.fitCurve = m_shown.analysis->fitCurve(m_shown.spectrumAt(at->x(), at->y()), m_shown.sElm, m_fitter);
    }
    r.dEdge = std::exchange(m_shown.dEdge, std::nullopt);
    return r;
}

void TwoDRun::runnerFinished(quint64 run, AreaScanRunner::End how)
{
    // The run's spectra read images that are released once it has ended.
    if (run == m_shown.run)
        m_shown = {};
    emit ended(run, how);
}

void TwoDRun::slice()
{
    // Progress goes out only when a row began since the last slice; recordedSome goes out every
    // slice.
    if (const std::optional<double> p = m_rowProgress.take())
        emit progress(*p);
    emit recordedSome();
}

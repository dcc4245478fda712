#include "calibration/calibrationcalc.h"

#include "analysis/analyzecond.h"
#include "analysis/analyzed2dres.h"
#include "core/textutil.h"
#include "stack/stackspectra.h"

#include <cmath>

namespace {

// The correlations the standard's search makes for these parameters, counted
// round by round as it walks them, stopping once past `cap`. The caller has
// checked that the steps are above 0 and all three finite.
qint64 countSearchCandidates(double range, double step, double minStep, qint64 cap)
{
    if (step < minStep)
        return 0;
    double count = 0;
    for (;;) {
        if (range >= 0)
            count += std::floor(2 * range / step) + 1;
        if (count > double(cap))
            return cap + 1;
        range *= 0.1;
        step *= 0.1;
        if (step < minStep)
            return qint64(count);
    }
}

} // namespace

CalibrationPlan::CalibrationPlan(const XafsSpectrum &standard, const CalibSettings &settings)
    : standard_(standard)
    , settings_(settings)
{
    if (standard_.points.isEmpty()) {
        refusal_ = QStringLiteral("Calibration refused: no standard spectrum");
        return;
    }
    if (settings_.method != CalibMethod::InnerProduct)
        return;
    const double range = settings_.searchRange;
    const double step = settings_.searchStep;
    const double minStep = settings_.minSearchStep;
    // A search whose steps are not above 0 would never end.
    if (!std::isfinite(range) || !std::isfinite(step) || !std::isfinite(minStep) || !(step > 0) || !(minStep > 0)) {
        refusal_ = QStringLiteral("Calibration refused: inner P. needs a finite Initial E-range, "
                                  "and E-step and Min. E-step above 0");
        return;
    }
    candidates_ = countSearchCandidates(range, step, minStep, maxSearchCandidates);
    if (candidates_ > maxSearchCandidates) {
        refusal_ = QStringLiteral("Calibration refused: inner P. would try more than %1 shifts per bin")
                       .arg(maxSearchCandidates);
    }
}

std::optional<double> calibrateBin(const Spectrum &spectrum, const CalibrationPlan &plan)
{
    if (spectrum.points.isEmpty() || !plan.usable())
        return std::nullopt;
    const CalibSettings &s = plan.settings();
    const XafsSpectrum bin(spectrum, QStringLiteral("Body-Calib"), s.fitMode, s.fitMode, 0, s.suggestion);
    if (s.method == CalibMethod::InnerProduct)
        return bin.findEnergyShift(plan.standard(), s.searchRange, s.searchStep, s.minSearchStep);
    return bin.midx - plan.standard().midx;
}

std::optional<double> calibrateBinAt(const StackSpectra &spectra, int cx, int cy, int hw, int vw,
                                     const CalibrationPlan &plan)
{
    return calibrateBin(spectra.spectrumAt(cx, cy, hw, vw), plan);
}

void CalibrationStats::add(double shift)
{
    ++count_;
    sum_.add(shift);
    // Of two zeros the minimum keeps -0 and the maximum +0, whichever came
    // first, so that the order of the bins never shows.
    if (shift < min_ || (shift == min_ && std::signbit(shift)))
        min_ = shift;
    if (shift > max_ || (shift == max_ && !std::signbit(shift)))
        max_ = shift;
}

void CalibrationStats::merge(const CalibrationStats &other)
{
    count_ += other.count_;
    sum_.merge(other.sum_);
    if (other.min_ < min_ || (other.min_ == min_ && std::signbit(other.min_)))
        min_ = other.min_;
    if (other.max_ > max_ || (other.max_ == max_ && !std::signbit(other.max_)))
        max_ = other.max_;
}

double CalibrationStats::mean() const
{
    return count_ > 0 ? sum() / double(count_) : 0.0;
}

double calibrationSigma(const Analyzed2DRes &map, const AnalyzeCond &cond, double mean, qint64 count,
                        bool useSurface)
{
    if (count <= 0)
        return 0;
    AnalyzeCond c = cond;
    c.width = map.width();
    c.height = map.height();
    c.start();
    double sum = 0;
    do {
        if (!c.centreInMap())
            continue;
        const double h = useSurface ? map.surfFit().value(c.cx, c.cy) : map.valueAt(c.cx, c.cy);
        sum += (h - mean) * (h - mean);
    } while (c.next());
    return std::sqrt(sum / double(count));
}

CalibrationSummary finishCalibration(Analyzed2DRes &map, const AnalyzeCond &cond, const CalibrationStats &stats,
                                     bool useSurface)
{
    CalibrationSummary s;
    s.count = stats.count();
    s.min = stats.min();
    s.max = stats.max();
    s.mean = stats.mean();
    map.genImg();
    s.sigma = calibrationSigma(map, cond, s.mean, s.count, useSurface);
    return s;
}

double eShiftAt(const Analyzed2DRes &map, int x, int y, const EShiftPlacement &p, bool useSurface)
{
    // Image and map meet in detector coordinates.
    const qint64 mx = qint64(p.imgXOffset) + x - p.mapXOffset;
    const qint64 my = qint64(p.imgYOffset) + y - p.mapYOffset;
    if (mx < 0 || mx >= map.width() || my < 0 || my >= map.height())
        return 0;
    if (useSurface)
        return map.surfFit().value(double(mx), double(my));
    return map.valueAt(int(mx), int(my));
}

void normalizeEShift(Analyzed2DRes &map)
{
    if (map.data().empty())
        return;
    debugWithTime(QStringLiteral("Start Normalize E Shift"));
    map.deglitch2(40);
    map.copyProc2Data();
    map.genImg();
    debugWithTime(QStringLiteral("End Normalize E Shift  "));
}

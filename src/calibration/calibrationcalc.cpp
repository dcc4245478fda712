/*
 * Turns each bin's spectrum into an energy shift against a standard prepared once in a
 * CalibrationPlan, gathers the shifts in CalibrationStats, and closes a run with the map's picture
 * and surface followed by the deviation pass. The plan decides at construction whether a run may
 * go at all, and calibrateBin returns nothing for a plan that is not usable. finishCalibration
 * must call genImg before calibrationSigma, because shiftOf with useSurface reads the surface that
 * genImg fits. eShiftAt brings image pixels and map positions together through their detector
 * offsets.
 */
#include "calibration/calibrationcalc.h"

#include "analysis/analyzecond.h"
#include "analysis/analyzed2dres.h"
#include "core/textutil.h"
#include "stack/stackspectra.h"

#include <cmath>

CalibrationPlan::CalibrationPlan(const XafsSpectrum &standard, const CalibSettings &settings)
    : standard_(standard)
    , settings_(settings)
{
    // An empty standard refuses the plan whatever the method, and search_ is then never laid out.
    if (standard_.points.isEmpty()) {
        refusal_ = QStringLiteral("Calibration refused: no standard spectrum");
        return;
    }
    // The dMidx method needs no search, so refusal_ stays empty and the plan is usable.
    if (settings_.method != CalibMethod::InnerProduct)
        return;
    searchFault_ = shiftSearchFault(settings_.searchRange, settings_.searchStep, settings_.minSearchStep);
    if (searchFault_) {
        refusal_ = QStringLiteral("Calibration refused: inner P. ")
                 + shiftSearchRefusal(settings_.searchRange, settings_.searchStep, settings_.minSearchStep);
        return;
    }
    // The search is laid out only once the steps have passed the check above.
    search_ = EnergyShiftSearch(standard_);
}

std::optional<double> calibrateBin(const Spectrum &spectrum, const CalibrationPlan &plan, bool *noEdge)
{
    // Cleared first, so after any return *noEdge is true only when the edge test failed.
    if (noEdge)
        *noEdge = false;
    if (spectrum.points.isEmpty() || !plan.usable())
        return std::nullopt;
    const CalibSettings &s = plan.settings();
    const XafsSpectrum bin(spectrum, QStringLiteral("Body-Calib"), s.fitMode, s.fitMode, 0, s.suggestion);
    // Its edge would be the suggested energy or the step estimate: a shift
    // from it would be read as one measured.
    if (!bin.showsEdge()) {
        if (noEdge)
            *noEdge = true;
        return std::nullopt;
    }
    if (s.method == CalibMethod::InnerProduct)
        return plan.search().find(bin, s.searchRange, s.searchStep, s.minSearchStep);
    // dMidx is the difference of the edge energies: a bin edge at 8985.5 eV against a standard at
    // 8979.0 eV gives +6.5.
    return bin.midx - plan.standard().midx;
}

std::optional<double> calibrateBinAt(const StackSpectra &spectra, int cx, int cy, int hw, int vw,
                                     const CalibrationPlan &plan, bool *noEdge)
{
    return calibrateBin(spectra.spectrumAt(cx, cy, hw, vw), plan, noEdge);
}

// The count rises even for a NaN shift; every comparison with NaN is false, so a NaN never moves
// either extreme.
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

// Uses the same tie rules as add, so the grouping of merges cannot show. An empty other, at 1e300
// and -1e300, never wins either extreme.
void CalibrationStats::merge(const CalibrationStats &other)
{
    count_ += other.count_;
    noEdge_ += other.noEdge_;
    sum_.merge(other.sum_);
    if (other.min_ < min_ || (other.min_ == min_ && std::signbit(other.min_)))
        min_ = other.min_;
    if (other.max_ > max_ || (other.max_ == max_ && !std::signbit(other.max_)))
        max_ = other.max_;
}

double CalibrationStats::mean() const
{
    // For example, a sum of 3.0 over 4 shifts gives 0.75.
    return count_ > 0 ? sum() / double(count_) : 0.0;
}

double shiftOf(const Analyzed2DRes &map, int x, int y, bool useSurface)
{
    // No surface was fitted to these shifts: the shifts themselves, not the
    // zeros or the surface of other data that the coefficients hold.
    if (useSurface) {
        if (const std::optional<double> s = map.surfaceAt(x, y))
            return *s;
    }
    return map.valueAt(x, y);
}

double calibrationSigma(const Analyzed2DRes &map, const AnalyzeCond &cond, double mean, qint64 count,
                        bool useSurface)
{
    // Guards the division by count below.
    if (count <= 0)
        return 0;
    // Works on a copy sized to the map, so the caller's condition is untouched; start() rewinds
    // the walk to its first window.
    AnalyzeCond c = cond;
    c.width = map.width();
    c.height = map.height();
    c.start();
    double sum = 0;
    // In a do-while, continue jumps to c.next(), so a skipped window still advances the walk.
    do {
        // The windows the calibration recorded, as its count has them.
        if (!map.holdsValueAt(c.cx, c.cy))
            continue;
        const double h = shiftOf(map, c.cx, c.cy, useSurface);
        // The sum is divided by count rather than by the windows visited; the two agree only while
        // holdsValueAt marks exactly the recorded windows.
        sum += (h - mean) * (h - mean);
    } while (c.next());
    return std::sqrt(sum / double(count));
}

CalibrationSummary finishCalibration(Analyzed2DRes &map, const AnalyzeCond &cond, const CalibrationStats &stats,
                                     bool useSurface)
{
    CalibrationSummary s;
    s.count = stats.count();
    s.noEdge = stats.noEdge();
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
    return shiftOf(map, int(mx), int(my), useSurface);
}

void normalizeEShift(Analyzed2DRes &map)
{
    // A map without values gets no deglitch and writes no timing lines.
    if (map.data().empty())
        return;
    debugWithTime(QStringLiteral("Start Normalize E Shift"));
    map.deglitch2(40);
    // genImg runs after the copy, so the picture shows the deglitched values.
    map.copyProc2Data();
    map.genImg();
    debugWithTime(QStringLiteral("End Normalize E Shift  "));
}

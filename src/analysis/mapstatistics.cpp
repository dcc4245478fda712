/*
 * Computes how a map's values are spread over an analysis area, in two passes over the same
 * windows. The first pass gathers the count, extremes, sum and sum of squares, which fix the bin
 * edges. The second pass fills the histogram through binOf. The markers persist between calls and
 * are pulled into the new extremes. commit then takes them as the range, whose statistics come
 * from the histogram bins rather than from the map.
 */
#include "mapstatistics.h"

#include "analysis/analyzed2dres.h"
#include "core/countlimits.h"
#include "core/textutil.h"

#include <algorithm>
#include <cmath>
#include <utility>

std::optional<int> MapStatistics::binsFromText(const QString &text)
{
    // A whole number above the limit is refused outright; any other text that gives no positive
    // integer falls to the default of 100 below.
    if (isIntegerAbove(text, maxHistogramBins))
        return std::nullopt;
    const int n = intNumberOf(text).value_or(0);
    return n > 0 ? n : 100;
}

void forEachWindowInArea(const Analyzed2DRes &map, const AnalyzeCond &area,
                         const std::function<void(int cx, int cy, double v)> &visit)
{
    // Walks a copy of the map's own grid: start() sets it on its first window, and the do-while
    // visits that window before next() moves on.
    AnalyzeCond own = map.cond();
    own.start();
    do {
        // Half-open bounds, so a centre at x1 or y1 is outside; the continue still reaches
        // own.next(), so skipping never stalls the walk.
        if (own.cx < area.x0 || own.cx >= area.x1 || own.cy < area.y0 || own.cy >= area.y1)
            continue;
        // Windows centred outside the map, or where no window of a run was
        // recorded, hold no value of it.
        if (map.holdsValueAt(own.cx, own.cy))
            visit(own.cx, own.cy, map.valueAt(own.cx, own.cy));
    } while (own.next());
}

void MapStatistics::calculate(const Analyzed2DRes &map, const AnalyzeCond &area, int nBins, const Filter &filter)
{
    double sum = 0;
    double sum2 = 0;
    double lo = 1e300;
    double hi = -1e300;
    int n = 0;
    forEachWindowInArea(map, area, [&](int, int, double v) {
        if (filter.fixScale && !(v >= filter.lo && v <= filter.hi))
            return;
        ++n;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
        sum2 += v * v;
    });

    // With nothing counted the extremes stay at 0, where the histogram and
    // the markers can stand.
    if (n == 0)
        lo = hi = 0;
    count = n;
    // For n of 0 or 1 the divisor is 1, so a single value v gives mean v and variance 0; otherwise
    // the variance divides by n.
    const double divisor = n < 2 ? 1.0 : double(n);
    mean = sum / divisor;
    // Rounding can make sum2 / n fall slightly below mean squared; the clamp keeps sqrt from
    // giving NaN.
    variance = std::max(0.0, sum2 / divisor - mean * mean);
    sigma = std::sqrt(variance);
    minValue = lo;
    maxValue = hi;

    bins = std::clamp(nBins, 1, maxHistogramBins);
    // Example: min 0, max 1 and 100 bins give width 0.01; a flat map gives width 0, and binOf then
    // meets 0 / 0.
    binWidth = (maxValue - minValue) / bins;
    histogram = QList<int>(bins, 0);

    // With the initial sentinels the first branch sets both markers to the counted range; later, a
    // range wholly beyond a marker resets both, otherwise each marker is pulled in, e.g. markers
    // 2..5 over values 3..4 become 3..4.
    if (maxValue < markerLo) {
        markerLo = minValue;
        markerHi = maxValue;
    } else if (minValue > markerLo) {
        markerLo = minValue;
    }
    if (minValue > markerHi) {
        markerLo = minValue;
        markerHi = maxValue;
    } else if (maxValue < markerHi) {
        markerHi = maxValue;
    }

    // This pass applies no filter: with fixScale, values outside [lo, hi] land in the first or
    // last bin through binOf.
    forEachWindowInArea(map, area, [this](int, int, double v) { ++histogram[binOf(v)]; });
    maxCount = histogram.isEmpty() ? 0 : *std::max_element(histogram.cbegin(), histogram.cend());
}

int MapStatistics::binOf(double v) const
{
    // Example: min 0, width 0.01 and v 0.057 give floor(5.7) = 5; deciding in double keeps
    // infinite quotients away from the int cast.
    const double index = std::floor((v - minValue) / binWidth);
    if (index >= bins)
        return bins - 1;
    if (!(index > 0)) // NaN too
        return 0;
    return int(index);
}

bool MapStatistics::commit()
{
    // The first commit always counts as a change.
    const bool changed = !committed || rangeLo != markerLo || rangeHi != markerHi;
    committed = true;
    rangeLo = markerLo;
    rangeHi = markerHi;
    selCount = 0;
    double s1 = 0;
    double s2 = 0;
    for (int i = 0; i < histogram.size(); ++i) {
        // Each bin stands for its lower edge a: with min 0, width 0.1 and range 0.15..0.35, only
        // the bins starting at 0.2 and 0.3 count.
        const double a = minValue + i * binWidth;
        if (a < rangeLo || a > rangeHi)
            continue;
        selCount += histogram[i];
        s1 += histogram[i] * a;
        s2 += histogram[i] * a * a;
    }
    const double n = selCount < 2 ? 1.0 : double(selCount);
    selMean = s1 / n;
    selVariance = std::max(0.0, s2 / n - selMean * selMean);
    selSigma = std::sqrt(selVariance);
    return changed;
}

void MapStatistics::orderMarkers()
{
    if (markerLo > markerHi)
        std::swap(markerLo, markerHi);
}

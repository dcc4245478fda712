/*
 * Checks and repairs one plot axis range so that a mapping can divide by its width: a usable pair
 * is kept, a reversed or non-finite one gives 0..1, and a flat or too narrow one is widened about
 * its centre.
 */
#include "plotrange.h"

#include <algorithm>
#include <cmath>

namespace {

// Widths below this fraction of the values themselves count as flat.
constexpr double narrowest = 1e-9;

} // namespace

bool isUsablePlotRange(double lo, double hi)
{
    const double w = hi - lo;
    return std::isfinite(lo) && std::isfinite(hi) && std::isfinite(w) && w > 0
        && w > narrowest * std::max(std::abs(lo), std::abs(hi));
}

PlotRange usablePlotRange(double lo, double hi)
{
    if (isUsablePlotRange(lo, hi))
        return {lo, hi};
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(hi - lo) || hi < lo)
        return {};
    const double centre = lo / 2 + hi / 2;
    // The half-width is at least 0.5 and grows with the centre, so the new width clears the
    // narrowness test. For example, 4..4 gives 3.5..4.5, and 1e9..1e9 gives a half-width of 1e9 ·
    // 1e-9 · 1000 = 1000.
    const double half = std::max(0.5, std::abs(centre) * narrowest * 1000);
    return {centre - half, centre + half};
}

PlotRange zoomedAbout(PlotRange r, double a, double f)
{
    return {(r.lo - a) * f + a, (r.hi - a) * f + a};
}

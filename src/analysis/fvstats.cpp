#include "analysis/fvstats.h"

#include <limits>

void FVStats::reset()
{
    heights.clear();
    gaps.clear();
    heightMin = gapMin = std::numeric_limits<double>::max();
    heightMax = gapMax = -std::numeric_limits<double>::max();
    heightSum = heightSumSq = gapSum = gapSumSq = 0;
}

namespace {

void take(double v, QList<double> &values, double &lo, double &hi, double &sum, double &sumSq)
{
    values << v;
    if (v < lo)
        lo = v;
    if (v > hi)
        hi = v;
    sum += v;
    sumSq += v * v;
}

} // namespace

void FVStats::add(const FeatureValue &fv)
{
    // peakE 0 marks no peak, valleyE 0 no valley: the gap would then be an
    // energy, not a distance, and the pictures place a window by both.
    if (fv.peakE == 0 || fv.valleyE == 0)
        return;
    take(fv.height, heights, heightMin, heightMax, heightSum, heightSumSq);
    take(fv.valleyE - fv.peakE, gaps, gapMin, gapMax, gapSum, gapSumSq);
}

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

void FVStats::add(const FeatureValue &fv)
{
    const double h = fv.height;
    heights << h;
    if (h < heightMin)
        heightMin = h;
    if (h > heightMax)
        heightMax = h;
    heightSum += h;
    heightSumSq += h * h;
    const double g = fv.valleyE - fv.peakE;
    gaps << g;
    if (g < gapMin)
        gapMin = g;
    if (g > gapMax)
        gapMax = g;
    gapSum += g;
    gapSumSq += g * g;
}

#pragma once

#include "analysis/analysisvalues.h"

#include <QList>

// The feature values collected over a 2-D run, one entry per window where a
// peak and a valley after it were found (others are left out): the peak
// heights and the gaps valleyE - peakE, each with its extremes and sums. The
// extremes of an empty record are the largest double and its negative.
struct FVStats {
    QList<double> heights;
    double heightMin = 0;
    double heightMax = 0;
    double heightSum = 0;
    double heightSumSq = 0;
    QList<double> gaps;
    double gapMin = 0;
    double gapMax = 0;
    double gapSum = 0;
    double gapSumSq = 0;

    FVStats() { reset(); }
    void reset();
    void add(const FeatureValue &fv);
};

#pragma once

#include "analysis/analyzecond.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Analyzed2DRes;

// Visits the map's own windows (the grid of the run, sum or file that made
// it) whose centre lies in the analysis area of `area` (x0 <= cx < x1,
// y0 <= cy < y1) and holds a value of the map, with that value. The grid in
// force for the next run plays no part: sampled on it, one measured window
// would count several times or not at all.
void forEachWindowInArea(const Analyzed2DRes &map, const AnalyzeCond &area,
                         const std::function<void(int cx, int cy, double v)> &visit);

// The distribution of a map's values over the windows of an analysis area:
// count, extremes, mean and sigma, a histogram, and the statistics of a value
// range marked by two markers (computed from the histogram, each bin counted
// at its lower edge). Every conversion of a value to a bin is decided in
// double first, so that flat maps, empty counts and NaN land in a bin.
class MapStatistics
{
public:
    // The bin count a "Bins" field gives: its integer when above 0, else 100;
    // nothing for a whole number above maxHistogramBins, which is refused.
    static std::optional<int> binsFromText(const QString &text);

    // Which values the first pass counts: all, or only those in [lo, hi].
    struct Filter
    {
        bool fixScale = false;
        double lo = 0;
        double hi = 1;
    };

    // Both passes over the map's windows in the area of `area`
    // (forEachWindowInArea; bins kept within 1 to maxHistogramBins); commit()
    // follows. Windows whose centre holds no value of the map (outside it, or
    // never recorded) are not counted. The markers are clipped into the
    // counted range.
    void calculate(const Analyzed2DRes &map, const AnalyzeCond &area, int bins, const Filter &filter);
    // Takes the markers as the range and computes its statistics; true when the
    // range differs from the one committed before.
    bool commit();
    // The bin of value v: at or above the last edge in the last bin, NaN and
    // below the first edge in bin 0.
    int binOf(double v) const;
    // Drag end: the markers back in order.
    void orderMarkers();

    int bins = 100;
    double binWidth = 0.01;
    QList<int> histogram = QList<int>(100, 0);
    int maxCount = 1;
    int count = 0;
    double minValue = 0;
    double maxValue = 0;
    double mean = 0;
    double variance = 0;
    double sigma = 0;
    double markerLo = 1e300;
    double markerHi = -1e300;
    int selCount = 0;
    double rangeLo = 0;
    double rangeHi = 0;
    double selMean = 0;
    double selVariance = 0;
    double selSigma = 0;

private:
    bool committed = false;
};

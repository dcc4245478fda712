#pragma once

// One axis range of a plot, lo < hi, both finite: the mapping of ChCoord can
// divide by its width.
struct PlotRange {
    double lo = 0;
    double hi = 1;

    double width() const { return hi - lo; }
    bool operator==(const PlotRange&) const = default;
};

// True when lo..hi can be mapped as it is: finite, increasing and not so
// narrow that it is lost in the rounding of its own values.
bool isUsablePlotRange(double lo, double hi);

// lo..hi made mappable: a pair that holds no data (reversed, infinite or not a
// number) gives 0..1; a flat or too narrow range is widened about its centre.
PlotRange usablePlotRange(double lo, double hi);

// The range scaled by f about the value a, which stays where it is.
PlotRange zoomedAbout(PlotRange r, double a, double f);

#pragma once

#include "analysis/analyzecond.h"

#include <QList>

#include <functional>
#include <optional>

class Analyzed2DRes;

// Whole-map work of the analysis panel, without widgets: combining two map
// slots window by window, capturing the shown map into a slot, and the
// per-window element correlation recomputed from the rows' maps.

enum class MapOperation { Sub, Div, Mask };

// The sums of two maps over the same cells of a window.
struct SharedWindowSums {
    double s1 = 0;
    double s2 = 0;
    qint64 cells = 0; // the cells summed: those both maps hold a value in
};

// Sums of map 1 and of map 2 over the cells of the (2|xw| + 1) x (2|yw| + 1)
// window centred on (ix, iy) that lie in both maps and hold a value in both:
// a map that holds part of a window is set against the same part of the
// other. None where the maps share no such cell there.
std::optional<SharedWindowSums> sharedWindowSums(const Analyzed2DRes &map1, const Analyzed2DRes &map2, int ix, int iy,
                                                 int xw, int yw);

// The value of one window from the window sums of map 1 (s1) and map 2 (s2):
// Sub s1 - s2; Div s1 / s2, or 1 where s2 is 0; Mask s1 where s2 > 0, else 0.
double combineWindowSums(double s1, double s2, MapOperation op);

// Gives `out` the grid ac and records, in every cell of each of its windows,
// the combination of the two maps' sums over the cells both hold there
// (sharedWindowSums; cells outside `out` are not written); a window where
// the maps share no cell holding a value is left without one; then renders
// `out`. Nothing happens,
// and false is returned, when either map holds no data.
bool processMaps(const Analyzed2DRes &map1, const Analyzed2DRes &map2, const AnalyzeCond &ac, MapOperation op,
                 Analyzed2DRes &out);

// Makes `slot` a copy of `shown`. Nothing for no map or for the slot itself;
// false then.
bool captureMap(Analyzed2DRes &slot, const Analyzed2DRes *shown);

// One element row as the correlation sees it: its normalised edge-jump map,
// its standard ratio and whether it takes part.
struct CorrelationRow {
    const Analyzed2DRes *dMutN = nullptr;
    double stdRatio = 0;
    bool use = false;
};

// The cosine of the rows' values at (x, y) against their standard ratios over
// the rows in use; 0 where it is not defined (no row in use, all zero).
double windowCorrelation(const QList<CorrelationRow> &rows, int x, int y);

// Makes `cor` and `corTh` anew over the grid `cor` has, walks it and records
// in each window whose centre holds a value in the map of some row, and in
// that of every row in use, its correlation, in `cor`, and the same or 0
// where it is below th, in `corTh`; `progress` hears the percentage at each new row. Both maps are
// rendered afterwards. Without rows nothing is recorded.
void recalcCorrelationMaps(const QList<CorrelationRow> &rows, double th, Analyzed2DRes &cor, Analyzed2DRes &corTh,
                           const std::function<void(double perCent)> &progress = {});

#pragma once

#include "analysis/analyzecond.h"

#include <QList>

#include <functional>

class Analyzed2DRes;

// Whole-map work of the analysis panel, without widgets: combining two map
// slots window by window, capturing the shown map into a slot, and the
// per-window element correlation recomputed from the rows' maps.

enum class MapOperation { Sub, Div, Mask };

// The value of one window from the window sums of map 1 (s1) and map 2 (s2):
// Sub s1 - s2; Div s1 / s2, or 1 where s2 is 0; Mask s1 where s2 > 0, else 0.
double combineWindowSums(double s1, double s2, MapOperation op);

// Gives `out` the grid ac and records, in every cell of each of its windows,
// the combination of the two maps' window sums (cells outside a map or
// holding no value count 0, cells outside `out` are not written); a window
// where either map holds no value in any cell is left without one; then
// renders `out`. Nothing happens,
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

// Walks the grid `cor` already has and records in each window whose centre
// holds a value in the map of some row its correlation, in `cor`, and the same or 0 where it is below th, in
// `corTh`; `progress` hears the percentage at each new row. Both maps are
// rendered afterwards. Without rows nothing is recorded.
void recalcCorrelationMaps(const QList<CorrelationRow> &rows, double th, Analyzed2DRes &cor, Analyzed2DRes &corTh,
                           const std::function<void(double perCent)> &progress = {});

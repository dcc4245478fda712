#pragma once

#include "spectrum/xafsspectrum.h"

#include <QString>

// Residual absorption ("RA") at one energy: the background jump there, scaled
// by a factor, and what remains of the pre-edge background below it.
struct RaValues {
    double dMut = 0;       // post-edge less pre-edge line
    double scaledDMut = 0; // dMut times the factor
    double rest = 0;       // pre-edge line less scaledDMut
    QString refusal;       // why all three are 0 instead, when they are
};

// Reads both background lines of s at atEV (less the energy offset; the energy
// shift is not applied), extrapolating beyond their fit ranges. Values that
// would not be finite numbers (a factor or energy that is not, a Victoreen
// line at 0 eV) are refused: all three 0.
RaValues residualAbsorption(const XafsSpectrum &s, double raFactor, double atEV);

class Analyzed2DRes;

// The residual-absorption ratio map of a run from its dMut and rest maps: with
// m the smallest rest value the run recorded, ratio(x, y) = (r - m) /
// (d + (r - m)) at every pixel that both maps hold a value at; other pixels
// hold no value. Where that is 0 / 0 (or not a finite
// number) the ratio is 0 and stays out of the map's range. The ratio map is
// made afresh on its own grid: what an earlier call wrote into it is gone,
// from its range and surface sums too.
void residualAbsorptionRatio(const Analyzed2DRes &dMut, const Analyzed2DRes &rest, Analyzed2DRes &ratio);

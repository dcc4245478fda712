#pragma once

#include "analysis/analysisvalues.h"

// Feature values of one spectrum in the window from 10 eV below to 50 eV above
// the edge energy e0 (on the raw energies): the first peak of the smoothed
// absorption (the first of three strictly falling points, above the post-edge
// line and at index 2 or later), its height above the pre-edge line, and the
// first valley after it (the first of three strictly rising points more than
// elimReg eV above the peak). The lines are read at the energy less the offset.
// A spectrum that was never normalised has no smoothed curve and no features.
FeatureValue analyzeFeatureValue(const XafsSpectrum &s, double e0, double elimReg);

// The window of analyzeFeatureValue (10 eV below to 50 eV above e0, on the raw
// energies) holds a point of s.
bool featureWindowHoldsPoint(const XafsSpectrum &s, double e0);

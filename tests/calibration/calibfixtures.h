#pragma once

// Synthetic absorption edges for the calibration tests and benchmarks.

#include "spectrum/spectrum.h"

#include <cmath>

namespace calibfixtures {

constexpr double edge = 8980;      // the standard's edge, eV
constexpr double firstEnergy = 8880;
constexpr double energyStep = 1;   // one frame per eV
constexpr int frames = 200;

// mu(E) of a K edge at e0: falling pre-edge, arctan step of height 1 with a
// white line above it, gentle post-edge fall.
inline double mu(double e, double e0)
{
    const double pi = 3.14159265358979323846;
    const double d = e - e0;
    return 0.4 - 0.0004 * d + (0.5 + std::atan(d / 2) / pi) * (1 - 0.0003 * d) + 0.3 * std::exp(-(d - 4) * (d - 4) / 18);
}

// The edge at edge + shift sampled on the frames' energies.
inline Spectrum edgeSpectrum(double shift, int points = frames)
{
    Spectrum s;
    const double step = energyStep * (frames - 1) / (points - 1);
    for (int i = 0; i < points; ++i) {
        const double e = firstEnergy + i * step;
        s.append(e, mu(e, edge + shift));
    }
    return s;
}

} // namespace calibfixtures

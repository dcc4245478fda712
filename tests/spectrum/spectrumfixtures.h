#pragma once

#include "spectrum/spectrum.h"

#include <cmath>
#include <functional>

// Synthetic spectra shared by the spectrum tests.

// mu(E) sampled from `from` to `to` (inclusive) in steps of `step`.
inline Spectrum sampled(double from, double to, double step, const std::function<double(double)> &mu)
{
    Spectrum s;
    const int n = int(std::lround((to - from) / step)) + 1;
    for (int i = 0; i < n; ++i) {
        const double e = from + i * step;
        s.append(e, mu(e));
    }
    return s;
}

// 8950, 8951, ..., 9050 eV with mu 0 below 9000 and 1 from 9000 on.
inline Spectrum stepSpectrum()
{
    return sampled(8950, 9050, 1, [](double e) { return e < 9000 ? 0.0 : 1.0; });
}

// A smooth K edge at e0: falling pre-edge, arctan step of height 1 with a
// white line just above it, and a gentle post-edge fall.
inline double edgeShape(double e, double e0)
{
    const double pi = 3.14159265358979323846;
    const double step = 0.5 + std::atan((e - e0) / 2.0) / pi;
    const double whiteLine = 0.3 * std::exp(-(e - e0 - 4) * (e - e0 - 4) / 18.0);
    return 0.4 - 0.0004 * (e - e0) + step * (1 - 0.0003 * (e - e0)) + whiteLine;
}

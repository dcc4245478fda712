#pragma once

#include "analysis/analysisvalues.h"

#include <cmath>
#include <functional>
#include <random>
#include <vector>

// Synthetic spectra for the analysis engine tests.

namespace fixtures {

constexpr double pi = 3.14159265358979323846;

// mu(E) sampled from `from` in steps of `step` while E <= to (+ rounding).
inline Spectrum sampled(double from, double to, double step, const std::function<double(double)> &mu)
{
    Spectrum s;
    const int n = int(std::floor((to - from) / step + 1e-9)) + 1;
    for (int i = 0; i < n; ++i) {
        const double e = from + i * step;
        s.append(e, mu(e));
    }
    return s;
}

// A K edge at e0 with its own white line and fine structure; `kind` varies the
// shape so that references of different kinds are far from collinear.
inline double edgeMu(double e, double e0, int kind)
{
    const double d = e - e0;
    const double step = 0.5 + std::atan(d / (1.5 + 0.4 * kind)) / pi;
    const double white = (0.15 + 0.12 * kind) * std::exp(-(d - 3 - 2 * kind) * (d - 3 - 2 * kind) / (10.0 + 6 * kind));
    const double wiggle = d > 0 ? 0.05 * std::sin(d / (6.0 + 1.7 * kind) + kind) * std::exp(-d / 120) : 0.0;
    return 0.3 - 0.0003 * d + step * (1 + wiggle) + white;
}

// A normalised reference of shape `kind` over [from, to] in steps of `step`.
inline XafsSpectrum reference(int kind, double from, double to, double step, double e0 = 8980)
{
    return XafsSpectrum(sampled(from, to, step, [e0, kind](double e) { return edgeMu(e, e0 + 0.7 * kind, kind); }),
                        QStringLiteral("ref %1").arg(kind), 1, 1, 0, SuggestElm());
}

// The i-th ordinate of `curve` over the i-th stored energy of `s`, read with
// Spectrum::valueAt: the plain way to sample a reference.
inline Spectrum curveOverRaw(const XafsSpectrum &s, const Spectrum &curve)
{
    Spectrum c;
    for (qsizetype i = 0; i < s.points.size(); ++i)
        c.append(s.points.at(i).x(), i < curve.points.size() ? curve.points.at(i).y() : 0.0);
    return c;
}

// A target with the given raw energies whose pre-based curve and raw values are
// set directly (not by normalisation), so that the fits see exactly them.
inline XafsSpectrum targetOf(const std::vector<double> &energies, const std::vector<double> &raw,
                             const std::vector<double> &preBased, double dMut)
{
    XafsSpectrum t;
    t.name = QStringLiteral("target");
    for (std::size_t j = 0; j < energies.size(); ++j) {
        t.append(energies[j], raw[j]);
        t.normalized.append(energies[j], preBased[j]);
    }
    t.dMut = dMut;
    return t;
}

inline LCFRefInput refInput(const XafsSpectrum &s, double dE, bool use = true)
{
    LCFRefInput r;
    r.use = use;
    r.dE = dE;
    r.spectrum = s;
    return r;
}

} // namespace fixtures

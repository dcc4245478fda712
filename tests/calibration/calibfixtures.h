#pragma once

// Synthetic absorption edges for the calibration tests and benchmarks.

#include "image/tiffdata.h"
#include "spectrum/spectrum.h"
#include "stack/imagestack.h"

#include <cmath>
#include <functional>
#include <memory>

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

// Fills an empty I1 stack with `frames` images of width x height whose pixel
// (x, y) has its edge at edge + shiftAt(x, y) (I = 20000 exp(-mu)), and the I0
// stack with a flat 20000 at the first and last energy, between which every
// frame's I0 interpolates. 16-bit samples unless asFloat.
inline bool fillEdgeStacks(ImageStack &i1, ImageStack &i0, int width, int height,
                           const std::function<double(int, int)> &shiftAt, bool asFloat = false)
{
    const TiffData::StorageKind kind = asFloat ? TiffData::Float32 : TiffData::Tiff16;
    std::vector<double> shifts(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            shifts[size_t(y) * size_t(width) + size_t(x)] = shiftAt(x, y);
    for (int m = 0; m < frames; ++m) {
        const double e = firstEnergy + m * energyStep;
        auto img = std::make_unique<TiffData>();
        if (!img->allocate(kind, 0, width, height))
            return false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                img->setValue(x, y, 20000 * std::exp(-mu(e, edge + shifts[size_t(y) * size_t(width) + size_t(x)])));
        img->energy = e;
        i1.append(img.release());
    }
    for (const double e : {firstEnergy, firstEnergy + (frames - 1) * energyStep}) {
        auto img = std::make_unique<TiffData>();
        if (!img->allocate(kind, 0, width, height))
            return false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                img->setValue(x, y, 20000);
        img->energy = e;
        i0.append(img.release());
    }
    return true;
}

} // namespace calibfixtures

#pragma once

#include "analysis/analyzecond.h"

#include <QList>

#include <functional>

class FFT;
class StackSpectra;
class TiffData;

// How well each Fourier component of the bin spectra follows the first
// image over an analysis area: for component i, over every window, g is the
// first image's box sum and h the magnitude of component i of the window's raw
// spectrum (one box sum per image); the sums of g*g, h*h and g*h.
struct FourierCorrelation
{
    double sgg = 0;
    double shh = 0;
    double sgh = 0;
    // Sgh / sqrt(|Sgg * Shh|).
    double r() const;
};

// The sums of every component, 0 .. n - 1 (n the number of I1 images), in one walk over the area:
// each window's raw spectrum and its transform are computed once for all
// components. progress(done, total) is told the windows walked and stops the
// walk when it returns false; the result is then empty.
QList<FourierCorrelation> fourierCorrelations(const StackSpectra &spectra, const TiffData &first, int n,
                                              AnalyzeCond cond, FFT &fft,
                                              const std::function<bool(qsizetype, qsizetype)> &progress = {});

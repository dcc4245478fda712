/*
 * Builds, in one walk over an analysis area, per-component sums that compare each window's box sum
 * on the first image with the magnitude of each Fourier component of that window's raw spectrum.
 * The FFT's size is set once, before the walk starts. Windows whose centre lies off the map are
 * skipped.
 */
#include "fouriercheck.h"

#include "image/tiffdata.h"
#include "spectrum/fft.h"
#include "stack/stackspectra.h"

#include <algorithm>
#include <cmath>

double FourierCorrelation::r() const
{
    // When either sum is zero, the division gives infinity or NaN rather than a coefficient.
    return sgh / std::sqrt(std::abs(sgg * shh));
}

QList<FourierCorrelation> fourierCorrelations(const StackSpectra &spectra, const TiffData &first, int n,
                                              AnalyzeCond cond, FFT &fft, const std::function<bool(qsizetype, qsizetype)> &progress)
{
    QList<FourierCorrelation> sums(std::max(n, 0));
    if (n <= 0)
        return sums;
    fft.setSize(n);
    const qsizetype total = cond.windowCount();
    qsizetype done = 0;
    cond.start();
    do {
        // Windows centred outside the images have no spectrum to compare.
        if (!cond.centreInMap())
            continue;
        const double g = first.sumOver(spectra.binAt(cond.cx, cond.cy, cond.xw, cond.yw));
        fft.forwardY(spectra.rawSpectrumAt(cond.cx, cond.cy, cond.xw, cond.yw));
        const double *h = fft.magnitudes();
        for (int i = 0; i < n; ++i) {
            sums[i].sgh += g * h[i];
            sums[i].sgg += g * g;
            sums[i].shh += h[i] * h[i];
        }
        // Progress is asked only on every 64th counted window; a false reply discards all sums.
        if (progress && (++done & 63) == 0 && !progress(done, total))
            return {};
    } while (cond.next());
    return sums;
}

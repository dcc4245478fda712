/*
 * Owns FFTW buffers and plans for a length set by setSize. forwardY loads a spectrum's ordinates
 * and runs the forward plan, and magnitudes turns the last output into |X_k|. release is the one
 * teardown path, used by the destructor and after any failed allocation or planning step. It
 * leaves n at 0, which forwardY and magnitudes check before they touch any array.
 */
#include "spectrum/fft.h"

#include "spectrum/spectrum.h"

#include <cmath>

FFT::~FFT()
{
    release();
}

void FFT::release()
{
    if (forwardPlan)
        fftw_destroy_plan(forwardPlan);
    if (backwardPlan)
        fftw_destroy_plan(backwardPlan);
    forwardPlan = nullptr;
    backwardPlan = nullptr;
    // Each pointer is set to null after freeing, so release can run again, as setSize does on
    // failure.
    for (fftw_complex **array : {&forwardIn, &forwardOut, &backwardIn, &backwardOut}) {
        fftw_free(*array);
        *array = nullptr;
    }
    magnitude.reset();
    n = 0;
}

void FFT::setSize(int size)
{
    // A call with the same length keeps the plans, the arrays and their contents.
    if (size == n)
        return;
    release();
    if (size <= 0)
        return;

    const auto bytes = sizeof(fftw_complex) * size_t(size);
    forwardIn = static_cast<fftw_complex *>(fftw_malloc(bytes));
    forwardOut = static_cast<fftw_complex *>(fftw_malloc(bytes));
    backwardIn = static_cast<fftw_complex *>(fftw_malloc(bytes));
    backwardOut = static_cast<fftw_complex *>(fftw_malloc(bytes));
    if (!forwardIn || !forwardOut || !backwardIn || !backwardOut) {
        release();
        return;
    }
    forwardPlan = fftw_plan_dft_1d(size, forwardIn, forwardOut, FFTW_FORWARD, FFTW_ESTIMATE);
    backwardPlan = fftw_plan_dft_1d(size, backwardIn, backwardOut, FFTW_BACKWARD, FFTW_ESTIMATE);
    if (!forwardPlan || !backwardPlan) {
        release();
        return;
    }
    // Planning with FFTW_ESTIMATE leaves the arrays as they are: start from zeros
    // so that magnitudes() before any transform reads defined values.
    for (fftw_complex *array : {forwardIn, forwardOut, backwardIn, backwardOut}) {
        for (int i = 0; i < size; ++i)
            array[i][0] = array[i][1] = 0;
    }
    magnitude = std::make_unique<double[]>(size_t(size));
    // n is set last, so a failed setup leaves the length at 0, and a later call with the same size
    // tries again.
    n = size;
}

void FFT::forwardY(const Spectrum &s)
{
    if (n == 0)
        return;
    const qsizetype available = s.points.size();
    for (int i = 0; i < n; ++i) {
        // Example: with n = 8 and 5 points, entries 5 to 7 get 0; with 10 points, only the first 8
        // are used.
        forwardIn[i][0] = i < available ? s.points.at(i).y() : 0.0;
        forwardIn[i][1] = 0;
    }
    fftw_execute(forwardPlan);
}

const double *FFT::magnitudes()
{
    if (n == 0)
        return nullptr;
    // Recomputed from forwardOut on each call, so it reflects the last forwardY, or zeros right
    // after setSize.
    for (int i = 0; i < n; ++i)
        magnitude[i] = std::sqrt(forwardOut[i][0] * forwardOut[i][0] + forwardOut[i][1] * forwardOut[i][1]);
    return magnitude.get();
}

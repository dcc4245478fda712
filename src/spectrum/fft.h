#pragma once

#include <fftw3.h>

#include <memory>

class Spectrum;

// One-dimensional unnormalised complex DFT of fixed length over FFTW, for the
// magnitude spectrum of a curve's ordinates. Plans are made with FFTW_ESTIMATE
// whenever the length changes. FFTW planning is not thread-safe: keep every FFT
// object on the GUI thread.
class FFT
{
public:
    FFT() = default;
    ~FFT();
    FFT(const FFT &) = delete;
    FFT &operator=(const FFT &) = delete;

    // Destroys the plans and frees every array; the length becomes 0.
    void release();
    // Reallocates and replans for length n unless that is the current length.
    // n <= 0 releases and leaves nothing to transform.
    void setSize(int n);
    int size() const { return n; }

    // Transforms the ordinates of s: zero-padded, or cut, to the length. Does
    // nothing while no length is set.
    void forwardY(const Spectrum &s);
    // |X_k| of the last forward result, owned by this object and valid until
    // the next setSize or release; null while no length is set.
    const double *magnitudes();

private:
    int n = 0;
    fftw_complex *forwardIn = nullptr;
    fftw_complex *forwardOut = nullptr;
    fftw_complex *backwardIn = nullptr;
    fftw_complex *backwardOut = nullptr;
    fftw_plan forwardPlan = nullptr;
    fftw_plan backwardPlan = nullptr;
    std::unique_ptr<double[]> magnitude;
};

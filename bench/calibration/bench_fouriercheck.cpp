// The Fourier check of the view's tools over a 256 x 256 stack of 120
// frames with 21 x 21 windows: one walk computing each window's raw spectrum
// and transform once for all components, against the walk per component
// that recomputes them every time.

#include "calibration/fouriercheck.h"
#include "image/tiffdata.h"
#include "spectrum/fft.h"
#include "stack/imagestack.h"
#include "stack/stackspectra.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int side = 256;
constexpr int frames = 120;

struct Stack
{
    ImageStack i1;
    ImageStack i0;
    SpectrumSettings settings;
    AnalyzeCond cond;
    Stack()
    {
        for (int k = 0; k < frames; ++k) {
            auto *img = new TiffData;
            img->allocate(TiffData::Tiff16, 0, side, side);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    img->setValue(x, y, 1000 + (x * 7 + y * 13 + k * 31) % 1024);
            img->energy = 8900 + k;
            i1.append(img);
        }
        settings.imageW = side;
        settings.imageH = side;
        cond.setArea(side, side, 10, 10, QRectF(0, 0, side, side), 0, 0);
    }
};

Stack &stack()
{
    static Stack s;
    return s;
}

void BM_FourierCheckOneWalk(benchmark::State &state)
{
    Stack &s = stack();
    const StackSpectra spectra(s.i1, s.i0, s.settings);
    FFT fft;
    for (auto _ : state)
        benchmark::DoNotOptimize(fourierCorrelations(spectra, *s.i1.first(), frames, s.cond, fft));
    state.counters["windows"] = double(s.cond.windowCount());
}
BENCHMARK(BM_FourierCheckOneWalk)->Unit(benchmark::kMillisecond);

// As the check was first written: for each component a walk over every
// window, each computing the window's raw spectrum and its transform.
void BM_FourierCheckWalkPerComponent(benchmark::State &state)
{
    Stack &s = stack();
    const StackSpectra spectra(s.i1, s.i0, s.settings);
    FFT fft;
    fft.setSize(frames);
    for (auto _ : state) {
        QList<FourierCorrelation> sums(frames);
        for (int i = 0; i < frames; ++i) {
            AnalyzeCond c = s.cond;
            c.start();
            do {
                const double g = s.i1.first()->boxSum(c.cx, c.cy, c.xw, c.yw);
                fft.forwardY(spectra.rawSpectrumAt(c.cx, c.cy, c.xw, c.yw));
                const double h = fft.magnitudes()[i];
                sums[i].sgg += g * g;
                sums[i].shh += h * h;
                sums[i].sgh += g * h;
            } while (c.next());
        }
        benchmark::DoNotOptimize(sums);
    }
}
BENCHMARK(BM_FourierCheckWalkPerComponent)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();

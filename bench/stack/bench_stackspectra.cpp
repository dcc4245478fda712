// The spectrum at a point over two stacks of 200 frames of 2048 x 2048 16-bit
// images (3.2 GB of pixels), set against the literal per-pixel path, and the
// dark check's histogram pass over the same frames.

#include "image/tiffdata.h"
#include "stack/darkcheck.h"
#include "stack/imagestack.h"
#include "stack/stackspectra.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int side = 2048;
constexpr int frames = 200;

struct Stacks {
    ImageStack i1;
    ImageStack i0;
    std::vector<std::pair<int, int>> points; // random, away from the border

    Stacks()
    {
        std::vector<TiffData *> images(2 * frames);
        std::vector<std::thread> workers;
        const int threads = 8;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                for (int k = t; k < 2 * frames; k += threads) {
                    auto *img = new TiffData;
                    img->allocate(TiffData::Tiff16, 0, side, side);
                    const int base = k < frames ? 1000 : 20000;
                    for (int y = 0; y < side; ++y)
                        for (int x = 0; x < side; ++x)
                            img->setValue(x, y, base + (x * 7 + y * 13 + k * 31) % 4096);
                    img->energy = 8900 + (k % frames) * 1.0;
                    images[size_t(k)] = img;
                }
            });
        }
        for (std::thread &w : workers)
            w.join();
        for (int k = 0; k < frames; ++k) {
            i1.append(images[size_t(k)]);
            i0.append(images[size_t(frames + k)]);
        }
        std::mt19937 gen(7);
        for (int i = 0; i < 4096; ++i)
            points.emplace_back(int(20 + gen() % (side - 40)), int(20 + gen() % (side - 40)));
    }
};

const Stacks &stacks()
{
    static const Stacks s;
    return s;
}

SpectrumSettings settings()
{
    SpectrumSettings s;
    s.imageW = s.imageH = side;
    return s;
}

// The literal path: every pixel through value(), and the I0 side as the
// per-call interpolation reads it (order check over the whole stack, then
// both bracketing box sums, for every frame).
double literalBox(const TiffData *img, int x, int y, int hw, int vw)
{
    double s = 0;
    for (int j = -vw; j <= vw; ++j)
        for (int i = -hw; i <= hw; ++i)
            s += img->value(x + i, y + j);
    return s;
}

double literalI0(const QList<TiffData *> &i0, double e, int x, int y, int hw, int vw)
{
    const bool ascending = std::is_sorted(i0.cbegin(), i0.cend(),
                                          [](const TiffData *a, const TiffData *b) { return a->energy < b->energy; });
    benchmark::DoNotOptimize(ascending);
    const qsizetype n = i0.size();
    qsizetype lo = 0, hi = n - 1;
    if (e < i0.first()->energy) {
        hi = 1;
    } else if (e >= i0.last()->energy) {
        lo = n - 2;
    } else {
        while (lo + 1 < hi) {
            const qsizetype mid = (lo + hi) / 2;
            (e >= i0[mid]->energy ? lo : hi) = mid;
        }
    }
    const double e0 = i0[lo]->energy, e1 = i0[hi]->energy;
    const double s0 = literalBox(i0[lo], x, y, hw, vw), s1 = literalBox(i0[hi], x, y, hw, vw);
    return e0 == e1 ? (s0 + s1) / 2 : s0 + (e - e0) * (s1 - s0) / (e1 - e0);
}

Spectrum literalSpectrum(const Stacks &st, int x, int y, int hw, int vw)
{
    Spectrum s;
    for (const TiffData *img : st.i1) {
        const double i1 = literalBox(img, x, y, hw, vw);
        const double i0 = literalI0(st.i0.images(), img->energy, x, y, hw, vw);
        s.append(img->energy, i1 * i0 > 0 ? std::log(i0 / i1) : 1.0);
    }
    return s;
}

// Arguments: half size, and 0 for one point over and over (warm caches) or 1
// for a new random point each time (the frames' rows come from memory).
template <typename Compute>
void runSpectra(benchmark::State &state, Compute compute)
{
    const Stacks &st = stacks();
    const int half = int(state.range(0));
    const bool random = state.range(1) != 0;
    size_t i = 0;
    for (auto _ : state) {
        const auto [x, y] = random ? st.points[i++ % st.points.size()] : std::pair{side / 2, side / 2};
        benchmark::DoNotOptimize(compute(x, y, half));
    }
    const double box = double(2 * half + 1) * (2 * half + 1);
    state.counters["frames"] = frames;
    state.counters["pixel reads/s"] =
        benchmark::Counter(double(state.iterations()) * 2 * frames * box, benchmark::Counter::kIsRate);
}

void spectrumArgs(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"half", "random"})->Args({10, 0})->Args({10, 1})->Args({0, 0})->Args({0, 1});
    b->Unit(benchmark::kMicrosecond);
}

void BM_SpectrumAt(benchmark::State &state)
{
    const Stacks &st = stacks();
    const StackSpectra engine(st.i1, st.i0, settings());
    runSpectra(state, [&](int x, int y, int half) { return engine.spectrumAt(x, y, half, half); });
    // What the stacks hold per pixel: the samples and the records.
    qint64 bytes = 0;
    for (const ImageStack *stack : {&st.i1, &st.i0})
        for (const TiffData *img : *stack)
            bytes += img->pixelBytes() + qint64(sizeof(TiffData));
    state.counters["bytes/pixel"] = double(bytes) / (2.0 * frames * side * side);
}
BENCHMARK(BM_SpectrumAt)->Apply(spectrumArgs);

void BM_LiteralSpectrum(benchmark::State &state)
{
    const Stacks &st = stacks();
    runSpectra(state, [&](int x, int y, int half) { return literalSpectrum(st, x, y, half, half); });
}
BENCHMARK(BM_LiteralSpectrum)->Apply(spectrumArgs);

// The dark check's histogram of every pixel of the 200 I1 frames.
void BM_DarkHistogram(benchmark::State &state)
{
    const Stacks &st = stacks();
    for (auto _ : state)
        benchmark::DoNotOptimize(pixelHistogram(st.i1.images(), 0, 60000, 100));
    state.counters["pixels/s"] =
        benchmark::Counter(double(state.iterations()) * frames * side * side, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DarkHistogram)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Colouring a whole 2048 x 2048 picture, as on every move of a dragged colour
// marker, against a plain pass that only scales each value to a byte.

#include "render/colormap.h"
#include "render/colortables.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int side = 2048;
constexpr double vmin = 1000;
constexpr double vmax = 60000;
const ColorWindow window{GrayMode, 0.1, 0.9};
// The markers at the ends of the bar, as they stand until the user drags one.
const ColorWindow fullWindow{GrayMode, 0, 1};

template <typename T>
const std::vector<T>& picture()
{
    static const std::vector<T> values = [] {
        std::vector<T> v(size_t(side) * side);
        std::mt19937 gen(42);
        std::uniform_real_distribution<double> d(0, 65535);
        for (T& x : v)
            x = static_cast<T>(d(gen));
        return v;
    }();
    return values;
}

// The same arithmetic as the colour path, writing the scaled byte itself.
template <typename T>
void plainScale(benchmark::State& state)
{
    const std::vector<T>& values = picture<T>();
    const qsizetype stride = lineBytesOf(GrayMode, side);
    const auto buf = allocImgBuf(GrayMode, side, side);
    const double inv = 1 / (vmax - vmin);
    const double scale = 255 / (window.high - window.low);
    for (auto _ : state) {
        for (int y = 0; y < side; ++y) {
            const T* row = values.data() + size_t(y) * side;
            uchar* out = buf.get() + y * stride;
            for (int x = 0; x < side; ++x) {
                double s = ((row[x] - vmin) * inv - window.low) * scale;
                s = s > 0 ? s : 0;
                s = s < 255 ? s : 255;
                out[x] = static_cast<uchar>(s);
            }
        }
        benchmark::DoNotOptimize(buf.get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

template <typename T>
void colorize(benchmark::State& state, int mode, const ColorWindow& markers = window)
{
    const std::vector<T>& values = picture<T>();
    const qsizetype stride = lineBytesOf(mode, side);
    const auto buf = allocImgBuf(mode, side, side);
    for (auto _ : state) {
        // Built per picture, as a renderer does with the bar's current window.
        const ColorMapper mapper(ColorWindow{mode, markers.low, markers.high}, vmin, vmax);
        for (int y = 0; y < side; ++y)
            mapper.putRow(values.data() + size_t(y) * side, side, buf.get() + y * stride);
        benchmark::DoNotOptimize(buf.get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

template <typename T>
void BM_PlainScale(benchmark::State& state) { plainScale<T>(state); }
template <typename T>
void BM_ColorGray(benchmark::State& state) { colorize<T>(state, GrayMode); }
template <typename T>
void BM_ColorHeat(benchmark::State& state) { colorize<T>(state, HeatMode); }
template <typename T>
void BM_ColorGrayFullWindow(benchmark::State& state) { colorize<T>(state, GrayMode, fullWindow); }

// One value at a time with the window worked out per value, as the bar's
// putColorOfV does: fine for a few values, not for pictures.
void BM_ColorGrayPerValue(benchmark::State& state)
{
    const std::vector<double>& values = picture<double>();
    const auto buf = allocImgBuf(GrayMode, side, side);
    const double inv = 1 / (vmax - vmin);
    for (auto _ : state) {
        uchar* out = buf.get();
        for (double v : values)
            out = ColorMapper(window).put((v - vmin) * inv, out);
        benchmark::DoNotOptimize(buf.get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

} // namespace

BENCHMARK_TEMPLATE(BM_PlainScale, quint16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ColorGray, quint16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ColorHeat, quint16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ColorGrayFullWindow, quint16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PlainScale, double)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ColorGray, double)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ColorHeat, double)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ColorGrayFullWindow, double)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorGrayPerValue)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

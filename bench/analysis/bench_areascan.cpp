// The area-scan runner's own cost: windows whose computation is next to
// nothing, so what is measured is taking batches, handing results back in
// order and delivering them on the owning thread, per window.

#include "analysis/areascanrunner.h"

#include <QEventLoop>

#include <benchmark/benchmark.h>
#include "qtbenchmain.h"

namespace {

void BM_RunnerOverhead(benchmark::State &state)
{
    const int side = 1024; // a million windows
    AnalyzeCond grid;
    grid.setArea(side, side, 0, 0, QRectF(0, 0, side, side), -1, -1);
    AreaScanRunner runner;
    QEventLoop loop;
    QObject::connect(&runner, &AreaScanRunner::finished, &loop, &QEventLoop::quit);
    double sink = 0;
    for (auto _ : state) {
        runner.start<double>(
            grid, [](const ScanWindow &w) { return double(w.cx ^ w.cy); },
            [&sink](const ScanWindow &, double &&v) { sink += v; },
            {int(state.range(0)), state.range(1)});
        loop.exec();
    }
    benchmark::DoNotOptimize(sink);
    const double windows = double(state.iterations()) * double(grid.windowCount());
    // Seconds per window (printed with an SI prefix: "25n" is 25 ns).
    state.counters["s/window"] =
        benchmark::Counter(windows, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunnerOverhead)
    ->ArgNames({"workers", "batch"})
    ->Args({1, 0})
    ->Args({8, 0})
    ->Args({1, 1})
    ->Args({8, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

VK_BENCHMARK_MAIN_WITH_EVENT_LOOP()

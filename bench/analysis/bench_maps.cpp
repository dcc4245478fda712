// Result maps at full-frame size (2048 x 2048): recording every window of a
// run (setData), rendering the picture (genImg), the deglitch filters, the
// exports, and making a map anew with the memory check before it. The
// argument is the window half size: 0 records one value per pixel, 10 the
// default 21 x 21 windows.

#include "analysis/analyzed2dres.h"
#include "core/memorybudget.h"
#include "core/procstatus.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int side = 2048;

AnalyzeCond fullFrame(int half, int size = side)
{
    AnalyzeCond c;
    c.setArea(size, size, half, half, QRectF(0, 0, size, size), -1, -1);
    return c;
}

double valueAt(int x, int y)
{
    return std::sin(x * 0.01) * std::cos(y * 0.013) + 1e-4 * x;
}

void fill(Analyzed2DRes& map, const AnalyzeCond& grid)
{
    map.setAnalyzeCond(grid);
    AnalyzeCond c = grid;
    c.start();
    do
        map.setData(c.cx, c.cy, c.xw, c.yw, valueAt(c.cx, c.cy));
    while (c.next());
}

// The filters write a debug line per row of windows.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

void BM_SetDataRun(benchmark::State& state)
{
    const AnalyzeCond grid = fullFrame(int(state.range(0)));
    Analyzed2DRes map(QStringLiteral("bench"));
    map.setAnalyzeCond(grid);
    for (auto _ : state) {
        AnalyzeCond c = grid;
        c.start();
        do
            map.setData(c.cx, c.cy, c.xw, c.yw, double(c.cx + c.cy));
        while (c.next());
        benchmark::DoNotOptimize(map.data().data());
    }
    state.SetItemsProcessed(state.iterations() * grid.windowCount());
    state.counters["windows"] = double(grid.windowCount());
}

void BM_GenImg(benchmark::State& state)
{
    Analyzed2DRes map(QStringLiteral("bench"));
    fill(map, fullFrame(int(state.range(0))));
    for (auto _ : state) {
        map.genImg();
        benchmark::DoNotOptimize(map.img());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

void BM_Deglitch(benchmark::State& state)
{
    qInstallMessageHandler(quiet);
    Analyzed2DRes map(QStringLiteral("bench"));
    fill(map, fullFrame(int(state.range(0))));
    for (auto _ : state) {
        map.deglitch();
        benchmark::DoNotOptimize(map.procData().data());
    }
    qInstallMessageHandler(nullptr);
    state.SetItemsProcessed(state.iterations() * map.cond().windowCount());
}

void BM_Deglitch2(benchmark::State& state)
{
    qInstallMessageHandler(quiet);
    Analyzed2DRes map(QStringLiteral("bench"));
    fill(map, fullFrame(int(state.range(0))));
    for (auto _ : state) {
        map.deglitch2(0.5);
        benchmark::DoNotOptimize(map.procData().data());
    }
    qInstallMessageHandler(nullptr);
    state.SetItemsProcessed(state.iterations() * map.cond().windowCount());
}

void BM_TiffSamples(benchmark::State& state)
{
    Analyzed2DRes map(QStringLiteral("bench"));
    fill(map, fullFrame(int(state.range(0))));
    const bool asAnalyzed = state.range(1) != 0;
    for (auto _ : state) {
        const MapSamples s = map.tiffDataForSave(false, 0, 0, asAnalyzed);
        benchmark::DoNotOptimize(s.samples.data());
    }
    state.SetItemsProcessed(state.iterations() * (asAnalyzed ? map.cond().windowCount() : qint64(side) * side));
}

void BM_SaveAsText(benchmark::State& state)
{
    QTemporaryDir dir;
    Analyzed2DRes map(QStringLiteral("bench"));
    fill(map, fullFrame(int(state.range(0))));
    const QFileInfo file(dir.filePath(QStringLiteral("map.dat")));
    for (auto _ : state)
        benchmark::DoNotOptimize(Analyzed2DRes::saveAsText(&map, file, false, state.range(1) != 0));
    state.SetItemsProcessed(state.iterations() * map.cond().windowCount());
}

// The peak of resident memory starts again from what is resident now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A 2048² map made anew over the one the run before left, as the next run
// starts: the time, and the most resident memory it held above what the old
// map held (peak_extra_MiB).
void BM_RemakeMap(benchmark::State& state)
{
    const AnalyzeCond grid = fullFrame(0);
    Analyzed2DRes map(QStringLiteral("bench"));
    fill(map, grid);
    map.genImg();
    double peakMiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeak();
        const qint64 before = statusKb("VmRSS");
        state.ResumeTiming();
        map.setAnalyzeCond(grid);
        benchmark::DoNotOptimize(map.data().data());
        state.PauseTiming();
        peakMiB = std::max(peakMiB, double(statusKb("VmHWM") - before) / 1024.0);
        fill(map, grid);
        map.genImg();
        state.ResumeTiming();
    }
    state.counters["peak_extra_MiB"] = peakMiB;
}

// What a run's start asks of the memory: its maps weighed against the figure
// read from the system (two small files of /proc), once a run.
void BM_RunMemoryCheck(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(MemoryBudget::ask(Analyzed2DRes::bytesFor(side, side), 0).fits());
}

} // namespace

BENCHMARK(BM_SetDataRun)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenImg)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deglitch)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deglitch2)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffSamples)->Args({0, 0})->Args({10, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAsText)->Args({0, 0})->Args({0, 1})->Args({10, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemakeMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunMemoryCheck)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

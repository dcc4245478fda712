// Throughput of the energy calibration: one bin against the standard by each
// method at the panel's defaults, and the energy-shift map file written and
// read at 2048 x 2048.

#include "analysis/analyzed2dres.h"
#include "calibration/calibrationcalc.h"
#include "calibration/empfile.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A K edge at 8980 eV + shift over 200 frames of 1 eV with a white line,
// sloped backgrounds and deterministic noise of about 1 % of the jump.
Spectrum binSpectrum(double shift, unsigned seed)
{
    const double pi = 3.14159265358979323846;
    Spectrum s;
    unsigned noise = seed;
    for (int i = 0; i < 200; ++i) {
        const double e = 8880 + i;
        const double d = e - 8980 - shift;
        noise = noise * 1103515245u + 12345u;
        const double jitter = (double((noise >> 8) & 0xffff) / 65535.0 - 0.5) * 0.02;
        s.append(e, 0.4 - 0.0004 * d + (0.5 + std::atan(d / 2) / pi) * (1 - 0.0003 * d)
                        + 0.3 * std::exp(-(d - 4) * (d - 4) / 18) + jitter);
    }
    return s;
}

// Bins of a run: shifts of a few eV, each with its own noise.
std::vector<Spectrum> runBins()
{
    std::vector<Spectrum> bins;
    for (unsigned i = 0; i < 64; ++i)
        bins.push_back(binSpectrum(std::sin(i * 0.7) * 4, 1234 + i));
    return bins;
}

void BM_CalibrateBin(benchmark::State &state)
{
    CalibSettings settings; // "DEw" 20, "DEs" 1, "MinDEs" 0.1, straight lines
    settings.method = CalibMethod(state.range(0));
    const XafsSpectrum standard(binSpectrum(0, 1), QStringLiteral("std"), 1, 1, 0, SuggestElm());
    const CalibrationPlan plan(standard, settings);
    const std::vector<Spectrum> bins = runBins();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(calibrateBin(bins[i], plan));
        i = (i + 1) % bins.size();
    }
    state.counters["bins/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CalibrateBin)
    ->ArgName("innerP")
    ->Arg(int(CalibMethod::DMidx))
    ->Arg(int(CalibMethod::InnerProduct))
    ->Threads(1)
    ->Threads(4)
    ->UseRealTime();

constexpr int side = 2048;

// A smooth map of a few eV with fine structure, as a calibration leaves it.
void fillMap(Analyzed2DRes &map)
{
    AnalyzeCond c;
    c.setArea(side, side, 0, 0, QRectF(0, 0, side, side), -1, -1);
    map.setAnalyzeCond(c);
    do {
        map.setData(c.cx, c.cy, 0, 0,
                    3 * std::sin(c.cx * 0.003) - 2 * std::cos(c.cy * 0.002) + 0.01 * ((c.cx * 7 + c.cy * 13) % 17));
    } while (c.next());
    map.genImg();
}

EMPWriteInput writeInput(const Analyzed2DRes &map)
{
    EMPWriteInput in;
    in.header = empHeaderOf(map.cond(), 0, 0, 8979.42, 3.1355316);
    in.stdFileName = QStringLiteral("cu.dat");
    return in;
}

void BM_EmpWrite(benchmark::State &state)
{
    Analyzed2DRes map;
    fillMap(map);
    const EMPWriteInput in = writeInput(map);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("bench.emp"));
    qint64 bytes = 0;
    for (auto _ : state) {
        if (!saveEMPFile(name, in, map).saved())
            state.SkipWithError("not saved");
        bytes += QFileInfo(name).size();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_EmpWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmpRead(benchmark::State &state)
{
    Analyzed2DRes map;
    fillMap(map);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("bench.emp"));
    saveEMPFile(name, writeInput(map), map);
    const qint64 size = QFileInfo(name).size();
    qint64 bytes = 0;
    Analyzed2DRes back;
    for (auto _ : state) {
        if (!loadEMPFile(name, back, {}).loaded())
            state.SkipWithError("not loaded");
        bytes += size;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_EmpRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The reader and writer log each file; keep the figures readable.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

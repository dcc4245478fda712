// Throughput of the per-pixel spectrum kernels: normalisation (run once per
// pixel or bin of every 2-D analysis and calibration), the energy-shift search
// and the interpolation it is built on; and a spectrum file that never ends,
// chosen as the calibration standard.

#include "spectrum/xafsspectrum.h"
#include "support/readcount.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A K edge at 8980 eV over 8800..9300 eV with a white line, sloped
// backgrounds and deterministic noise of about 1 % of the jump.
Spectrum syntheticSpectrum(int points, double shift = 0)
{
    const double pi = 3.14159265358979323846;
    Spectrum s;
    const double step = 500.0 / (points - 1);
    unsigned noise = 12345;
    for (int i = 0; i < points; ++i) {
        const double e = 8800 + i * step;
        const double d = e - 8980 - shift;
        noise = noise * 1103515245u + 12345u;
        const double jitter = (double((noise >> 8) & 0xffff) / 65535.0 - 0.5) * 0.02;
        const double mu = 0.4 - 0.0004 * d + (0.5 + std::atan(d / 2) / pi) * (1 - 0.0003 * d)
            + 0.3 * std::exp(-(d - 4) * (d - 4) / 18) + jitter;
        s.append(e, mu);
    }
    return s;
}

const QString spectrumName = QStringLiteral("bench");

// One pixel of a 2-D run: a new spectrum built from the raw curve and normalised.
void BM_Normalize(benchmark::State &state)
{
    const Spectrum raw = syntheticSpectrum(int(state.range(0)));
    const int mode = int(state.range(1));
    for (auto _ : state) {
        XafsSpectrum x(raw, spectrumName, mode, mode, 0, SuggestElm());
        benchmark::DoNotOptimize(x.midx);
    }
    state.counters["normalisations/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Normalize)
    ->ArgNames({"points", "mode"})
    ->Args({200, VictLine::Straight})
    ->Args({500, VictLine::Straight})
    ->Args({200, VictLine::Victoreen})
    ->Args({500, VictLine::Victoreen});

// The same spectrum object normalised again (a reference whose fit mode changes).
void BM_Renormalize(benchmark::State &state)
{
    XafsSpectrum x(syntheticSpectrum(int(state.range(0))), spectrumName, 1, 1, 0, SuggestElm());
    const int mode = int(state.range(1));
    for (auto _ : state) {
        x.normalize(mode, mode);
        benchmark::DoNotOptimize(x.midx);
    }
    state.counters["normalisations/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Renormalize)
    ->ArgNames({"points", "mode"})
    ->Args({500, VictLine::Straight})
    ->Args({500, VictLine::Victoreen});

// The edge-shift map's per-pixel search with the analysis panel's defaults
// (half range 10 eV, first step 1 eV, smallest step 0.1 eV).
void BM_FindEnergyShift(benchmark::State &state)
{
    const int points = int(state.range(0));
    const XafsSpectrum ref(syntheticSpectrum(points), spectrumName, 1, 1, 0, SuggestElm());
    const XafsSpectrum s(syntheticSpectrum(points, 2.37), spectrumName, 1, 1, 0, SuggestElm());
    for (auto _ : state)
        benchmark::DoNotOptimize(s.findEnergyShift(ref, 10, 1, 0.1));
    state.counters["searches/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FindEnergyShift)->ArgName("points")->Arg(200)->Arg(500);

void BM_ValueAt(benchmark::State &state)
{
    const Spectrum s = syntheticSpectrum(int(state.range(0)));
    double x = 8800;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.valueAt(x));
        x += 0.37;
        if (x > 9300)
            x -= 500;
    }
    state.counters["calls/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ValueAt)->ArgName("points")->Arg(200)->Arg(500);

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

// A spectrum file of 20 GB whose first line never ends (a sparse file: 16 KiB
// of text, no line end, and then NUL bytes), chosen as the calibration
// standard: the reader that calib_load_std and the calibration panel's
// chooser go through, up to its refusal. Counter: the bytes it read, in MiB.
void BM_EndlessStandardLine(benchmark::State &state)
{
    const QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("endless.dat"));
    if (!writeSparseFile(name, "9809 " + QByteArray(16 * 1024, '1'), qint64(20) << 30)) {
        state.SkipWithError("cannot write a sparse file of 20 GB");
        return;
    }
    const QtMessageHandler previous = qInstallMessageHandler(dropMessage);
    qint64 bytes = 0;
    bool refused = true;
    for (auto _ : state) {
        const qint64 before = bytesReadSoFar();
        XafsSpectrum standard;
        XafsSpectrum::ReadDefects defects;
        refused = !standard.readChosenFile(name, &defects) && refused;
        bytes += bytesReadSoFar() - before;
    }
    qInstallMessageHandler(previous);
    if (!refused)
        state.SkipWithError("the file was taken");
    state.counters["MiB_read"] = double(bytes) / double(state.iterations()) / double(1 << 20);
}
BENCHMARK(BM_EndlessStandardLine)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

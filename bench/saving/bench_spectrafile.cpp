// Per-pixel spectrum files of a 256 x 256 x 120 stack with 1 x 1 windows
// (65536 spectra): the whole write, in MB/s of file written, beside the
// spectra alone, which gives the share spent computing them. CPU times are
// those of the whole process (all threads), so that MB per CPU second stays
// comparable on a shared machine; the file is formatted by up to 8 threads.

#include "image/tiffdata.h"
#include "saving/spectrafile.h"
#include "stack/imagestack.h"
#include "stack/stackspectra.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int side = 256;
constexpr int frames = 120;

struct Stacks {
    ImageStack i1;
    ImageStack i0;
    SpectrumSettings settings;

    Stacks()
    {
        for (int k = 0; k < frames; ++k) {
            const double e = 8900 + k * 2.5;
            // An edge half way up the scan, so that normalised spectra are real ones.
            const double absorb = 0.3 + (k > frames / 2 ? 0.8 : 0.0) + 0.002 * k;
            for (ImageStack *s : {&i1, &i0}) {
                auto *img = new TiffData;
                img->allocate(TiffData::Tiff16, 0, side, side);
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < side; ++x) {
                        const double beam = 30000 + (x * 7 + y * 13) % 500;
                        img->setValue(x, y, s == &i0 ? beam : beam * std::exp(-absorb - 0.001 * ((x + y + k) % 17)));
                    }
                img->energy = e;
                s->append(img);
            }
        }
        settings.imageW = settings.imageH = side;
    }
};

const Stacks &stacks()
{
    static const Stacks s;
    return s;
}

SpectraFileSpec spec(SpectraKind kind)
{
    SpectraFileSpec s;
    s.kind = kind;
    s.grid.setArea(side, side, 0, 0, QRectF(0, 0, side, side), 0, 0);
    return s;
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

void BM_SpectraFile(benchmark::State &state)
{
    qInstallMessageHandler(quiet);
    const Stacks &st = stacks();
    const StackSpectra spectra(st.i1, st.i0, st.settings);
    const SpectraFileSpec s = spec(SpectraKind(state.range(0)));
    QTemporaryDir dir;
    const QString name = dir.filePath("spectra.dat");
    const ShiftAt noShift = [](int, int) { return 0.0; };
    qint64 bytes = 0;
    for (auto _ : state) {
        if (writeSpectraFile(name, s, spectra, noShift, [](qint64, qint64) { return true; })
            != SpectraFileResult::Written)
            state.SkipWithError("not written");
        bytes += QFileInfo(name).size();
    }
    state.SetBytesProcessed(bytes);
    state.counters["MB"] = double(QFileInfo(name).size()) / 1e6;
}
BENCHMARK(BM_SpectraFile)
    ->Arg(int(SpectraKind::RawXafs))
    ->Arg(int(SpectraKind::Raw))
    ->Arg(int(SpectraKind::Normalized))
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The spectra of every window alone, built as the file writer builds them.
void BM_SpectraOnly(benchmark::State &state)
{
    const Stacks &st = stacks();
    const StackSpectra spectra(st.i1, st.i0, st.settings);
    const SpectraKind kind = SpectraKind(state.range(0));
    for (auto _ : state) {
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                if (kind == SpectraKind::Raw) {
                    benchmark::DoNotOptimize(spectra.rawSpectrumAt(x, y, 0, 0));
                } else if (kind == SpectraKind::RawXafs) {
                    benchmark::DoNotOptimize(spectra.spectrumAt(x, y, 0, 0));
                } else {
                    const XafsSpectrum xs(spectra.spectrumAt(x, y, 0, 0), "b", VictLine::Straight,
                                          VictLine::Straight, 0, {});
                    benchmark::DoNotOptimize(xs.postLocal.points.size());
                }
            }
    }
}
BENCHMARK(BM_SpectraOnly)
    ->Arg(int(SpectraKind::RawXafs))
    ->Arg(int(SpectraKind::Raw))
    ->Arg(int(SpectraKind::Normalized))
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();

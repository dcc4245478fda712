// The 2-D analysis run: every window's bin spectrum taken from the stacks,
// normalised and analysed on the run's workers, recorded into the maps in
// window order on the main thread.
//
// BM_PerPixelRun: 512 x 512 windows of one pixel (bins of one pixel) over 200
// frames, LCF on 3 references plus the mid-point edge position, on 1 to 8
// workers; points/s and points/s per worker show the scaling.
// BM_PerPixelRunReadOut: BM_PerPixelRun with the panel's read-out of the
// newest window (its fit made again, with its curve) taken at every slice, as
// the main window takes it; against BM_PerPixelRun it shows what following
// the run costs.
// BM_OnePointInFlight: the same analyses the literal way over the first 64
// rows: the spectrum made on the main thread, one point at a time sent to one
// worker thread and its answer awaited through the event loop.
// BM_Frame2048: a 2048 x 2048 frame of 200 frames with 21 x 21 windows and
// bins, LCF + edge position, on 2 and 8 workers.
// BM_AutoSaveMaps: PNG, 16-bit TIFF and text of the 8 maps of that run.

#include "analysis/analyzed2dres.h"
#include "analysis/twodrun.h"
#include "calibration/calibfixtures.h"
#include "saving/mapsave.h"
#include "stack/stackspectra.h"

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include "qtbenchmain.h"

#include <cmath>

namespace {

// Stacks whose pixel (x, y) holds a mixture of three edges, the mixture
// varying in 16 steps across the image (16-bit samples).
struct Scan
{
    ImageStack i1;
    ImageStack i0;
    std::unique_ptr<const StackSpectra> spectra;
    int side;

    static double mixMu(double e, int level)
    {
        const double a = level / 15.0;
        return (1 - a) * calibfixtures::mu(e, 8980) + a * 0.6 * calibfixtures::mu(e, 8984)
               + a * 0.4 * calibfixtures::mu(e, 8976);
    }

    explicit Scan(int n)
        : side(n)
    {
        using namespace calibfixtures;
        for (int m = 0; m < frames; ++m) {
            const double e = firstEnergy + m * energyStep;
            quint16 level[16];
            for (int k = 0; k < 16; ++k)
                level[k] = quint16(20000 * std::exp(-mixMu(e, k)));
            auto img = std::make_unique<TiffData>();
            img->allocate(TiffData::Tiff16, 0, side, side);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    img->setValue(x, y, level[(x * 16 / side + y * 16 / side) % 16]);
            img->energy = e;
            i1.append(img.release());
        }
        for (const double e : {firstEnergy, firstEnergy + (frames - 1) * energyStep}) {
            auto img = std::make_unique<TiffData>();
            img->allocate(TiffData::Tiff16, 0, side, side);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    img->setValue(x, y, 20000);
            img->energy = e;
            i0.append(img.release());
        }
        SpectrumSettings s;
        s.imageW = s.imageH = side;
        spectra = std::make_unique<const StackSpectra>(i1, i0, s);
    }
};

const Scan &scan512()
{
    static const Scan s(512);
    return s;
}

AnalysisSetup lcfAndEdge()
{
    using namespace calibfixtures;
    AnalysisSetup setup;
    setup.setRuns(AnalysisKind::Lcf, true);
    setup.setRuns(AnalysisKind::DEdge, true);
    for (int k : {0, 7, 15}) {
        Spectrum s;
        for (int m = 0; m < frames; ++m) {
            const double e = firstEnergy + m * energyStep;
            s.append(e, Scan::mixMu(e, k));
        }
        LCFRefInput r;
        r.use = true;
        r.spectrum = XafsSpectrum(s, QStringLiteral("ref"), 1, 1, 0, SuggestElm());
        setup.refs << r;
    }
    setup.lcfFrom = 8940;
    setup.lcfTo = 9060;
    return setup;
}

// The maps of an LCF + edge-position run over `cond`.
struct Maps
{
    explicit Maps(const AnalyzeCond &cond)
    {
        for (auto &m : owned)
            m.setAnalyzeCond(cond);
        for (int i = 0; i < 6; ++i)
            maps.lcf << &owned[size_t(i)];
        maps.zansa = &owned[6];
        maps.dEdge = &owned[7];
    }
    std::array<Analyzed2DRes, 8> owned;
    TwoDMaps maps;
};

TwoDRun::Request requestOver(const Scan &sc, const AnalyzeCond &cond, int bin, const Maps &maps, int workers)
{
    TwoDRun::Request r;
    r.cond = cond;
    const StackSpectra *spectra = sc.spectra.get();
    r.spectrumAt = [spectra, bin](int x, int y) {
        return XafsSpectrum(spectra->spectrumAt(x, y, bin, bin), QStringLiteral("Body-AaP-%1-%2").arg(x).arg(y), 1, 1,
                            0, SuggestElm());
    };
    r.analysis = std::make_shared<const PointAnalysis>(lcfAndEdge(), LcfKind::Lcf, PointAnalysis::ElemCorrelation{});
    r.maps = maps.maps;
    r.options.workers = workers;
    return r;
}

void runOnce(TwoDRun &run, const TwoDRun::Request &r)
{
    QEventLoop loop;
    QObject::connect(&run, &TwoDRun::ended, &loop, &QEventLoop::quit);
    run.start(r);
    loop.exec();
}

// With readOut, the newest window is read out at every slice, as the main
// window reads it for the panel.
void perPixelRun(benchmark::State &state, bool readOut)
{
    const Scan &sc = scan512();
    AnalyzeCond cond;
    cond.setArea(sc.side, sc.side, 0, 0, QRectF(0, 0, sc.side, sc.side), -1, -1);
    Maps maps(cond);
    TwoDRun run;
    const TwoDRun::Request r = requestOver(sc, cond, 0, maps, int(state.range(0)));
    qint64 readouts = 0;
    if (readOut) {
        QObject::connect(&run, &TwoDRun::recordedSome, &run, [&run, &readouts] {
            const TwoDReadout out = run.takeReadout();
            benchmark::DoNotOptimize(out.fitCurve);
            ++readouts;
        });
    }
    qint64 points = 0;
    for (auto _ : state) {
        runOnce(run, r);
        points += qint64(sc.side) * sc.side;
    }
    state.counters["points/s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
    state.counters["points/s/worker"] =
        benchmark::Counter(double(points) / double(state.range(0)), benchmark::Counter::kIsRate);
    if (readOut)
        state.counters["read-outs"] = double(readouts) / double(state.iterations());
}

void BM_PerPixelRun(benchmark::State &state)
{
    perPixelRun(state, false);
}
BENCHMARK(BM_PerPixelRun)->ArgName("workers")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_PerPixelRunReadOut(benchmark::State &state)
{
    perPixelRun(state, true);
}
BENCHMARK(BM_PerPixelRunReadOut)->ArgName("workers")->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The literal run: one point in flight, its spectrum made on the main thread.
class LiteralWorker : public QObject
{
public:
    std::shared_ptr<const PointAnalysis> analysis;
    LcfFitter fitter;
};

void BM_OnePointInFlight(benchmark::State &state)
{
    const Scan &sc = scan512();
    const int rows = 64;
    AnalyzeCond cond;
    cond.setArea(sc.side, sc.side, 0, 0, QRectF(0, 0, sc.side, rows), -1, -1);
    Maps maps(cond);
    QThread thread;
    LiteralWorker worker;
    worker.analysis = std::make_shared<const PointAnalysis>(lcfAndEdge(), LcfKind::Lcf, PointAnalysis::ElemCorrelation{});
    worker.moveToThread(&thread);
    thread.start();
    QObject main;
    KindSwitches all;
    all.fill(true);
    qint64 points = 0;
    for (auto _ : state) {
        QEventLoop loop;
        AnalyzeCond c = cond;
        c.start();
        std::function<void()> ask;
        ask = [&] {
            XafsSpectrum s(sc.spectra->spectrumAt(c.cx, c.cy, 0, 0), QStringLiteral("Body-AaP-%1-%2").arg(c.cx).arg(c.cy),
                           1, 1, 0, SuggestElm());
            QMetaObject::invokeMethod(&worker, [&, s] {
                PointValues v = worker.analysis->analyze(s, SuggestElm(), worker.fitter);
                QMetaObject::invokeMethod(&main, [&, v] {
                    recordPoint(maps.maps, all, c, c.cx, c.cy, v, 0.9);
                    ++points;
                    if (c.next())
                        ask();
                    else
                        loop.quit();
                });
            });
        };
        ask();
        loop.exec();
    }
    thread.quit();
    thread.wait();
    state.counters["points/s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OnePointInFlight)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

const Scan &scan2048()
{
    static const Scan s(2048);
    return s;
}

AnalyzeCond frameGrid()
{
    AnalyzeCond cond;
    cond.setArea(2048, 2048, 10, 10, QRectF(0, 0, 2048, 2048), -1, -1);
    return cond;
}

void BM_Frame2048(benchmark::State &state)
{
    const Scan &sc = scan2048();
    const AnalyzeCond cond = frameGrid();
    Maps maps(cond);
    TwoDRun run;
    const TwoDRun::Request r = requestOver(sc, cond, 10, maps, int(state.range(0)));
    for (auto _ : state)
        runOnce(run, r);
    state.counters["windows"] = double(cond.windowsPerRow()) * cond.windowRows();
    // What the maps hold: values, processed copy and an 8-bit picture.
    for (auto &m : maps.owned)
        m.genImg();
    double bytes = 0;
    for (auto &m : maps.owned)
        bytes += double(m.data().size_bytes() + m.procData().size_bytes()) + (m.img() ? m.img()->sizeInBytes() : 0);
    state.counters["map bytes/pixel"] = bytes / (2048.0 * 2048.0);
}
BENCHMARK(BM_Frame2048)->ArgName("workers")->Arg(2)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_AutoSaveMaps(benchmark::State &state)
{
    const AnalyzeCond cond = frameGrid();
    Maps maps(cond);
    AnalyzeCond c = cond;
    c.start();
    do {
        for (auto &m : maps.owned)
            m.setData(c.cx, c.cy, c.xw, c.yw, std::sin(c.cx * 0.01) * std::cos(c.cy * 0.02));
    } while (c.next());
    for (auto &m : maps.owned)
        m.genImg();
    QTemporaryDir dir;
    for (auto _ : state) {
        int i = 0;
        for (auto &m : maps.owned) {
            const QString base = dir.filePath(QStringLiteral("m%1").arg(i++));
            m.img()->copy(cond.iArea).save(base + QStringLiteral(".png"));
            saveMapTiff(base + QStringLiteral(".tiff"), &m, true, true, 0, 1);
            Analyzed2DRes::saveAsText(&m, QFileInfo(base + QStringLiteral(".dat")), false, true);
        }
    }
}
BENCHMARK(BM_AutoSaveMaps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

VK_BENCHMARK_MAIN_WITH_EVENT_LOOP()

// The energy calibration run through the area-scan runner: 512 x 512 bins of
// one pixel (windows of one pixel) over 200 frames of 16-bit images, by each
// method at the panel's defaults, on 1 to 8 workers. Reports bins/s and
// bins/s per worker, so the scaling from one worker to all cores shows.

#include "analysis/analyzed2dres.h"
#include "calibration/calibfixtures.h"
#include "calibration/calibrationrun.h"
#include "stack/stackspectra.h"

#include <QEventLoop>

#include <benchmark/benchmark.h>
#include "qtbenchmain.h"

#include <cmath>

namespace {

constexpr int side = 512;

struct Scan
{
    ImageStack i1;
    ImageStack i0;
    std::shared_ptr<const StackSpectra> spectra;

    Scan()
    {
        // A smooth field of a few eV with a step across the middle.
        calibfixtures::fillEdgeStacks(i1, i0, side, side, [](int x, int y) {
            return 3 * std::sin(x * 0.02) - 2 * std::cos(y * 0.015) + (x > side / 2 ? 1.5 : 0);
        });
        SpectrumSettings s;
        s.imageW = s.imageH = side;
        spectra = std::make_shared<const StackSpectra>(i1, i0, s);
    }
};

const Scan &scan()
{
    static const Scan s;
    return s;
}

void BM_CalibrationRun(benchmark::State &state)
{
    const Scan &sc = scan();
    CalibSettings settings; // "DEw" 20, "DEs" 1, "MinDEs" 0.1, straight lines
    settings.method = CalibMethod(state.range(0));
    const XafsSpectrum standard(calibfixtures::edgeSpectrum(0), QStringLiteral("std"), 1, 1, 0, SuggestElm());

    CalibrationRun::Request request;
    request.cond.setArea(side, side, 0, 0, QRectF(0, 0, side, side), -1, -1);
    request.spectra = sc.spectra;
    request.plan = std::make_shared<const CalibrationPlan>(standard, settings);
    request.options.workers = int(state.range(1));

    Analyzed2DRes map;
    CalibrationRun run(map);
    QEventLoop loop;
    QObject::connect(&run, &CalibrationRun::ended, &loop, &QEventLoop::quit);
    qint64 bins = 0;
    for (auto _ : state) {
        run.start(request);
        loop.exec();
        bins += run.stats().count();
    }
    state.counters["bins/s"] = benchmark::Counter(double(bins), benchmark::Counter::kIsRate);
    state.counters["bins/s/worker"] =
        benchmark::Counter(double(bins) / double(state.range(1)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CalibrationRun)
    ->ArgNames({"innerP", "workers"})
    ->ArgsProduct({{int(CalibMethod::DMidx), int(CalibMethod::InnerProduct)}, {1, 2, 4, 8}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

VK_BENCHMARK_MAIN_WITH_EVENT_LOOP()

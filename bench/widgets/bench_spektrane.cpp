// Painting the spectrum plot into an image, as on every mouse move over it:
// a 1000-point target with its background lines, a standard and two
// references, in each view.

#include "widgetbench.h"
#include "render/colortables.h"
#include "widgets/spektrane.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// plot.Xafs is fixed to this size, so each render fills the whole image.
constexpr int canvasW = 620;
constexpr int canvasH = 400;

// An edge at e0 over 1000 points, 0.5 eV apart, with a little ripple.
Spectrum edge(double e0, double scale)
{
    Spectrum s;
    for (int i = 0; i < 1000; ++i) {
        const double e = e0 - 200 + 0.5 * i;
        const double step = 0.5 + std::atan((e - e0) / 2) / 3.141592653589793;
        s.append(e, scale * (0.4 - 0.0004 * (e - e0) + step + 0.01 * std::sin(e)));
    }
    return s;
}

// Every spectrum made here gets straight lines, an energy shift of 2 and the default suggestion.
XafsSpectrum normalized(double e0, double scale)
{
    return XafsSpectrum(edge(e0, scale), QStringLiteral("bench"), VictLine::Straight, VictLine::Straight, 2,
                        SuggestElm());
}

struct Scene {
    Spektrane plot;
    XafsSpectrum ref1 = normalized(8995, 2);
    XafsSpectrum ref2 = normalized(9005, 0.5);
    QList<EdgeMark> rows;
    QImage image{canvasW, canvasH, QImage::Format_ARGB32_Premultiplied};

    // Standard at 8990, references at 8995 and 9005, target at 9000 and the raw curve scaled by
    // 1e5; the references are passed by address and live in the same Scene as the plot.
    Scene()
    {
        plot.Xafs->setFixedSize(canvasW, canvasH);
        plot.standard = normalized(8990, 1.5);
        plot.addSpectrum(&ref1);
        plot.addSpectrum(&ref2);
        plot.setTargetSpectrum(normalized(9000, 1));
        plot.setRawSpectrum(edge(9000, 1e5));
        plot.energyMarker = 9010;
        for (const auto& [name, eng] : {std::pair{"Fe-K", 8900.0}, {"Co-K", 8950.0}, {"Cu-K", 8979.0}})
            rows.append(EdgeMark{QString::fromLatin1(name), eng});
    }
};

// A static local, built on the first benchmark's call and then shared by all five.
Scene& scene()
{
    static Scene s;
    return s;
}

void paintPlot(benchmark::State& state, bool normalizedView, bool raw, bool fourier, bool elements)
{
    Scene& s = scene();
    s.plot.Normalized->setChecked(normalizedView);
    s.plot.ShowRaw->setChecked(raw);
    s.plot.ShowFFT->setChecked(fourier);
    // The source hands back a copy of rows on each call through the captured scene; without
    // elements it is left default-made.
    s.plot.elemRows = elements ? EdgeMarkSource([&s] { return s.rows; }) : EdgeMarkSource();
    for (auto _ : state) {
        s.plot.Xafs->render(&s.image);
        benchmark::DoNotOptimize(s.image.constBits());
    }
}

void BM_PaintNormalized(benchmark::State& state) { paintPlot(state, true, false, false, false); }
void BM_PaintMeasured(benchmark::State& state) { paintPlot(state, false, false, false, false); }
void BM_PaintMeasuredWithElements(benchmark::State& state) { paintPlot(state, false, false, false, true); }
void BM_PaintRaw(benchmark::State& state) { paintPlot(state, true, true, false, false); }
// Fourier adds to the raw case; both keep the normalised view checked.
void BM_PaintFourier(benchmark::State& state) { paintPlot(state, true, true, true, false); }

BENCHMARK(BM_PaintNormalized)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintMeasured)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintMeasuredWithElements)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintFourier)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}

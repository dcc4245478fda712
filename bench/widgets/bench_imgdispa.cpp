// Painting the image views into an image, as on every mouse move over them:
// a 2048 x 2048 record (or result map) in a 1000 x 1000 image view, fitted,
// zoomed in and zoomed out; the processed-image view with a 2048 x 2048
// colour picture; a 2048-point cross section.

#include "widgetbench.h"
#include "analysis/analyzed2dres.h"
#include "widgets/colorbar.h"
#include "render/colortables.h"
#include "widgets/crosssview.h"
#include "widgets/imgdispa.h"
#include "widgets/procdispa.h"
#include "image/tiffdata.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// With a 2048-pixel image and a 1000-pixel view, the fitted case maps the whole image onto a view
// about half its side.
constexpr int imageSide = 2048;
constexpr int viewSide = 1000;

// Fills the record with a smooth wave: sin(0.01x)·cos(0.013y) lies in -1..1, so every value lies
// in 1000..31000 (16000 all along x = 0), which are the limits set on minValue and maxValue below.
std::unique_ptr<TiffData> bigRecord()
{
    auto r = std::make_unique<TiffData>();
    r->allocate(TiffData::Tiff16, 0, imageSide, imageSide);
    for (int y = 0; y < imageSide; ++y)
        for (int x = 0; x < imageSide; ++x)
            r->setValue(x, y, 1000 + 30000 * (0.5 + 0.5 * std::sin(x * 0.01) * std::cos(y * 0.013)));
    r->minValue = 1000;
    r->maxValue = 31000;
    return r;
}

// Values sit at window centres 7, 22, ... 2047 in each direction, 15 apart and 137 per row, each
// the centre's distance from (1024, 1024), so the map rises from near 0 at the middle towards the
// corners.
std::unique_ptr<Analyzed2DRes> bigMap()
{
    auto map = std::make_unique<Analyzed2DRes>(QStringLiteral("bench"));
    AnalyzeCond c;
    c.width = imageSide;
    c.height = imageSide;
    map->setAnalyzeCond(c);
    for (int y = 7; y < imageSide; y += 15)
        for (int x = 7; x < imageSide; x += 15)
            map->setData(x, y, 7, 7, std::hypot(x - 1024.0, y - 1024.0));
    map->genImg();
    return map;
}

// One set of objects shared by all image-view benchmarks; map is made in the constructor body,
// after currentColorBar points at bar, while record is made as a member initialiser before that.
struct Scene {
    ColorBar bar;
    std::unique_ptr<TiffData> record = bigRecord();
    std::unique_ptr<Analyzed2DRes> map;
    ImgDispA view;
    QImage canvas{viewSide, viewSide, QImage::Format_ARGB32_Premultiplied};

    Scene()
    {
        currentColorBar = &bar;
        map = bigMap();
        // The view is sized like the canvas, so one render covers the whole 1000 x 1000 image.
        view.resize(viewSide, viewSide);
        view.setData(record.get());
        view.resetImageViewWindow();
    }
};

// Made on first use, dropped while the application still exists.
std::unique_ptr<Scene> theScene;

Scene& scene()
{
    if (!theScene)
        theScene = std::make_unique<Scene>();
    return *theScene;
}

// Window, overlay map, overlay switch and colour bar are set again on every call because the scene
// is shared and keeps whatever the previous benchmark left; only render inside the loop is timed.
void paintView(benchmark::State& state, const QRectF& window, bool overlay, bool withBar)
{
    Scene& s = scene();
    s.view.setViewWindow(window);
    s.view.setOverlayMap(s.map.get());
    s.view.setShowOverLayer(overlay);
    // Only the WithBar case gives the record the colour bar; every other case paints with a null
    // colorBar.
    s.record->colorBar = withBar ? &s.bar : nullptr;
    for (auto _ : state) {
        s.view.render(&s.canvas);
        benchmark::DoNotOptimize(s.canvas.constBits());
    }
}

const QRectF whole(0, 0, imageSide, imageSide);
// A 250 x 250 window from (900, 700) to (1150, 950), so 250 image pixels span the 1000-pixel view.
const QRectF zoomedIn(900, 700, 250, 250);
// Four times the image side and centred on the image's middle: -3072 + 8192 / 2 = 1024.
const QRectF zoomedOut(-3072, -3072, 8192, 8192);

void BM_ImageViewFitted(benchmark::State& state) { paintView(state, whole, false, false); }
void BM_ImageViewFittedWithBar(benchmark::State& state) { paintView(state, whole, false, true); }
void BM_ImageViewZoomedIn(benchmark::State& state) { paintView(state, zoomedIn, false, false); }
void BM_ImageViewZoomedOut(benchmark::State& state) { paintView(state, zoomedOut, false, false); }
void BM_ImageViewOverlayMap(benchmark::State& state) { paintView(state, whole, true, false); }

// The processed-image view shows a 24-bit picture stretched over the widget.
void BM_ProcViewWhole(benchmark::State& state)
{
    QImage picture(imageSide, imageSide, QImage::Format_RGB888);
    for (int y = 0; y < imageSide; ++y)
        for (int x = 0; x < imageSide; ++x)
            picture.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    // picture is declared before view, so it is destroyed after it; the picture is built once,
    // outside the timed loop.
    ProcDispA view;
    view.resize(viewSide, viewSide);
    view.setImage(&picture);
    QImage canvas(viewSide, viewSide, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

// A row profile across the whole image in the main window's strip.
void BM_CrossSectionRow(benchmark::State& state)
{
    // 2048 points at x = 0..2047 whose values swing between 0 and 2e5 around 1e5.
    Spectrum profile;
    for (int x = 0; x < imageSide; ++x)
        profile.append(x, 1e5 * (1 + std::sin(x * 0.02)));
    CrossSView view;
    view.resize(viewSide, 100);
    view.setProfile(profile);
    view.setPosition(1234);
    QImage canvas(viewSide, 100, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

BENCHMARK(BM_ImageViewFitted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageViewFittedWithBar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageViewZoomedIn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageViewZoomedOut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageViewOverlayMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcViewWhole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrossSectionRow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // This lambda runs after benchmark::Shutdown inside runWidgetBenchmarks, where its
    // QApplication is still in scope.
    return runWidgetBenchmarks(argc, argv, [] { theScene.reset(); });
}

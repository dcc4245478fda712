// Image alignment on 2048 x 2048 16-bit images: the edge image, the
// binarisation, one score, and the hill climb over a planted shift of
// (7, -4) from (0, 0).

#include "calibration/alignpicture.h"
#include "calibration/alignscore.h"
#include "calibration/procimage.h"
#include "image/tiffdata.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int side = 2048;
const QPoint planted(7, -4);

// Round hills of random size and height on a dark ground, clear of the
// frame (whose border would otherwise be an edge that holds every shift at
// (0, 0)); the image shows the scene at (x + ox, y + oy).
std::unique_ptr<TiffData> scene(int ox, int oy)
{
    struct Hill {
        double x, y, sigma, height;
    };
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> pos(300, side - 300), sig(15, 60), ht(500, 3000);
    std::vector<Hill> hills;
    for (int i = 0; i < 150; ++i)
        hills.push_back({pos(gen), pos(gen), sig(gen), ht(gen)});

    std::vector<double> plane(size_t(side) * side, 0.0);
    for (const Hill &k : hills) {
        const int r = int(4 * k.sigma);
        const int x0 = std::max(0, int(k.x) - r - ox), x1 = std::min(side, int(k.x) + r - ox);
        const int y0 = std::max(0, int(k.y) - r - oy), y1 = std::min(side, int(k.y) + r - oy);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const double dx = x + ox - k.x, dy = y + oy - k.y;
                plane[size_t(y) * side + size_t(x)] += k.height * std::exp(-(dx * dx + dy * dy) / (2 * k.sigma * k.sigma));
            }
    }
    auto img = std::make_unique<TiffData>();
    img->allocate(TiffData::Tiff16, 0, side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            img->setValue(x, y, std::round(std::min(plane[size_t(y) * side + size_t(x)], 65535.0)));
    return img;
}

struct Fixture {
    std::unique_ptr<TiffData> refImage = scene(0, 0);
    std::unique_ptr<TiffData> curImage = scene(planted.x(), planted.y());
    ProcImage refEdges = edgeImage(*refImage);
    double threshold = thresholdAtSlider(150, refEdges.min, refEdges.max);
    BinImage ref = binarize(refEdges, threshold);
    BinImage cur = binarize(edgeImage(*curImage), threshold);
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Into a fresh plane: the pages of 32 MB are mapped anew every time.
void BM_EdgeImageFresh(benchmark::State &state)
{
    const TiffData &img = *fixture().curImage;
    for (auto _ : state)
        benchmark::DoNotOptimize(edgeImage(img));
}
BENCHMARK(BM_EdgeImageFresh)->Unit(benchmark::kMillisecond);

// Into the plane of the image before, as the processor makes them.
void BM_EdgeImage(benchmark::State &state)
{
    const TiffData &img = *fixture().curImage;
    ProcImage edges;
    for (auto _ : state) {
        edgeImage(img, edges);
        benchmark::DoNotOptimize(edges.data.data());
    }
}
BENCHMARK(BM_EdgeImage)->Unit(benchmark::kMillisecond);

void BM_Binarize(benchmark::State &state)
{
    const ProcImage &edges = fixture().refEdges;
    BinImage bin;
    for (auto _ : state) {
        binarize(edges, fixture().threshold, bin);
        benchmark::DoNotOptimize(bin.data.data());
    }
}
BENCHMARK(BM_Binarize)->Unit(benchmark::kMillisecond);

void BM_Score(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(alignScore(f.ref, f.cur, QPoint(3, -1)));
}
BENCHMARK(BM_Score)->Unit(benchmark::kMillisecond);

void BM_ComparisonPicture(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(comparisonPicture(f.ref, f.cur, planted));
}
BENCHMARK(BM_ComparisonPicture)->Unit(benchmark::kMillisecond);

void BM_PlainPicture(benchmark::State &state)
{
    const ProcImage &edges = fixture().refEdges;
    for (auto _ : state)
        benchmark::DoNotOptimize(planePicture(edges, ColorWindow{HeatMode, 0, 1}));
}
BENCHMARK(BM_PlainPicture)->Unit(benchmark::kMillisecond);

void BM_ClimbPlantedShift(benchmark::State &state)
{
    const Fixture &f = fixture();
    const double start = alignScore(f.ref, f.cur, QPoint(0, 0));
    ClimbResult r;
    for (auto _ : state) {
        r = climbShift(f.ref, f.cur, QPoint(0, 0), start);
        benchmark::DoNotOptimize(r);
    }
    if (r.shift != planted) {
        const std::string where = "the climb stopped at (" + std::to_string(r.shift.x()) + ", " + std::to_string(r.shift.y()) + ")";
        state.SkipWithError(where.c_str());
    }
    state.counters["rounds"] = r.rounds;
    state.counters["score"] = r.score;
}
BENCHMARK(BM_ClimbPlantedShift)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

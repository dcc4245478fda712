// The cursor over a large stack: from a mouse move on the image view to the
// fields, the two profiles, the spectrum plot and the overlay brought up to
// date and painted; 200 frames of 2048 x 2048 with a 21 x 21 bin.

#include "image/tiffdata.h"
#include "mainwindow/body.h"
#include "quietbody.h"
#include "widgets/imgdispa.h"
#include "../widgets/widgetbench.h"

#include <memory>

namespace {

constexpr int side = 2048;
constexpr int frames = 200;

TiffData *frame(int k, double energy, int base)
{
    auto *img = new TiffData;
    img->allocate(TiffData::Tiff16, 0, side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            img->setValue(x, y, base + (x * 7 + y * 13 + k * 31) % 1024);
    img->minValue = base;
    img->maxValue = base + 1023;
    img->energy = energy;
    return img;
}

std::unique_ptr<Body> loadedBody()
{
    std::unique_ptr<Body> body = newQuietBody();
    body->resize(1400, 1000);
    body->show();
    const quint64 s1 = body->i1Requests.add(0);
    const quint64 s0 = body->i0Requests.add(0);
    for (int k = 0; k < frames; ++k) {
        body->loadedI1(frame(k, 8900 + k, 1000), k, frames, k + 1 < frames, s1);
        body->loadedI0(frame(k, 8900 + k, 5000), k, frames, k + 1 < frames, s0);
    }
    QCoreApplication::processEvents();
    return body;
}

void BM_CursorMove(benchmark::State &state)
{
    std::unique_ptr<Body> body = loadedBody();
    int k = 0;
    for (auto _ : state) {
        // A new point each time, inside the image.
        const double x = 100 + (k * 37) % 1800;
        const double y = 100 + (k * 53) % 1800;
        ++k;
        body->dispA->setRealMousePos(x, y);
        // The queued cursor work, then the paints it asked for.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    state.counters["frames"] = frames;
    state.counters["bin_pixels"] = 21 * 21;
    state.counters["target_ms"] = 5;
}
BENCHMARK(BM_CursorMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}

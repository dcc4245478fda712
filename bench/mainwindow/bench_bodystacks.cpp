// The main window with its stacks loaded: the bytes each loaded pixel costs
// with the window open, display images included, after the images came in
// with "Show Latest", were browsed one by one and all recoloured with "Set
// All"; and what one step of browsing costs, as the image left gives up its
// display image and the one shown is drawn.

#include "image/tiffdata.h"
#include "mainwindow/body.h"
#include "quietbody.h"
#include "../widgets/widgetbench.h"

#include <QFile>

#include <memory>

namespace {

constexpr int side = 1024;
constexpr int frames = 64;

std::unique_ptr<Body> newBody()
{
    return newQuietBody();
}

// Resident bytes of the process.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

TiffData *frame(int k, double energy)
{
    auto *img = new TiffData;
    img->allocate(TiffData::Tiff16, 0, side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            img->setValue(x, y, 1000 + (x * 7 + y * 13 + k * 31) % 4096);
    img->minValue = 1000;
    img->maxValue = 5095;
    img->energy = energy;
    img->fileName = QStringLiteral("frame%1.tif").arg(k);
    return img;
}

void feed(Body &body)
{
    const quint64 s1 = body.i1Requests.add(0);
    const quint64 s0 = body.i0Requests.add(0);
    for (int k = 0; k < frames; ++k) {
        body.loadedI1(frame(k, 8900 + k), k, frames, k + 1 < frames, s1);
        body.loadedI0(frame(frames + k, 8900 + k), k, frames, k + 1 < frames, s0);
    }
}

int holdingDisplayImages(const Body &body)
{
    int n = 0;
    for (const ImageStack *stack : {&body.i1Images, &body.i0Images})
        for (const TiffData *img : *stack)
            n += img->displayImage ? 1 : 0;
    return n;
}

void BM_BytesPerLoadedPixel(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<Body> body = newBody();
        body->show();
        QCoreApplication::processEvents();
        const qint64 before = residentBytes();
        feed(*body);
        for (int k = 0; k < frames; ++k)
            body->showData(k);
        body->CBar->setMarkers(0.1, 0.9);
        body->cBarUpdated();
        for (int k = frames - 1; k >= 0; --k)
            body->showData(k);
        QCoreApplication::processEvents();
        const qint64 after = residentBytes();
        const double pixels = 2.0 * frames * side * side;
        state.counters["bytes_per_pixel"] = double(after - before) / pixels;
        state.counters["stored_bytes_per_pixel"] = 2;
        state.counters["display_images_held"] = holdingDisplayImages(*body);
        body.reset();
    }
}
BENCHMARK(BM_BytesPerLoadedPixel)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BrowseStep(benchmark::State &state)
{
    std::unique_ptr<Body> body = newBody();
    feed(*body);
    int k = 0;
    for (auto _ : state) {
        body->showData(k);
        k = (k + 1) % frames;
    }
    state.counters["pixels_per_step"] = double(side) * side;
}
BENCHMARK(BM_BrowseStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}

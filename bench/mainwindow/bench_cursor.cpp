// The cursor over a large stack: from a mouse move on the image view to the
// fields, the two profiles, the spectrum plot and the overlay brought up to
// date and painted; 200 frames of 2048 x 2048 with a 21 x 21 bin. The second
// case moves it while files arrive in the data folder, as they do during a
// beamline scan.

#include "core/globals.h"
#include "image/tiffdata.h"
#include "mainwindow/body.h"
#include "quietbody.h"
#include "widgets/imgdispa.h"
#include "../widgets/widgetbench.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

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

// Files arriving in a folder, as a detector writes a scan: a frame is
// written under a temporary name and renamed when complete, one every
// `every`, next to those already there. Stops when destroyed.
class ArrivingFiles
{
public:
    ArrivingFiles(const QString &folder, int already, std::chrono::microseconds every)
        : m_dir(folder)
    {
        for (int i = 0; i < already; ++i)
            write(i);
        m_next = already;
        m_thread = std::jthread([this, every](std::stop_token stop) {
            while (!stop.stop_requested()) {
                write(m_next++);
                ++m_arrived;
                std::this_thread::sleep_for(every);
            }
        });
    }
    ~ArrivingFiles() = default; // the thread is asked to stop and joined

    qint64 arrived() const { return m_arrived; }

private:
    void write(int i) const
    {
        const QString name = m_dir.filePath(QStringLiteral("x_%1.tif").arg(i, 6, 10, QLatin1Char('0')));
        QFile part(name + QStringLiteral(".part"));
        if (part.open(QIODevice::WriteOnly))
            part.write(QByteArray(256, 'x'));
        part.close();
        QFile::rename(part.fileName(), name);
    }

    QDir m_dir;
    int m_next = 0;
    std::atomic<qint64> m_arrived = 0;
    std::jthread m_thread; // last: stopped and joined first
};

// One cursor move after another, at a new point inside the image each time.
void moveCursor(benchmark::State &state, Body &body)
{
    int k = 0;
    for (auto _ : state) {
        // A new point each time, inside the image.
        const double x = 100 + (k * 37) % 1800;
        const double y = 100 + (k * 53) % 1800;
        ++k;
        body.dispA->setRealMousePos(x, y);
        // The queued cursor work, then the paints it asked for.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
}

void BM_CursorMove(benchmark::State &state)
{
    std::unique_ptr<Body> body = loadedBody();
    moveCursor(state, *body);
    state.counters["frames"] = frames;
    state.counters["bin_pixels"] = 21 * 21;
    state.counters["target_ms"] = 5;
}
BENCHMARK(BM_CursorMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same with the window's data folder receiving a file every 10 ms, next
// to 400 that a scan has already written.
void BM_CursorMoveFilesArriving(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString oldRoot = dataRoot;
    dataRoot = folder.path();
    std::unique_ptr<Body> body = loadedBody();
    {
        const ArrivingFiles files(folder.path(), 400, std::chrono::milliseconds(10));
        moveCursor(state, *body);
        state.counters["files_arrived"] = double(files.arrived());
    }
    body.reset();
    dataRoot = oldRoot;
    state.counters["frames"] = frames;
    state.counters["bin_pixels"] = 21 * 21;
    state.counters["target_ms"] = 5;
}
BENCHMARK(BM_CursorMoveFilesArriving)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}

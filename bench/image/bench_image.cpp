// Loading camera frames and the box sums that every absorption spectrum rests
// on, on 2048 x 2048 images. The load is set against reading the same bytes
// with fread.

#include "image/errpoints.h"
#include "image/tiffdata.h"
#include "image/tiffwriter.h"
#include "render/colormap.h"
#include "support/readcount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

// Frames are 2048 x 2048, 4,194,304 pixels each, so one 16-bit frame holds 8,388,608 bytes of
// pixel data.
constexpr int side = 2048;
// The text image is kept smaller because it costs one text line per pixel: 512 x 512 gives 262,144
// lines.
constexpr int textSide = 512;

// The files are written once, into a folder that lives as long as the run.
struct Files {
    // The temporary folder is removed when it is destroyed, and Files lives in a function-local
    // static, so the files last until the process exits.
    QTemporaryDir dir;
    QString tiff16;
    QString itex16;
    QString text; // a text image of textSide x textSide pixels, one line each

    // The same random pixels are written three ways: as TIFF, as a raw file behind a 64-byte
    // header, and as text.
    Files()
    {
        std::vector<quint16> data(size_t(side) * side);
        // The fixed seed makes every run write identical files, so timings compare across runs.
        std::mt19937 gen(1);
        // Values fall in 1000 to 30999 and fit in 16 bits.
        for (quint16 &v : data)
            v = quint16(1000 + gen() % 30000);
        tiff16 = dir.filePath(QStringLiteral("frame.tif"));
        TiffWriter().writeWithExposure(tiff16, side, side, data.data(), 50);

        QByteArray itex(64, '\0');
        itex[0] = 'I';
        itex[1] = 'M';
        // Each 16-bit field holds side low byte first, so 2048 gives 0x00 then 0x08.
        itex[4] = char(side & 0xFF);
        itex[5] = char(side >> 8);
        itex[6] = char(side & 0xFF);
        itex[7] = char(side >> 8);
        itex[12] = 1; // 2 bytes a pixel
        itex[14] = 1; // one frame
        // The pixels follow the header raw, in host byte order: 2048 x 2048 x 2 = 8,388,608 bytes.
        itex.append(reinterpret_cast<const char *>(data.data()), qsizetype(data.size() * 2));
        itex16 = dir.filePath(QStringLiteral("frame.img"));
        QFile f(itex16);
        // A failed write is not reported here; it shows up later as "load failed" in loadFile.
        if (f.open(QIODevice::WriteOnly))
            f.write(itex);

        QByteArray lines = "#VOLK-CTImg 1.0\n# RANGE_X0 = 0\n# RANGE_X1 = " + QByteArray::number(textSide - 1)
                           + "\n# RANGE_Y0 = 0\n# RANGE_Y1 = " + QByteArray::number(textSide - 1) + "\n";
        // Pixel i is written as "x y value" with x = i % 512 and y = i / 512, so i = 513 gives "1
        // 1 ...". The values are the first 262,144 entries of data, scaled by 0.001 to three
        // decimals.
        for (int i = 0; i < textSide * textSide; ++i)
            lines += QByteArray::number(i % textSide) + ' ' + QByteArray::number(i / textSide) + ' '
                     + QByteArray::number(data[size_t(i)] * 0.001, 'f', 3) + '\n';
        text = dir.filePath(QStringLiteral("frame.dat"));
        QFile t(text);
        if (t.open(QIODevice::WriteOnly))
            t.write(lines);
    }
};

// The files are built once, on the first call, and every benchmark shares them.
const Files &files()
{
    static const Files f;
    return f;
}

// The bytes figure comes from the last load, so every load is taken to be the same size. For
// example, pixelBytes 8,388,608 over 2048 x 2048 pixels reports bytes/pixel as 2.
void loadFile(benchmark::State &state, const QString &name)
{
    // An empty bad-pixel list means no repair is done; BM_LoadTiff16Repair measures the repair.
    const ErrPoints none;
    qint64 bytes = 0;
    double bytesPerPixel = 0;
    for (auto _ : state) {
        // A new TiffData each iteration makes every load pay for its own allocation.
        TiffData img;
        if (!img.load(name, &none, 0)) {
            state.SkipWithError("load failed");
            return;
        }
        bytes = img.pixelBytes();
        bytesPerPixel = double(img.pixelBytes()) / (double(img.width) * img.height);
        benchmark::DoNotOptimize(img.maxValue);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["bytes/pixel"] = bytesPerPixel;
}

void BM_LoadTiff16(benchmark::State &state)
{
    loadFile(state, files().tiff16);
}
BENCHMARK(BM_LoadTiff16)->Unit(benchmark::kMillisecond);

void BM_LoadItex16(benchmark::State &state)
{
    loadFile(state, files().itex16);
}
BENCHMARK(BM_LoadItex16)->Unit(benchmark::kMillisecond);

void BM_LoadText(benchmark::State &state)
{
    loadFile(state, files().text);
}
BENCHMARK(BM_LoadText)->Unit(benchmark::kMillisecond);

// The floor: the file's bytes into fresh memory with fread.
void BM_FreadRaw(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(files().tiff16);
    // The size is read once, outside the timed loop.
    const size_t size = size_t(QFile(files().tiff16).size());
    for (auto _ : state) {
        FILE *f = std::fopen(path.constData(), "rb");
        auto *buf = static_cast<char *>(std::malloc(size));
        // If fopen or malloc fails, got stays 0, and the skip below happens after cleanup.
        const size_t got = f && buf ? std::fread(buf, 1, size, f) : 0;
        benchmark::DoNotOptimize(buf);
        // ClobberMemory makes the bytes fread wrote count as used, so the read cannot be dropped.
        benchmark::ClobberMemory();
        std::free(buf);
        if (f)
            std::fclose(f);
        // The check comes after free and fclose, so the error path leaks nothing.
        if (got != size) {
            state.SkipWithError("fread failed");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_FreadRaw)->Unit(benchmark::kMillisecond);

// One load with 20000 bad pixels repaired.
void BM_LoadTiff16Repair(benchmark::State &state)
{
    ErrPoints list;
    std::mt19937 gen(3);
    // Points are drawn at random within the image, so duplicates can occur.
    for (int i = 0; i < 20000; ++i)
        list.addPoint(QPoint(int(gen() % side), int(gen() % side)));
    list.use = true;
    for (auto _ : state) {
        TiffData img;
        if (!img.load(files().tiff16, &list, 0)) {
            state.SkipWithError("load failed");
            return;
        }
        benchmark::DoNotOptimize(img.maxValue);
    }
}
BENCHMARK(BM_LoadTiff16Repair)->Unit(benchmark::kMillisecond);

// The image is built in memory, with no file, from the given storage kind and format; its values
// fall in 0 to 29999.
std::unique_ptr<TiffData> loaded(TiffData::StorageKind kind, int format)
{
    auto img = std::make_unique<TiffData>();
    img->allocate(kind, format, side, side);
    std::mt19937 gen(2);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            img->setValue(x, y, double(gen() % 30000));
    return img;
}

// These three arrays are indexed together by range(0) and must stay in step; DenseRange(0, 2)
// below must match their length.
constexpr TiffData::StorageKind kinds[] = {TiffData::Tiff16, TiffData::Tiff32, TiffData::Tiff16};
constexpr int formats[] = {0, 2, 2};
const char *const kindNames[] = {"u16", "float", "half"};

// One 21 x 21 box in the middle of the image.
void BM_BoxSum21(benchmark::State &state)
{
    const auto img = loaded(kinds[state.range(0)], formats[state.range(0)]);
    state.SetLabel(kindNames[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(img->boxSum(side / 2, side / 2, 10, 10));
    state.counters["pixels/s"] = benchmark::Counter(double(state.iterations()) * 21 * 21, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BoxSum21)->DenseRange(0, 2);

// A whole row of 21 x 21 boxes, one centred on every pixel of row 1024.
void BM_BoxSumRow(benchmark::State &state)
{
    const auto img = loaded(kinds[state.range(0)], formats[state.range(0)]);
    state.SetLabel(kindNames[state.range(0)]);
    double pixels = 0;
    // Boxes are clipped at the left and right edges: x = 0 covers min(10, 2047) - max(-10, 0) + 1
    // = 11 columns of 21 rows, 231 pixels, while a middle box covers 441. Row 1024 is far from the
    // top and bottom, so rows are never clipped.
    for (int x = 0; x < side; ++x)
        pixels += double(std::min(x + 10, side - 1) - std::max(x - 10, 0) + 1) * 21;
    for (auto _ : state) {
        double sum = 0;
        for (int x = 0; x < side; ++x)
            sum += img->boxSum(x, side / 2, 10, 10);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["pixels/s"] = benchmark::Counter(double(state.iterations()) * pixels, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BoxSumRow)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The I0 side of a spectrum: one interpolated box sum per I1 energy, over
// an I0 stack of 120 images of 256 x 256 in load order, ascending or not.
void BM_BoxSumAtEnergy(benchmark::State &state)
{
    const bool descending = state.range(0) != 0;
    QList<TiffData *> stack;
    for (int k = 0; k < 120; ++k) {
        auto *img = new TiffData;
        img->allocate(TiffData::Tiff16, 0, 256, 256);
        // Energies run 8980 to 9099 ascending, or 9100 down to 8981 descending.
        img->energy = descending ? 9100 - k : 8980 + k;
        stack << img;
    }
    state.SetLabel(descending ? "descending" : "ascending");
    for (auto _ : state) {
        double sum = 0;
        for (int k = 0; k < 120; ++k)
            sum += boxSumAtEnergy(stack, 8980.5 + k, 128, 128, 10, 10);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["spectra/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // The images are raw pointers, so they are freed here after timing.
    deleteImages(stack);
}
BENCHMARK(BM_BoxSumAtEnergy)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The reads of a multi-frame file of 65,535 frames of 1 x 1 pixels of four
// bytes (4.3 MB), as the loader makes them: its frame count, its header once,
// then every frame. read_MB is what the process read meanwhile ("rchar" of
// /proc/self/io).
void BM_ItexTinyFrames(benchmark::State &state)
{
    // 65535 is the largest count the two-byte field at bytes 14 and 15 can hold: 0xFF, 0xFF.
    constexpr int frames = 65535;
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("tiny.his"));
    {
        QByteArray bytes(64, '\0');
        bytes[0] = 'I';
        bytes[1] = 'M';
        bytes[4] = 1;   // 1 x 1
        bytes[6] = 1;
        bytes[12] = 3;  // 4 bytes a pixel
        bytes[14] = char(frames & 0xFF);
        bytes[15] = char(frames >> 8);
        // Only the first frame shares the file header; each later frame gets 64 bytes of its own
        // first, giving 65,535 x 68 = 4,456,380 bytes.
        for (int k = 0; k < frames; ++k) {
            if (k > 0)
                bytes.append(64, '\0');
            // Frame k holds the value k, written in host byte order.
            const quint32 v = quint32(k);
            bytes.append(reinterpret_cast<const char *>(&v), 4);
        }
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the file");
            return;
        }
    }
    // Only the last iteration's count is kept; with Iterations(1) that is the one run.
    qint64 read = 0;
    for (auto _ : state) {
        const qint64 before = bytesReadSoFar();
        const int count = itexFrameCount(name);
        const ItexLayout layout = readItexLayout(name);
        // Taking the smaller count keeps the loop within frames both the header and the file
        // layout agree exist.
        const int present = std::min(layout.framesPresent(), count);
        for (int k = 0; k < present; ++k) {
            TiffData img;
            if (!img.readItexFrame(name, layout, k)) {
                state.SkipWithError("frame not read");
                return;
            }
            benchmark::DoNotOptimize(img.maxValue);
        }
        // The difference covers every read the process made, including the frame count and the
        // layout, not only the frames.
        read = bytesReadSoFar() - before;
    }
    state.counters["read_MB"] = double(read) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ItexTinyFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

// Rebuilding one display image, as every colour-bar change does per image.
void BM_DisplayImage(benchmark::State &state)
{
    auto img = loaded(TiffData::Tiff16, 0);
    img->minValue = 0;
    img->maxValue = 30000;
    const ColorWindow window{GrayMode, 0.1, 0.9};
    for (auto _ : state) {
        // Each call rebuilds displayImage from the same fixed window, so every iteration does
        // equal work.
        img->makeDisplayImage(window);
        benchmark::DoNotOptimize(img->displayImage.get());
    }
    state.counters["pixels/s"] = benchmark::Counter(double(state.iterations()) * side * side, benchmark::Counter::kIsRate);
    // The stored pixels and the display image are counted together per pixel.
    state.counters["bytes/pixel"] = double(img->pixelBytes() + img->displayImage->sizeInBytes()) / (double(side) * side);
}
BENCHMARK(BM_DisplayImage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

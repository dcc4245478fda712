#include "calibration/procimage.h"

#include "image/pixelops.h"
#include "image/tiffdata.h"

#include <algorithm>
#include <cmath>

void ProcImage::findMinMax()
{
    double lo = DBL_MAX;
    double hi = -DBL_MAX;
    for (const double v : data) {
        if (!std::isfinite(v))
            continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    min = lo;
    max = hi;
}

void ProcImage::clear()
{
    data.clear();
    width = height = 0;
    min = DBL_MAX;
    max = -DBL_MAX;
}

void BinImage::clear()
{
    data.clear();
    width = height = 0;
}

qint64 BinImage::count() const
{
    qint64 n = 0;
    for (const quint8 v : data)
        n += v;
    return n;
}

double BinImage::min() const
{
    if (data.empty())
        return 0;
    return count() == qint64(data.size()) ? 1 : 0;
}

double BinImage::max() const
{
    return count() > 0 ? 1 : 0;
}

namespace {

// The edge operator is separable: Gx is the difference of two column sums of
// three, Gy that of two row sums of three. Rows are read once into padded
// double buffers (a zero on either side, zero rows above and below the plane);
// the sums are added in the operator's own order, so the values are those of
// the nine-point formula.
template <typename T>
void edgesOf(const T *samples, int w, int h, ProcImage &out)
{
    out.clear();
    if (!samples || w <= 0 || h <= 0)
        return;
    out.width = w;
    out.height = h;
    out.data.resize(size_t(w) * size_t(h));

    const size_t pw = size_t(w) + 2;
    std::vector<double> rowBuf(3 * pw, 0.0);
    std::vector<double> sumBuf(3 * size_t(w), 0.0);
    std::vector<double> colSum(pw, 0.0);
    const std::vector<double> zeroRow(pw, 0.0);
    const std::vector<double> zeroSums(size_t(w), 0.0);

    // Padded row r of the plane and its sums of three along the row.
    auto load = [&](int r, int slot) {
        double *row = rowBuf.data() + size_t(slot) * pw;
        const T *src = samples + size_t(r) * size_t(w);
        for (int x = 0; x < w; ++x)
            row[x + 1] = pixelops::toDouble(src[x]);
        double *sums = sumBuf.data() + size_t(slot) * size_t(w);
        for (int x = 0; x < w; ++x)
            sums[x] = row[x] + row[x + 1] + row[x + 2];
    };

    int slotOf[3] = {0, 1, 2}; // slots of rows y - 1, y, y + 1
    load(0, slotOf[1]);
    if (h > 1)
        load(1, slotOf[2]);
    for (int y = 0; y < h; ++y) {
        const bool hasUp = y > 0;
        const bool hasDown = y + 1 < h;
        const double *up = hasUp ? rowBuf.data() + size_t(slotOf[0]) * pw : zeroRow.data();
        const double *mid = rowBuf.data() + size_t(slotOf[1]) * pw;
        const double *down = hasDown ? rowBuf.data() + size_t(slotOf[2]) * pw : zeroRow.data();
        const double *upSums = hasUp ? sumBuf.data() + size_t(slotOf[0]) * size_t(w) : zeroSums.data();
        const double *downSums = hasDown ? sumBuf.data() + size_t(slotOf[2]) * size_t(w) : zeroSums.data();

        for (size_t i = 0; i < pw; ++i)
            colSum[i] = up[i] + mid[i] + down[i];
        double *dst = out.data.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const double gx = colSum[size_t(x) + 2] - colSum[size_t(x)];
            const double gy = downSums[x] - upSums[x];
            const double ax = std::fabs(gx);
            const double ay = std::fabs(gy);
            dst[x] = ax < ay ? ay : ax;
        }

        // Roll the window down one row.
        const int oldUp = slotOf[0];
        slotOf[0] = slotOf[1];
        slotOf[1] = slotOf[2];
        slotOf[2] = oldUp;
        if (y + 2 < h)
            load(y + 2, slotOf[2]);
    }
    out.findMinMax();
    if (out.min > out.max) // nothing finite (a float image of NaN): a range the threshold can use
        out.min = out.max = 0;
}

} // namespace

ProcImage edgeImageOf(const double *samples, int w, int h)
{
    ProcImage out;
    edgesOf(samples, w, h, out);
    return out;
}

ProcImage edgeImage(const TiffData &image)
{
    ProcImage out;
    edgeImage(image, out);
    return out;
}

void edgeImage(const TiffData &image, ProcImage &out)
{
    out.clear();
    if (image.sampleType() == TiffData::SampleType::None || image.width <= 0 || image.height <= 0)
        return;
    // The public size must be the size of the buffer before the buffer is
    // walked with it.
    const qint64 sampleBytes = image.visitPixels([](const auto *p) { return qint64(sizeof(*p)); });
    if (image.pixelBytes() != qint64(image.width) * image.height * sampleBytes)
        return;
    image.visitPixels([&](const auto *p) { edgesOf(p, image.width, image.height, out); });
}

BinImage binarize(const ProcImage &edges, double threshold)
{
    BinImage out;
    binarize(edges, threshold, out);
    return out;
}

void binarize(const ProcImage &edges, double threshold, BinImage &out)
{
    out.width = edges.width;
    out.height = edges.height;
    out.data.resize(edges.data.size());
    const double *src = edges.data.data();
    quint8 *dst = out.data.data();
    const size_t n = edges.data.size();
    for (size_t i = 0; i < n; ++i)
        dst[i] = src[i] > threshold ? 1 : 0;
}

double thresholdAtSlider(int position, double min, double max)
{
    return double(position) / sliderSteps * (max - min) + min;
}

int sliderAtThreshold(double threshold, double min, double max)
{
    const double range = max - min;
    if (std::isnan(threshold))
        return 0;
    if (range == 0 || !std::isfinite(range))
        return threshold >= max ? sliderMax : 0;
    const double position = (threshold - min) / range * sliderSteps;
    // Decided in double, so that only a position already in range is converted.
    if (!(position > 0))
        return 0;
    if (position >= sliderMax)
        return sliderMax;
    return int(position);
}

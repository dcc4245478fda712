/*
 * Holds an image record's pixel buffer and the arithmetic over it: allocation, single-pixel
 * access, box and area sums, bad-pixel repair, the value range, and box sums interpolated across
 * images by energy. allocateStorage frees any earlier buffers, then sets the buffer, its sample
 * type and its bounds pw_/ph_ together, and each accessor checks type_ against None before
 * touching pixels_. Typed access goes through visitPixels or visitMutablePixels, which pick the
 * C++ type from type_, so one lambda body serves every sample type. Shifted coordinates become
 * stored ones by subtracting dx, dy; bad-pixel coordinates, by subtracting originX, originY.
 */
#include "tiffdata.h"

#include "core/readerlog.h"
#include "core/textitems.h"
#include "image/errpoints.h"
#include "image/pixelbox.h"
#include "image/pixelops.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

using namespace pixelops;

namespace {

// Inclusive index range clipped to [0, size - 1]; empty when lo > hi.
struct Span {
    qint64 lo;
    qint64 hi;
    bool empty() const { return lo > hi; }
};

// Example: lo = -3, hi = 5, size 4 gives {0, 3}; lo = 7, hi = 9, size 4 gives {7, 3}, which is
// empty.
Span clipped(qint64 lo, qint64 hi, int size)
{
    return {std::max<qint64>(lo, 0), std::min<qint64>(hi, qint64(size) - 1)};
}

// format follows the TIFF sample format less one (0 unsigned, 1 signed, 2 float); ITEX and Float32
// kinds ignore it, and any other format on a TIFF kind gives None, which allocateStorage refuses.
TiffData::SampleType sampleTypeOf(TiffData::StorageKind kind, int format)
{
    using ST = TiffData::SampleType;
    switch (kind) {
    case TiffData::Tiff16:
        return format == 0 ? ST::UInt16 : format == 1 ? ST::Int16 : format == 2 ? ST::Half : ST::None;
    case TiffData::Tiff32:
        return format == 0 ? ST::UInt32 : format == 1 ? ST::Int32 : format == 2 ? ST::Float : ST::None;
    case TiffData::Itex16:
        return ST::UInt16;
    case TiffData::Itex32:
        return ST::UInt32;
    case TiffData::Float32:
        return ST::Float;
    case TiffData::NoData:
        break;
    }
    return ST::None;
}

// None has 0 bytes, so a record without pixels reports pixelBytes() of 0.
int sampleBytes(TiffData::SampleType type)
{
    using ST = TiffData::SampleType;
    switch (type) {
    case ST::UInt16:
    case ST::Int16:
    case ST::Half:
        return 2;
    case ST::UInt32:
    case ST::Int32:
    case ST::Float:
        return 4;
    case ST::None:
        break;
    }
    return 0;
}

} // namespace

// Until a loader points it elsewhere, the record consults the shared global list.
TiffData::TiffData()
    : errPoints(&globalErrPoints)
{
}

TiffData::~TiffData()
{
    freeBuffers();
}

// Resets buffer, type and bounds together so that type_ None always means no pixels; kind is left
// for the caller, which sets NoData itself.
void TiffData::freeBuffers()
{
    pixels_.reset();
    type_ = SampleType::None;
    pw_ = ph_ = 0;
    displayImage.reset();
    displayBuffer.reset();
}

bool TiffData::allocate(StorageKind storageKind, int format, int w, int h)
{
    return allocateStorage(storageKind, format, w, h, true);
}

// Readers fill every byte, so they skip the zeroing.
bool TiffData::allocateStorage(StorageKind storageKind, int format, int w, int h, bool zeroed)
{
    // Freeing first means a refused or failed allocation leaves an empty record, not the previous
    // image.
    freeBuffers();
    kind = NoData;
    const SampleType type = sampleTypeOf(storageKind, format);
    // The product is taken in 64 bits before the limit check, so it cannot overflow; with at most
    // 2^28 pixels of at most 4 bytes the byte count stays within 1 GiB.
    if (type == SampleType::None || w <= 0 || h <= 0 || qint64(w) * h > maxImagePixels)
        return false;
    const size_t bytes = size_t(w) * size_t(h) * size_t(sampleBytes(type));
    void *p = zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
    if (!p)
        return false;
    pixels_.reset(p);
    type_ = type;
    // The public width and height mirror the bounds at allocation; accesses are checked against
    // pw_ and ph_.
    pw_ = width = w;
    ph_ = height = h;
    kind = storageKind;
    sampleFormat = format;
    return true;
}

bool TiffData::sizeWithinLimit(qint64 w, qint64 h, const QString &name)
{
    // Divides instead of multiplying so nothing overflows: w = h = 20000 gives 268435456 / 20000 =
    // 13421 < 20000, refused. Sizes that are not positive pass here and are left to the caller.
    if (w > 0 && h > 0 && w > maxImagePixels / h) {
        readerDebug() << "Image too large:" << w << "x" << h << "pixels, at most" << maxImagePixels << "are read" << lineHead(name);
        return false;
    }
    return true;
}

qint64 TiffData::pixelBytes() const
{
    return qint64(pw_) * ph_ * sampleBytes(type_);
}

double TiffData::value(int x, int y) const
{
    // Subtracting in 64 bits keeps x - dx from overflowing int; x = 1, dx = 2 gives xs = -1,
    // outside, so 0.
    const qint64 xs = qint64(x) - dx;
    const qint64 ys = qint64(y) - dy;
    if (type_ == SampleType::None || xs < 0 || xs >= pw_ || ys < 0 || ys >= ph_)
        return 0;
    // Row-major: the row's start is ys * pw_.
    const qint64 i = ys * pw_ + xs;
    return visitPixels([i](const auto *p) { return toDouble(p[i]); });
}

void TiffData::setValue(int x, int y, double v)
{
    const qint64 xs = qint64(x) - dx;
    const qint64 ys = qint64(y) - dy;
    if (type_ == SampleType::None || xs < 0 || xs >= pw_ || ys < 0 || ys >= ph_)
        return;
    const qint64 i = ys * pw_ + xs;
    // fromDouble turns the double into the stored sample type.
    visitMutablePixels([i, v](auto *p) { p[i] = fromDouble<std::remove_pointer_t<decltype(p)>>(v); });
}

double TiffData::boxSum(int x, int y, int hx, int hy) const
{
    return sumOver(PixelBox::bin(x, y, hx, hy));
}

double TiffData::sumOver(const PixelBox &box) const
{
    if (type_ == SampleType::None)
        return 0;
    // The box is clipped in shifted coordinates, then the shift is subtracted to index the stored
    // buffer.
    const PixelBox on = box.within(dx, dy, pw_, ph_);
    if (on.empty())
        return 0;
    return visitPixels([&](const auto *p) { return rectSum(p, pw_, on.x0 - dx, on.x1 - dx, on.y0 - dy, on.y1 - dy); });
}

QList<double> TiffData::boxSumsAlong(bool alongRow, int x, int y, int count, int hx, int hy) const
{
    // The result always has max(count, 0) entries; a box that misses the image keeps its 0.
    QList<double> sums(std::max(count, 0), 0.0);
    if (type_ == SampleType::None || count <= 0)
        return sums;
    const auto oneByOne = [&] {
        for (int i = 0; i < count; ++i)
            sums[i] = alongRow ? boxSum(int(qint64(x) + i), y, hx, hy) : boxSum(x, int(qint64(y) + i), hx, hy);
        return sums;
    };
    // In stored coordinates: the band across the line every box covers, and
    // the span along it that the boxes reach together.
    const qint64 halfAlong = std::abs(qint64(alongRow ? hx : hy));
    const qint64 halfAcross = std::abs(qint64(alongRow ? hy : hx));
    const int sizeAlong = alongRow ? pw_ : ph_;
    const qint64 first = alongRow ? qint64(x) - dx : qint64(y) - dy;
    const qint64 across = alongRow ? qint64(y) - dy : qint64(x) - dx;
    const Span band = clipped(across - halfAcross, across + halfAcross, alongRow ? ph_ : pw_);
    // Example: first = 10, count = 5, halfAlong = 2, size 100 gives reach {8, 16}.
    const Span reach = clipped(first - halfAlong, first + count - 1 + halfAlong, sizeAlong);
    if (band.empty() || reach.empty())
        return sums;
    // Running integer sums give boxSum()'s value exactly while every partial
    // sum stays below 2^53, where its double adds are exact as well.
    const double largest = type_ == SampleType::UInt16 || type_ == SampleType::Int16 ? 65536.0 : 4294967296.0;
    const double cells = double(band.hi - band.lo + 1) * double(reach.hi - reach.lo + 1);
    if (type_ == SampleType::Half || type_ == SampleType::Float || cells * largest >= 9007199254740992.0)
        return oneByOne();

    // before[k]: the sum of the band's pixels at along positions reach.lo .. reach.lo + k - 1.
    std::vector<qint64> before(std::size_t(reach.hi - reach.lo + 2), 0);
    visitPixels([&](const auto *p) {
        using T = std::remove_cv_t<std::remove_pointer_t<decltype(p)>>;
        // The lambda is compiled for every sample type; floating types never get here after the
        // check above, and this guard keeps them from being compiled into integer sums.
        if constexpr (!isFloating<T>) {
            // Along a row: each band row adds its samples into per-position totals, which one pass
            // then turns into prefix sums.
            if (alongRow) {
                for (qint64 r = band.lo; r <= band.hi; ++r) {
                    const T *row = p + r * pw_ + reach.lo;
                    for (qint64 k = 0; k <= reach.hi - reach.lo; ++k)
                        before[k + 1] += row[k];
                }
                for (std::size_t k = 1; k < before.size(); ++k)
                    before[k] += before[k - 1];
            } else {
                // Along a column: each stored row in the reach adds its band columns' total to the
                // running prefix.
                for (qint64 r = reach.lo; r <= reach.hi; ++r) {
                    const T *row = p + r * pw_;
                    qint64 s = 0;
                    for (qint64 c = band.lo; c <= band.hi; ++c)
                        s += row[c];
                    before[r - reach.lo + 1] = before[r - reach.lo] + s;
                }
            }
        }
    });
    for (int i = 0; i < count; ++i) {
        const qint64 centre = first + i;
        // Each box lies inside reach, so both indices are in range. Example: reach {8, 16}, centre
        // 10, half 2 gives box {8, 12}, sum before[5] - before[0].
        const Span box = clipped(centre - halfAlong, centre + halfAlong, sizeAlong);
        if (!box.empty())
            sums[i] = double(before[box.hi - reach.lo + 1] - before[box.lo - reach.lo]);
    }
    return sums;
}

double TiffData::areaMean(const QRectF &area) const
{
    if (type_ == SampleType::None)
        return 0;
    const PixelBox on = PixelBox::area(area).within(dx, dy, pw_, ph_);
    // The mean divides by the count of clipped pixels only, so pixels off the image do not dilute
    // it.
    return on.empty() ? 0.0 : sumOver(on) / on.count();
}

double TiffData::neighbourMean(int x, int y) const
{
    if (type_ == SampleType::None)
        return 0;
    // The list is passed on only while its use flag is set.
    const ErrPoints *bad = errPoints && errPoints->use ? errPoints : nullptr;
    const qint64 xs = qint64(x) - dx;
    const qint64 ys = qint64(y) - dy;
    return visitPixels(
        [&](const auto *p) { return pixelops::neighbourMean(p, pw_, ph_, xs, ys, originX, originY, bad); });
}

void TiffData::repairErrPoints()
{
    if (type_ == SampleType::None || !errPoints)
        return;
    const ErrPoints &list = *errPoints;
    const ErrPoints *bad = list.use ? &list : nullptr;
    visitMutablePixels([&](auto *p) {
        using T = std::remove_pointer_t<decltype(p)>;
        for (const QPoint &pt : list.points()) {
            // Listed points are detector coordinates: the origin, not the shift, takes them to
            // stored ones.
            const qint64 x = qint64(pt.x()) - originX;
            const qint64 y = qint64(pt.y()) - originY;
            if (x < 0 || x >= pw_ || y < 0 || y >= ph_)
                continue;
            // Points are repaired in place in list order, so a later point's mean may read an
            // earlier point's repaired value.
            p[y * pw_ + x] = fromDouble<T>(pixelops::neighbourMean<T>(p, pw_, ph_, x, y, originX, originY, bad));
        }
    });
}

// Returns false so that a reader can end with return failRead().
bool TiffData::failRead()
{
    freeBuffers();
    kind = NoData;
    return false;
}

void TiffData::findMinMax()
{
    // Without a buffer the range stays DBL_MAX .. -DBL_MAX.
    minValue = DBL_MAX;
    maxValue = -DBL_MAX;
    if (type_ == SampleType::None)
        return;
    double lo = 0, hi = 0;
    const qint64 n = qint64(pw_) * ph_;
    // An image without a single finite value gets the range 0..0, so that
    // nothing downstream scales by infinities.
    if (!visitPixels([&](const auto *p) { return finiteRange(p, n, lo, hi); }))
        lo = hi = 0;
    minValue = lo;
    maxValue = hi;
}

namespace {

// The interpolation over n images that at(i) hands out in ascending order.
template <typename At>
double interpolatedBoxSum(qsizetype n, At at, double e, int x, int y, int hx, int hy)
{
    if (n == 0)
        return 1;
    if (n == 1)
        return at(0)->boxSum(x, y, hx, hy);
    qsizetype lo, hi;
    // Below the first energy and at or beyond the last, the two end images extrapolate.
    if (e < at(0)->energy) {
        lo = 0;
        hi = 1;
    } else if (e >= at(n - 1)->energy) {
        lo = n - 2;
        hi = n - 1;
    } else {
        lo = 0;
        hi = n - 1;
        // Keeps energy(lo) <= e < energy(hi). Energies 10, 20, 30 and e = 25: mid = 1, 25 >= 20,
        // so lo = 1, hi = 2, and the result lies halfway between their sums.
        while (lo + 1 < hi) {
            const qsizetype mid = (lo + hi) / 2;
            if (e >= at(mid)->energy)
                lo = mid;
            else
                hi = mid;
        }
    }
    const double e0 = at(lo)->energy;
    const double e1 = at(hi)->energy;
    const double s0 = at(lo)->boxSum(x, y, hx, hy);
    const double s1 = at(hi)->boxSum(x, y, hx, hy);
    // Two images at the same energy would divide by zero; their mean is taken instead.
    if (e0 == e1)
        return (s0 + s1) / 2;
    return s0 + (e - e0) * (s1 - s0) / (e1 - e0);
}

} // namespace

double boxSumAtEnergyInOrder(const QList<TiffData *> &ascending, double e, int x, int y, int hx, int hy)
{
    return interpolatedBoxSum(
        ascending.size(), [&](qsizetype i) { return ascending.at(i); }, e, x, y, hx, hy);
}

// Strictly less, so stable_sort keeps images of equal energy in their given order.
static bool lowerEnergy(const TiffData *a, const TiffData *b)
{
    return a->energy < b->energy;
}

QList<TiffData *> sortedByEnergy(const QList<TiffData *> &images)
{
    QList<TiffData *> sorted = images;
    std::stable_sort(sorted.begin(), sorted.end(), lowerEnergy);
    return sorted;
}

double boxSumAtEnergy(const QList<TiffData *> &images, double e, int x, int y, int hx, int hy)
{
    // An empty list counts as sorted and yields 1 through the in-order path.
    if (std::is_sorted(images.cbegin(), images.cend(), lowerEnergy))
        return boxSumAtEnergyInOrder(images, e, x, y, hx, hy);
    // A scan that runs down in energy is read from its end, without a sort.
    const qsizetype n = images.size();
    const auto notFalling = [](const TiffData *a, const TiffData *b) { return a->energy <= b->energy; };
    // No adjacent pair with a <= b means energies strictly fall; equal neighbours go to the sorted
    // copy instead.
    if (std::adjacent_find(images.cbegin(), images.cend(), notFalling) == images.cend())
        return interpolatedBoxSum(
            n, [&](qsizetype i) { return images.at(n - 1 - i); }, e, x, y, hx, hy);
    return boxSumAtEnergyInOrder(sortedByEnergy(images), e, x, y, hx, hy);
}

void deleteImages(QList<TiffData *> &images)
{
    // The records are deleted and the list emptied, so it holds no dangling pointers.
    qDeleteAll(images);
    images.clear();
}

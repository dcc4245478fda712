/*
 * Builds the dark-check outputs from a series of images: a histogram of every pixel value over all
 * images, and the detector pixels that stay above the threshold in each image, compared both ways
 * with a bad-pixel list. HistogramPass adds one image at a time into a shared counter list.
 * darkCheck runs it over every image, then narrows the first image's hot pixels image by image,
 * reporting progress twice per image. It returns the file texts, which writeDarkCheckFiles writes
 * as one set.
 */
#include "darkcheck.h"

#include "core/savefile.h"
#include "core/textitems.h"
#include "image/errpoints.h"
#include "image/pixelops.h"
#include "image/tiffdata.h"

#include <QDebug>
#include <QDir>
#include <QLocale>
#include <QPoint>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <type_traits>
#include <vector>

int histogramIndex(double v, double min, double max, int bins)
{
    // Example with min 0, max 60000 and 100 bins: 30000 gives t = 50 and counter 50, 60000 gives
    // counter 100, and -5 gives counter 0.
    const double t = double(bins) * (v - min) / (max - min);
    // Written as a negation so that a NaN t, which fails every comparison, also lands in counter
    // 0.
    if (!(t >= 0))
        return 0;
    if (t >= double(bins))
        return bins;
    return int(t);
}

namespace {

// Inclusive-exclusive range of stored indices that a shifted read of
// [0, size) reaches.
struct Visible {
    qint64 lo;
    qint64 hi;
    // A shift at least as large as the size leaves hi at or below lo, which counts as nothing.
    qint64 count() const { return std::max<qint64>(hi - lo, 0); }
};

Visible visible(int size, int shift)
{
    // Example: size 100 and shift 3 give [0, 97), 97 indices; shift -3 gives [3, 100).
    return {std::max<qint64>(0, -qint64(shift)), std::min<qint64>(size, qint64(size) - shift)};
}

// The value of a 16-bit sample stored with these bits.
template <typename T>
double valueOfBits(quint16 bits)
{
    // memcpy reads the two stored bytes as a T without breaking aliasing rules, whatever 2-byte
    // type T is.
    static_assert(sizeof(T) == sizeof bits && std::is_trivially_copyable_v<T>);
    T v;
    std::memcpy(static_cast<void *>(&v), &bits, sizeof bits);
    return pixelops::toDouble(v);
}

// Histogram of one image. 16-bit samples are counted by their bits first, in
// a table that stays in cache, and each distinct value is binned once; wider
// samples are binned one by one.
class HistogramPass
{
public:
    // counts must hold bins + 1 counters, since histogramIndex returns 0 to bins. The list is held
    // by reference and must outlive the pass.
    HistogramPass(QList<qint64> &counts, double min, double max, int bins)
        : counts_(counts)
        , min_(min)
        , max_(max)
        , bins_(bins)
    {
    }

    void add(const TiffData &img)
    {
        // Negative sizes count as 0 pixels.
        const qint64 all = qint64(std::max(img.width, 0)) * std::max(img.height, 0);
        const Visible xs = visible(img.width, img.dx);
        const Visible ys = visible(img.height, img.dy);
        // The typed pass walks width x height samples: only when that is the buffer.
        const qint64 sampleBytes = img.visitPixels([](const auto *p) { return qint64(sizeof(*p)); });
        // The sample type must be known, the image non-empty and the buffer exactly width x height
        // samples before the typed pass may index it as a grid.
        const bool typed = img.sampleType() != TiffData::SampleType::None && all > 0
                           && img.pixelBytes() == all * sampleBytes;
        qint64 counted = 0;
        // A typed image whose shift leaves no visible pixel counts nothing here, so all its pixels
        // go to the counter of 0 below.
        if (typed && xs.count() > 0 && ys.count() > 0) {
            img.visitPixels([&](const auto *p) { addRegion(p, img.width, xs, ys); });
            counted = xs.count() * ys.count();
        } else if (!typed) {
            // Not a plain image buffer: read as value() does, pixel by pixel.
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x)
                    ++counts_[histogramIndex(img.value(x, y), min_, max_, bins_)];
            // Returns early, so the value() pass, which already read every pixel, does not also
            // add the uncovered ones.
            return;
        }
        // Pixels that the shift uncovers read as 0.
        counts_[histogramIndex(0, min_, max_, bins_)] += all - counted;
    }

private:
    template <typename T>
    void addRegion(const T *p, int stride, Visible xs, Visible ys)
    {
        // 2-byte samples have at most 65536 distinct bit patterns, so they go through the table;
        // wider ones are binned directly.
        if constexpr (sizeof(T) == 2) {
            countBits(p, stride, xs, ys);
        } else {
            for (qint64 y = ys.lo; y < ys.hi; ++y) {
                const T *r = p + y * stride;
                for (qint64 x = xs.lo; x < xs.hi; ++x)
                    ++counts_[histogramIndex(pixelops::toDouble(r[x]), min_, max_, bins_)];
            }
        }
    }

    template <typename T>
    void countBits(const T *p, int stride, Visible xs, Visible ys)
    {
        // One 32-bit counter per bit pattern, cleared at each image.
        table_.assign(size_t(65536), 0);
        qint64 inTable = 0;
        for (qint64 y = ys.lo; y < ys.hi; ++y) {
            // The counters hold 32 bits: folded before they could overflow.
            if (inTable + xs.count() > qint64(UINT32_MAX)) {
                foldBits<T>();
                inTable = 0;
            }
            // The row is read as raw 16-bit patterns that index the table directly.
            const auto *r = reinterpret_cast<const quint16 *>(p + y * stride);
            for (qint64 x = xs.lo; x < xs.hi; ++x)
                ++table_[r[x]];
            inTable += xs.count();
        }
        // Adds what the last rows counted.
        foldBits<T>();
    }

    // Adds the table's counts into the histogram, each distinct value binned once.
    template <typename T>
    void foldBits()
    {
        for (size_t bits = 0; bits < table_.size(); ++bits) {
            if (table_[bits] == 0)
                continue;
            counts_[histogramIndex(valueOfBits<T>(quint16(bits)), min_, max_, bins_)] += table_[bits];
            // Each entry is cleared as it is added, so the next fold starts from an empty table.
            table_[bits] = 0;
        }
    }

    QList<qint64> &counts_;
    double min_;
    double max_;
    int bins_;
    std::vector<quint32> table_;
};

// Six significant digits, as the histogram edges and hot-pixel sums are written.
QByteArray number6(double v)
{
    return QByteArray::number(v, 'g', 6);
}

QByteArray shortest(double v)
{
    // The fewest digits that read back as the same double. The result is ASCII, so toLatin1 loses
    // nothing.
    return QString::number(v, 'g', QLocale::FloatingPointShortest).toLatin1();
}

// A pixel in detector coordinates, as a bad-pixel list names it.
// Origins are 16-bit and sizes bounded: the coordinates fit an int.
struct HotPixel {
    int x;
    int y;
    // The pixel's values summed over every image in which it has stayed hot so far.
    double sum;
};

// The value of the detector pixel (x, y) in an image: its stored pixel, the
// alignment shift aside (a hot pixel is the detector's, not the sample's);
// 0 off the image.
double detectorValue(const TiffData &img, int x, int y)
{
    // Computed in 64 bits so that adding the origin and shift cannot overflow an int.
    const qint64 sx = x - img.originX + img.dx;
    const qint64 sy = y - img.originY + img.dy;
    // A position outside the int range reads as 0.
    if (sx < INT_MIN || sx > INT_MAX || sy < INT_MIN || sy > INT_MAX)
        return 0;
    return img.value(int(sx), int(sy));
}

} // namespace

QList<qint64> pixelHistogram(const QList<TiffData *> &images, double min, double max, int bins)
{
    // Bins below 0 become 0. That leaves one counter, and histogramIndex then puts every value
    // into it.
    QList<qint64> counts(qsizetype(std::max(bins, 0)) + 1, 0);
    HistogramPass pass(counts, min, max, std::max(bins, 0));
    for (const TiffData *img : images)
        pass.add(*img);
    return counts;
}

DarkCheckResult darkCheck(const QList<TiffData *> &images, const DarkCheckSettings &settings,
                          const ErrPoints &errPoints, const DarkCheckProgress &progress)
{
    DarkCheckResult result;
    // Without images the status stays NoImages and there are no files.
    if (images.isEmpty())
        return result;
    const int bins = std::max(settings.histgBins, 0);
    // Refused before the counters are allocated.
    if (bins > maxHistogramBins) {
        qDebug() << "dark check:" << bins << "histogram bins are more than" << maxHistogramBins;
        result.status = DarkCheckResult::Refused;
        return result;
    }
    // Two steps per image: its histogram pass and its hot-pixel pass.
    const qsizetype total = 2 * images.size();
    qsizetype done = 0;
    // done is incremented before the call, so the callback sees 1 to total.
    const auto goOn = [&] { return !progress || progress(++done, total); };
    const auto cancelled = [&] {
        result.status = DarkCheckResult::Cancelled;
        return result;
    };

    const double min = 0;
    const double max = settings.histgMax;
    QList<qint64> counts(qsizetype(bins) + 1, 0);
    HistogramPass pass(counts, min, max, bins);
    for (const TiffData *img : images) {
        pass.add(*img);
        if (!goOn())
            return cancelled();
    }
    QByteArray hg = "# min, max = (" + shortest(min) + ", " + shortest(max) + ")  bins = " + QByteArray::number(bins)
                    + "\n";
    // Example: max 60000 and 100 bins give a step of 600; row 50 shows the edge 30000.
    const double step = (max - min) / bins;
    double edge = min;
    // One row per counter with its lower edge. The last row, bins, holds the values at or above
    // max.
    for (int i = 0; i <= bins; ++i) {
        hg += QByteArray::number(i) + '\t' + number6(edge) + '\t' + QByteArray::number(counts[i]) + '\n';
        edge += step;
    }

    // Pixels hot in the first image, kept while they stay hot in every further one.
    const TiffData &first = *images.first();
    const double th = settings.darkTh;
    std::vector<HotPixel> hot;
    for (int y = 0; y < first.height; ++y) {
        for (int x = 0; x < first.width; ++x) {
            // Stored positions are turned into detector positions, and detectorValue applies the
            // shift back, so that the shift leaves each detector pixel's own value in place.
            const int detX = x + first.originX;
            const int detY = y + first.originY;
            const double v = detectorValue(first, detX, detY);
            // Strictly above the threshold; a NaN value is never hot.
            if (v > th)
                hot.push_back({detX, detY, v});
        }
    }
    // kept[0] counts the pixels hot in the first image; kept[i] counts those still hot after image
    // i.
    QList<qsizetype> kept{qsizetype(hot.size())};
    if (!goOn())
        return cancelled();
    for (qsizetype i = 1; i < images.size(); ++i) {
        const TiffData &img = *images.at(i);
        // Drops the pixels not above th in this image and adds this image's value to the sum of
        // those kept.
        const auto cold = std::remove_if(hot.begin(), hot.end(), [&](HotPixel &p) {
            const double v = detectorValue(img, p.x, p.y);
            if (!(v > th))
                return true;
            p.sum += v;
            return false;
        });
        hot.erase(cold, hot.end());
        kept.append(qsizetype(hot.size()));
        if (!goOn())
            return cancelled();
    }

    // Done is set before the empty check, so a result with no surviving pixel carries the
    // histogram alone.
    result.status = DarkCheckResult::Done;
    result.files.append({QStringLiteral("dark-hg-all.dat"), hg});
    if (hot.empty())
        return result;

    // The size comes from the first image only.
    QByteArray points = "# Size " + QByteArray::number(first.width) + '\t' + QByteArray::number(first.height) + '\n';
    QByteArray nums;
    QByteArray onlyInPs1;
    QByteArray onlyInErrPs;
    QSet<QPoint> hotSet;
    hotSet.reserve(qsizetype(hot.size()));
    for (const HotPixel &p : hot) {
        const QByteArray xy = QByteArray::number(p.x) + '\t' + QByteArray::number(p.y);
        points += xy + '\t' + number6(p.sum) + '\n';
        // The hot pixels that the bad-pixel list lacks.
        if (!errPoints.contains(p.x, p.y))
            onlyInPs1 += xy + '\n';
        hotSet.insert(QPoint(p.x, p.y));
    }
    for (qsizetype i = 0; i < kept.size(); ++i)
        nums += QByteArray::number(i) + '\t' + QByteArray::number(kept[i]) + '\n';
    // The reverse: entries of the bad-pixel list that did not stay hot, looked up in hotSet.
    for (const QPoint &p : errPoints.points()) {
        if (!hotSet.contains(p))
            onlyInErrPs += QByteArray::number(p.x()) + '\t' + QByteArray::number(p.y()) + '\n';
    }
    // The histogram stays first and these four follow it; histogramOnly tells the cases apart by
    // the file count.
    result.files.append({QStringLiteral("dark-allDarkPoints.dat"), points});
    result.files.append({QStringLiteral("dark-allDarkPointNums.dat"), nums});
    result.files.append({QStringLiteral("dark-allDarkPoints-onlyInPs1.dat"), onlyInPs1});
    result.files.append({QStringLiteral("dark-allDarkPoints-onlyInErrPs.dat"), onlyInErrPs});
    return result;
}

SetWritten writeDarkCheckFiles(const DarkCheckResult &result, const QString &folder)
{
    const QDir dir(folder);
    QList<WholeFile> set;
    for (const auto &[name, bytes] : result.files)
        set.append({dir.filePath(name), bytes, QIODevice::Text});
    const SetWritten written = writeWholeSet(set);
    // Each path that was not written gets a debug line.
    for (const QString &path : written.unwritten)
        qDebug() << "dark check: cannot write" << lineHead(path);
    return written;
}

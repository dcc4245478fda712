/*
 * Builds the scatter and density pictures of feature-value points. fvPlacement maps each point's
 * height onto a column and its gap onto a row, and pixelIndex turns those into integer pixels. The
 * density picture adds a kernel around every point into double sums, tracking the largest sum,
 * then colours each pixel from its sum.
 */
#include "analysis/fvimages.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Position along one axis of value v over lo..hi, where lo lands on the
// first pixel and hi on the last (not one past it, where the extremes would
// fall off the picture); the middle for a zero or unusable range.
double axisPosition(double v, double lo, double hi)
{
    if (!std::isfinite(v))
        return notANumber;
    const double range = hi - lo;
    if (!std::isfinite(range) || range == 0)
        return fvImageSize / 2.0;
    // With size 512, v = lo gives 0 and v = hi gives 511. A v halfway gives 255.5, truncated to
    // 255.
    return (fvImageSize - 1) * (v - lo) / range;
}

QImage emptyPicture()
{
    QImage img(fvImageSize, fvImageSize, QImage::Format_ARGB32);
    img.fill(QColor(255, 255, 255, 0));
    return img;
}

double gapAt(const FVStats &stats, qsizetype i)
{
    // A point without a matching gap takes gap 0.
    return i < stats.gaps.size() ? stats.gaps[i] : 0.0;
}

// The truncated index of a position known to lie within `reach` pixels of the
// picture; nothing when it lies farther out or is not a number.
std::optional<int> pixelIndex(double pos, int reach)
{
    // Positions just above -1 - reach still truncate to -reach, so the bounds admit exactly the
    // pixels from -reach to size - 1 + reach. The int conversion only sees such finite values.
    if (!(pos > -1.0 - reach && pos < double(fvImageSize) + reach))
        return std::nullopt;
    return int(std::trunc(pos));
}

} // namespace

std::optional<QString> fvKernelRefusal(const FVKernelParams &params)
{
    if (params.halfWidth < 1 || params.halfWidth > fvMaxKernelHalfWidth)
        return QStringLiteral("kernel half width %1 outside 1..%2").arg(params.halfWidth).arg(fvMaxKernelHalfWidth);
    if (!(params.borderValue > 0 && params.borderValue < 1))
        return QStringLiteral("kernel border value %1 not between 0 and 1").arg(params.borderValue);
    if (!(params.colorRange > 0) || !std::isfinite(params.colorRange))
        return QStringLiteral("colour range %1 not above 0").arg(params.colorRange);
    return std::nullopt;
}

FVPlacement fvPlacement(const FVStats &stats, double height, double gap)
{
    FVPlacement p;
    p.u = axisPosition(height, stats.heightMin, stats.heightMax);
    // Passing gapMax as lo puts the largest gap on row 0 and the smallest on the last row.
    p.w = axisPosition(gap, stats.gapMax, stats.gapMin);
    // If either axis is NaN both become NaN, so a point never shows on one axis alone.
    if (std::isnan(p.u) || std::isnan(p.w))
        p.u = p.w = notANumber;
    return p;
}

qint64 fvPicturesBytes(const FVKernelParams &params)
{
    const qint64 picture = qint64(fvImageSize) * fvImageSize * qint64(sizeof(QRgb));
    const qint64 side = 2 * qint64(std::clamp(params.halfWidth, 0, fvMaxKernelHalfWidth)) + 1;
    const qint64 kernel = side * side * qint64(sizeof(double));
    const qint64 sums = qint64(fvImageSize) * fvImageSize * qint64(sizeof(double));
    // Three pictures: the scatter, the density and the copy encoded when a file is written.
    return 3 * picture + kernel + sums;
}

QImage fvScatterImage(const FVStats &stats)
{
    QImage img = emptyPicture();
    const QRgb blue = qRgba(0, 0, 255, 255);
    for (qsizetype i = 0; i < stats.heights.size(); ++i) {
        const FVPlacement p = fvPlacement(stats, stats.heights[i], gapAt(stats, i));
        const std::optional<int> c = pixelIndex(p.u, 0);
        const std::optional<int> r = pixelIndex(p.w, 0);
        if (c && r && *c >= 0 && *c < fvImageSize && *r >= 0 && *r < fvImageSize)
            img.setPixel(*c, *r, blue);
    }
    return img;
}

std::optional<QImage> fvDensityImage(const FVStats &stats, const FVKernelParams &params)
{
    if (fvKernelRefusal(params))
        return std::nullopt;
    const int hw = params.halfWidth;
    const int side = 2 * hw + 1;
    const double l = std::log(params.borderValue);
    std::vector<double> kernel(std::size_t(side) * side);
    for (int a = -hw; a <= hw; ++a) {
        for (int b = -hw; b <= hw; ++b)
            kernel[std::size_t(a + hw) * side + (b + hw)] = std::exp(l / hw / hw * (a * a + b * b));
    }

    std::vector<double> acc(std::size_t(fvImageSize) * fvImageSize, 0.0);
    double m = 0;
    for (qsizetype i = 0; i < stats.heights.size(); ++i) {
        const FVPlacement p = fvPlacement(stats, stats.heights[i], gapAt(stats, i));
        // A reach of hw keeps points just off the picture whose kernel still overlaps it.
        const std::optional<int> c0 = pixelIndex(p.u, hw);
        const std::optional<int> r0 = pixelIndex(p.w, hw);
        if (!c0 || !r0)
            continue;
        for (int a = -hw; a <= hw; ++a) {
            const int r = *r0 + a;
            if (r < 0 || r >= fvImageSize)
                continue;
            for (int b = -hw; b <= hw; ++b) {
                const int c = *c0 + b;
                if (c < 0 || c >= fvImageSize)
                    continue;
                double &cell = acc[std::size_t(r) * fvImageSize + c];
                cell += kernel[std::size_t(a + hw) * side + (b + hw)];
                if (cell > m)
                    m = cell;
            }
        }
    }

    QImage img = emptyPicture();
    if (!(m > 0))
        return img; // no point reached the picture: nothing to colour
    // A sum of m * C or more gives t 255. With m 50 and C 0.002, scale is 2550, so a sum of 0.05
    // gives 127.5, truncated to 127.
    const double scale = 255.0 / (m * params.colorRange);
    for (int r = 0; r < fvImageSize; ++r) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(r));
        for (int c = 0; c < fvImageSize; ++c) {
            const double t = acc[std::size_t(r) * fvImageSize + c] * scale;
            line[c] = qRgba(255, t >= 255 ? 255 : int(t), 0, 255);
        }
    }
    return img;
}

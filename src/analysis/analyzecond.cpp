#include "analysis/analyzecond.h"

#include "image/pixelbox.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int limit = AnalyzeCond::coordLimit;

// Truncates toward zero, cut to the coordinate limit; a non-number gives 0.
int truncCoord(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(v), -double(limit), double(limit)));
}

int halfSize(int h)
{
    return static_cast<int>(std::min<qint64>(std::llabs(h), limit));
}

// A step below 1 would never leave its row: such steps tile the area instead.
int stepOf(int given, int half)
{
    return given > 0 ? std::min(given, 2 * limit + 1) : 2 * half + 1;
}

int windowsAlong(int begin, int end, int half, int step)
{
    const qint64 span = qint64(end) - begin - half;
    if (span <= 0)
        return 1;
    return static_cast<int>((span - 1) / std::max(step, 1) + 1);
}

// Some of `windows` centres begin + half + i * step lies in lo..hi.
bool anyCentreWithin(int begin, int half, int step, int windows, qint64 lo, qint64 hi)
{
    const qint64 first = qint64(begin) + half;
    if (first > hi)
        return false;
    if (first >= lo)
        return true;
    const qint64 s = std::max(step, 1);
    const qint64 i = (lo - first + s - 1) / s; // the first centre at lo or beyond
    return i < windows && first + i * s <= hi;
}

} // namespace

void AnalyzeCond::reset()
{
    width = height = xw = yw = x0 = x1 = y0 = y1 = cx = cy = 0;
    xStep = yStep = 1;
    newRow = true;
}

void AnalyzeCond::setArea(int w, int h, int hw, int hh, const QRectF& a, int xs, int ys)
{
    width = w;
    height = h;
    xw = halfSize(hw);
    yw = halfSize(hh);
    xStep = stepOf(xs, xw);
    yStep = stepOf(ys, yw);

    const int left = truncCoord(a.x());
    const int top = truncCoord(a.y());
    x0 = left;
    x1 = truncCoord(a.x() + a.width());
    y0 = top;
    y1 = truncCoord(a.y() + a.height());
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);

    area = a;
    iArea = QRect(left, top, truncCoord(a.width()), truncCoord(a.height()));
    start();
}

void AnalyzeCond::setAreaOnImage(int w, int h, int hw, int hh, const QRectF& a)
{
    setArea(w, h, hw, hh, areaHeldToImage(a, w, h), -1, -1);
    if (!areaMeetsImage(a, w, h))
        area = a;
}

void AnalyzeCond::start()
{
    cx = x0 + xw;
    cy = y0 + yw;
    newRow = true;
}

bool AnalyzeCond::next()
{
    newRow = false;
    cx += std::max(xStep, 1);
    if (cx < x1)
        return true;
    newRow = true;
    cx = x0 + xw;
    cy += std::max(yStep, 1);
    return cy < y1;
}

void AnalyzeCond::fillWindow(std::span<double> map, double v) const
{
    fillMapWindow(map, width, height, cx, cy, xw, yw, v);
}

QRectF areaHeldToImage(const QRectF& area, int width, int height)
{
    const auto held = [](double v, int size) {
        return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, double(std::max(size, 0)));
    };
    const double xa = held(area.left(), width);
    const double xb = held(area.left() + area.width(), width);
    const double ya = held(area.top(), height);
    const double yb = held(area.top() + area.height(), height);
    return QRectF(QPointF(std::min(xa, xb), std::min(ya, yb)), QPointF(std::max(xa, xb), std::max(ya, yb)));
}

QString areaCornersText(const QRectF& area)
{
    return QStringLiteral("(%1, %2)-(%3, %4)")
        .arg(area.left(), 0, 'g', 10)
        .arg(area.top(), 0, 'g', 10)
        .arg(area.right(), 0, 'g', 10)
        .arg(area.bottom(), 0, 'g', 10);
}

ClippedWindow clipWindow(int width, int height, int cx, int cy, int xw, int yw)
{
    const qint64 hw = std::llabs(xw);
    const qint64 hh = std::llabs(yw);
    ClippedWindow w;
    w.x0 = std::max<qint64>(cx - hw, 0);
    w.x1 = std::min<qint64>(cx + hw, qint64(width) - 1);
    w.y0 = std::max<qint64>(cy - hh, 0);
    w.y1 = std::min<qint64>(cy + hh, qint64(height) - 1);
    return w;
}

void fillMapWindow(std::span<double> map, int width, int height, int cx, int cy, int xw, int yw, double v)
{
    if (width <= 0 || height <= 0 || qint64(map.size()) < qint64(width) * height)
        return;
    const ClippedWindow w = clipWindow(width, height, cx, cy, xw, yw);
    if (w.isEmpty())
        return;
    for (qint64 y = w.y0; y <= w.y1; ++y) {
        double* row = map.data() + y * width;
        std::fill(row + w.x0, row + w.x1 + 1, v);
    }
}

int AnalyzeCond::windowsPerRow() const
{
    return windowsAlong(x0, x1, xw, xStep);
}

bool AnalyzeCond::centreInMap(qint64 x, qint64 y) const
{
    return x >= 0 && x < width && y >= 0 && y < height;
}

bool AnalyzeCond::anyCentreInMap() const
{
    // The centres of a row (a column) are tried against the bounds of
    // centreInMap without walking them.
    return anyCentreWithin(x0, xw, xStep, windowsPerRow(), 0, qint64(width) - 1)
           && anyCentreWithin(y0, yw, yStep, windowRows(), 0, qint64(height) - 1);
}

bool areaMeetsImage(const QRectF& area, int width, int height)
{
    // The pixels means over the area take (PixelBox): a box that includes
    // both corners, so that a line, or a corner on the image's first row or
    // column, holds pixels. None for corners that are no numbers.
    return !PixelBox::area(area.normalized()).within(0, 0, width, height).empty();
}

QString areaWalkRefusal(const AnalyzeCond& cond)
{
    if (!areaMeetsImage(cond.area, cond.width, cond.height))
        return QCoreApplication::translate("AnalyzeCond", "the area %1 has no pixel on the images")
            .arg(areaCornersText(cond.area));
    if (cond.anyCentreInMap())
        return {};
    // The first window of a row (a column) is centred at x0 + xw: the
    // largest half size that keeps it on the images.
    const auto largest = [](int begin, int size) {
        return std::clamp<qint64>(qint64(size) - 1 - begin, 0, limit);
    };
    return QCoreApplication::translate("AnalyzeCond", "no window of the area %1 has its centre in the images "
                                                      "(A. Step %2 x %3; at most %4 x %5 fits)")
        .arg(areaCornersText(cond.area))
        .arg(cond.xw)
        .arg(cond.yw)
        .arg(largest(cond.x0, cond.width))
        .arg(largest(cond.y0, cond.height));
}

int AnalyzeCond::windowRows() const
{
    return windowsAlong(y0, y1, yw, yStep);
}

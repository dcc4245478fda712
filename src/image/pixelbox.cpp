/*
 * Builds inclusive PixelBox rectangles from a bin centre with half-sizes or from a selected area,
 * and clips them to an image's bounds.
 */
#include "pixelbox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Truncation toward zero; false for NaN and infinities.
bool truncToInt(double v, qint64 &out)
{
    // A NaN or infinite coordinate makes area() return the default box, which is empty.
    if (!std::isfinite(v))
        return false;
    v = std::clamp(std::trunc(v), double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
    out = qint64(v);
    return true;
}

} // namespace

PixelBox PixelBox::bin(int x, int y, int hx, int hy)
{
    // Taken in qint64 so that the absolute value of the lowest int does not overflow.
    const qint64 ax = std::abs(qint64(hx));
    const qint64 ay = std::abs(qint64(hy));
    return {qint64(x) - ax, qint64(y) - ay, qint64(x) + ax, qint64(y) + ay};
}

PixelBox PixelBox::area(const QRectF &area)
{
    qint64 x, y, w, h;
    if (!truncToInt(area.x(), x) || !truncToInt(area.y(), y) || !truncToInt(area.width(), w)
        || !truncToInt(area.height(), h) || w < 0 || h < 0)
        return {};
    // Both ends included: x = 2, width 3 give columns 2 through 5.
    return {x, y, x + w, y + h};
}

PixelBox PixelBox::within(qint64 left, qint64 top, qint64 w, qint64 h) const
{
    // A box wholly outside the bounds comes out with x0 > x1 or y0 > y1, so empty() holds.
    return {std::max(x0, left), std::max(y0, top), std::min(x1, left + w - 1), std::min(y1, top + h - 1)};
}

#pragma once

#include <QRectF>
#include <QtGlobal>

// A rectangle of whole pixels, both ends included: the pixels a bin or an
// area takes. Sums and means over one count the pixels it holds, so a bin or
// an area that reaches past the images is taken over the pixels on them.
struct PixelBox {
    qint64 x0 = 0;
    qint64 y0 = 0;
    qint64 x1 = -1;
    qint64 y1 = -1;

    // The (2|hx|+1) x (2|hy|+1) bin centred on (x, y).
    static PixelBox bin(int x, int y, int hx, int hy);
    // The pixels of a selected area, from its truncated corner to corner +
    // size; none for a negative size or a coordinate that is not finite.
    // Coordinates beyond the int range saturate there.
    static PixelBox area(const QRectF &area);

    // The part that lies within [left, left + w) x [top, top + h).
    PixelBox within(qint64 left, qint64 top, qint64 w, qint64 h) const;

    bool empty() const { return x0 > x1 || y0 > y1; }
    // The number of pixels; 0 when empty.
    double count() const { return empty() ? 0.0 : double(x1 - x0 + 1) * double(y1 - y0 + 1); }

    bool operator==(const PixelBox &o) const = default;
};

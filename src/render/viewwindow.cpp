/*
 * Geometry of the view window, the image rectangle stretched over the widget. Each window built
 * here by fitting, zooming, panning or area selection is passed through usableViewWindow. When
 * that fails, zoom and pan keep the old window. viewToImage and imageToView scale each axis by
 * window size over widget size. visiblePart and viewPixelRect turn a usable window into drawing
 * rectangles and whole image pixels. The helpers in the anonymous namespace hold the finiteness
 * and limit checks that all of these share.
 */
#include "viewwindow.h"

#include <algorithm>
#include <cmath>

namespace {

bool isFinite(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width())
        && std::isfinite(r.height());
}

bool hasSize(QSizeF s)
{
    return s.width() > 0 && s.height() > 0 && std::isfinite(s.width()) && std::isfinite(s.height());
}

double boundedSize(double s)
{
    return std::clamp(s, ViewLimits::minSize, ViewLimits::maxSize);
}

double boundedOrigin(double o)
{
    return std::clamp(o, -ViewLimits::maxSize, ViewLimits::maxSize);
}

} // namespace

bool isUsableViewWindow(const QRectF& view)
{
    return isFinite(view) && view.width() >= ViewLimits::minSize && view.width() <= ViewLimits::maxSize
        && view.height() >= ViewLimits::minSize && view.height() <= ViewLimits::maxSize
        && std::abs(view.x()) <= ViewLimits::maxSize && std::abs(view.y()) <= ViewLimits::maxSize;
}

std::optional<QRectF> usableViewWindow(const QRectF& view)
{
    // A size that is zero or negative has no centre width to bound, so it is refused instead of
    // repaired.
    if (!isFinite(view) || !(view.width() > 0) || !(view.height() > 0))
        return std::nullopt;
    if (isUsableViewWindow(view))
        return view;
    // Sizes are clamped about the window's centre. For example, a window 0.001 wide becomes 1/64
    // wide with its centre unchanged.
    const double w = boundedSize(view.width());
    const double h = boundedSize(view.height());
    // Halves first: the sum of two large finite values may not be finite.
    const double cx = view.x() / 2 + (view.x() + view.width()) / 2;
    const double cy = view.y() / 2 + (view.y() + view.height()) / 2;
    return QRectF(boundedOrigin(cx - w / 2), boundedOrigin(cy - h / 2), w, h);
}

QPointF viewToImage(const QRectF& view, QSizeF widget, QPointF pos)
{
    const double x = widget.width() > 0 ? pos.x() * view.width() / widget.width() : 0.0;
    const double y = widget.height() > 0 ? pos.y() * view.height() / widget.height() : 0.0;
    return {view.x() + x, view.y() + y};
}

// There is no guard here: the caller must pass a usable window, whose sizes are at least minSize,
// so the divisions are never by zero.
QPointF imageToView(const QRectF& view, QSizeF widget, QPointF p)
{
    return {(p.x() - view.x()) * widget.width() / view.width(),
            (p.y() - view.y()) * widget.height() / view.height()};
}

std::optional<QRectF> fittedViewWindow(QSizeF widget, QSizeF image, bool fill)
{
    if (!hasSize(widget) || !hasSize(image))
        return std::nullopt;
    const double ww = widget.width();
    const double wh = widget.height();
    const double iw = image.width();
    const double ih = image.height();
    // Widening the axis with room to spare shows the whole image; widening
    // the other one (by a negative amount) crops it to fill the widget.
    const bool roomInX = ww / iw > wh / ih;
    // Example: a 200x100 widget and a 100x100 image give roomInX. Without fill, g = (200·100/100 −
    // 100)/2 = 50 and the window is −50..150 by 0..100. With fill, the other branch gives g =
    // (100·100/200 − 100)/2 = −25, a window of 0..100 by 25..75.
    if (roomInX != fill) {
        const double g = (ww * ih / wh - iw) / 2;
        return usableViewWindow(QRectF(-g, 0, iw + 2 * g, ih));
    }
    const double g = (wh * iw / ww - ih) / 2;
    return usableViewWindow(QRectF(0, -g, iw, ih + 2 * g));
}

QRectF zoomedViewWindow(const QRectF& view, QSizeF widget, QPointF cursor, double f, bool edgeBands)
{
    if (!isUsableViewWindow(view) || !hasSize(widget) || !std::isfinite(f) || !(f > 0))
        return view;
    const double ww = widget.width();
    const double wh = widget.height();
    const double cx = cursor.x();
    const double cy = cursor.y();
    // The left and right bands are tested first, and xOnly requires !yOnly, so a corner zooms only
    // in y.
    const bool yOnly = edgeBands && (cx < 0.1 * ww || cx > 0.9 * ww);
    const bool xOnly = edgeBands && !yOnly && (cy < 0.1 * wh || cy > 0.9 * wh);
    const double w = yOnly ? view.width() : boundedSize(view.width() * f);
    const double h = xOnly ? view.height() : boundedSize(view.height() * f);
    // The origin moves by the cursor's fraction of the widget times the change in size, so the
    // image point under the cursor stays put. For example, with the cursor at mid-widget, a
    // 100-wide window and f = 0.5, the origin moves by 25 and the width becomes 50.
    const QRectF zoomed(view.x() + cx / ww * (view.width() - w), view.y() + cy / wh * (view.height() - h), w, h);
    // If the zoomed rectangle cannot be made usable, the zoom is dropped and the old window is
    // returned.
    return usableViewWindow(zoomed).value_or(view);
}

QRectF pannedViewWindow(const QRectF& view, QSizeF widget, QPointF from, QPointF to)
{
    if (!isUsableViewWindow(view) || !hasSize(widget))
        return view;
    // The difference is from − to, so a drag to the right moves the window left and the image
    // follows the mouse. A drag across the whole widget width shifts the window by one window
    // width.
    const QPointF d = from - to;
    const QRectF moved = view.translated(d.x() / widget.width() * view.width(),
                                         d.y() / widget.height() * view.height());
    return usableViewWindow(moved).value_or(view);
}

std::optional<QRectF> viewWindowFromArea(const QRectF& area)
{
    return usableViewWindow(area.normalized());
}

std::optional<ViewDrawRects> visiblePart(const QRectF& view, QSizeF widget, QSizeF image)
{
    if (!isUsableViewWindow(view) || !hasSize(widget) || !hasSize(image))
        return std::nullopt;
    // Clipping to the image keeps source inside the image's pixels, so a window that reaches past
    // the image draws only the part it covers. No overlap gives none.
    const QRectF source = view.intersected(QRectF(QPointF(0, 0), image));
    if (source.isEmpty())
        return std::nullopt;
    const double sx = widget.width() / view.width();
    const double sy = widget.height() / view.height();
    // Target uses the same per-axis scaling as imageToView, applied to the clipped source.
    const QRectF target((source.x() - view.x()) * sx, (source.y() - view.y()) * sy, source.width() * sx,
                        source.height() * sy);
    return ViewDrawRects{source, target};
}

QRect viewPixelRect(const QRectF& view)
{
    if (!isUsableViewWindow(view))
        return {};
    // Usable windows lie well inside the range of int.
    const auto below = [](double v) { return static_cast<int>(std::floor(v)); };
    const auto above = [](double v) { return static_cast<int>(std::ceil(v)); };
    const QPoint from(below(view.x()), below(view.y()));
    const QPoint to(above(view.x() + view.width()), above(view.y() + view.height()));
    return QRect(from, QSize(to.x() - from.x(), to.y() - from.y()));
}

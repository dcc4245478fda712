#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Geometry of the image views. A view window is the rectangle of image pixels
// (y downward, as in the image) stretched over the whole widget: widget pixel
// (sx, sy) of a W x H widget shows the image point
// (x + sx w / W, y + sy h / H). It may reach beyond the image.
//
// A usable view window is finite, its sizes lie between minViewSize and
// maxViewSize and its origin within maxViewSize of the image's corner. Every
// window a view takes is kept usable, so the mapping never divides by zero and
// the corners of any window fit an int.
namespace ViewLimits {
// A single image pixel may fill at most 64 times the widget.
constexpr double minSize = 1.0 / 64;
constexpr double maxSize = 1 << 24;
} // namespace ViewLimits

bool isUsableViewWindow(const QRectF& view);

// The window made usable: sizes brought into the limits about the window's
// centre, the origin into its bounds. None for a window with a size that is
// not positive or a part that is not finite.
std::optional<QRectF> usableViewWindow(const QRectF& view);

// The image point shown at widget position pos; the window's origin along an
// axis where the widget has no size.
QPointF viewToImage(const QRectF& view, QSizeF widget, QPointF pos);
// The widget position that shows image point p; the view must be usable.
QPointF imageToView(const QRectF& view, QSizeF widget, QPointF p);

// The window that shows the whole image centred with its aspect ratio kept
// (blank bands on two sides), or with `fill` the centred part of it that fills
// the widget. None when the widget or the image has no size.
std::optional<QRectF> fittedViewWindow(QSizeF widget, QSizeF image, bool fill);

// The window scaled by f (below 1 zooms in) about the cursor, so that the
// image point under the cursor stays put. With edgeBands the left and right
// tenth of the widget zoom only in y, the top and bottom tenth only in x (the
// left and right bands win in the corners). Sizes stop at the limits. The
// window comes back unchanged when it is not usable, the widget has no size or
// f is not a positive number.
QRectF zoomedViewWindow(const QRectF& view, QSizeF widget, QPointF cursor, double f, bool edgeBands);

// The window moved so that the image follows the mouse from `from` to `to`.
QRectF pannedViewWindow(const QRectF& view, QSizeF widget, QPointF from, QPointF to);

// The window a selected area gives: the area in order (positive sizes), made
// usable. None for an area of zero width or height or one that is not finite.
std::optional<QRectF> viewWindowFromArea(const QRectF& area);

// What a view paints of a picture: the part of the window that the image
// covers (source, image pixels) and where it lands in the widget (target).
struct ViewDrawRects
{
    QRectF source;
    QRectF target;
};

// None when the window is not usable, the widget has no size or the window
// misses the image.
std::optional<ViewDrawRects> visiblePart(const QRectF& view, QSizeF widget, QSizeF image);

// The whole pixels the window shows, wholly or in part: a window of whole
// pixels gives exactly its own pixels (a 256-wide window 256 of them), never the
// one beyond its far edge. An empty rectangle for a window that is not usable.
QRect viewPixelRect(const QRectF& view);

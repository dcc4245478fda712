/*
 * Shows its own copy of a picture stretched over the widget, driven by DispA's paint, mouse and
 * wheel signals that the constructor connects. A view window with a size of zero or less stands
 * for the rest of the picture; shownWindow resolves that, and painting, cursor mapping and wheel
 * zoom all go through it. Each paint sets `coord`, draws the visible part of the picture, then the
 * note on a pale box.
 */
#include "procdispa.h"

#include "render/viewwindow.h"

#include <QPainter>

#include <cmath>

ProcDispA::ProcDispA(QWidget* parent)
    : DispA(parent)
{
    connect(this, &DispA::drawImage1, this, &ProcDispA::drawOnScreen);
    connect(this, &DispA::mouseMoved0, this, &ProcDispA::onMouseMoved);
    connect(this, &DispA::mousePressed0, this, &ProcDispA::onMousePressed);
    connect(this, &DispA::mouseReleased0, this, &ProcDispA::onMouseReleased);
    connect(this, &DispA::wheelMoved0, this, &ProcDispA::onWheelMoved);
}

void ProcDispA::setImage(const QImage* image)
{
    // A null pointer leaves a null image, which painting and fitImage skip.
    m_image = image ? *image : QImage();
}

void ProcDispA::fitImage()
{
    if (m_image.isNull())
        return;
    setViewWindow(QRectF(QPointF(0, 0), m_image.size()));
    update();
}

void ProcDispA::setViewWindow(const QRectF& view)
{
    // A non-finite window is refused, and the current one stays.
    if (!std::isfinite(view.x()) || !std::isfinite(view.y()) || !std::isfinite(view.width())
        || !std::isfinite(view.height()))
        return;
    // A positive size goes through the view limits, and the old window stays when usableViewWindow
    // gives none. A size of zero or less is kept as it is, meaning the rest of the picture.
    if (view.width() > 0 && view.height() > 0)
        m_view = usableViewWindow(view).value_or(m_view);
    else
        m_view = view;
}

QRectF ProcDispA::shownWindow() const
{
    // Example: a picture 640 wide with view x 100 and width 0 shows 540 pixels wide.
    const double w = m_view.width() > 0 ? m_view.width() : m_image.width() - m_view.x();
    const double h = m_view.height() > 0 ? m_view.height() : m_image.height() - m_view.y();
    return QRectF(m_view.x(), m_view.y(), w, h);
}

void ProcDispA::drawOnScreen(QPainter* p)
{
    if (!m_image.isNull()) {
        const QSizeF widget(width(), height());
        const QRectF shown = shownWindow();
        coord.setScreenRange(0, 0, widget.width(), widget.height());
        // The screen range is set on every paint, but the real range only for a usable window;
        // otherwise `coord` keeps its last real range.
        if (isUsableViewWindow(shown))
            coord.setRealRange(shown.left(), shown.top(), shown.right(), shown.bottom());
        // visiblePart gives nothing when no part of the picture falls in the window, and then no
        // picture is drawn.
        if (const std::optional<ViewDrawRects> part = visiblePart(shown, widget, m_image.size()))
            p->drawImage(part->target, m_image, part->source);
    }
    if (m_note.isEmpty())
        return;
    // Saved and restored, so the pen and state the caller had come back after the note.
    p->save();
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    const QRect room = rect().adjusted(8, 8, -8, -8);
    // The space the wrapped note takes inside a margin of 8 pixels; the box grows 4 pixels
    // sideways and 3 up and down around it.
    const QRect used = p->boundingRect(room, flags, m_note);
    // On a pale box, readable over any picture.
    p->fillRect(used.adjusted(-4, -3, 4, 3), QColor(255, 255, 231));
    p->setPen(Qt::black);
    p->drawText(room, flags, m_note);
    p->restore();
}

void ProcDispA::onMousePressed()
{
    update();
}

void ProcDispA::onMouseReleased()
{
    update();
}

void ProcDispA::onMouseMoved()
{
    // mouse.pos is the truncated widget pixel, mapped through the window actually shown.
    const QPointF p = viewToImage(shownWindow(), QSizeF(width(), height()), mouse.pos);
    emit mouseMoved(p.x(), p.y());
    update();
}

void ProcDispA::onWheelMoved()
{
    // With wheel zoom off, nothing happens, not even a repaint.
    if (!wheelZoom)
        return;
    const QRectF shown = shownWindow();
    const QRectF zoomed = zoomedViewWindow(shown, QSizeF(width(), height()), mouse.pos, zoomFactor, false);
    // Only a window that changed is set, so a zoom that gives back the same window leaves m_view
    // as it is.
    if (zoomed != shown)
        setViewWindow(zoomed);
    update();
}

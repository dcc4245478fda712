#include "imgdispa.h"

#include "analysis/analyzecond.h"
#include "analysis/analyzed2dres.h"
#include "render/colorscale.h"
#include "render/pixel.h"
#include "render/viewwindow.h"
#include "image/tiffdata.h"

#include <QPainter>

namespace {

constexpr int selectCode = 0;     // left
constexpr int panCode = 1;        // Shift+left
constexpr int zoomSelectCode = 2; // Ctrl+left: select, then zoom into the area
constexpr int clearCode = 8;      // right

bool isSelectCode(int code)
{
    return code == selectCode || code == zoomSelectCode;
}

QSizeF deviceSize(const QPainter* p, QSizeF fallback)
{
    const QPaintDevice* d = p ? p->device() : nullptr;
    return d ? QSizeF(d->width(), d->height()) : fallback;
}

} // namespace

ImgDispA::ImgDispA(QWidget* parent)
    : DispA(parent)
{
    connect(this, &DispA::drawImage1, this, &ImgDispA::drawImage);
    connect(this, &DispA::mouseMoved0, this, &ImgDispA::onMouseMoved);
    connect(this, &DispA::mousePressed0, this, &ImgDispA::onMousePressed);
    connect(this, &DispA::mouseReleased0, this, &ImgDispA::onMouseReleased);
    connect(this, &DispA::wheelMoved0, this, &ImgDispA::onWheelMoved);
}

void ImgDispA::setData(TiffData* record)
{
    m_data = record;
    if (record && !record->displayImage)
        record->makeDisplayImage();
    if (record && m_view.isEmpty())
        resetImageViewWindow();
    update();
}

void ImgDispA::setOverlayMap(Analyzed2DRes* map)
{
    if (m_overlayMap != map) {
        if (m_overlayMap)
            disconnect(m_overlayMap, &Analyzed2DRes::pictureChanged, this, &ImgDispA::overlayPictureChanged);
        m_overlayMap = map;
        if (map)
            connect(map, &Analyzed2DRes::pictureChanged, this, &ImgDispA::overlayPictureChanged);
    }
    overlayPictureChanged();
}

void ImgDispA::setShowOverLayer(bool f)
{
    if (m_overlay == f)
        return;
    m_overlay = f;
    overlayPictureChanged();
    update();
}

void ImgDispA::overlayPictureChanged()
{
    if (!m_overlay)
        return;
    // Set here, not only by the paint: a bar that waits for the view's next
    // paint shows the range of the picture before.
    if (m_overlayMap && m_overlayMap->hasData())
        pushColorRange();
    update();
}

Analyzed2DRes* ImgDispA::overlayMap() const
{
    return m_overlayMap;
}

const QImage* ImgDispA::shownPicture() const
{
    if (m_overlay) {
        // A map shows nothing until it has been given data.
        if (!m_overlayMap || !m_overlayMap->hasData())
            return nullptr;
        return m_overlayMap->img();
    }
    const QImage* image = m_data ? m_data->displayImage.get() : nullptr;
    return image && !image->isNull() ? image : nullptr;
}

QSizeF ImgDispA::contentSize() const
{
    if (const QImage* picture = shownPicture())
        return picture->size();
    return m_data ? QSizeF(m_data->width, m_data->height) : QSizeF();
}

bool ImgDispA::hasContent() const
{
    return m_data || shownPicture();
}

QRectF ImgDispA::heldToContent(const QRectF& area) const
{
    if (!hasContent())
        return area.normalized();
    const QSizeF size = contentSize();
    return ::areaHeldToImage(area, int(size.width()), int(size.height()));
}

QRectF ImgDispA::selectedArea() const
{
    // Also an area set before the image came, or kept from a larger one.
    return m_selecting ? m_area : heldToContent(m_area);
}

QPointF ImgDispA::heldToContent(QPointF p) const
{
    return heldToContent(QRectF(p, QSizeF(0, 0))).topLeft();
}

void ImgDispA::setViewWindow(const QRectF& view)
{
    const std::optional<QRectF> usable = usableViewWindow(view);
    if (!usable)
        return;
    m_view = *usable;
    m_realCursor.reset();
    syncCoord(widgetSize());
    update();
}

void ImgDispA::syncCoord(QSizeF device)
{
    coord.setScreenRange(0, 0, device.width(), device.height());
    if (isUsableViewWindow(m_view))
        coord.setRealRange(m_view.left(), m_view.top(), m_view.right(), m_view.bottom());
    else // no view yet: one image pixel per widget pixel
        coord.setRealRange(0, 0, device.width(), device.height());
}

QPointF ImgDispA::toImage(QPointF pos) const
{
    return viewToImage(m_view, widgetSize(), pos);
}

QPointF ImgDispA::cursorPos() const
{
    if (m_realCursor && mouse.pos == m_realCursor->pixel)
        return m_realCursor->point;
    return toImage(mouse.pos);
}

bool withinImageReach(double v)
{
    return std::isfinite(v) && std::abs(v) <= imageReach;
}

bool ImgDispA::setRealMousePos(double x, double y)
{
    if (!withinImageReach(x) || !withinImageReach(y))
        return false;
    const QPointF point(x, y);
    QPoint pixel = mouse.pos;
    if (isUsableViewWindow(m_view)) {
        const QPointF s = imageToView(m_view, widgetSize(), point);
        if (!toPixel(s.x(), pixel.rx()) || !toPixel(s.y(), pixel.ry()))
            return false;
    }
    m_realCursor = RealCursor{point, pixel};
    setScreenMousePos(pixel.x(), pixel.y());
    return true;
}

QImage ImgDispA::viewImage() const
{
    const QImage* picture = shownPicture();
    const QRect r = viewPixelRect(m_view);
    if (!picture || r.isEmpty())
        return QImage();
    return picture->copy(r);
}

qint64 ImgDispA::viewImageBytes() const
{
    const QImage* picture = shownPicture();
    const QRect r = viewPixelRect(m_view);
    if (!picture || r.isEmpty())
        return 0;
    return qint64(r.width()) * r.height() * ((picture->depth() + 7) / 8);
}

void ImgDispA::onMousePressed()
{
    const int code = mouse.pressCode();
    if (isSelectCode(code)) {
        m_selecting = true;
        m_prevAtPress = m_prev;
        m_prev = {m_area, m_areaSelected};
        // A view zoomed far out shows much beyond the image: the band stops at its border.
        m_dragAsked = QRectF(cursorPos(), QSizeF(0, 0));
        m_area = QRectF(heldToContent(cursorPos()), QSizeF(0, 0));
    } else if (code == clearCode) {
        m_selecting = false;
        m_areaSelected = false;
        m_area = QRectF();
        emit mouseRPressed();
    }
    update();
}

void ImgDispA::onMouseReleased()
{
    const int code = mouse.pressCode();
    if (isSelectCode(code) && m_selecting) {
        m_selecting = false;
        const QRectF asked = m_dragAsked.normalized();
        // A click is no selection; a drag is, when its box (both corners
        // included, as a set area) holds a pixel of the image: held to it, a
        // drag beside the image would be a line on its border.
        const bool dragged = asked.width() != 0 || asked.height() != 0;
        const QSizeF size = contentSize();
        if (dragged && areaMeetsImage(asked, int(size.width()), int(size.height()))) {
            m_area = m_area.normalized();
            m_areaSelected = true;
            if (asked != m_area)
                emit areaHeldToImage(asked, m_area);
            emit newAreaSelected();
            if (code == zoomSelectCode)
                setViewWindow(m_area);
        } else {
            // The areas stay as they were before the press.
            m_area = m_prev.area;
            m_areaSelected = m_prev.selected;
            m_prev = m_prevAtPress;
        }
    }
    update();
}

void ImgDispA::onMouseMoved()
{
    if (mouse.pressed) {
        if (!hasContent())
            return;
        const int code = mouse.pressCode();
        if (isSelectCode(code) && m_selecting) {
            m_dragAsked.setBottomRight(cursorPos());
            const QPointF p = heldToContent(cursorPos());
            m_area.setWidth(p.x() - m_area.x());
            m_area.setHeight(p.y() - m_area.y());
        } else if (code == panCode && panEnabled) {
            setViewWindow(pannedViewWindow(m_view, widgetSize(), mouse.prevPos, mouse.pos));
        }
    } else {
        const QPointF p = cursorPos();
        emit mouseMoved(p.x(), p.y());
    }
    update();
}

void ImgDispA::onWheelMoved()
{
    if (!wheelZoom)
        return;
    setViewWindow(zoomedViewWindow(m_view, widgetSize(), mouse.pos, zoomFactor, true));
}

void ImgDispA::drawImage(QPainter* p)
{
    const QSizeF size = deviceSize(p, widgetSize());
    // Always: the owner's overlays map through it, picture or not.
    syncCoord(size);

    const QImage* picture = shownPicture();
    if (!picture)
        return;
    pushColorRange();
    if (const std::optional<ViewDrawRects> part = visiblePart(m_view, size, picture->size()))
        p->drawImage(part->target, *picture, part->source);
}

void ImgDispA::pushColorRange() const
{
    if (m_overlay) {
        if (currentColorBar) {
            const MapRange r = m_overlayMap->displayRange();
            currentColorBar->setDisplayRange(r.lo, r.hi);
        }
    } else {
        m_data->updateColorBar();
    }
}

void ImgDispA::resetImageViewWindow()
{
    if (const std::optional<QRectF> fitted = fittedViewWindow(widgetSize(), contentSize(), m_resetMax))
        setViewWindow(*fitted);
    update();
}

bool ImgDispA::setSelectedArea(int x1, int y1, int x2, int y2)
{
    // Corners in any order: the map's picture is cut from this area.
    const QRectF asked = QRectF(x1, y1, double(x2) - x1, double(y2) - y1).normalized();
    // Held to the image, an area beside it would become a line on its border,
    // from which walks would still take a window.
    if (hasContent()) {
        const QSizeF size = contentSize();
        if (!areaMeetsImage(asked, int(size.width()), int(size.height())))
            return false;
    }
    m_prev = {m_area, m_areaSelected};
    m_area = heldToContent(asked);
    m_areaSelected = true;
    if (m_area != asked)
        emit areaHeldToImage(asked, m_area);
    update();
    return true;
}

void ImgDispA::recallOldSelectedArea()
{
    m_area = m_prev.area;
    m_areaSelected = m_prev.selected;
    update();
}

void ImgDispA::setViewWAsSelectedArea()
{
    if (!m_areaSelected)
        return;
    if (const std::optional<QRectF> view = viewWindowFromArea(m_area))
        setViewWindow(*view);
}

void ImgDispA::resizeEvent(QResizeEvent* e)
{
    DispA::resizeEvent(e);
    m_realCursor.reset();
    // A record set before the widget had a size has no view yet.
    if (m_view.isEmpty() && hasContent())
        resetImageViewWindow();
    syncCoord(widgetSize());
}

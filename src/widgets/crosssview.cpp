/*
 * Paints a profile as a black polyline over the whole widget, with a yellowish line at the
 * cursor's position. Each setter only stores its value and asks for a repaint. The draw slot,
 * connected to drawImage1, rebuilds m_plot from the widget size and the profile's extremes on
 * every paint. When vertical, positions run along screen y and values along screen x.
 */
#include "crosssview.h"

#include "render/pixel.h"
#include "render/plotrange.h"

#include <QPainter>
#include <QPolygon>

namespace {

const QColor markerColor(192, 192, 0);

} // namespace

CrossSView::CrossSView(QWidget* parent)
    : DispA(parent)
{
    wheelZoom = false;
    panEnabled = false;
    connect(this, &DispA::drawImage1, this, &CrossSView::draw);
}

void CrossSView::setProfile(const Spectrum& profile)
{
    m_profile = profile;
    update();
}

void CrossSView::setVertical(bool vertical)
{
    m_vertical = vertical;
    update();
}

void CrossSView::setPosition(int position)
{
    m_position = position;
    update();
}

void CrossSView::draw(QPainter* p)
{
    const int w = width();
    const int h = height();
    // The screen range is set before the empty check, so plotCoord() follows the widget size even
    // while no profile is shown.
    m_plot.setScreenRange(0, h, w, 0);
    if (m_profile.points.isEmpty())
        return;

    // A flat profile, or one of a single position, is widened about itself so
    // that the mapping stays finite: it is drawn across the middle.
    const double off = m_profile.xShift();
    const PlotRange along = usablePlotRange(m_profile.xMin - off, m_profile.xMax - off);
    const PlotRange values = usablePlotRange(m_profile.yMin, m_profile.yMax);
    // Vertical swaps the roles of the two ranges: values become screen x and positions screen y.
    if (m_vertical)
        m_plot.setRealRange(values.lo, along.lo, values.hi, along.hi);
    else
        m_plot.setRealRange(along.lo, values.lo, along.hi, values.hi);

    QPolygon line;
    line.reserve(m_profile.points.size());
    for (const QPointF& pt : std::as_const(m_profile.points)) {
        const double pos = pt.x() - off;
        const double sx = m_plot.realToScreenX(m_vertical ? pt.y() : pos);
        const double sy = m_plot.realToScreenY(m_vertical ? pos : pt.y());
        int px, py;
        // A point whose screen coordinate has no pixel is left out of the line, so the polyline
        // joins its neighbours directly.
        if (toPixel(sx, px) && toPixel(sy, py))
            line.append(QPoint(px, py));
    }
    p->setPen(QPen(Qt::black));
    p->drawPolyline(line);

    p->setPen(markerColor);
    int s;
    if (m_vertical) {
        // The cursor line is drawn only where its position maps to a pixel.
        if (toPixel(m_plot.realToScreenY(m_position), s))
            p->drawLine(0, s, w, s);
    } else if (toPixel(m_plot.realToScreenX(m_position), s)) {
        p->drawLine(s, 0, s, h);
    }
}

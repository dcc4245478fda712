#include "colorbar.h"

#include "render/drawtext.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor markerPen(0, 192, 255);
const QColor labelPen(0, 255, 192);
constexpr double labelMaxPoints = 10;
const QSizeF labelBox(95, 20);

// Picture row of a marker; far-off markers land on rows outside the picture.
int markerRow(double marker)
{
    constexpr double limit = 1 << 20;
    const double row = std::trunc((1 - marker) * ColorBar::barHeight);
    return static_cast<int>(std::isfinite(row) ? std::clamp(row, -limit, limit) : limit);
}

QString valueLabel(double v)
{
    return QString::number(v, 'g', 6);
}

} // namespace

ColorBar::ColorBar(QWidget* parent)
    : DispA(parent)
    , m_bar(barWidth, barHeight, QImage::Format_RGB32)
{
    connect(this, &DispA::drawImage1, this, &ColorBar::draw1);
    connect(this, &DispA::mouseMoved0, this, &ColorBar::onMouseMoved);
    connect(this, &DispA::mousePressed0, this, &ColorBar::onMousePressed);
    connect(this, &DispA::mouseReleased0, this, &ColorBar::onMouseReleased);
    paintCBar();
}

QColor ColorBar::colorOfH(int h) const
{
    // A collapsed bar has no heights: show the bottom colour.
    const int H = height();
    const double t = H > 0 ? std::clamp(static_cast<double>(h) / H, 0.0, 1.0) : 0.0;
    return colorOfV(t);
}

void ColorBar::paintCBar()
{
    // The ramp shows the fraction r / 600 of each row through the window; it
    // follows the widget's rows so that it matches what the mouse picks.
    const ColorMapper mapper(window());
    const int H = height();
    for (int r = 0; r < barHeight; ++r) {
        const double t = H > 0 ? std::trunc(static_cast<double>(r) * H / barHeight) / H
                               : static_cast<double>(r) / barHeight;
        const QRgb c = mapper.color(t).rgb();
        std::fill_n(reinterpret_cast<QRgb*>(m_bar.scanLine(barHeight - 1 - r)), barWidth, c);
    }

    QPainter p(&m_bar);
    p.setPen(markerPen);
    for (double marker : {highMarker(), lowMarker()}) {
        const int row = markerRow(marker);
        p.drawLine(0, row, barWidth, row);
    }

    p.setPen(labelPen);
    const QFont font;
    const auto label = [&](double v, double centreY, int flags) {
        DrawText::drawRotatedText(&p, 90, QRectF(QPointF(10, centreY), labelBox), font, flags, true,
                                  valueLabel(v), labelMaxPoints);
    };
    label(displayMax(), 50, Qt::AlignLeft | Qt::AlignVCenter);
    label(displayMin(), 550, Qt::AlignRight | Qt::AlignVCenter);
    if (m_dragging)
        label(displayMin() + (displayMax() - displayMin()) * draggedMarker(), 300,
              Qt::AlignRight | Qt::AlignVCenter);
    p.end();
    update();
}

void ColorBar::resizeEvent(QResizeEvent* e)
{
    DispA::resizeEvent(e);
    // The ramp follows the widget's rows.
    paintCBar();
}

void ColorBar::draw1(QPainter* p)
{
    p->drawImage(QRect(0, 0, width(), height()), m_bar);
}

double ColorBar::markerFraction() const
{
    const int H = height();
    return static_cast<double>(H - mouse.pos.y()) / H;
}

double& ColorBar::draggedMarker()
{
    return m_dragged == Marker::Low ? lowMarkerRef() : highMarkerRef();
}

void ColorBar::onMousePressed()
{
    if (height() <= 0)
        return;
    const double b = markerFraction();
    const double low = lowMarker();
    const double high = highMarker();
    m_dragging = true;
    if (low == high) {
        // Markers on top of each other part by the side the user pulls to.
        m_dragged = b < low ? Marker::Low : Marker::High;
    } else if (std::abs(low - b) > std::abs(high - b)) {
        m_dragged = Marker::High;
    } else if (std::abs(low - b) < std::abs(high - b)) {
        m_dragged = Marker::Low;
    } else {
        // Half-way between two markers picks neither.
        m_dragging = false;
    }
    paintCBar();
}

void ColorBar::onMouseMoved()
{
    if (!mouse.pressed)
        return;
    if (m_dragging && height() > 0) {
        draggedMarker() = markerFraction();
        paintCBar();
    }
    update();
    emit cBarUpdating();
}

void ColorBar::onMouseReleased()
{
    emit cBarUpdated();
    const bool wasDragging = m_dragging;
    m_dragging = false;
    // Clear the value label of the drag.
    if (wasDragging)
        paintCBar();
}

#pragma once

#include "render/colorscale.h"
#include "widgets/dispa.h"

#include <QImage>

// The colour bar: a vertical ramp of the colour table seen through the
// window of its scale, whose two markers the user drags with the mouse, with
// the display range written at its ends.
class ColorBar : public DispA, public ColorScale
{
    Q_OBJECT

public:
    explicit ColorBar(QWidget* parent = nullptr);

    // The scale's window; QWidget::window() stays reachable as QWidget::window().
    using ColorScale::window;

    bool isDragging() const { return m_dragging; }
    // The rendered bar (20 x 600), unstretched.
    const QImage& barImage() const { return m_bar; }

    // Colour shown at widget height h counted from the bottom.
    QColor colorOfH(int h) const;

    static constexpr int barWidth = 20;
    static constexpr int barHeight = 600;

public slots:
    void paintCBar();
    void draw1(QPainter* p);
    void onMouseMoved();
    void onMousePressed();
    void onMouseReleased();

signals:
    void cBarUpdated();  // the mouse was released
    void cBarUpdating(); // the mouse moved with a button held

protected:
    void resizeEvent(QResizeEvent* e) override;
    void scaleChanged() override { paintCBar(); }

private:
    enum class Marker { Low, High };

    double markerFraction() const;
    double& draggedMarker();

    QImage m_bar;
    bool m_dragging = false;
    Marker m_dragged = Marker::Low;
};

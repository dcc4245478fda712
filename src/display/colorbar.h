#pragma once

#include "display/colormap.h"
#include "display/dispa.h"

#include <QImage>

// The colour scale: a vertical ramp of the colour table seen through a window
// of two markers the user drags with the mouse, with the display range written
// at its ends. Producers colour their pictures through its window.
//
// The markers are fractions of the producer's display range, 0 at the bottom
// of the bar and 1 at its top. They are not clamped: a drag past the ends gives
// values beyond 0..1, and low may end above high (the scale then runs backwards).
class ColorBar : public DispA
{
    Q_OBJECT

public:
    explicit ColorBar(QWidget* parent = nullptr);
    // Clears currentColorBar when it names this bar.
    ~ColorBar() override;

    int colorMode() const { return m_window.mode; }
    // GrayMode or HeatMode; any other mode is refused.
    void setColorMode(int mode);

    double displayMin() const { return m_displayMin; }
    double displayMax() const { return m_displayMax; }
    // Sets the values written at the ends of the bar and repaints it when
    // they change.
    void setDisplayRange(double min, double max);

    double lowMarker() const { return m_window.low; }
    double highMarker() const { return m_window.high; }
    void setMarkers(double low, double high);

    // A copy of the mode and markers, for colouring away from the bar.
    ColorWindow window() const { return m_window; }
    bool isDragging() const { return m_dragging; }
    // The rendered bar (20 x 600), unstretched.
    const QImage& barImage() const { return m_bar; }

    // Writes the colour of fraction t at out; returns the position after it.
    // For whole pictures use ColorMapper(window(), min, max).putRow instead.
    uchar* putColorOfV(double t, uchar* out) const;
    QColor colorOfV(double t) const;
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

private:
    enum class Marker { Low, High };

    double markerFraction() const;
    double& draggedMarker();

    ColorWindow m_window;
    QImage m_bar;
    bool m_dragging = false;
    Marker m_dragged = Marker::Low;
    double m_displayMin = 0;
    double m_displayMax = 1;
};

// The window of currentColorBar, or the default gray window (markers 0 and 1)
// while there is no current bar.
ColorWindow currentColorWindow();

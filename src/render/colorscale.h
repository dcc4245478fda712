#pragma once

#include "render/colormap.h"

#include <QColor>

// The state of a colour scale: the window of two markers through which
// pictures are coloured, and the display range of the picture shown on it.
// Producers of pictures (image records, result maps) colour through the
// current scale and hand it their range; the colour-bar widget draws a scale
// and moves its markers. Kept apart from the widget so that the producers stay
// headless.
//
// The markers are fractions of the producer's display range, 0 at the bottom
// of the bar and 1 at its top. They are not clamped: a drag past the ends gives
// values beyond 0..1, and low may end above high (the scale then runs backwards).
class ColorScale
{
public:
    ColorScale() = default;
    ColorScale(const ColorScale&) = delete;
    ColorScale& operator=(const ColorScale&) = delete;
    // Clears currentColorBar when it names this scale.
    virtual ~ColorScale();

    int colorMode() const { return m_window.mode; }
    // GrayMode or HeatMode; any other mode is refused.
    void setColorMode(int mode);

    double displayMin() const { return m_displayMin; }
    double displayMax() const { return m_displayMax; }
    // Sets the values the scale shows at its ends; only a new range counts as
    // a change.
    void setDisplayRange(double min, double max);

    double lowMarker() const { return m_window.low; }
    double highMarker() const { return m_window.high; }
    void setMarkers(double low, double high);

    // A copy of the mode and markers, for colouring away from the scale.
    ColorWindow window() const { return m_window; }

    // Writes the colour of fraction t at out; returns the position after it.
    // For whole pictures use ColorMapper(window(), min, max).putRow instead.
    uchar* putColorOfV(double t, uchar* out) const;
    QColor colorOfV(double t) const;

protected:
    // Called after the mode, the markers or the display range changed.
    virtual void scaleChanged() {}
    // The marker a drag moves, for a view that lets the user drag them.
    double& lowMarkerRef() { return m_window.low; }
    double& highMarkerRef() { return m_window.high; }

private:
    ColorWindow m_window;
    double m_displayMin = 0;
    double m_displayMax = 1;
};

// The scale through which data images and result maps are coloured: that of
// the main window's colour bar, which sets it. Null until then: use
// currentColorWindow(), which falls back to the default gray window.
extern ColorScale* currentColorBar;

// The window of currentColorBar, or the default gray window (markers 0 and 1)
// while there is no current scale.
ColorWindow currentColorWindow();

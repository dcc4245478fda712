#include "colorscale.h"

ColorScale* currentColorBar = nullptr;

ColorWindow currentColorWindow()
{
    return currentColorBar ? currentColorBar->window() : ColorWindow{};
}

ColorScale::~ColorScale()
{
    if (currentColorBar == this)
        currentColorBar = nullptr;
}

void ColorScale::setColorMode(int mode)
{
    if (mode != GrayMode && mode != HeatMode)
        return;
    m_window.mode = mode;
    scaleChanged();
}

void ColorScale::setDisplayRange(double min, double max)
{
    // Image views hand their range over on every paint, and so on every mouse
    // move: only a new range is a change.
    if (min == m_displayMin && max == m_displayMax)
        return;
    m_displayMin = min;
    m_displayMax = max;
    scaleChanged();
}

void ColorScale::setMarkers(double low, double high)
{
    m_window.low = low;
    m_window.high = high;
    scaleChanged();
}

uchar* ColorScale::putColorOfV(double t, uchar* out) const
{
    return ColorMapper(m_window).put(t, out);
}

QColor ColorScale::colorOfV(double t) const
{
    return ColorMapper(m_window).color(t);
}

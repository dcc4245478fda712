#include "colormap.h"

#include <cmath>

ColorMapper::ColorMapper(const ColorWindow& window, double vmin, double vmax)
    : m_mode(window.mode)
    , m_heat(window.mode == HeatMode)
{
    m_s.vmin = vmin;
    m_s.low = window.low;
    m_s.last = m_heat ? heatSteps - 1 : grayLevels - 1;
    // A uniform picture (or a range that is no number) shows the lowest fraction.
    const double inv = 1 / (vmax - vmin);
    m_s.invRange = std::isfinite(inv) ? inv : 0;
    // Gray cuts u into 256 equal steps; heat spreads u over all 767 entries so
    // that only u = 1 reaches the last.
    const double steps = m_heat ? heatSteps - 1 : grayLevels;
    // Equal markers give an infinite scale: values step from first to last.
    m_s.scale = steps / (window.high - window.low);
}

QColor ColorMapper::color(double v) const
{
    const int i = index(v);
    if (m_heat)
        return QColor(heatTable[i][0], heatTable[i][1], heatTable[i][2]);
    return QColor(grayTable[i], grayTable[i], grayTable[i]);
}

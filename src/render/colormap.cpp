#include "colormap.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// True for +-2^k, k = -1022..1023: its reciprocal is a double too, exactly.
// Reads the bits, as the mapper is built for every single value coloured.
bool isNormalPowerOfTwo(double d)
{
    const auto bits = std::bit_cast<std::uint64_t>(d);
    const auto exponent = (bits >> 52) & 0x7ff;
    return (bits & ((std::uint64_t(1) << 52) - 1)) == 0 && exponent != 0 && exponent != 0x7ff;
}

} // namespace

ColorMapper::ColorMapper(const ColorWindow& window, double vmin, double vmax)
    : m_mode(window.mode)
    , m_heat(window.mode == HeatMode)
{
    m_s.vmin = vmin;
    m_s.low = window.low;
    m_s.last = m_heat ? heatSteps - 1 : grayLevels - 1;
    // A uniform picture (or a range that is no number) shows the lowest
    // fraction: finite values over an infinite range give t = 0.
    const double range = vmax - vmin;
    m_s.range = std::isfinite(range) && range != 0 ? range : std::numeric_limits<double>::infinity();
    // Equal markers divide by zero: values step from first to last.
    m_s.span = window.high - window.low;
    m_s.spanIsPowerOfTwo = isNormalPowerOfTwo(m_s.span);
    m_s.invSpan = m_s.spanIsPowerOfTwo ? 1 / m_s.span : 0;
    // Gray cuts u into 256 equal steps; heat spreads u over all 767 entries so
    // that only u = 1 reaches the last.
    m_s.steps = m_heat ? heatSteps - 1 : grayLevels;
}

QColor ColorMapper::color(double v) const
{
    const int i = index(v);
    if (m_heat)
        return QColor(heatTable[i][0], heatTable[i][1], heatTable[i][2]);
    return QColor(grayTable[i], grayTable[i], grayTable[i]);
}

/*
 * Maps data values to pixels linearly between the real range and the plot area, and picks axis
 * ticks. setScreenRange resets the plot area to the whole window, so applyMargins has to come
 * after it. The conversions read the current corners at each call. niceTicks chooses the step, and
 * ticks lists its multiples.
 */
#include "chcoord.h"

#include <array>
#include <cmath>

namespace {

// Quotients that should be whole numbers come out a hair off (0.6 / 0.1 is
// 5.999...); this much slack, in units of the quotient, keeps them whole.
constexpr double slack = 1e-9;

// Lets a quotient just under a whole number count as that number: 0.6 / 0.1 is 5.999..., and
// floorWhole gives 6, not 5.
double floorWhole(double x) { return std::floor(x + slack); }
double ceilWhole(double x) { return std::ceil(x - slack); }

} // namespace

void ChCoord::setScreenRange(double x0, double y0, double x1, double y1)
{
    m_screenX0 = m_plotX0 = x0;
    m_screenY0 = m_plotY0 = y0;
    m_screenX1 = m_plotX1 = x1;
    m_screenY1 = m_plotY1 = y1;
}

void ChCoord::applyMargins()
{
    const double w = m_screenX1 - m_screenX0;
    const double h = m_screenY1 - m_screenY0;
    // Margins are whole pixels taken inward: with w = 800, plotX0 = x0 + 80 and plotX1 = x1 - 40.
    m_plotX0 = m_screenX0 + std::trunc(w * marginX0);
    m_plotX1 = m_screenX1 - std::trunc(w * marginX1);
    m_plotY0 = m_screenY0 + std::trunc(h * marginY0);
    m_plotY1 = m_screenY1 - std::trunc(h * marginY1);
}

void ChCoord::setRealRange(double x0, double y0, double x1, double y1)
{
    setRealXRange(x0, x1);
    setRealYRange(y0, y1);
}

void ChCoord::setRealXRange(double x0, double x1)
{
    m_realX0 = x0;
    m_realX1 = x1;
}

void ChCoord::setRealYRange(double y0, double y1)
{
    m_realY0 = y0;
    m_realY1 = y1;
}

double ChCoord::realToScreenX(double x) const
{
    return m_plotX0 + realToScreenDX(x - m_realX0);
}

double ChCoord::realToScreenY(double y) const
{
    return m_plotY0 + realToScreenDY(y - m_realY0);
}

double ChCoord::realToScreenDX(double dx) const
{
    // Pixels per data unit times the distance: a plot of 80..760 over a real range of 0..10 gives
    // 68 pixels per unit, so realToScreenX(5) is 80 + 340 = 420.
    return (m_plotX1 - m_plotX0) / (m_realX1 - m_realX0) * dx;
}

double ChCoord::realToScreenDY(double dy) const
{
    return (m_plotY1 - m_plotY0) / (m_realY1 - m_realY0) * dy;
}

double ChCoord::screenToRealX(double sx) const
{
    return m_realX0 + (m_realX1 - m_realX0) / (m_plotX1 - m_plotX0) * (sx - m_plotX0);
}

double ChCoord::screenToRealY(double sy) const
{
    return m_realY0 + (m_realY1 - m_realY0) / (m_plotY1 - m_plotY0) * (sy - m_plotY0);
}

bool ChCoord::niceTicks(double min, double max, double& step, double& first, double& last)
{
    step = 0;
    first = min;
    last = max;
    const double d = max - min;
    if (!std::isfinite(min) || !std::isfinite(max) || !(d > 0) || !std::isfinite(d))
        return false;

    // Leading digit 1-2: 0.2 of the decade, 3-4: 0.5, 5-7: 1, 8-9: 2.
    static constexpr std::array<double, 9> factors{0.2, 0.2, 0.5, 0.5, 1, 1, 1, 2, 2};
    // m is the decade of the width and k is its leading digit less one. For 0..0.6, m = 0.1, d / m
    // rounds to 6, k = 5 and the step is 0.1. A width of 37 gives m = 10, k = 2 and a step of 5.
    const double m = std::pow(10.0, floorWhole(std::log10(d)));
    const double k = std::trunc(d / m + slack) - 1;
    const double factor = (k >= 0 && k <= 8) ? factors[static_cast<size_t>(k)] : 1.0;
    step = m * factor;
    if (!(step > 0) || !std::isfinite(step))
        return false;
    // A multiple of zero must print as 0, not -0.
    first = ceilWhole(min / step) * step + 0.0;
    last = floorWhole(max / step) * step + 0.0;
    return true;
}

QList<double> ChCoord::ticks(double min, double max)
{
    QList<double> result;
    double step, first, last;
    if (!niceTicks(min, max, step, first, last))
        return result;
    // Count in whole steps: adding step to a large first value may not move it.
    const double n0 = ceilWhole(min / step);
    // Counts the multiples from ceil(min/step) to floor(max/step) inclusive: 0..0.6 at step 0.1
    // gives n0 = 0 and 7 ticks.
    const double count = floorWhole(max / step) - n0 + 1;
    if (!(count >= 1) || count > maxTicks)
        return result;
    const int n = static_cast<int>(count);
    result.reserve(n);
    for (int i = 0; i < n; ++i)
        result.append((n0 + i) * step + 0.0);
    return result;
}

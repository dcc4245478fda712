/*
 * Turns a row's centre into a percentage of the area's height, and keeps the last noted row, -1
 * meaning none, until take hands it out once.
 */
#include "analysis/rowprogress.h"

double RowProgress::percent(const AnalyzeCond &cond, int cy)
{
    const double span = double(cond.y1) - double(cond.y0);
    if (span == 0)
        return 0;
    return (double(cy) - double(cond.y0)) / span * 100;
}

std::optional<double> RowProgress::take()
{
    if (m_pending < 0)
        return std::nullopt;
    const double p = m_pending;
    m_pending = -1;
    return p;
}

#pragma once

#include "analysis/analyzecond.h"
#include "analysis/areascanrunner.h"

#include <optional>

// How far a run over the windows of a grid has come, in percent: noted when
// a delivered window begins a row, and shown at most once per slice of
// deliveries, as the last row begun.
class RowProgress
{
public:
    // How far a row whose centres stand at cy lies between the area's top and
    // bottom, in percent; 0 for an area without height.
    static double percent(const AnalyzeCond &cond, int cy);

    // Forgets a row begun but not shown yet, as at the start of a run.
    void reset() { m_pending = -1; }
    // Notes the row that window w begins, if it begins one.
    void delivered(const AnalyzeCond &cond, const ScanWindow &w)
    {
        if (w.newRow)
            m_pending = percent(cond, w.cy);
    }
    // The last row begun since the last call, once; nothing when none was.
    std::optional<double> take();

private:
    double m_pending = -1;
};

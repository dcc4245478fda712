#pragma once

#include "spectrum/spectrum.h"

// The index rule of the window analyses: the first i in 0 .. n-2 whose
// midpoint (x_i + x_(i+1)) / 2 lies above a level, n - 1 when there is none
// (-1 without points). Halving finds it in ascending energies, where the
// midpoints ascend too; other energies are scanned in order.
class MidpointIndex
{
public:
    MidpointIndex(const Spectrum &s, qsizetype count)
        : p(s.points.constData())
        , n(count)
    {
        for (qsizetype i = 1; i < n && ascending; ++i)
            ascending = p[i - 1].x() <= p[i].x();
    }

    qsizetype operator()(double level) const
    {
        auto above = [this, level](qsizetype i) { return (p[i].x() + p[i + 1].x()) / 2 > level; };
        if (!ascending) {
            for (qsizetype i = 0; i + 1 < n; ++i) {
                if (above(i))
                    return i;
            }
            return n - 1;
        }
        qsizetype lo = 0;
        qsizetype hi = n > 0 ? n - 1 : 0; // first candidate that may hold; n - 1 stands for none
        while (lo < hi) {
            const qsizetype mid = (lo + hi) / 2;
            if (above(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        return n > 0 ? lo : -1;
    }

private:
    const QPointF *p;
    qsizetype n;
    bool ascending = true;
};

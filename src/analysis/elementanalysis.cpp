/*
 * Measures each element row's edge in the raw points. Row energies are looked up through
 * MidpointIndex with the energy offset added back. Each row averages a post-edge and a pre-edge
 * window. A jump that does not exceed the threshold takes the background values. Otherwise the
 * edge comes from upward crossings of the mid level, and the ROI from a mean above the pre-edge
 * level.
 */
#include "analysis/elementanalysis.h"

#include "analysis/pointindex.h"

#include <algorithm>

ElemResults analyzeElements(const XafsSpectrum &s, const QList<ElemRowConds> &rows, int mainT,
                            const ElemBGValues &bg)
{
    ElemResults r;
    const QPointF *p = s.points.constData();
    const qsizetype n = s.points.size();
    const double off = s.xShift();
    const MidpointIndex first(s, n);
    // Row energies are on the energies less the offset, as holds uses them, so adding off turns
    // them back into raw energies for the lookup.
    auto idx = [&first, off](double e) { return first(e + off); };
    // Indices outside 0..n-1 read as 0, so a lookup landing past either end adds 0 to a sum.
    auto y = [p, n](qsizetype i) { return i >= 0 && i < n ? p[i].y() : 0.0; };
    // Mean of y over [from, to], both included; 0 for an empty range.
    auto mean = [&y](qsizetype from, qsizetype to) {
        if (from > to)
            return 0.0;
        double sum = 0;
        for (qsizetype i = from; i <= to; ++i)
            sum += y(i);
        return sum / double(to - from + 1);
    };

    // Whether a point lies between a and b (either order: dE may be negative)
    // on the energies less the offset.
    auto holds = [p, n, off](double a, double b) {
        const double lo = std::min(a, b);
        const double hi = std::max(a, b);
        for (qsizetype i = 0; i < n; ++i) {
            const double e = p[i].x() - off;
            if (lo <= e && e <= hi)
                return true;
        }
        return false;
    };

    for (const ElemRowConds &row : rows) {
        const double e0 = row.eng;
        const double de = row.prePostDE;
        r.inRange.append(holds(e0 + de, e0 + 2 * de) && holds(e0 - 2 * de, e0 - de));
        const double post = mean(idx(e0 + de), idx(e0 + 2 * de));
        const double pre = mean(idx(e0 - 2 * de), idx(e0 - de));
        const double dmut = post - pre;
        // Written as a negation so that a NaN jump also takes the background values. With post
        // 1.2, pre 0.2 and threshold 0.5, dmut is 1.0 and passes.
        if (!(dmut > row.thDMut)) {
            r.dMut0.append(bg.bgvDMut);
            r.mutPlus.append(bg.bgvDMut);
            r.mutMinus.append(bg.bgvDMut);
            r.dE.append(bg.bgvDE);
            r.roi.append(bg.bgvROI);
            r.nroi.append(bg.bgvNROI);
            continue;
        }

        // Upward crossings of the middle level around the edge.
        const double mid = (post + pre) / 2;
        double sum = 0;
        int crossings = 0;
        const qsizetype crossEnd = idx(e0 + de);
        // Each step compares point i with i + 1, and a crossing counts at the mean of their two
        // energies less the offset. Crossings at 7110 and 7114 with e0 7112 give dE 0.
        for (qsizetype i = idx(e0 - de); i < crossEnd; ++i) {
            if (y(i) < mid && y(i + 1) >= mid) {
                sum += ((p[i].x() - off) + (p[i + 1].x() - off)) / 2;
                ++crossings;
            }
        }
        const double dE = crossings > 0 ? sum / crossings - e0 : 0.0;

        double roi = 0;
        const qsizetype roiFrom = idx(row.roiS);
        const qsizetype roiTo = idx(row.roiE);
        // The ROI window is half-open, [roiFrom, roiTo); an empty or reversed window leaves roi at
        // 0.
        if (roiFrom < roiTo) {
            double roiSum = 0;
            for (qsizetype i = roiFrom; i < roiTo; ++i)
                roiSum += y(i) - pre;
            roi = roiSum / double(roiTo - roiFrom);
        }
        double nroi = 0;
        if (row.noNeg && roi < 0) {
            roi = bg.bgvROI;
            nroi = bg.bgvNROI;
        } else {
            // A threshold below 0 lets a jump of exactly 0 through.
            nroi = dmut != 0 ? roi / dmut : bg.bgvNROI;
        }

        r.dMut0.append(dmut);
        r.mutPlus.append(post);
        r.mutMinus.append(pre);
        r.dE.append(dE);
        r.roi.append(roi);
        r.nroi.append(nroi);
    }

    const double m = mainT >= 0 && mainT < r.dMut0.size() ? r.dMut0.at(mainT) : 0.0;
    const double divisor = m == 0 ? 1.0 : m;
    for (double d : r.dMut0)
        r.dMutN.append(d / divisor);
    return r;
}

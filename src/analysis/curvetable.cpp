#include "analysis/curvetable.h"

#include "spectrum/spectrum.h"

#include <algorithm>
#include <cmath>
#include <limits>

CurveTable CurveTable::of(const Spectrum &s)
{
    CurveTable t;
    const qsizetype n = s.points.size();
    t.nodes.resize(n);
    for (qsizetype i = 0; i < n; ++i)
        t.nodes[i] = {s.effectiveX(i), s.points.at(i).y(), 0};
    t.build();
    return t;
}

CurveTable CurveTable::over(const Spectrum &abscissae, const Spectrum &curve)
{
    CurveTable t;
    const qsizetype n = abscissae.points.size();
    const qsizetype valued = std::min(n, curve.points.size());
    t.nodes.resize(n);
    for (qsizetype i = 0; i < n; ++i)
        t.nodes[i] = {abscissae.points.at(i).x(), i < valued ? curve.points.at(i).y() : 0.0, 0};
    t.build();
    return t;
}

void CurveTable::build()
{
    const qsizetype n = size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const Node &a = nodes[i];
        const Node &b = nodes[i + 1];
        // Kept only where the abscissae differ; equal ones are handled apart.
        nodes[i].slope = a.x != b.x ? (b.y - a.y) / (b.x - a.x) : 0.0;
    }

    // The index needs at least one interior segment, ascending abscissae and a
    // finite span; anything else is read by binary search as valueAt reads it.
    if (n < 3 || n > std::numeric_limits<std::int32_t>::max())
        return;
    for (qsizetype i = 1; i < n; ++i) {
        if (!(nodes[i - 1].x <= nodes[i].x))
            return;
    }
    origin = nodes.front().x;
    const double span = nodes.back().x - origin;
    if (!std::isfinite(origin) || !std::isfinite(span) || !(span > 0))
        return;
    scale = double(n) / span;
    if (!std::isfinite(scale))
        return;

    // firstSegment[b]: the last node lying in an earlier bucket. Every x of
    // bucket b lies above such a node, so its segment starts there or later.
    buckets = n;
    firstSegment.assign(buckets, 0);
    qsizetype below = 0; // nodes in buckets before b
    for (qsizetype b = 0; b < buckets; ++b) {
        while (below < n && bucketOf(nodes[below].x) < b)
            ++below;
        firstSegment[b] = std::int32_t(std::clamp<qsizetype>(below - 1, 0, n - 2));
    }
    indexed = true;
}

qsizetype CurveTable::searchSegment(double x) const
{
    // The same halving as Spectrum::valueAt, also for abscissae out of order.
    qsizetype lo = 0;
    qsizetype hi = size() - 1;
    while (lo < hi - 1) {
        const qsizetype mid = (lo + hi) / 2;
        if (nodes[mid].x <= x)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

#include "analysis/curvetable.h"

#include "spectrum/spectrum.h"

#include <algorithm>
#include <cmath>
#include <limits>

CurveTable CurveTable::of(const Spectrum &s)
{
    CurveTable t;
    t.count = s.points.size();
    t.nodes.resize(t.count + sentinels);
    for (qsizetype i = 0; i < t.count; ++i)
        t.nodes[i] = {s.effectiveX(i), s.points.at(i).y(), 0};
    t.build();
    return t;
}

CurveTable CurveTable::over(const Spectrum &abscissae, const Spectrum &curve)
{
    CurveTable t;
    t.count = abscissae.points.size();
    const qsizetype valued = std::min(t.count, curve.points.size());
    t.nodes.resize(t.count + sentinels);
    for (qsizetype i = 0; i < t.count; ++i)
        t.nodes[i] = {abscissae.points.at(i).x(), i < valued ? curve.points.at(i).y() : 0.0, 0};
    t.build();
    return t;
}

void CurveTable::build()
{
    const qsizetype n = count;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const Node &a = nodes[i];
        const Node &b = nodes[i + 1];
        // Kept only where the abscissae differ; equal ones are handled apart.
        nodes[i].slope = a.x != b.x ? (b.y - a.y) / (b.x - a.x) : 0.0;
    }
    // Past the last node: every step of a lookup stops there.
    std::fill(nodes.begin() + n, nodes.end(), Node{std::numeric_limits<double>::infinity(), 0, 0});

    // The index needs at least one interior segment, ascending abscissae and a
    // finite span; anything else is read by binary search as valueAt reads it.
    if (n < 3 || n > std::numeric_limits<std::int32_t>::max() / 2)
        return;
    for (qsizetype i = 1; i < n; ++i) {
        if (!(nodes[i - 1].x <= nodes[i].x))
            return;
    }
    origin = nodes.front().x;
    const double span = nodes[n - 1].x - origin;
    if (!std::isfinite(origin) || !std::isfinite(span) || !(span > 0))
        return;
    // Two buckets a point: on even steps a bucket then holds at most one node,
    // so a lookup rarely walks.
    const qsizetype buckets = 2 * n;
    scale = double(buckets) / span;
    if (!std::isfinite(scale))
        return;

    // Node x lies in bucket (x - origin) * scale, truncated: the formula of the
    // lookup, so both agree on every node. The last node's bucket may come out
    // one past the count through rounding, so that entry exists too.
    // firstSegment[b] is the last node lying in an earlier bucket: every x of
    // bucket b lies above it, so its segment starts there or later.
    auto bucketOf = [this](double x) { return qsizetype((x - origin) * scale); };
    firstSegment.assign(buckets + 1, 0);
    qsizetype below = 0; // nodes in buckets before b
    for (qsizetype b = 0; b <= buckets; ++b) {
        while (below < n && bucketOf(nodes[below].x) < b)
            ++below;
        firstSegment[b] = std::int32_t(std::clamp<qsizetype>(below - 1, 0, n - 2));
    }
    indexed = true;
}

void CurveTable::valuesAt(const double *xs, qsizetype n, double add, double *out) const
{
    if (!indexed) {
        for (qsizetype i = 0; i < n; ++i)
            out[i] = valueAtEndOrUnindexed(xs[i] + add);
        return;
    }
    // valueAt's two cases written out without a call, so that the whole run
    // keeps the table's fields in registers.
    const Reader reader(*this);
    const Node *lastSegment = nodes.data() + count - 2;
    for (qsizetype i = 0; i < n; ++i) {
        const double x = xs[i] + add;
        if (x > reader.first && x < reader.last) {
            out[i] = reader.interior(x);
        } else {
            // Beyond either end the end segment is extended (a number that
            // compares with nothing takes the first, as the halving would).
            const Node *p = x >= reader.last ? lastSegment : reader.nodes;
            out[i] = p->x == p[1].x ? (p->y + p[1].y) / 2 : p->slope * (x - p->x) + p->y;
        }
    }
}

double CurveTable::valueAtEndOrUnindexed(double x) const
{
    const qsizetype n = count;
    if (n < 2)
        return n == 0 ? 0.0 : nodes[0].y;
    qsizetype lo = 0;
    if (x <= nodes[0].x) {
        lo = 0;
    } else if (x >= nodes[n - 1].x) {
        lo = n - 2;
    } else {
        // The same halving as Spectrum::valueAt, also for abscissae out of
        // order; a number that compares with nothing ends at the first segment.
        qsizetype hi = n - 1;
        while (lo < hi - 1) {
            const qsizetype mid = (lo + hi) / 2;
            if (nodes[mid].x <= x)
                lo = mid;
            else
                hi = mid;
        }
    }
    const Node &a = nodes[lo];
    const Node &b = nodes[lo + 1];
    if (a.x == b.x)
        return (a.y + b.y) / 2;
    return a.slope * (x - a.x) + a.y;
}

#pragma once

#include <QtGlobal>

#include <cstdint>
#include <vector>

class Spectrum;

// A curve prepared for many lookups: the values Spectrum::valueAt gives (linear
// interpolation, end segments extended, 0 without points, the one value of a
// single point), found in constant time for ascending abscissae through a
// bucket index instead of a binary search per lookup. Built once, then only
// read, so one table may serve any number of threads.
class CurveTable
{
public:
    CurveTable() = default;

    // The curve of s over its effective abscissae, as s.valueAt reads it.
    static CurveTable of(const Spectrum &s);
    // The ordinates of `curve`, point by point, over the stored abscissae of
    // `abscissae` (0 where the curve has no point of that index).
    static CurveTable over(const Spectrum &abscissae, const Spectrum &curve);

    double valueAt(double x) const { return Reader(*this).value(x); }
    // The values at xs[i] + add for i < n into out[i], as valueAt gives them.
    void valuesAt(const double *xs, qsizetype n, double add, double *out) const;
    qsizetype size() const { return count; }

private:
    struct Node {
        double x;
        double y;
        double slope; // towards the next node
    };
    static constexpr int sentinels = 2;

    void build();
    double valueAtEndOrUnindexed(double x) const;

    // The fields a lookup reads, copied out once: kept in registers over a
    // run of lookups, whatever the caller writes meanwhile.
    struct Reader {
        explicit Reader(const CurveTable &t)
            : table(t)
            , nodes(t.nodes.data())
            , segments(t.firstSegment.data())
            , first(t.count > 0 ? t.nodes[0].x : 0)
            , last(t.count > 0 ? t.nodes[t.count - 1].x : 0)
            , origin(t.origin)
            , scale(t.scale)
            , indexed(t.indexed)
        {
        }

        double value(double x) const
        {
            if (indexed && x > first && x < last)
                return interior(x);
            return table.valueAtEndOrUnindexed(x);
        }

        // x strictly inside the span of an indexed table. The bucket names a
        // segment at or before x's; the next two nodes are read at once and
        // counted without a branch, and only a crowded bucket walks on. The
        // sentinels after the last node stop every such step.
        double interior(double x) const
        {
            // Above the first node, so t > 0; below the last, so t stays
            // within rounding of the bucket count, which has an entry too.
            const Node *p = nodes + segments[qsizetype((x - origin) * scale)];
            p += (p[1].x <= x) + (p[2].x <= x);
            while (p[1].x <= x) [[unlikely]]
                ++p;
            return p->slope * (x - p->x) + p->y;
        }

        const CurveTable &table;
        const Node *nodes;
        const std::int32_t *segments;
        double first;
        double last;
        double origin;
        double scale;
        bool indexed;
    };

    std::vector<Node> nodes; // the points, then the sentinels
    qsizetype count = 0;     // the points
    std::vector<std::int32_t> firstSegment; // per bucket: a segment at or before any x in it
    double origin = 0;
    double scale = 0; // buckets per unit of x
    bool indexed = false;
};

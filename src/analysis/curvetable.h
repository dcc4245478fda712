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

    double valueAt(double x) const
    {
        const qsizetype n = size();
        if (n < 2)
            return n == 0 ? 0.0 : nodes[0].y;
        qsizetype lo = 0;
        if (x <= nodes[0].x) {
            lo = 0;
        } else if (x >= nodes[n - 1].x) {
            lo = n - 2;
        } else if (indexed) {
            // Strictly inside the span: the walk stops before the last node.
            lo = firstSegment[bucketOf(x)];
            lo += nodes[lo + 1].x <= x;
            while (nodes[lo + 1].x <= x)
                ++lo;
        } else {
            lo = searchSegment(x);
        }
        const Node &a = nodes[lo];
        const Node &b = nodes[lo + 1];
        if (a.x == b.x)
            return (a.y + b.y) / 2;
        return a.slope * (x - a.x) + a.y;
    }
    qsizetype size() const { return qsizetype(nodes.size()); }

private:
    struct Node {
        double x;
        double y;
        double slope; // towards the next node
    };

    void build();
    qsizetype searchSegment(double x) const;
    // One formula for building and lookup alike, so that both map x by the same
    // non-decreasing function.
    qsizetype bucketOf(double x) const
    {
        const double t = (x - origin) * scale;
        if (!(t >= 0))
            return 0;
        if (t >= double(buckets - 1))
            return buckets - 1;
        return qsizetype(t);
    }

    std::vector<Node> nodes;
    std::vector<std::int32_t> firstSegment; // per bucket: a segment at or before any x in it
    double origin = 0;
    double scale = 0; // buckets per unit of x
    qsizetype buckets = 0;
    bool indexed = false;
};

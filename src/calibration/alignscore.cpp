#include "calibration/alignscore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Half-open span [lo, hi) of reference positions along one axis of length n
// that a shift s compares. An edge value on a plane's outermost pixels was
// taken against the 0 outside it, so it marks the frame, not the sample: the
// frame coincides only at shift 0 and would outscore the real drift. Both
// planes are therefore compared without that ring, and only where the shifted
// current plane covers the reference.
struct Span
{
    qint64 lo;
    qint64 hi;
};

Span overlapSpan(qint64 n, qint64 s)
{
    return {std::max<qint64>(1, 1 + s), std::min<qint64>(n - 1, n - 1 + s)};
}

} // namespace

OverlapCounts overlapCounts(const BinImage &ref, const BinImage &cur, QPoint shift)
{
    OverlapCounts counts;
    if (!ref.sameSize(cur) || ref.isEmpty())
        return counts;
    const qint64 w = ref.width;
    const Span xs = overlapSpan(w, shift.x());
    const Span ys = overlapSpan(ref.height, shift.y());
    if (xs.lo >= xs.hi || ys.lo >= ys.hi)
        return counts;
    const qint64 n = xs.hi - xs.lo;
    for (qint64 y = ys.lo; y < ys.hi; ++y) {
        const quint8 *r = ref.data.data() + y * w + xs.lo;
        const quint8 *c = cur.data.data() + (y - shift.y()) * w + (xs.lo - shift.x());
        // Values are 0 or 1, so a row's counts fit 32 bits and the loop
        // vectorises.
        quint32 both = 0;
        quint32 rs = 0;
        quint32 cs = 0;
        for (qint64 i = 0; i < n; ++i) {
            both += quint32(r[i] & c[i]);
            rs += r[i];
            cs += c[i];
        }
        counts.both += both;
        counts.ref += rs;
        counts.cur += cs;
    }
    return counts;
}

double alignScore(const OverlapCounts &counts)
{
    // Products of counts are exact in double up to 2^53, far beyond any image.
    const double norm = double(counts.ref) * double(counts.cur);
    if (!(norm > 0))
        return 0;
    return double(counts.both) / std::sqrt(norm);
}

double alignScore(const BinImage &ref, const BinImage &cur, QPoint shift)
{
    return alignScore(overlapCounts(ref, cur, shift));
}

ClimbResult climbShift(const BinImage &ref, const BinImage &cur, QPoint start, double best)
{
    ClimbResult result;
    result.shift = start;
    result.score = best;
    if (!ref.sameSize(cur))
        return result;
    for (;;) {
        ++result.rounds;
        const QPoint centre = result.shift;
        bool chosen = false;
        for (const QPoint &step : climbSteps) {
            // A shift typed at the end of the int range has no neighbour beyond it.
            const qint64 tx = qint64(centre.x()) + step.x();
            const qint64 ty = qint64(centre.y()) + step.y();
            constexpr qint64 lo = std::numeric_limits<int>::min();
            constexpr qint64 hi = std::numeric_limits<int>::max();
            if (tx < lo || tx > hi || ty < lo || ty > hi)
                continue;
            const QPoint trial{int(tx), int(ty)};
            const double s = alignScore(ref, cur, trial);
            if (s > result.score) {
                result.score = s;
                result.shift = trial;
                chosen = true;
            }
        }
        if (!chosen)
            return result;
        result.moved = true;
    }
}

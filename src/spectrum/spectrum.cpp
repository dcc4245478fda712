#include "spectrum/spectrum.h"

#include "core/textutil.h"

namespace {

// Interpolates the ordinates y(i) over the effective abscissae of the first n
// points; the binary search keeps this free of allocation.
template <typename Ordinate>
double interpolate(const QPointF *p, qsizetype n, double shift, double x, Ordinate y)
{
    if (n == 0)
        return 0;
    if (n == 1)
        return y(0);
    auto e = [p, shift](qsizetype i) { return p[i].x() - shift; };
    qsizetype lo = 0;
    qsizetype hi = n - 1;
    if (x <= e(0)) {
        hi = 1;
    } else if (x >= e(n - 1)) {
        lo = n - 2;
    } else {
        while (lo < hi - 1) {
            const qsizetype mid = (lo + hi) / 2;
            if (e(mid) <= x)
                lo = mid;
            else
                hi = mid;
        }
    }
    return linInterpolate(x, e(lo), y(lo), e(hi), y(hi));
}

} // namespace

void Spectrum::clear()
{
    useOffset = false;
    offset = 0;
    smoothed.clear();
    smoothedValid = false;
    resetRange();
}

void Spectrum::resetRange()
{
    xMin = rangeLowReset;
    yMin = rangeLowReset;
    xMax = rangeHighReset;
    yMax = rangeHighReset;
    yMinIndex = yMinIndexReset;
    yMaxIndex = yMaxIndexReset;
}

double Spectrum::valueAt(double x) const
{
    const QPointF *p = points.constData();
    return interpolate(p, points.size(), xShift(), x, [p](qsizetype i) { return p[i].y(); });
}

double Spectrum::smoothedValueAt(double x) const
{
    // A smoothed list that does not match the points (stale or missing) is read
    // only as far as both lists reach.
    const double *s = smoothed.constData();
    const qsizetype n = qMin(points.size(), smoothed.size());
    return interpolate(points.constData(), n, xShift(), x, [s](qsizetype i) { return s[i]; });
}

void Spectrum::smooth(unsigned w)
{
    const qsizetype n = points.size();
    const qsizetype hw = w; // signed, so that j - hw may go below 0
    const QPointF *p = points.constData();
    smoothed.clear();
    smoothed.reserve(n);

    double sum = 0;
    qsizetype count = 0;
    for (qsizetype i = 0; i <= hw && i < n; ++i) {
        sum += p[i].y();
        ++count;
    }
    for (qsizetype j = 0; j < n; ++j) {
        smoothed.append(count > 0 ? sum / double(count) : 0.0);
        if (j - hw >= 0) {
            sum -= p[j - hw].y();
            --count;
        }
        if (j + hw + 1 < n) {
            sum += p[j + hw + 1].y();
            ++count;
        }
    }
    smoothedValid = true;
}

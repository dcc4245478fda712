#include "spectrum/spectrum.h"

#include "core/textutil.h"

#include <cmath>

namespace {

// Interpolates the ordinates y(i) over the effective abscissae of the first n
// points. Inside the range, `segment` gives lo with e(lo) <= x < e(lo + 1).
template <typename Ordinate, typename Segment>
double interpolate(const QPointF *p, qsizetype n, double shift, double x, Ordinate y, Segment segment)
{
    if (n == 0)
        return 0;
    if (n == 1)
        return y(0);
    auto e = [p, shift](qsizetype i) { return p[i].x() - shift; };
    qsizetype lo = 0;
    if (x <= e(0))
        lo = 0;
    else if (x >= e(n - 1))
        lo = n - 2;
    else
        lo = segment(x);
    const qsizetype hi = lo + 1;
    return linInterpolate(x, e(lo), y(lo), e(hi), y(hi));
}

// Binary search; free of allocation, as every lookup of the fits relies on.
auto searchSegment(const QPointF *p, qsizetype n, double shift)
{
    return [p, n, shift](double x) {
        qsizetype lo = 0;
        qsizetype hi = n - 1;
        while (lo < hi - 1) {
            const qsizetype mid = (lo + hi) / 2;
            if (p[mid].x() - shift <= x)
                lo = mid;
            else
                hi = mid;
        }
        return lo;
    };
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
    const qsizetype n = points.size();
    return interpolate(p, n, xShift(), x, [p](qsizetype i) { return p[i].y(); }, searchSegment(p, n, xShift()));
}

double Spectrum::smoothedValueAt(double x) const
{
    // A smoothed list that does not match the points (stale or missing) is read
    // only as far as both lists reach.
    const QPointF *p = points.constData();
    const double *s = smoothed.constData();
    const qsizetype n = qMin(points.size(), smoothed.size());
    return interpolate(p, n, xShift(), x, [s](qsizetype i) { return s[i]; }, searchSegment(p, n, xShift()));
}

void Spectrum::smooth(unsigned w)
{
    const qsizetype n = points.size();
    const qsizetype hw = w; // signed, so that j - hw may go below 0
    const QPointF *p = points.constData();
    smoothed.resize(n); // keeps the capacity of an earlier smoothing
    double *out = smoothed.data();

    double sum = 0;
    qsizetype count = 0;
    for (qsizetype i = 0; i <= hw && i < n; ++i) {
        sum += p[i].y();
        ++count;
    }
    for (qsizetype j = 0; j < n; ++j) {
        out[j] = count > 0 ? sum / double(count) : 0.0;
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

SpectrumWalker::SpectrumWalker(const Spectrum &s)
    : spectrum(&s)
    , p(s.points.constData())
    , n(s.points.size())
    , shift(s.xShift())
{
    for (qsizetype i = 1; i < n && ascending; ++i)
        ascending = p[i - 1].x() <= p[i].x();
}

double SpectrumWalker::valueAt(double x)
{
    if (!ascending || std::isnan(x))
        return spectrum->valueAt(x);
    // In non-decreasing abscissae only one segment has e(lo) <= x < e(lo + 1),
    // so the walk ends where the binary search would.
    auto walk = [this](double v) {
        while (lo + 2 < n && p[lo + 1].x() - shift <= v)
            ++lo;
        while (lo > 0 && p[lo].x() - shift > v)
            --lo;
        return lo;
    };
    return interpolate(p, n, shift, x, [this](qsizetype i) { return p[i].y(); }, walk);
}

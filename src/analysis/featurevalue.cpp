/*
 * Finds the first peak of the smoothed curve and the valley after it, in a window around the edge
 * energy. Only indices where both raw points and smoothed values exist are read.
 */
#include "analysis/featurevalue.h"

#include "analysis/pointindex.h"

#include <algorithm>

FeatureValue analyzeFeatureValue(const XafsSpectrum &s, double e0, double elimReg)
{
    FeatureValue fv;
    const qsizetype n = std::min(s.points.size(), s.smoothed.size());
    const QPointF *p = s.points.constData();
    const double *a = s.smoothed.constData();
    const double off = s.xShift();
    const MidpointIndex first(s, n);
    const qsizetype start = first(e0 - 10);
    const qsizetype end = first(e0 + 50);

    // Stays 0 when no peak is found. The valley search then starts at index 0, and peakE keeps
    // FeatureValue's default.
    qsizetype from = 0; // where the valley search starts
    // Starting no earlier than index 2 and stopping before n - 2 keeps i + 2 within the smoothed
    // values.
    for (qsizetype i = std::max<qsizetype>(start, 2); i < end && i < n - 2; ++i) {
        if (a[i] > a[i + 1] && a[i + 1] > a[i + 2] && a[i] > s.post.value(p[i].x() - off)) {
            fv.height = a[i] - s.pre.value(p[i].x() - off);
            fv.peakE = p[i].x();
            from = i;
            break;
        }
    }

    for (qsizetype i = from; i < end && i + 2 < n; ++i) {
        if (p[i].x() > fv.peakE + elimReg && a[i] < a[i + 1] && a[i + 1] < a[i + 2]) {
            fv.valleyE = p[i].x();
            break;
        }
    }
    return fv;
}

bool featureWindowHoldsPoint(const XafsSpectrum &s, double e0)
{
    return std::any_of(s.points.cbegin(), s.points.cend(),
                       [e0](const QPointF &p) { return e0 - 10 <= p.x() && p.x() <= e0 + 50; });
}

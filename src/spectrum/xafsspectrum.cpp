#include "spectrum/xafsspectrum.h"

#include <cmath>

XafsSpectrum::XafsSpectrum(const Spectrum &s, const QString &name_, int preMode_, int postMode_,
                           double eShift_, const SuggestElm &sElm_)
    : Spectrum(s)
    , name(name_)
    , sElm(sElm_)
    , preMode(preMode_)
    , postMode(postMode_)
    , preWindowEnd(sElm_.use ? sElm_.preEnd : -10.0)
    , postWindowStart(sElm_.use ? sElm_.postStart : 10.0)
    , eShift(eShift_)
{
    normalize(preMode, postMode);
}

void XafsSpectrum::normalize(int preFitMode, int postFitMode)
{
    if (points.isEmpty())
        return;
    smooth(2);
    const double estimate = edgeEstimate();
    fitLines(estimate, preFitMode, postFitMode);

    fraction = 0.5;
    // A spectrum whose smoothed values never rise through the half level (flat,
    // dark, edgeless) has no edge: keep the step estimate and a jump of 0.
    const bool crossed = levelCrossing(fraction, midx);
    if (!crossed)
        midx = estimate;
    dMut = crossed ? post.value(midx) - pre.value(midx) : 0.0;
    const bool usable = crossed && std::isfinite(midx) && std::isfinite(dMut);
    if (!std::isfinite(dMut))
        dMut = 0;

    buildCurves();

    outOfRange = false;
    noisy = false;
    if (sElm.use) {
        const double e0 = sElm.edgeEV;
        outOfRange = !usable || midx > e0 + sElm.postStart || midx < e0 + sElm.preEnd;
        noisy = dMut < sElm.thJumpSigma * pre.rms && dMut < sElm.thJumpSigma * post.rms;
        if (outOfRange || noisy) {
            midx = e0;
            dMut = 0;
        }
    }
}

bool XafsSpectrum::showsEdge() const
{
    // A flat or edgeless spectrum has a jump of 0, or one lost in its noise.
    if (!(std::isfinite(dMut) && dMut > 0))
        return false;
    // The suggestion's own checks judged the edge with the threshold set for it.
    if (sElm.use)
        return !outOfRange && !noisy;
    return !(dMut < pre.rms && dMut < post.rms);
}

double XafsSpectrum::edgeEstimate() const
{
    const qsizetype n = qMin(points.size(), smoothed.size());
    const QPointF *p = points.constData();
    const double *sm = smoothed.constData();
    const double shift = xShift();
    auto e = [p, shift](qsizetype i) { return p[i].x() - shift; };

    const double lowest = sElm.edgeEV + sElm.preEnd;
    const double highest = sElm.edgeEV + sElm.postStart;
    // The first point whose midpoint with its successor lies above `level`.
    auto firstAbove = [&](double level) {
        for (qsizetype i = 0; i + 1 < n; ++i) {
            if ((e(i) + e(i + 1)) / 2 > level)
                return i;
        }
        return n - 1;
    };
    qsizetype s = 0;
    qsizetype t = n - 1;
    if (sElm.use) {
        s = firstAbove(lowest);
        t = firstAbove(highest);
    }

    // The lower point of the first largest rising smoothed step.
    qsizetype k = 0;
    double best = 0;
    for (qsizetype i = s; i < t; ++i) {
        const double step = sm[i + 1] - sm[i];
        if (step > best) {
            best = step;
            k = i;
        }
    }

    double estimate = n > 0 ? e(k) : 0.0;
    if (sElm.use && (estimate < lowest || estimate > highest))
        estimate = sElm.edgeEV;
    return estimate;
}

bool XafsSpectrum::fitLines(double estimate, int preFitMode, int postFitMode)
{
    const qsizetype n = points.size();
    const double first = n > 0 ? effectiveX(0) : 0.0;
    const double last = n > 0 ? effectiveX(n - 1) : 0.0;

    // Start from fresh lines, so that nothing of an earlier normalisation (its
    // transitions, or coefficients a short spectrum could not refit) enters this
    // one: a spectrum read again normalises exactly like a new one.
    pre = VictLine();
    post = VictLine();
    const bool preOk = pre.fit(*this, first, estimate + preWindowEnd, preFitMode);
    const bool postOk = post.fit(*this, estimate + postWindowStart, last, postFitMode);

    // Lines crossed at the edge: move them towards each other, leaving post
    // 0.1 |h| above pre at the estimate.
    const double h = post.value(estimate) - pre.value(estimate);
    if (h < 0) {
        const double move = 0.55 * -h;
        pre.a -= move;
        post.a += move;
    }

    pre.genCorrectedInPost(post);
    post.genCorrectedInPre(pre);
    return preOk && postOk;
}

bool XafsSpectrum::levelCrossing(double r, double &energy) const
{
    const qsizetype n = qMin(points.size(), smoothed.size());
    if (n < 3)
        return false;
    const QPointF *p = points.constData();
    const double *sm = smoothed.constData();
    const double shift = xShift();
    auto e = [p, shift](qsizetype i) { return p[i].x() - shift; };
    auto level = [this, r](double x) {
        const double below = pre.value(x);
        return below + r * (post.value(x) - below);
    };

    // The steepest point around which the smoothed curve rises through the level.
    qsizetype k = 0;
    double best = 0;
    for (qsizetype i = 1; i + 1 < n; ++i) {
        const double l = level(e(i));
        if (sm[i - 1] < l && l < sm[i + 1]) {
            const double rise = sm[i + 1] - sm[i - 1];
            if (rise > best) {
                best = rise;
                k = i;
            }
        }
    }
    if (k == 0)
        return false;

    const double eA = e(k - 1);
    const double eB = e(k);
    const double eC = e(k + 1);
    const double dA = level(eA) - smoothedValueAt(eA);
    const double dB = level(eB) - smoothedValueAt(eB);
    const double dC = level(eC) - smoothedValueAt(eC);
    const double c1 = eA + dA * (eB - eA) / (dA - dB);
    const double c2 = eB + dB * (eC - eB) / (dB - dC);
    const double c3 = eA + dA * (eC - eA) / (dA - dC);
    const double m = (c1 + c2 + c3) / 3;
    // A zero denominator leaves no usable crossing.
    if (!std::isfinite(m))
        return false;
    energy = m;
    return true;
}

double XafsSpectrum::edgeEnergyAtFraction(double r) const
{
    if (const std::optional<double> e = crossingAtFraction(r))
        return *e;
    return edgeEstimate();
}

std::optional<double> XafsSpectrum::crossingAtFraction(double r) const
{
    double energy = 0;
    if (levelCrossing(r, energy))
        return energy;
    return std::nullopt;
}

namespace {

// The running y extremes of one curve, by the rules of Spectrum::append
// (strict comparisons: the first index wins on ties).
struct YRange {
    double min = Spectrum::rangeLowReset;
    double max = Spectrum::rangeHighReset;
    qint32 minIndex = Spectrum::yMinIndexReset;
    qint32 maxIndex = Spectrum::yMaxIndexReset;

    void take(double y, qint32 i)
    {
        if (y < min) {
            min = y;
            minIndex = i;
        }
        if (y > max) {
            max = y;
            maxIndex = i;
        }
    }
};

} // namespace

void XafsSpectrum::buildCurves()
{
    // Written through the data pointers, with the extremes kept in registers:
    // this runs once per pixel of a 2-D run. The result is what appending every
    // point in order would give.
    const qsizetype n = points.size();
    Spectrum *curves[] = {&postJumpPlusOne, &normalized, &postJump, &postLocal};
    for (Spectrum *c : curves)
        c->points.resize(n);
    QPointF *plusOne = postJumpPlusOne.points.data();
    QPointF *norm = normalized.points.data();
    QPointF *jumpBased = postJump.points.data();
    QPointF *local = postLocal.points.data();
    YRange ranges[4];
    double eMin = rangeLowReset;
    double eMax = rangeHighReset;

    // Where the jump or the gap between the lines is 0 the curves hold 0.
    const QPointF *p = points.constData();
    const double shift = xShift();
    const double jump = dMut;
    for (qsizetype i = 0; i < n; ++i) {
        const double e = p[i].x() - shift;
        const double y = p[i].y();
        const double below = pre.value(e);
        const double above = post.value(e);
        const double gap = above - below;
        const double overJump = jump != 0 ? (y - above) / jump : 0.0;
        const double values[4] = {jump != 0 ? overJump + 1 : 0.0, gap != 0 ? (y - below) / gap : 0.0, overJump,
                                  gap != 0 ? (y - above) / gap : 0.0};
        plusOne[i] = QPointF(e, values[0]);
        norm[i] = QPointF(e, values[1]);
        jumpBased[i] = QPointF(e, values[2]);
        local[i] = QPointF(e, values[3]);
        if (e < eMin)
            eMin = e;
        if (e > eMax)
            eMax = e;
        for (int c = 0; c < 4; ++c)
            ranges[c].take(values[c], qint32(i));
    }
    for (int c = 0; c < 4; ++c) {
        curves[c]->xMin = eMin;
        curves[c]->xMax = eMax;
        curves[c]->yMin = ranges[c].min;
        curves[c]->yMax = ranges[c].max;
        curves[c]->yMinIndex = ranges[c].minIndex;
        curves[c]->yMaxIndex = ranges[c].maxIndex;
    }
}

void registerSpectrumMetaTypes()
{
    qRegisterMetaType<XafsSpectrum>("XafsSpectrum");
    qRegisterMetaType<SuggestElm>("SuggestElm");
}

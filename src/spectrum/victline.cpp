/*
 * Fits the background on one side of an absorption edge by least squares, and builds the bend that
 * joins a straight line to the line across the edge. fit records the mode and window, then one of
 * the two fitters sums over the points inside the window. It solves the normal equations with
 * SmallSystem and stores the RMS residual and point count. Both lines must be fitted before
 * genCorrectedInPost and genCorrectedInPre are called, since each transition reads its partner's
 * slope and constant.
 */
#include "spectrum/victline.h"

#include "spectrum/matrixsolver.h"
#include "spectrum/spectrum.h"

#include <cmath>

bool VictLine::fit(const Spectrum &s, double e1_, double e2_, int mode_)
{
    mode = mode_;
    e1 = e1_;
    e2 = e2_;
    return mode == Victoreen ? fitVictoreen(s, e1, e2) : fitLine(s, e1, e2);
}

void VictLine::storeResidual(double sumSquares, int n)
{
    count = n;
    // With no point in the window the RMS is 1, not 0.
    rms = n > 0 ? std::sqrt(sumSquares / n) : 1.0;
}

bool VictLine::fitVictoreen(const Spectrum &s, double e1_, double e2_)
{
    const qsizetype np = s.points.size();
    if (np < 4)
        return false;
    const QPointF *p = s.points.constData();
    const double shift = s.xShift();

    // The sums stop at the first point at or beyond e2: points are in ascending energy.
    double n = 0, s3 = 0, s4 = 0, s6 = 0, s7 = 0, s8 = 0, y0 = 0, y3 = 0, y4 = 0;
    for (qsizetype i = 0; i < np; ++i) {
        const double e = p[i].x() - shift;
        if (e >= e2_)
            break;
        if (e < e1_)
            continue;
        const double y = p[i].y();
        // l is the wavelength in angstrom; the fit is linear in 1, l^3 and l^4.
        const double l = hcEVAngstrom / e;
        const double l3 = l * l * l;
        const double l4 = l3 * l;
        n += 1;
        s3 += l3;
        s4 += l4;
        s6 += l3 * l3;
        s7 += l3 * l4;
        s8 += l4 * l4;
        y0 += y;
        y3 += y * l3;
        y4 += y * l4;
    }

    // Normal equations for a, b and c, built from the sums above.
    SmallSystem<3> sys;
    sys.a[0][0] = n;  sys.a[0][1] = s3; sys.a[0][2] = s4; sys.b[0] = y0;
    sys.a[1][0] = s3; sys.a[1][1] = s6; sys.a[1][2] = s7; sys.b[1] = y3;
    sys.a[2][0] = s4; sys.a[2][1] = s7; sys.a[2][2] = s8; sys.b[2] = y4;
    const bool ok = sys.solve();
    a = sys.unknown(0);
    b = sys.unknown(1);
    c = sys.unknown(2);

    double sumSquares = 0;
    int inWindow = 0;
    for (qsizetype i = 0; i < np; ++i) {
        const double e = p[i].x() - shift;
        if (e < e1_ || e > e2_)
            continue;
        const double r = p[i].y() - victoreenForm(e);
        sumSquares += r * r;
        ++inWindow;
    }
    storeResidual(sumSquares, inWindow);
    return ok;
}

bool VictLine::fitLine(const Spectrum &s, double e1_, double e2_)
{
    const qsizetype np = s.points.size();
    if (np < 3)
        return false;
    const QPointF *p = s.points.constData();
    const double shift = s.xShift();

    int n = 0;
    double sx = 0, sxx = 0, sy = 0, sxy = 0, lastY = 0;
    for (qsizetype i = 0; i < np; ++i) {
        const double e = p[i].x() - shift;
        if (e >= e2_)
            break;
        if (e < e1_)
            continue;
        const double y = p[i].y();
        ++n;
        sx += e;
        sxx += e * e;
        sy += y;
        sxy += e * y;
        lastY = y;
    }

    bool ok = false;
    // One point gives a flat line at its value, and no point gives a line at 0; both cases return
    // false.
    if (n < 2) {
        slope = 0;
        a = n == 1 ? lastY : 0.0;
    } else {
        SmallSystem<2> sys;
        sys.a[0][0] = sxx; sys.a[0][1] = sx; sys.b[0] = sxy;
        sys.a[1][0] = sx;  sys.a[1][1] = n;  sys.b[1] = sy;
        ok = sys.solve();
        slope = sys.unknown(0);
        a = sys.unknown(1);
    }

    double sumSquares = 0;
    int inWindow = 0;
    for (qsizetype i = 0; i < np; ++i) {
        const double e = p[i].x() - shift;
        if (e < e1_ || e >= e2_)
            continue;
        const double r = p[i].y() - (a + slope * e);
        sumSquares += r * r;
        ++inWindow;
    }
    storeResidual(sumSquares, inWindow);
    return ok;
}

void VictLine::genCorrectedInPost(const VictLine &post)
{
    buildTransition(post, e2, true);
}

void VictLine::genCorrectedInPre(const VictLine &pre)
{
    buildTransition(pre, e1, false);
}

void VictLine::buildTransition(const VictLine &partner, double end, bool above)
{
    // Cleared first, so a Victoreen line keeps no transition from an earlier call.
    transitionActive = false;
    if (mode == Victoreen)
        return;
    tSlope = slope;
    tIntercept = a;
    hypD = 0;
    hypC = 0;
    // Only a line steeper than its partner bends; the hyperbola meets it at
    // `end` with the same value and slope and approaches the partner far away.
    if (slope > partner.slope) {
        const double ds = slope - partner.slope;
        const double da = a - partner.a;
        // Example: own line y = 2e, partner y = e, end 10. Then ds is 1, da is 0, g is 10, hypD is
        // -20 and hypC is -100. At e = 10 the bend gives 10 + (-100)/(10 - 20) = 20, which is the
        // own line's value.
        const double g = end * ds + da;
        hypD = -(2 * end * ds + da) / ds;
        hypC = -(g * g) / ds;
        tSlope = partner.slope;
        tIntercept = partner.a;
    }
    // A straight line that is not steeper than its partner still gets a transition, but with hypC
    // 0, so it stays the line itself.
    transitionActive = true;
    transitionAbove = above;
}

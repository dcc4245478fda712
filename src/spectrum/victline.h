#pragma once

#include "spectrum/xrayunits.h"

#include <QList>

class Spectrum;

// The fitted background on one side of an absorption edge: the Victoreen form
// y = a + b l^3 + c l^4 (l = hcEVAngstrom / E, the wavelength) or the straight
// line y = a + slope E, fitted by least squares over the window [e1, e2).
//
// A straight line may carry a transition: a hyperbola by which it bends into
// the other line outside its own window (above e2 for the pre-edge line, below
// e1 for the post-edge line), meeting the line at the window end with the same
// value and slope and approaching the other line far away.
class VictLine
{
public:
    enum Mode { Victoreen = 0, Straight = 1 };

    // Stores mode, e1 and e2, then runs the fit of that mode.
    bool fit(const Spectrum &s, double e1, double e2, int mode);
    bool fitVictoreen(const Spectrum &s, double e1, double e2);
    bool fitLine(const Spectrum &s, double e1, double e2);

    // On the pre-edge line: the transition above e2 towards the post-edge line.
    void genCorrectedInPost(const VictLine &post);
    // On the post-edge line: the transition below e1 towards the pre-edge line.
    void genCorrectedInPre(const VictLine &pre);

    double value(double e) const
    {
        if (transitionActive && (transitionAbove ? e > e2 : e < e1))
            return tSlope * e + tIntercept + hypC / (e + hypD);
        if (mode != Victoreen)
            return a + slope * e;
        return victoreenForm(e);
    }

    // a, slope, b and c, in the order the spectrum files print them.
    QList<double> coefficients() const { return {a, slope, b, c}; }

    int mode = Straight;
    double a = 0;
    double b = 0;
    double c = 0;
    double slope = 0;
    double rms = 0;
    int count = 0;
    double e1 = 0;
    double e2 = 0;
    bool transitionActive = false;
    bool transitionAbove = true;
    double tSlope = 0;
    double tIntercept = 0;
    double hypD = 0;
    double hypC = 0;

private:
    double victoreenForm(double e) const
    {
        const double l = hcEVAngstrom / e;
        return a + (c * l + b) * (l * l * l);
    }
    void storeResidual(double sumSquares, int n);
    void buildTransition(const VictLine &partner, double end, bool above);
};

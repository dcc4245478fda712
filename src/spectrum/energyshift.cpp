#include "spectrum/xafsspectrum.h"

#include <cmath>

double XafsSpectrum::correlationAt(const XafsSpectrum &ref, double shift) const
{
    const QPointF *p = points.constData();
    const qsizetype n = points.size();
    const QPointF *own = normalized.points.constData();
    const qsizetype nOwn = normalized.points.size();
    SpectrumWalker curve(ref.normalized); // the points come in ascending order

    // Stored abscissae here, against the reference's own stored range.
    double suo = 0;
    double suu = 0;
    double soo = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const double x = p[i].x() - shift;
        if (x < ref.xMin || x > ref.xMax)
            continue;
        const double o = i < nOwn ? own[i].y() : 0.0;
        const double u = curve.valueAt(x);
        suo += u * o;
        suu += u * u;
        soo += o * o;
    }
    return (soo > 0 && suu > 0) ? suo / std::sqrt(suu * soo) : 0.0;
}

double XafsSpectrum::findEnergyShift(const XafsSpectrum &ref, double range, double step, double minStep) const
{
    // Steps that are not positive and finite would never end a stage or the stages.
    if (!std::isfinite(range) || !std::isfinite(step) || !std::isfinite(minStep))
        return 0;
    if (step <= 0 || minStep <= 0 || step < minStep)
        return 0;

    // Every stage is centred on the difference of the edge energies; the best
    // candidate over all stages wins, the earlier one on ties.
    const double centre = midx - ref.midx;
    double best = -1e300;
    double result = 0;
    for (;;) {
        if (range >= 0) {
            for (double h = -range; h <= range;) {
                const double corr = correlationAt(ref, centre + h);
                if (corr > best) {
                    best = corr;
                    result = centre + h;
                }
                const double next = h + step;
                if (next <= h) // the step is lost in rounding at this magnitude
                    break;
                h = next;
            }
        }
        range *= 0.1;
        step *= 0.1;
        if (step < minStep)
            return result;
    }
}

#include "spectrum/xafsspectrum.h"

#include "spectrum/shiftstages.h"

#include <cmath>

std::optional<double> XafsSpectrum::correlationAt(const XafsSpectrum &ref, double shift) const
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
    if (!(soo > 0 && suu > 0))
        return std::nullopt;
    return suo / std::sqrt(suu * soo);
}

double XafsSpectrum::findEnergyShift(const XafsSpectrum &ref, double range, double step, double minStep) const
{
    // Every stage is centred on the difference of the edge energies.
    return bestShiftByStages(midx - ref.midx, range, step, minStep,
                             [this, &ref](double shift) { return correlationAt(ref, shift); })
        .value_or(0.0);
}

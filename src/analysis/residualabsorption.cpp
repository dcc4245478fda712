#include "analysis/residualabsorption.h"

#include "analysis/analyzed2dres.h"

#include <algorithm>
#include <cmath>
#include <limits>

RaValues residualAbsorption(const XafsSpectrum &s, double raFactor, double atEV)
{
    RaValues v;
    const double x = atEV - s.xShift();
    const double pre = s.pre.value(x);
    const double post = s.post.value(x);
    v.dMut = post - pre;
    v.scaledDMut = v.dMut * raFactor;
    v.rest = pre - v.scaledDMut;
    if (std::isfinite(v.dMut) && std::isfinite(v.scaledDMut) && std::isfinite(v.rest))
        return v;
    RaValues refused;
    refused.refusal = QStringLiteral("residual absorption: no finite value at %1 eV with factor %2")
                          .arg(atEV)
                          .arg(raFactor);
    return refused;
}

void residualAbsorptionRatio(const Analyzed2DRes &dMut, const Analyzed2DRes &rest, Analyzed2DRes &ratio)
{
    const std::span<const double> restData = rest.data();
    const std::span<const quint8> held = rest.recorded();
    if (restData.empty() || held.size() != restData.size())
        return;
    // m over the values the run recorded: the zeros of windows it never
    // reached are no rest.
    double m = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < restData.size(); ++i)
        if (held[i] && std::isfinite(restData[i]))
            m = std::min(m, restData[i]);
    // The map is rewritten whole: nothing of an earlier call (the pictures
    // drawn while a run goes on) stays in its values, range or surface sums.
    ratio.allocate();
    if (!std::isfinite(m))
        return;
    const int w = rest.width();
    const int h = rest.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            // Cells both maps hold: the 0 of a cell without a jump would
            // make every ratio there 1.
            if (!held[i] || !dMut.holdsValueAt(x, y))
                continue;
            const double r = restData[i] - m;
            const double d = dMut.valueAt(x, y);
            const double q = r / (d + r);
            if (std::isfinite(q))
                ratio.setData(x, y, 0, 0, q);
            else
                ratio.setDataOutsideRange(x, y, 0, 0, 0);
        }
    }
}

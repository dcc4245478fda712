#include "analysis/residualabsorption.h"

#include <cmath>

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

#pragma once

#include "canvastesting.h"
#include "widgets/spektrane.h"
#include "spectrum/spectrumfixtures.h"
#include "spectrum/xafsspectrum.h"

// Spectra shared by the spectrum plot tests.

// mu sampled over [from, to] and normalised with straight background lines.
inline XafsSpectrum normalizedSpectrum(double from, double to, double step, const std::function<double(double)>& mu,
                                       double eShift = 0)
{
    return XafsSpectrum(sampled(from, to, step, mu), QStringLiteral("test"), VictLine::Straight, VictLine::Straight,
                        eShift, SuggestElm());
}

// A smooth edge at 9000 eV over 8800..9200.
inline XafsSpectrum edgeSpectrum(double scale = 1, double eShift = 0)
{
    return normalizedSpectrum(8800, 9200, 2, [scale](double e) { return scale * edgeShape(e, 9000); }, eShift);
}

// Points (and a normalised curve of the same points) without any fit.
inline XafsSpectrum plainSpectrum(const QList<QPointF>& pts, bool withNormalized = true)
{
    XafsSpectrum s;
    for (const QPointF& p : pts)
        s.append(p.x(), p.y());
    if (withNormalized)
        s.normalized = Spectrum(s);
    return s;
}

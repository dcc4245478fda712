#pragma once

#include "analysis/enginefixtures.h"

#include <QFile>
#include <QTemporaryDir>

// Reference files and spectra for the analysis panel's tests: shapes of
// tests/analysis/enginefixtures.h around the Cu K edge.
namespace panelfixtures {

using namespace fixtures;

// The raw absorption of reference shape `kind` (its edge 0.7 eV per kind above 8980 eV).
inline Spectrum referenceMu(int kind, double from = 8850, double to = 9200, double step = 0.5)
{
    return sampled(from, to, step, [kind](double e) { return edgeMu(e, 8980 + 0.7 * kind, kind); });
}

// Writes the points as plain two-column text ("E mu" per line); returns the path.
inline QString writeSpectrum(const QTemporaryDir &dir, const QString &name, const Spectrum &s)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return QString();
    for (const QPointF &p : s.points)
        f.write(QByteArray::number(p.x(), 'g', 17) + ' ' + QByteArray::number(p.y(), 'g', 17) + '\n');
    return path;
}

// A mixture of shapes 0 and 1 (weights a and b) over a wider window, normalised
// with straight lines.
inline XafsSpectrum mixture(double a, double b, const SuggestElm &sElm = SuggestElm())
{
    return XafsSpectrum(sampled(8840, 9210, 0.7,
                                [a, b](double e) {
                                    return a * edgeMu(e, 8980, 0) + b * edgeMu(e, 8980.7, 1);
                                }),
                        QStringLiteral("target"), 1, 1, 0, sElm);
}

} // namespace panelfixtures

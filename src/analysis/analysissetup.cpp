/*
 * Lists the analysis kinds switched on, and cuts a spectrum's raw points to an energy range for
 * the linear-combination fit.
 */
#include "analysis/analysissetup.h"

QList<AnalysisKind> AnalysisSetup::runningKinds() const
{
    QList<AnalysisKind> out;
    // Kinds come out in ascending enum order, Lcf first, because k runs from 0 to 4.
    for (int k = 0; k < analysisKindCount; ++k) {
        if (kinds[std::size_t(k)])
            out << AnalysisKind(k);
    }
    return out;
}

XafsSpectrum lcfTarget(const XafsSpectrum &s, double lo, double hi)
{
    Spectrum limited;
    for (const QPointF &p : s.points) {
        if (lo <= p.x() && p.x() <= hi)
            limited.append(p.x(), p.y());
    }
    return XafsSpectrum(limited, QStringLiteral("limited-S"), VictLine::Straight, VictLine::Straight, s.eShift,
                        SuggestElm());
}

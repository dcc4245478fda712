/*
 * Runs the analyses chosen in the setup on one window's spectrum and gathers their results into
 * PointValues. The constructor prepares once what every window shares: the LCF reference set with
 * its taking-part rows, and, for edge position outside midpoint mode, an energy-shift search.
 * analyze and fitCurve then only read this state. Each caller passes a fitter of its own. Kinds
 * missing from the setup leave their PointValues fields at their defaults.
 */
#include "analysis/pointanalysis.h"

#include "analysis/elementanalysis.h"
#include "analysis/elementrows.h"
#include "analysis/featurevalue.h"
#include "analysis/residualabsorption.h"

#include <QDebug>

PointAnalysis::PointAnalysis(const AnalysisSetup &setup, LcfKind lcfKind, ElemCorrelation correlation)
    : m_setup(setup)
    , m_lcfKind(lcfKind)
    , m_correlation(std::move(correlation))
{
    // The reference set is built only when LCF runs; otherwise m_refs and m_lcfRows stay empty.
    if (m_setup.runs(AnalysisKind::Lcf)) {
        m_refs = LcfReferenceSet(m_setup.refs);
        for (const LcfReferenceSet::Member &m : m_refs.members())
            m_lcfRows << m.row;
        if (!m_refs.refusal().isEmpty())
            qDebug().noquote() << "refused fit:" << m_refs.refusal();
    }
    // In midpoint mode no search is built, so analyze finds m_shiftSearch null and uses
    // dEdgeAtMidPoint.
    if (m_setup.runs(AnalysisKind::DEdge) && !m_setup.isMidPoint) {
        m_shiftSearch = std::make_unique<const EnergyShiftSearch>(m_setup.cwRef);
        // Half of cwRangeEV is passed, as in analyze, so the logged refusal matches what each
        // window meets.
        const QString refusal = shiftSearchRefusal(m_setup.cwRangeEV * 0.5, m_setup.cwInitDEeV, m_setup.cwMinDEeV);
        if (!refusal.isEmpty())
            qDebug().noquote() << "refused edge position:" << refusal;
    }
}

LcfOutcome PointAnalysis::fitLcf(const XafsSpectrum &s, LcfFitter &fitter, bool keepCurve,
                                 qsizetype *rangePoints) const
{
    // The target is cut to lcfFrom..lcfTo, and its size is reported even when the fit then fails.
    const XafsSpectrum target = lcfTarget(s, m_setup.lcfFrom, m_setup.lcfTo);
    if (rangePoints)
        *rangePoints = target.points.size();
    return fitter.fit(m_lcfKind, target, m_refs, m_setup.lcfFrom, m_setup.lcfTo, keepCurve);
}

std::optional<XafsSpectrum> PointAnalysis::fitCurve(const XafsSpectrum &s, const SuggestElm &sElm,
                                                    LcfFitter &fitter) const
{
    if (!m_setup.runs(AnalysisKind::Lcf))
        return std::nullopt;
    // Only this call keeps the curve; analyze needs the numbers alone.
    const LcfOutcome out = fitLcf(s, fitter, true);
    if (!out.fitted)
        return std::nullopt;
    return makeFitCurve(out.curve, m_lcfKind, sElm);
}

PointValues PointAnalysis::analyze(const XafsSpectrum &s, const SuggestElm &sElm, LcfFitter &fitter) const
{
    PointValues v;
    if (m_setup.runs(AnalysisKind::Lcf)) {
        const LcfOutcome out = fitLcf(s, fitter, false, &v.lcfRangePoints);
        v.lcfFitted = out.fitted;
        v.lcfFitPoints = out.fitPoints;
        v.lcfRows = m_lcfRows;
        // Where no fit was made every taking-part row records 0.
        const qsizetype n = m_lcfRows.size();
        // Sized to the rows first, so every taking-part row records 0 when the fit fails or
        // returns fewer entries.
        v.lcfAmounts.fill(0.0, n);
        v.lcfFractions.fill(0.0, n);
        if (out.fitted) {
            v.z = out.z;
            // Copies only as far as all three lists reach; rows beyond a shorter result keep 0.
            for (qsizetype i = 0; i < n && i < out.amounts.size() && i < out.fractions.size(); ++i) {
                v.lcfAmounts[i] = out.amounts[i];
                v.lcfFractions[i] = out.fractions[i];
            }
        }
    }
    if (m_setup.runs(AnalysisKind::DEdge)) {
        // Null search means midpoint mode, since the constructor builds one only outside it.
        const DEdgeOutcome out = m_shiftSearch ? m_shiftSearch->dEdge(s, m_setup.cwRangeEV * 0.5, m_setup.cwInitDEeV,
                                                                     m_setup.cwMinDEeV)
                                               : dEdgeAtMidPoint(s, sElm, m_setup.midRatio);
        v.dEdge = out.dEdge;
        v.dEdgeFound = out.found;
    }
    if (m_setup.runs(AnalysisKind::Elems)) {
        ElemResults r = analyzeElements(s, m_setup.elemRows, m_setup.mainT, m_setup.elemBG);
        CorrelationSums sums;
        for (qsizetype j = 0; j < r.dMutN.size(); ++j) {
            // A row counts only if it has both a use flag and a standard ratio: use {true, false,
            // true} with two ratios takes row 0 alone.
            const bool use = j < m_correlation.use.size() && m_correlation.use[j];
            if (use && j < m_correlation.stdRatio.size())
                sums.add(r.dMutN[j], m_correlation.stdRatio[j]);
        }
        v.elemsCor = sums.cosine().value_or(0);
        // Kept in PointValues::elems order (dMut0, dMutN, mu+, mu-, dE, ROI, NROI), which
        // recordPoint relies on to find each map.
        v.elems = {std::move(r.dMut0), std::move(r.dMutN), std::move(r.mutPlus), std::move(r.mutMinus),
                   std::move(r.dE),    std::move(r.roi),   std::move(r.nroi)};
        v.elemsInRange = std::move(r.inRange);
    }
    if (m_setup.runs(AnalysisKind::Ra)) {
        const RaValues ra = residualAbsorption(s, m_setup.raFactor, m_setup.raAtEV);
        v.raDMut = ra.dMut;
        v.raRest = ra.rest;
    }
    if (m_setup.runs(AnalysisKind::Fv)) {
        v.fv = analyzeFeatureValue(s, sElm.edgeEV, m_setup.fvElimReg);
        v.fvInRange = featureWindowHoldsPoint(s, sElm.edgeEV);
    }
    return v;
}

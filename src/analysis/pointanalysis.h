#pragma once

#include "analysis/analysissetup.h"
#include "analysis/analysisvalues.h"
#include "analysis/edgeposition.h"
#include "analysis/lcffit.h"

#include <QList>

#include <array>
#include <memory>
#include <optional>

// What a 2-D run finds at one window, for every kind of its setup.
struct PointValues {
    // The fit was made: z, amounts and fractions stand.
    bool lcfFitted = false;
    // Residual figure of the fit; 0 where no fit was made, which the
    // residual map then holds as no value.
    double z = 0;
    // Points of the spectrum in the requested fit range, and of those the
    // ones within every taking-part reference's range (LcfOutcome::fitPoints).
    qsizetype lcfRangePoints = 0;
    qsizetype lcfFitPoints = 0;
    // One entry per taking-part reference row (lcfRows), in row order; 0 where
    // no fit was made.
    QList<int> lcfRows;
    QList<double> lcfAmounts;
    QList<double> lcfFractions;
    double dEdge = 0;
    bool dEdgeFound = false; // an edge was found: dEdge is its shift
    // Per element row, by map kind: dMut0, dMutN, mu+, mu-, dE, ROI, NROI.
    static constexpr int elemKinds = 7;
    std::array<QList<double>, elemKinds> elems;
    QList<bool> elemsInRange; // per element row: ElemResults::inRange
    // The cosine of the rows' dMutN with their standard ratios (rows in use);
    // 0 when it is not defined.
    double elemsCor = 0;
    double raDMut = 0;
    double raRest = 0;
    FeatureValue fv;
    bool fvInRange = false; // the feature-value window held a point
};

// The analyses of a 2-D run, prepared once from the setup it started with and
// then only read: any number of threads may call analyze at once, each with a
// fitter of its own. Every kind gives what the panel's worker gives for the
// same spectrum and parameters, so a map equals the single-spectrum analysis
// of each window's spectrum.
class PointAnalysis
{
public:
    // What the per-window element correlation compares: per element row,
    // whether it is in use and its standard ratio.
    struct ElemCorrelation {
        QList<bool> use;
        QList<double> stdRatio;
    };

    // Parameters that the worker would refuse at every point are reported
    // here, once (one debug line each).
    PointAnalysis(const AnalysisSetup &setup, LcfKind lcfKind, ElemCorrelation correlation);

    const AnalysisSetup &setup() const { return m_setup; }
    LcfKind lcfKind() const { return m_lcfKind; }
    // The rows that take part in the fit, in row order.
    const QList<int> &lcfRows() const { return m_lcfRows; }
    // No window is fitted: too many references take part, or one's energy
    // shift is not a number.
    bool lcfRefused() const { return !m_refs.refusal().isEmpty(); }

    // s is the window's normalised spectrum; sElm its suggested element.
    PointValues analyze(const XafsSpectrum &s, const SuggestElm &sElm, LcfFitter &fitter) const;
    // The fitted curve of s ("anal-LCF" or "anal-MLCF"), as the panel's worker
    // gives it for the same spectrum; none when the setup fits nothing or s
    // was not fitted.
    std::optional<XafsSpectrum> fitCurve(const XafsSpectrum &s, const SuggestElm &sElm, LcfFitter &fitter) const;

private:
    // *rangePoints: the points of s in the requested range.
    LcfOutcome fitLcf(const XafsSpectrum &s, LcfFitter &fitter, bool keepCurve,
                      qsizetype *rangePoints = nullptr) const;

    AnalysisSetup m_setup;
    LcfKind m_lcfKind;
    ElemCorrelation m_correlation;
    LcfReferenceSet m_refs;
    QList<int> m_lcfRows;
    std::unique_ptr<const EnergyShiftSearch> m_shiftSearch; // comparison mode only
};

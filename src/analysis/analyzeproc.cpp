/*
 * Runs one analysis of a spectrum per request (a linear-combination fit, an edge position,
 * residual absorption, element values or a feature value) and emits the outcome with the caller's
 * tag. All kinds but the feature value write into the one shared `results` member, and each
 * touches only its own fields, so a `finished` signal also carries what earlier requests left
 * there. The LCF reference set and the energy-shift search are kept between calls. `setLcfOld`
 * decides which fit a non-MLCF request gets.
 */
#include "analysis/analyzeproc.h"

#include "analysis/elementanalysis.h"
#include "analysis/featurevalue.h"
#include "analysis/metatypes.h"
#include "analysis/residualabsorption.h"

#include <QDebug>

AnalyzeProc::AnalyzeProc(QObject *parent)
    : QObject(parent)
{
    registerAnalysisMetaTypes();
}

void AnalyzeProc::analyzeSpectrum0(const XafsSpectrum &s, const QList<LCFRefInput> &refs, bool isMLCF, double sE0,
                                   double eE0, const SuggestElm &sElm, const RequestTag &tag)
{
    // MLCF wins over the `lcfOld` flag; only plain LCF requests are switched between the old and
    // the present fit.
    if (isMLCF)
        analyzeSpectrumByMLCF(s, refs, isMLCF, sE0, eE0, sElm, tag);
    else if (lcfOld)
        analyzeSpectrumByLCF_Old(s, refs, isMLCF, sE0, eE0, sElm, tag);
    else
        analyzeSpectrumByLCF(s, refs, isMLCF, sE0, eE0, sElm, tag);
}

void AnalyzeProc::analyzeSpectrumByLCF(const XafsSpectrum &s, const QList<LCFRefInput> &refs, bool, double sE0,
                                       double eE0, const SuggestElm &sElm, const RequestTag &tag)
{
    fit(LcfKind::Lcf, s, refs, sE0, eE0, sElm, tag);
}

void AnalyzeProc::analyzeSpectrumByLCF_Old(const XafsSpectrum &s, const QList<LCFRefInput> &refs, bool, double sE0,
                                           double eE0, const SuggestElm &sElm, const RequestTag &tag)
{
    fit(LcfKind::LcfOld, s, refs, sE0, eE0, sElm, tag);
}

void AnalyzeProc::analyzeSpectrumByMLCF(const XafsSpectrum &s, const QList<LCFRefInput> &refs, bool, double sE0,
                                        double eE0, const SuggestElm &sElm, const RequestTag &tag)
{
    fit(LcfKind::Mlcf, s, refs, sE0, eE0, sElm, tag);
}

void AnalyzeProc::fit(LcfKind kind, const XafsSpectrum &s, const QList<LCFRefInput> &refs, double sE0, double eE0,
                      const SuggestElm &sElm, const RequestTag &tag)
{
    // The set is built anew on every fit from the given references, with the previous set handed
    // to its constructor.
    refSet = std::make_shared<const LcfReferenceSet>(refs, refSet.get());
    LcfOutcome out = fitter.fit(kind, s, *refSet, sE0, eE0);
    // A refusal or a singular system is only logged; the outcome is stored below all the same, as
    // far as `fitted` allows.
    if (!out.refusal.isEmpty())
        qDebug().noquote() << "refused fit:" << out.refusal;
    else if (out.singular)
        qDebug() << "fit: singular system, coefficients as the solver left them";

    // These fields are replaced even when the fit did not succeed, so they always belong to this
    // request.
    results.fractions = out.fractions;
    results.amounts = out.amounts;
    results.fitRows = out.fitRows;
    results.lcfFitted = out.fitted;
    if (!out.fitted) {
        // z and the fitted curve stay those of the last fit.
        emit finished(results, tag);
        return;
    }
    results.z = out.z;
    results.fitCurve = makeFitCurve(out.curve, kind, sElm);
    // `newZ` goes out only for a successful fit, and before `finished`.
    emit newZ(results.z, tag);
    emit finished(results, tag);
}

void AnalyzeProc::analyzeSpectrumDEdge0(const XafsSpectrum &s, const SuggestElm &sElm, bool isMidPoint,
                                        double midRatio, const XafsSpectrum &ref, double cwRangeEV, double cwInitDEeV,
                                        double cwMinDEeV, const RequestTag &tag)
{
    DEdgeOutcome out;
    if (isMidPoint) {
        out = dEdgeAtMidPoint(s, sElm, midRatio);
    } else {
        // The search is made again only when there is none yet or it was built for another
        // reference; otherwise it is reused across calls.
        if (!shiftSearch || !shiftSearch->isFor(ref))
            shiftSearch = std::make_shared<const EnergyShiftSearch>(ref);
        out = shiftSearch->dEdge(s, cwRangeEV, cwInitDEeV, cwMinDEeV);
    }
    if (!out.refusal.isEmpty())
        qDebug().noquote() << "refused edge position:" << out.refusal;

    results.dEdge = out.dEdge;
    // Cleared so that `finished` from this request does not report a fit that an earlier LCF
    // request made.
    results.lcfFitted = false;
    // `dEdge` is stored whether or not it was found, but `newDEdge` is emitted only for a found
    // edge.
    if (out.found)
        emit newDEdge(results.dEdge, tag);
    emit finished(results, tag);
}

void AnalyzeProc::analyzeSpectrumRA(const XafsSpectrum &s, double raFactor, double atEV, const RequestTag &tag)
{
    const RaValues v = residualAbsorption(s, raFactor, atEV);
    if (!v.refusal.isEmpty())
        qDebug().noquote() << "refused" << v.refusal;
    results.raDMut = v.dMut;
    results.raScaledDMut = v.scaledDMut;
    results.raRest = v.rest;
    results.lcfFitted = false;
    emit finished(results, tag);
}

void AnalyzeProc::analyzeSpectrumElems0(const XafsSpectrum &s, const QList<ElemRowConds> &rows, int mainT,
                                        const ElemBGValues &bg, const RequestTag &tag)
{
    ElemResults r = analyzeElements(s, rows, mainT, bg);
    results.elemsDMut0 = std::move(r.dMut0);
    results.elemsDMutN = std::move(r.dMutN);
    results.elemsMutPlus = std::move(r.mutPlus);
    results.elemsMutMinus = std::move(r.mutMinus);
    results.elemsDE = std::move(r.dE);
    results.elemsROI = std::move(r.roi);
    results.elemsNROI = std::move(r.nroi);
    results.lcfFitted = false;
    emit finishedAElems(results, tag);
}

void AnalyzeProc::analyzeSpectrumFV(const XafsSpectrum &s, const SuggestElm &se, double elimReg,
                                    const RequestTag &tag)
{
    // The feature value bypasses `results`: it is emitted directly, and the shared results stay as
    // they were.
    emit finishedAFV(analyzeFeatureValue(s, se.edgeEV, elimReg), tag);
}

void AnalyzeProc::setLcfOld(bool f)
{
    lcfOld = f;
    qDebug() << "lcf old flg" << f;
}

void AnalyzeProc::setContAccess(bool f)
{
    // Only stored here; nothing in this file reads it.
    contAccess = f;
}

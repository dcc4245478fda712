#pragma once

#include "analysis/analysisvalues.h"
#include "analysis/edgeposition.h"
#include "analysis/lcffit.h"

#include <QList>
#include <QObject>

#include <memory>

// The spectrum-analysis worker: lives in a thread of its own and analyses one
// spectrum per request, each request carrying by value all it needs. Every
// request is answered by exactly one of finished, finishedAElems or
// finishedAFV. Requests whose parameters would loop or allocate without bound
// are refused before any work (one debug line) and answered as not fitted.
class AnalyzeProc : public QObject
{
    Q_OBJECT

public:
    explicit AnalyzeProc(QObject *parent = nullptr);

    const AnalyzeResults &lastResults() const { return results; }
    bool isLcfOld() const { return lcfOld; }
    bool isContAccess() const { return contAccess; }

public slots:
    // The fit request: MLCF when isMLCF, else the older LCF when set so, else LCF.
    void analyzeSpectrum0(const XafsSpectrum &s, const QList<LCFRefInput> &refs, bool isMLCF, double sE0,
                          double eE0, const SuggestElm &sElm, const RequestTag &tag = RequestTag());
    void analyzeSpectrumByLCF(const XafsSpectrum &s, const QList<LCFRefInput> &refs, bool isMLCF, double sE0,
                              double eE0, const SuggestElm &sElm, const RequestTag &tag = RequestTag());
    void analyzeSpectrumByLCF_Old(const XafsSpectrum &s, const QList<LCFRefInput> &refs, bool isMLCF, double sE0,
                                  double eE0, const SuggestElm &sElm, const RequestTag &tag = RequestTag());
    void analyzeSpectrumByMLCF(const XafsSpectrum &s, const QList<LCFRefInput> &refs, bool isMLCF, double sE0,
                               double eE0, const SuggestElm &sElm, const RequestTag &tag = RequestTag());
    void analyzeSpectrumDEdge0(const XafsSpectrum &s, const SuggestElm &sElm, bool isMidPoint, double midRatio,
                               const XafsSpectrum &ref, double cwRangeEV, double cwInitDEeV, double cwMinDEeV,
                               const RequestTag &tag = RequestTag());
    void analyzeSpectrumRA(const XafsSpectrum &s, double raFactor, double atEV, const RequestTag &tag = RequestTag());
    void analyzeSpectrumElems0(const XafsSpectrum &s, const QList<ElemRowConds> &rows, int mainT,
                               const ElemBGValues &bg, const RequestTag &tag = RequestTag());
    void analyzeSpectrumFV(const XafsSpectrum &s, const SuggestElm &se, double elimReg,
                           const RequestTag &tag = RequestTag());
    void setLcfOld(bool f);
    void setContAccess(bool f);

signals:
    void finished(const AnalyzeResults &r, const RequestTag &tag);
    void finishedAElems(const AnalyzeResults &r, const RequestTag &tag);
    void finishedAFV(const FeatureValue &fv, const RequestTag &tag);
    void newZ(double z, const RequestTag &tag);
    void newDEdge(double dEdge, const RequestTag &tag);

private:
    void fit(LcfKind kind, const XafsSpectrum &s, const QList<LCFRefInput> &refs, double sE0, double eE0,
             const SuggestElm &sElm, const RequestTag &tag);

    bool contAccess = false;
    AnalyzeResults results;
    bool lcfOld = false;

    // Prepared references of the last requests, reused while the same data come.
    std::shared_ptr<const LcfReferenceSet> refSet;
    std::shared_ptr<const EnergyShiftSearch> shiftSearch;
    LcfFitter fitter;
};

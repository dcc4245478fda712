#pragma once

#include "spectrum/xafsspectrum.h"

#include <QList>
#include <QMetaType>

// The values that travel between the analysis panel and its worker thread.
// All are plain records: copied into a queued signal, never shared by pointer.

// The analyses of one spectrum, in the order the panel sends their requests.
enum class AnalysisKind : int { Lcf = 0, DEdge = 1, Elems = 2, Ra = 3, Fv = 4 };
constexpr int analysisKindCount = 5;

// Names one request: the exchange it belongs to (a 2-D run's number, 0 outside
// runs, and the exchange's number) and its kind. The worker hands it back with
// the answer, so the asker counts only the answers it awaits.
struct RequestTag {
    quint64 run = 0;
    quint64 point = 0;
    AnalysisKind kind = AnalysisKind::Lcf;

    bool sameExchange(const RequestTag &o) const { return run == o.run && point == o.point; }
    friend bool operator==(const RequestTag &, const RequestTag &) = default;
};
Q_DECLARE_METATYPE(RequestTag)

// What the analyses found so far. Every analysis overwrites only its own fields
// (lists are emptied before they are filled), so a completion also carries the
// last values of the other kinds.
struct AnalyzeResults {
    double z = 0;                // residual figure of the last fit
    double dEdge = 0;            // edge shift of the last edge-position analysis, eV
    QList<double> fractions;     // one per taking-part reference, in row order
    QList<double> amounts;       // one per taking-part reference
    QList<int> fitRows;          // the request's row index of each taking-part reference
    QList<double> elemsDMut0;    // per element row: edge jump, or the background value
    QList<double> elemsDMutN;    // per element row: jump over the main target's
    QList<double> elemsMutPlus;  // per element row: post-edge mean
    QList<double> elemsMutMinus; // per element row: pre-edge mean
    QList<double> elemsDE;       // per element row: edge position less the row's edge energy
    QList<double> elemsROI;      // per element row: ROI mean above the pre-edge mean
    QList<double> elemsNROI;     // per element row: ROI over the edge jump
    double raDMut = 0;           // post-edge less pre-edge line at the RA energy
    double raScaledDMut = 0;     // raDMut times the RA factor
    double raRest = 0;           // pre-edge line at the RA energy less raScaledDMut
    XafsSpectrum fitCurve;       // fitted curve of the last fit ("anal-LCF" or "anal-MLCF")
    bool lcfFitted = false;      // this completion is a fit that produced fractions
};
Q_DECLARE_METATYPE(AnalyzeResults)

// One reference row as sent with a fit request.
struct LCFRefInput {
    bool use = false;      // the row takes part in the fit (if its spectrum has points)
    double dE = 0;         // the row's energy shift, eV
    XafsSpectrum spectrum; // the row's normalised reference spectrum
};
Q_DECLARE_METATYPE(LCFRefInput)

// The settings of one element row.
struct ElemRowConds {
    double eng = 0;        // edge energy E0, eV
    double prePostDE = 20; // half-width of the pre and post windows, eV
    double roiS = 7000;    // start of the region of interest, eV
    double roiE = 7005;    // end of the region of interest, eV
    double thDMut = 0.1;   // edge-jump threshold
    bool noNeg = true;     // a negative ROI takes the background values
};
Q_DECLARE_METATYPE(ElemRowConds)

// The values an element row takes when its edge jump stays at or below its threshold.
struct ElemBGValues {
    double bgvDMut = 0; // edge jump, post-edge and pre-edge means
    double bgvDE = 0;   // edge position
    double bgvROI = -1; // ROI (also a negative ROI with noNeg)
    double bgvNROI = -1; // normalised ROI in the same cases
};
Q_DECLARE_METATYPE(ElemBGValues)

// The shape of a spectrum just above its edge.
struct FeatureValue {
    double height = 0;  // smoothed absorption at the peak less the pre-edge line there
    double peakE = 0;   // energy of the peak, eV (0 without a peak)
    double valleyE = 0; // energy of the valley after the peak, eV (0 without one)
};
Q_DECLARE_METATYPE(FeatureValue)

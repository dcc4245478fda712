#pragma once

#include "analysis/analysisvalues.h"

#include <QList>

#include <array>

// Everything the requests for one spectrum need besides the spectrum and its
// suggested element: which analyses run and with what, taken from the analysis
// panel as values. A 2-D run keeps the one it started with, whatever is edited
// in the panel meanwhile.
struct AnalysisSetup {
    std::array<bool, analysisKindCount> kinds{}; // by AnalysisKind

    // Linear-combination fit: one entry per reference row, in row order.
    QList<LCFRefInput> refs;
    bool isMLCF = false;
    double lcfFrom = 0; // fitting range, eV
    double lcfTo = 30000;

    // Edge position.
    bool isMidPoint = true;
    double midRatio = 0.5;
    XafsSpectrum cwRef;    // the comparison spectrum
    double cwRangeEV = 20; // the full comparison range: requests carry half of it
    double cwInitDEeV = 1;
    double cwMinDEeV = 0.1;

    // Elements: one entry per element row, in row order.
    QList<ElemRowConds> elemRows;
    int mainT = 0; // the main target's row
    ElemBGValues elemBG;

    // Residual absorption.
    double raFactor = 1.0;
    double raAtEV = 8200;

    // Feature values.
    double fvElimReg = 1;

    bool runs(AnalysisKind k) const { return kinds[std::size_t(k)]; }
    void setRuns(AnalysisKind k, bool on) { kinds[std::size_t(k)] = on; }
    // The kinds that run, in the order their requests are sent.
    QList<AnalysisKind> runningKinds() const;
};

// The LCF target "limited-S": the raw points (E, mu) of s with lo <= E <= hi in
// order, compared on the stored energies (no energy offset), normalised on
// these points alone with straight lines, the energy shift of s and the
// default suggestion. No points in range give a target without points.
XafsSpectrum lcfTarget(const XafsSpectrum &s, double lo, double hi);

#pragma once

#include "analysis/analysisvalues.h"

#include <QList>

// The element rows' results for one spectrum, one value per row in row order.
struct ElemResults {
    QList<double> dMut0;    // edge jump, or bgvDMut
    QList<double> dMutN;    // dMut0 over the main target's dMut0 (over 1 where that is 0)
    QList<double> mutPlus;  // post-edge mean, or bgvDMut
    QList<double> mutMinus; // pre-edge mean, or bgvDMut
    QList<double> dE;       // edge position less the row's edge energy, or bgvDE
    QList<double> roi;      // ROI mean above the pre-edge mean, or bgvROI
    QList<double> nroi;     // ROI over the edge jump, or bgvNROI
    // The row's pre-edge and post-edge ranges each hold a point of the
    // spectrum; else they collapse onto its end points.
    QList<bool> inRange;
};

// Measures every row's edge in the raw points of s (no smoothing, no
// normalisation, no energy shift; the energy offset applies): the means over
// [E0 + dE, E0 + 2 dE] and [E0 - 2 dE, E0 - dE], their difference, the upward
// crossings of their middle and the ROI. A row whose jump does not exceed its
// threshold takes the background values. mainT names the main target's row;
// any other index divides by 1.
ElemResults analyzeElements(const XafsSpectrum &s, const QList<ElemRowConds> &rows, int mainT,
                            const ElemBGValues &bg);

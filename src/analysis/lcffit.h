#pragma once

#include "analysis/analysisvalues.h"
#include "analysis/curvetable.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

// Linear-combination fits of one absorption spectrum (the target) against
// reference spectra, each reference placed on the target's calibrated axis
// E' = E - offset - energy shift by its own dE:
//   Lcf     the target's pre-based normalised curve as a sum of the references'
//           pre-based curves (no constant, no constraint); no fit without an
//           edge jump;
//   LcfOld  the same, also without an edge jump;
//   Mlcf    the raw absorption as a constant, a slope and the references'
//           post-based curves; negative coefficients are clamped to 0.
enum class LcfKind { Lcf, LcfOld, Mlcf };

// The references of a run, prepared once for lookups and then only read, so
// that any number of fits (on any threads) can share one set.
class LcfReferenceSet
{
public:
    // The interpolation tables of one reference spectrum.
    struct Curves {
        CurveTable preBased;  // (mu - pre) / (post - pre) over the raw energies
        CurveTable postBased; // (mu - post) / (post - pre) over the raw energies
        double eMin = 0;      // smallest and largest raw energy
        double eMax = 0;
    };
    // A reference that takes part, in row order.
    struct Member {
        int row = 0;
        double dE = 0;
        std::shared_ptr<const Curves> curves;
    };

    // Most references a fit takes; more would only grow the normal equations.
    static constexpr int maxMembers = 64;

    LcfReferenceSet() = default;
    // Tables of the rows that take part: their use flag is set and their
    // spectrum has points. Tables of `previous` are taken
    // over for rows whose spectrum is the very same data (a queued copy of the
    // same reference), so a worker answering request after request builds each
    // reference's tables once.
    explicit LcfReferenceSet(const QList<LCFRefInput> &refs, const LcfReferenceSet *previous = nullptr);

    qsizetype rowCount() const { return rows.size(); } // rows sent, taking part or not
    const std::vector<Member> &members() const { return taking; }
    // Why no fit can be made with these rows (empty when one can).
    const QString &refusal() const { return refused; }

private:
    QList<LCFRefInput> rows; // holds the spectra whose data the tables were built from
    std::vector<Member> taking;
    QString refused;
};

// What one fit found.
struct LcfOutcome {
    bool fitted = false;     // the equations were solved: fractions, amounts and z stand
    bool singular = false;   // ... though a pivot was 0 (values as the solver left them)
    QString refusal;         // why the request was not fitted, when it was refused
    QList<double> fractions; // fitted: one per taking-part reference; otherwise one 0 per row
    QList<double> amounts;
    QList<int> fitRows;      // the row of each taking-part reference
    QList<double> coefficients; // fitted: the solved reference coefficients, before any clamping
    double z = 0;            // residual figure; kept by the caller when not fitted
    // Target points in the fit window (the requested range within every
    // taking-part reference's), fitted or not; 0 when there is no window.
    qsizetype fitPoints = 0;
    Spectrum curve;          // fitted curve (E', F), when asked for
};

// Runs fits. Holds only scratch buffers, reused from fit to fit: use one fitter
// per thread; the target and the references are only read.
class LcfFitter
{
public:
    // Fits `target` over [sE0, eE0] (cut to the ranges of the taking-part
    // references). With keepCurve the outcome carries the fitted curve.
    LcfOutcome fit(LcfKind kind, const XafsSpectrum &target, const LcfReferenceSet &refs, double sE0, double eE0,
                   bool keepCurve = true);

private:
    struct Windows {
        double lo;  // fit window
        double hi;
        double cLo; // curve window
        double cHi;
    };
    struct Selected {
        qsizetype index; // of the target point
        double e;        // its energy on the calibrated axis
        bool inFit;
        bool inCurve;
    };

    // The target points of either window, in point order.
    void select(const XafsSpectrum &target, const Windows &w);
    // The references' curves at every selected point.
    void readReferences(LcfKind kind, const std::vector<LcfReferenceSet::Member> &members);
    // Normal equations over the fit window, solved; the reference
    // coefficients into `coefficients`; false when a pivot was 0.
    bool solve(LcfKind kind, const XafsSpectrum &target, int n, const Windows &w, QList<double> &coefficients);
    // Fractions and amounts from the coefficients.
    static void shareOut(LcfKind kind, double dMut, LcfOutcome &out);
    // The fitted curve and the residual figure z.
    void residualFigure(const XafsSpectrum &target, bool keepCurve, LcfOutcome &out);

    std::vector<Selected> selected;  // the target points in either window
    std::vector<double> energies;    // their energies, side by side
    std::size_t used = 0;            // how many are selected
    std::vector<double> preValues;   // per member, per selected point
    std::vector<double> postValues;  // the same of the post-based curves (MLCF)
    std::vector<double> equations;   // normal-equation storage beyond the stack size
    std::vector<double> fittedValues; // the fitted curve at every selected point
    std::vector<double> curveX;      // the fitted curve's points
    std::vector<double> curveF;
    std::vector<std::size_t> curveIndex; // per selected point: its curve point
};

// The fitted curve as the worker reports it: named "anal-LCF" ("anal-MLCF" for
// Mlcf), straight lines on both sides, no energy shift, normalised.
XafsSpectrum makeFitCurve(const Spectrum &curve, LcfKind kind, const SuggestElm &sElm);

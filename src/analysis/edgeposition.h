#pragma once

#include "analysis/curvetable.h"
#include "spectrum/xafsspectrum.h"

#include <QString>

#include <optional>
#include <vector>

// Edge position ("dEdge") of one spectrum: by the energy at which it crosses a
// fraction of its edge jump, or by matching it against a comparison spectrum.
// Both give the position less the spectrum's own energy shift.

// What one edge-position analysis found. Not found: dEdge is 0, and `refusal`
// says why when the request's parameters were the reason.
struct DEdgeOutcome {
    bool found = false;
    double dEdge = 0;
    QString refusal;
};

// Mid-point method: the stored edge energy when midRatio is the fraction it was
// found at, else the crossing at midRatio; less the energy shift and the
// suggested edge energy. Nothing for a spectrum without points, one that
// shows no acceptable edge (XafsSpectrum::showsEdge) and one that never
// crosses midRatio.
DEdgeOutcome dEdgeAtMidPoint(const XafsSpectrum &s, const SuggestElm &sElm, double midRatio);

// What keeps a shift search with these steps from running, and which of its
// values is at fault, so that a notice can name the field that holds it.
struct ShiftSearchFault
{
    enum class Kind {
        None,
        NotFinite,     // `value` is no finite number
        NotAbove0,     // a step (`value`) is 0 or below
        StepBelowMin,  // the step is below the minimum step: no shift would be tried
        TooManyShifts, // the range with these steps would try more than EnergyShiftSearch::maxCandidates
    };
    enum class Value { Range, Step, MinStep };
    Kind kind = Kind::None;
    Value value = Value::Range;
    explicit operator bool() const { return kind != Kind::None; }
};
ShiftSearchFault shiftSearchFault(double range, double step, double minStep);

// Why a shift search with these steps must not run (it would not end, would
// try an unbounded number of candidates, or would try none); empty when it may.
QString shiftSearchRefusal(double range, double step, double minStep);

// A comparison spectrum prepared for the shift search of many spectra: built
// once per run, then only read, so threads may share it. find() gives exactly
// what XafsSpectrum::findEnergyShift gives against the same reference.
class EnergyShiftSearch
{
public:
    // At most this many correlations per spectrum (the defaults take 42).
    static constexpr double maxCandidates = 100000;

    EnergyShiftSearch() = default;
    explicit EnergyShiftSearch(const XafsSpectrum &ref);

    // The reference is the very same data as ref (a queued copy of it).
    bool isFor(const XafsSpectrum &ref) const;
    bool hasReference() const { return curve.size() > 0; }

    // Nothing where candidate shifts were tried and none left anything to
    // compare (0 when none was tried, as findEnergyShift gives).
    std::optional<double> find(const XafsSpectrum &s, double range, double step, double minStep) const;

    // Comparison method: the shift of s against the reference less s's energy
    // shift. Refused for steps that shiftSearchRefusal rejects and for a
    // reference without points; not found when s shows no acceptable edge
    // or the search finds nothing.
    DEdgeOutcome dEdge(const XafsSpectrum &s, double range, double step, double minStep) const;

private:
    // One spectrum's data laid out for the candidates, and room for the
    // reference values of one candidate.
    struct Scratch {
        std::vector<double> energies;
        std::vector<double> own;
        std::vector<double> values;
        bool ascending = true;
    };
    std::optional<double> correlationAt(Scratch &w, double shift) const;

    QList<QPointF> keep; // the reference curve's points, kept so that isFor compares live data
    CurveTable curve;    // the reference's pre-based normalised curve
    double curveShift = 0;
    double xMin = Spectrum::rangeLowReset;
    double xMax = Spectrum::rangeHighReset;
    double midx = 0;
};

// The step spectrum "DEdge Step": points every `step` eV (by repeated addition)
// from centre - width/2 while below centre + width/2, 0 below the centre and 1
// from it on, normalised with straight lines and the default suggestion.
// Nothing, with the reason in *refusal, for a step that is not above 0, a
// range that holds no point or more than maxStepPoints, or values that are not
// finite.
// *fault (if given) says which value was at fault.
constexpr qsizetype maxStepPoints = 1000000;
struct StepRefFault
{
    enum class Kind {
        None,
        NotFinite,     // `value` is no finite number
        NotAbove0,     // the width or the step (`value`) is 0 or below
        TooManyPoints, // the width in these steps holds more than maxStepPoints
        StepLost,      // the step is lost in rounding at the energies of the centre
    };
    enum class Value { Centre, Width, Step };
    Kind kind = Kind::None;
    Value value = Value::Step;
};
std::optional<XafsSpectrum> genDEdgeStepRef(double centre, double width, double step, QString *refusal = nullptr,
                                            StepRefFault *fault = nullptr);

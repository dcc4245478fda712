#include "analysis/edgeposition.h"

#include "spectrum/shiftstages.h"

#include <algorithm>
#include <cmath>
#include <vector>

DEdgeOutcome dEdgeAtMidPoint(const XafsSpectrum &s, const SuggestElm &sElm, double midRatio)
{
    DEdgeOutcome out;
    // Without an acceptable edge the stored edge is the normalisation's
    // stand-in (the suggested energy or the step estimate), not a position.
    if (s.points.isEmpty() || !s.showsEdge())
        return out;
    // The stored edge already is the crossing at its fraction; no second search.
    const std::optional<double> e = midRatio == s.fraction ? s.midx : s.crossingAtFraction(midRatio);
    if (!e)
        return out;
    out.dEdge = *e - s.eShift - sElm.edgeEV;
    out.found = true;
    return out;
}

ShiftSearchFault shiftSearchFault(double range, double step, double minStep)
{
    using Kind = ShiftSearchFault::Kind;
    using Value = ShiftSearchFault::Value;
    if (!std::isfinite(range))
        return {Kind::NotFinite, Value::Range};
    if (!std::isfinite(step))
        return {Kind::NotFinite, Value::Step};
    if (!std::isfinite(minStep))
        return {Kind::NotFinite, Value::MinStep};
    if (!(step > 0))
        return {Kind::NotAbove0, Value::Step};
    if (!(minStep > 0))
        return {Kind::NotAbove0, Value::MinStep};
    // No stage would run: every window would get the search's centre as if
    // it had been found there.
    if (step < minStep)
        return {Kind::StepBelowMin, Value::Step};
    // Every stage tries about 2 range / step + 1 candidates (both shrink alike);
    // the stages go on while the step stays at or above the minimum.
    double stages = 0;
    for (double s = step; s >= minStep; s *= 0.1)
        ++stages;
    const double perStage = range < 0 ? 0 : std::floor(2 * range / step) + 1;
    if (!(stages * perStage <= EnergyShiftSearch::maxCandidates))
        return {Kind::TooManyShifts, Value::Range};
    return {};
}

QString shiftSearchRefusal(double range, double step, double minStep)
{
    switch (shiftSearchFault(range, step, minStep).kind) {
    case ShiftSearchFault::Kind::None:
        return QString();
    case ShiftSearchFault::Kind::NotFinite:
        return QStringLiteral("shift search: range %1, step %2 and minimum step %3 must be finite numbers")
            .arg(range)
            .arg(step)
            .arg(minStep);
    case ShiftSearchFault::Kind::NotAbove0:
        return QStringLiteral("shift search: step %1 and minimum step %2 must be above 0").arg(step).arg(minStep);
    case ShiftSearchFault::Kind::StepBelowMin:
        return QStringLiteral("shift search: step %1 is below the minimum step %2: no shift would be tried")
            .arg(step)
            .arg(minStep);
    case ShiftSearchFault::Kind::TooManyShifts:
        return QStringLiteral("shift search: range %1 with step %2 down to %3 would try more than %4 candidates")
            .arg(range)
            .arg(step)
            .arg(minStep)
            .arg(EnergyShiftSearch::maxCandidates);
    }
    return QString();
}

EnergyShiftSearch::EnergyShiftSearch(const XafsSpectrum &ref)
    : keep(ref.normalized.points)
    , curve(CurveTable::of(ref.normalized))
    , curveShift(ref.normalized.xShift())
    , xMin(ref.xMin)
    , xMax(ref.xMax)
    , midx(ref.midx)
{
}

bool EnergyShiftSearch::isFor(const XafsSpectrum &ref) const
{
    return ref.normalized.points.constData() == keep.constData() && ref.normalized.points.size() == keep.size()
        && ref.normalized.xShift() == curveShift && ref.xMin == xMin && ref.xMax == xMax && ref.midx == midx;
}

std::optional<double> EnergyShiftSearch::correlationAt(Scratch &w, double shift) const
{
    // Only points whose shifted stored energy lies within the reference's
    // stored range count. In ascending energies they form one run, found by
    // halving; the sums then go over it in the same order as a full pass would.
    const double *xs = w.energies.data();
    const qsizetype n = qsizetype(w.energies.size());
    qsizetype begin = 0;
    qsizetype end = n;
    if (w.ascending) {
        begin = std::partition_point(xs, xs + n, [this, shift](double x) { return x - shift < xMin; }) - xs;
        end = std::partition_point(xs + begin, xs + n, [this, shift](double x) { return !(x - shift > xMax); }) - xs;
    }

    double *u = w.values.data();
    curve.valuesAt(xs + begin, end - begin, -shift, u + begin);
    const double *o = w.own.data();
    double suo = 0;
    double suu = 0;
    double soo = 0;
    for (qsizetype i = begin; i < end; ++i) {
        if (!w.ascending) {
            const double x = xs[i] - shift;
            if (x < xMin || x > xMax)
                continue;
        }
        suo += u[i] * o[i];
        suu += u[i] * u[i];
        soo += o[i] * o[i];
    }
    if (!(soo > 0 && suu > 0))
        return std::nullopt;
    return suo / std::sqrt(suu * soo);
}

std::optional<double> EnergyShiftSearch::find(const XafsSpectrum &s, double range, double step, double minStep) const
{
    // The spectrum's stored energies and pre-based values side by side (0 past
    // the end of a shorter curve), for every candidate.
    Scratch w;
    const qsizetype n = s.points.size();
    const qsizetype nOwn = s.normalized.points.size();
    w.energies.resize(n);
    w.own.resize(n);
    w.values.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        w.energies[i] = s.points.at(i).x();
        w.own[i] = i < nOwn ? s.normalized.points.at(i).y() : 0.0;
        // Non-decreasing energies (no NaN among them) allow the run of points in range.
        w.ascending = w.ascending && (i == 0 || w.energies[i - 1] <= w.energies[i]);
    }
    // The candidates of XafsSpectrum::findEnergyShift, centred on the
    // difference of the edge energies.
    return bestShiftByStages(s.midx - midx, range, step, minStep,
                             [this, &w](double shift) { return correlationAt(w, shift); });
}

DEdgeOutcome EnergyShiftSearch::dEdge(const XafsSpectrum &s, double range, double step, double minStep) const
{
    DEdgeOutcome out;
    out.refusal = shiftSearchRefusal(range, step, minStep);
    if (!out.refusal.isEmpty())
        return out;
    if (!hasReference()) {
        out.refusal = QStringLiteral("shift search: the comparison spectrum has no points");
        return out;
    }
    // No shift that leaves anything to compare: no edge position, not the
    // first candidate tried. A spectrum without an acceptable edge has none
    // to compare: its search would be centred on a stand-in edge.
    const std::optional<double> shift =
        s.points.isEmpty() || !s.showsEdge() ? std::nullopt : find(s, range, step, minStep);
    if (!shift)
        return out;
    out.dEdge = *shift - s.eShift;
    out.found = true;
    return out;
}

std::optional<XafsSpectrum> genDEdgeStepRef(double centre, double width, double step, QString *refusal,
                                            StepRefFault *fault)
{
    using Kind = StepRefFault::Kind;
    using Value = StepRefFault::Value;
    if (fault)
        *fault = {};
    auto refuse = [refusal, fault](const QString &why, Kind kind, Value value) {
        if (refusal)
            *refusal = why;
        if (fault)
            *fault = {kind, value};
        return std::nullopt;
    };
    if (!std::isfinite(centre) || !std::isfinite(width) || !std::isfinite(step))
        return refuse(QStringLiteral("step spectrum: centre, width and step must be finite numbers"), Kind::NotFinite,
                      !std::isfinite(centre) ? Value::Centre
                      : !std::isfinite(width) ? Value::Width
                                              : Value::Step);
    if (!(step > 0))
        return refuse(QStringLiteral("step spectrum: the step %1 must be above 0").arg(step), Kind::NotAbove0,
                      Value::Step);
    const double from = centre - width / 2;
    const double to = centre + width / 2;
    if (!(from < to))
        return refuse(QStringLiteral("step spectrum: the width %1 holds no point").arg(width), Kind::NotAbove0,
                      Value::Width);
    if (!((to - from) / step < double(maxStepPoints)))
        return refuse(QStringLiteral("step spectrum: width %1 in steps of %2 would exceed %3 points")
                          .arg(width)
                          .arg(step)
                          .arg(maxStepPoints),
                      Kind::TooManyPoints, Value::Width);

    Spectrum points;
    points.points.reserve(qsizetype((to - from) / step) + 2);
    for (double e = from; e < to;) {
        if (points.points.size() >= maxStepPoints)
            return refuse(QStringLiteral("step spectrum: more than %1 points").arg(maxStepPoints),
                          Kind::TooManyPoints, Value::Width);
        points.append(e, e < centre ? 0.0 : 1.0);
        const double next = e + step;
        if (next <= e)
            return refuse(QStringLiteral("step spectrum: the step %1 is lost in rounding at %2 eV").arg(step).arg(e),
                          Kind::StepLost, Value::Step);
        e = next;
    }
    if (refusal)
        refusal->clear();
    return XafsSpectrum(points, QStringLiteral("DEdge Step"), VictLine::Straight, VictLine::Straight, 0, SuggestElm());
}

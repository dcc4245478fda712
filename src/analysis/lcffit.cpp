#include "analysis/lcffit.h"

#include "spectrum/matrixsolver.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

// Queued copies of one spectrum share their lists; the same lists mean the same
// points and curves.
bool sameData(const XafsSpectrum &a, const XafsSpectrum &b)
{
    auto same = [](const Spectrum &u, const Spectrum &v) {
        return u.points.constData() == v.points.constData() && u.points.size() == v.points.size();
    };
    return same(a, b) && same(a.normalized, b.normalized) && same(a.postLocal, b.postLocal) && a.xMin == b.xMin
        && a.xMax == b.xMax;
}

std::shared_ptr<const LcfReferenceSet::Curves> curvesOf(const XafsSpectrum &s)
{
    auto c = std::make_shared<LcfReferenceSet::Curves>();
    c->preBased = CurveTable::over(s, s.normalized);
    c->postBased = CurveTable::over(s, s.postLocal);
    c->eMin = s.xMin;
    c->eMax = s.xMax;
    return c;
}

// Systems up to this size live on the stack.
constexpr int stackUnknowns = 16;
constexpr int maxUnknowns = LcfReferenceSet::maxMembers + 2;

} // namespace

LcfReferenceSet::LcfReferenceSet(const QList<LCFRefInput> &refs, const LcfReferenceSet *previous)
    : rows(refs)
{
    // A reference without points has no range to fit over; it never takes part.
    auto takesPart = [](const LCFRefInput &r) { return r.use && !r.spectrum.points.isEmpty(); };
    const auto count = std::count_if(refs.cbegin(), refs.cend(), takesPart);
    if (count > maxMembers) {
        refused = QStringLiteral("%1 references take part, at most %2 can be fitted").arg(count).arg(maxMembers);
        return;
    }
    for (qsizetype i = 0; i < refs.size(); ++i) {
        const LCFRefInput &r = refs.at(i);
        if (!takesPart(r))
            continue;
        if (!std::isfinite(r.dE)) {
            refused = QStringLiteral("the energy shift of reference %1 is not a finite number").arg(i);
            taking.clear();
            return;
        }
        std::shared_ptr<const Curves> curves;
        if (previous) {
            for (const Member &m : previous->taking) {
                if (sameData(previous->rows.at(m.row).spectrum, r.spectrum)) {
                    curves = m.curves;
                    break;
                }
            }
        }
        if (!curves)
            curves = curvesOf(r.spectrum);
        taking.push_back({int(i), r.dE, std::move(curves)});
    }
}

LcfOutcome LcfFitter::fit(LcfKind kind, const XafsSpectrum &target, const LcfReferenceSet &refs, double sE0,
                          double eE0, bool keepCurve)
{
    LcfOutcome out;
    const std::vector<LcfReferenceSet::Member> &members = refs.members();
    for (const auto &m : members)
        out.fitRows.append(m.row);

    // One 0 per row sent, taking part or not: what the panel reads for "nothing fitted".
    auto notFitted = [&out, &refs](const QString &why) {
        out.fractions = QList<double>(refs.rowCount(), 0.0);
        out.amounts = out.fractions;
        out.refusal = why;
        return out;
    };
    if (!refs.refusal().isEmpty())
        return notFitted(refs.refusal());
    if (std::isnan(sE0) || std::isnan(eE0))
        return notFitted(QStringLiteral("the fit range is not a number"));
    if (members.empty() || target.points.isEmpty())
        return notFitted(QString());

    // Fit window: the requested range within every reference's placed range;
    // curve window: the same without the requested range.
    Windows w{sE0, eE0, 0, 1e300};
    for (const auto &m : members) {
        w.lo = std::max(w.lo, m.curves->eMin - m.dE);
        w.hi = std::min(w.hi, m.curves->eMax - m.dE);
        w.cLo = std::max(w.cLo, m.curves->eMin - m.dE);
        w.cHi = std::min(w.cHi, m.curves->eMax - m.dE);
    }
    select(target, w);
    // Counted also where no fit follows, so that a run can tell a range that
    // holds no point from spectra without an edge.
    out.fitPoints = qsizetype(std::count_if(selected.cbegin(), selected.cbegin() + qsizetype(used),
                                            [](const Selected &p) { return p.inFit; }));
    if (kind == LcfKind::Lcf && !(target.dMut > 0))
        return notFitted(QString());

    readReferences(kind, members);
    out.singular = !solve(kind, target, int(members.size()), w, out.coefficients);
    shareOut(kind, target.dMut, out);
    residualFigure(target, keepCurve, out);
    out.fitted = true;
    return out;
}

void LcfFitter::select(const XafsSpectrum &target, const Windows &w)
{
    const QPointF *p = target.points.constData();
    const qsizetype count = target.points.size();
    const double offset = target.xShift();
    const double shift = target.eShift;
    selected.resize(std::size_t(count));
    energies.resize(std::size_t(count));
    used = 0;
    for (qsizetype j = 0; j < count; ++j) {
        const double e = p[j].x() - offset - shift;
        const bool inFit = w.lo <= e && e <= w.hi;
        const bool inCurve = w.cLo <= e && e <= w.cHi;
        if (inFit || inCurve) {
            selected[used] = {j, e, inFit, inCurve};
            energies[used] = e;
            ++used;
        }
    }
}

void LcfFitter::readReferences(LcfKind kind, const std::vector<LcfReferenceSet::Member> &members)
{
    // One reference at a time, so that each run of lookups ascends through one
    // table: pre-based curves for LCF and for every fitted curve, post-based
    // ones for MLCF's equations.
    const std::size_t n = members.size();
    preValues.resize(used * n);
    postValues.resize(kind == LcfKind::Mlcf ? used * n : 0);
    for (std::size_t k = 0; k < n; ++k) {
        const auto &m = members[k];
        m.curves->preBased.valuesAt(energies.data(), qsizetype(used), m.dE, preValues.data() + k * used);
        if (kind == LcfKind::Mlcf)
            m.curves->postBased.valuesAt(energies.data(), qsizetype(used), m.dE, postValues.data() + k * used);
    }
}

bool LcfFitter::solve(LcfKind kind, const XafsSpectrum &target, int n, const Windows &w,
                      QList<double> &coefficients)
{
    // MLCF's slope column is taken over the fit window scaled to [-1, 1]: the
    // reference coefficients are the same as with E' itself (the constant and
    // the slope absorb the change, and neither is kept), but the normal
    // equations are not swamped by a column of values near 10^4 that hardly
    // differs from the constant one.
    double slopeCentre = 0;
    double slopeScale = 1;
    if (w.lo <= w.hi && std::isfinite(w.hi - w.lo)) {
        slopeCentre = w.lo / 2 + w.hi / 2;
        if (w.hi > w.lo && std::isfinite(2 / (w.hi - w.lo)))
            slopeScale = 2 / (w.hi - w.lo);
    }

    const int unknowns = kind == LcfKind::Mlcf ? n + 2 : n;
    const int first = unknowns - n; // the first coefficient that belongs to a reference
    double stackStore[3 * stackUnknowns * stackUnknowns + 3 * stackUnknowns];
    double *store = stackStore;
    const int storeSize = 3 * unknowns * unknowns + 3 * unknowns;
    if (unknowns > stackUnknowns) {
        equations.resize(storeSize);
        store = equations.data();
    }
    std::fill(store, store + storeSize, 0.0);
    double *a = store;
    double *lower = a + unknowns * unknowns;
    double *upper = lower + unknowns * unknowns;
    double *rhs = upper + unknowns * unknowns;
    double *y = rhs + unknowns;
    double *x = y + unknowns;

    const QPointF *p = target.points.constData();
    const QPointF *own = target.normalized.points.constData();
    const qsizetype ownCount = target.normalized.points.size();

    // The upper triangle, point by point. Sizes up to 8 sum into local arrays
    // of fixed size, which the compiler unrolls and keeps in registers; the
    // sums are the same, added in the same order.
    auto accumulate = [&](auto fixedSize) {
        constexpr int fixed = decltype(fixedSize)::value;
        const int u = fixed > 0 ? fixed : unknowns;
        double localA[fixed > 0 ? fixed * fixed : 1] = {};
        double localRhs[fixed > 0 ? fixed : 1] = {};
        double *sumA = fixed > 0 ? localA : a;
        double *sumRhs = fixed > 0 ? localRhs : rhs;
        const double *basis = kind == LcfKind::Mlcf ? postValues.data() : preValues.data();
        // At least two: MLCF writes its constant and slope columns first.
        double pv[fixed > 0 ? std::max(fixed, 2) : maxUnknowns] = {};
        for (std::size_t i = 0; i < used; ++i) {
            const Selected &point = selected[i];
            if (!point.inFit)
                continue;
            double targetY = 0;
            if (kind == LcfKind::Mlcf) {
                pv[0] = 1;
                pv[1] = (point.e - slopeCentre) * slopeScale;
                targetY = p[point.index].y();
            } else {
                targetY = point.index < ownCount ? own[point.index].y() : 0.0;
            }
            for (int k = 0; k < n; ++k)
                pv[first + k] = basis[std::size_t(k) * used + i];
            for (int r = 0; r < u; ++r) {
                double *row = sumA + r * u;
                const double pr = pv[r];
                for (int c = r; c < u; ++c)
                    row[c] += pr * pv[c];
                sumRhs[r] += pr * targetY;
            }
        }
        if (fixed > 0) {
            std::copy(localA, localA + u * u, a);
            std::copy(localRhs, localRhs + u, rhs);
        }
    };
    switch (unknowns) {
    case 1: accumulate(std::integral_constant<int, 1>()); break;
    case 2: accumulate(std::integral_constant<int, 2>()); break;
    case 3: accumulate(std::integral_constant<int, 3>()); break;
    case 4: accumulate(std::integral_constant<int, 4>()); break;
    case 5: accumulate(std::integral_constant<int, 5>()); break;
    case 6: accumulate(std::integral_constant<int, 6>()); break;
    case 7: accumulate(std::integral_constant<int, 7>()); break;
    case 8: accumulate(std::integral_constant<int, 8>()); break;
    default: accumulate(std::integral_constant<int, 0>()); break;
    }
    for (int r = 0; r < unknowns; ++r) {
        for (int c = 0; c < r; ++c)
            a[r * unknowns + c] = a[c * unknowns + r];
    }

    // LU with partial pivoting; unknown k stands at x[perm[k]]. A singular
    // system keeps whatever the solver leaves.
    double *aRows[maxUnknowns];
    double *lRows[maxUnknowns];
    double *uRows[maxUnknowns];
    int perm[maxUnknowns];
    for (int r = 0; r < unknowns; ++r) {
        aRows[r] = a + r * unknowns;
        lRows[r] = lower + r * unknowns;
        uRows[r] = upper + r * unknowns;
    }
    bool solved = MatrixSolver::makeLU(unknowns, aRows, lRows, uRows, perm);
    solved = MatrixSolver::solveLV(unknowns, lRows, rhs, y, perm) && solved;
    solved = MatrixSolver::solveUV(unknowns, uRows, y, x, perm) && solved;
    coefficients.reserve(n);
    for (int k = 0; k < n; ++k)
        coefficients.append(x[perm[first + k]]);
    return solved;
}

void LcfFitter::shareOut(LcfKind kind, double dMut, LcfOutcome &out)
{
    out.fractions.reserve(out.coefficients.size());
    out.amounts.reserve(out.coefficients.size());
    if (kind == LcfKind::Mlcf) {
        // Negative coefficients count as absent, but the fractions share the
        // unclamped sum; without a positive sum there is nothing to share.
        double rawSum = 0;
        for (double c : out.coefficients)
            rawSum += c;
        for (double raw : out.coefficients) {
            const double c = std::max(raw, 0.0);
            out.amounts.append(c);
            out.fractions.append(rawSum > 0 ? c / rawSum : 0.0);
        }
    } else {
        const double jump = dMut > 0 ? dMut : 0.0;
        for (double f : out.coefficients) {
            out.fractions.append(f);
            out.amounts.append(f * jump);
        }
    }
}

void LcfFitter::residualFigure(const XafsSpectrum &target, bool keepCurve, LcfOutcome &out)
{
    // The fitted curve F, always of the pre-based curves, one reference at a
    // time over all selected points, then kept at the curve points.
    fittedValues.assign(used, 0.0);
    double *fitted = fittedValues.data();
    for (qsizetype k = 0; k < out.fractions.size(); ++k) {
        const double f = out.fractions.at(k);
        const double *values = preValues.data() + std::size_t(k) * used;
        for (std::size_t i = 0; i < used; ++i)
            fitted[i] += f * values[i];
    }
    curveX.resize(used);
    curveF.resize(used);
    curveIndex.resize(used);
    std::size_t points = 0;
    bool ascending = true; // strictly, over the curve points
    for (std::size_t i = 0; i < used; ++i) {
        if (!selected[i].inCurve)
            continue;
        const double e = selected[i].e;
        ascending = ascending && (points == 0 || curveX[points - 1] < e);
        curveX[points] = e;
        curveF[points] = fitted[i];
        curveIndex[i] = points;
        ++points;
    }
    Spectrum curve;
    auto buildCurve = [&] {
        curve.points.reserve(qsizetype(points));
        for (std::size_t c = 0; c < points; ++c)
            curve.append(curveX[c], curveF[c]);
    };
    if (keepCurve)
        buildCurve();

    // The curve read by linear interpolation (Spectrum::valueAt's rules) at a
    // selected point's own energy. Over strictly ascending curve energies that
    // is the point's own curve value; points outside the curve, or curves whose
    // energies repeat or go back, are read from the curve itself.
    auto fittedAt = [&](std::size_t i) {
        if (ascending && selected[i].inCurve)
            return curveF[curveIndex[i]];
        if (curve.points.size() != qsizetype(points))
            buildCurve();
        return curve.valueAt(selected[i].e);
    };

    // The mean of ((F - y) / y)^2, 1 where y is 0, over the inner points (1 ..
    // N-2 of the pre-based curve) of the fit window, over the point count.
    const QPointF *own = target.normalized.points.constData();
    const qsizetype ownCount = target.normalized.points.size();
    double sum = 0;
    int inner = 0;
    for (std::size_t i = 0; i < used; ++i) {
        const qsizetype m = selected[i].index;
        if (!selected[i].inFit || m < 1 || m + 1 >= ownCount)
            continue;
        const double v = own[m].y();
        const double d = v == 0 ? 1.0 : (fittedAt(i) - v) / v;
        sum += d * d;
        ++inner;
    }
    out.z = (inner > 0 ? sum / inner : 0.0) / double(target.points.size());
    if (keepCurve)
        out.curve = curve;
}

XafsSpectrum makeFitCurve(const Spectrum &curve, LcfKind kind, const SuggestElm &sElm)
{
    const QString name = kind == LcfKind::Mlcf ? QStringLiteral("anal-MLCF") : QStringLiteral("anal-LCF");
    return XafsSpectrum(curve, name, VictLine::Straight, VictLine::Straight, 0, sElm);
}

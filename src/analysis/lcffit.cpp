#include "analysis/lcffit.h"

#include "spectrum/matrixsolver.h"

#include <algorithm>
#include <cmath>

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
    const auto count = std::count_if(refs.cbegin(), refs.cend(), [](const LCFRefInput &r) { return r.use; });
    if (count > maxMembers) {
        refused = QStringLiteral("%1 references take part, at most %2 can be fitted").arg(count).arg(maxMembers);
        return;
    }
    for (qsizetype i = 0; i < refs.size(); ++i) {
        const LCFRefInput &r = refs.at(i);
        if (!r.use)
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
    const int n = int(members.size());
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
    if (n == 0 || target.points.isEmpty())
        return notFitted(QString());
    if (kind == LcfKind::Lcf && !(target.dMut > 0))
        return notFitted(QString());

    // Fit window: the requested range within every reference's placed range;
    // curve window: the same without the requested range.
    double lo = sE0;
    double hi = eE0;
    double cLo = 0;
    double cHi = 1e300;
    for (const auto &m : members) {
        lo = std::max(lo, m.curves->eMin - m.dE);
        hi = std::min(hi, m.curves->eMax - m.dE);
        cLo = std::max(cLo, m.curves->eMin - m.dE);
        cHi = std::min(cHi, m.curves->eMax - m.dE);
    }

    // MLCF's slope column is taken over the fit window scaled to [-1, 1]: the
    // reference coefficients are the same as with E' itself (the constant and
    // the slope absorb the change, and neither is kept), but the normal
    // equations are not swamped by a column of values near 10^4 that hardly
    // differs from the constant one.
    double slopeCentre = 0;
    double slopeScale = 1;
    if (lo <= hi && std::isfinite(hi - lo)) {
        slopeCentre = lo / 2 + hi / 2;
        if (hi > lo && std::isfinite(2 / (hi - lo)))
            slopeScale = 2 / (hi - lo);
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
    const qsizetype count = target.points.size();
    const QPointF *own = target.normalized.points.constData();
    const qsizetype ownCount = target.normalized.points.size();
    const double offset = target.xShift();
    const double shift = target.eShift;
    auto placed = [p, offset, shift](qsizetype j) { return p[j].x() - offset - shift; };

    basis.resize(std::size_t(count) * std::size_t(n));
    curve.points.clear();
    curve.resetRange();
    curveX.resize(std::size_t(count));

    double pv[maxUnknowns];
    qsizetype points = 0; // points of the fitted curve
    for (qsizetype j = 0; j < count; ++j) {
        const double e = placed(j);
        const bool inFit = lo <= e && e <= hi;
        const bool inCurve = cLo <= e && e <= cHi;
        if (!inFit && !inCurve)
            continue;
        double *pre = nullptr;
        if (inCurve) {
            pre = basis.data() + points * n;
            for (int k = 0; k < n; ++k)
                pre[k] = members[k].curves->preBased.valueAt(e + members[k].dE);
            curveX[std::size_t(points)] = e;
            ++points;
        }
        if (!inFit)
            continue;

        double targetY = 0;
        if (kind == LcfKind::Mlcf) {
            pv[0] = 1;
            pv[1] = (e - slopeCentre) * slopeScale;
            for (int k = 0; k < n; ++k)
                pv[first + k] = members[k].curves->postBased.valueAt(e + members[k].dE);
            targetY = p[j].y();
        } else {
            for (int k = 0; k < n; ++k)
                pv[k] = pre ? pre[k] : members[k].curves->preBased.valueAt(e + members[k].dE);
            targetY = j < ownCount ? own[j].y() : 0.0;
        }
        for (int r = 0; r < unknowns; ++r) {
            double *row = a + r * unknowns;
            const double pr = pv[r];
            for (int c = r; c < unknowns; ++c)
                row[c] += pr * pv[c];
            rhs[r] += pr * targetY;
        }
    }
    for (int r = 0; r < unknowns; ++r) {
        for (int c = 0; c < r; ++c)
            a[r * unknowns + c] = a[c * unknowns + r];
    }

    // LU with partial pivoting; unknown k stands at x[perm[k]].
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
    out.singular = !solved;
    for (int k = 0; k < n; ++k)
        out.coefficients.append(x[perm[first + k]]);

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
        const double jump = target.dMut > 0 ? target.dMut : 0.0;
        for (double f : out.coefficients) {
            out.fractions.append(f);
            out.amounts.append(f * jump);
        }
    }

    // The fitted curve, always of the pre-based curves.
    const double *fractions = out.fractions.constData();
    for (qsizetype c = 0; c < points; ++c) {
        const double *pre = basis.data() + c * n;
        double f = 0;
        for (int k = 0; k < n; ++k)
            f += fractions[k] * pre[k];
        curve.append(curveX[std::size_t(c)], f);
    }

    // Residual figure over the inner points of the fit window.
    SpectrumWalker fitted(curve);
    double sum = 0;
    int used = 0;
    for (qsizetype m = 1; m + 1 < ownCount && m < count; ++m) {
        const double e = placed(m);
        if (!(lo <= e && e <= hi))
            continue;
        const double v = own[m].y();
        const double d = v == 0 ? 1.0 : (fitted.valueAt(e) - v) / v;
        sum += d * d;
        ++used;
    }
    out.z = (used > 0 ? sum / used : 0.0) / double(count);
    out.fitted = true;
    if (keepCurve)
        out.curve = curve;
    return out;
}

XafsSpectrum makeFitCurve(const Spectrum &curve, LcfKind kind, const SuggestElm &sElm)
{
    const QString name = kind == LcfKind::Mlcf ? QStringLiteral("anal-MLCF") : QStringLiteral("anal-LCF");
    return XafsSpectrum(curve, name, VictLine::Straight, VictLine::Straight, 0, sElm);
}

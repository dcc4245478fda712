/*
 * Checks the linear-combination fitter (LcfFitter fed through LcfReferenceSet) against an
 * independent computation: a Householder least-squares solver and a plain reading of each used
 * reference over its raw energies, shifted by its dE. Mixtures are built from fixture references
 * with random fractions, energy shifts and optional noise, then the fitter's coefficients,
 * fractions, amounts, residual figure z, fit rows, windows and curve are compared with the plain
 * results. Further cases cover clamping in MLCF, singular systems, windows without points,
 * requests that are refused or not fitted, reuse of curve tables between reference sets, and
 * reference files whose rows are not in ascending order.
 */
#include "analysis/lcffit.h"

#include "enginefixtures.h"
#include "spectrum/spectrumorder.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

// Registers LcfKind with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(LcfKind)

namespace {

using namespace fixtures;

const double NaN = std::numeric_limits<double>::quiet_NaN();

// min |A c - b| by Householder reflections on the rows as given: the
// independent solution the fits are checked against.
std::vector<double> householderLeastSquares(std::vector<std::vector<double>> a, std::vector<double> b)
{
    // Solves the least-squares problem as given, with no pivoting; it expects at least as many
    // rows as columns, all of the same length.
    const std::size_t m = a.size();
    const std::size_t n = m > 0 ? a[0].size() : 0;
    for (std::size_t k = 0; k < n; ++k) {
        double norm = 0;
        for (std::size_t i = k; i < m; ++i)
            norm += a[i][k] * a[i][k];
        norm = std::sqrt(norm);
        // The sign of alpha is opposite to a[k][k], so v[0] = a[k][k] - alpha adds magnitudes
        // instead of cancelling: with a[k][k] = 3 and norm 5, alpha = -5 and v[0] = 8 rather than
        // -2.
        const double alpha = a[k][k] > 0 ? -norm : norm;
        std::vector<double> v(m - k);
        for (std::size_t i = k; i < m; ++i)
            v[i - k] = a[i][k];
        v[0] -= alpha;
        double vv = 0;
        for (double x : v)
            vv += x * x;
        // vv is zero only when the column is zero from row k down, so there is no reflection to
        // apply.
        if (vv == 0)
            continue;
        // Applies H = I - 2 v v^T / vv to one column, reached through an accessor that returns a
        // reference, so the same code serves the columns of a and the vector b.
        auto reflect = [&](auto at) {
            double s = 0;
            for (std::size_t i = k; i < m; ++i)
                s += v[i - k] * at(i);
            for (std::size_t i = k; i < m; ++i)
                at(i) -= 2 * s / vv * v[i - k];
        };
        // Columns left of k are already zero below the diagonal, so only columns k and beyond
        // change.
        for (std::size_t j = k; j < n; ++j)
            reflect([&a, j](std::size_t i) -> double & { return a[i][j]; });
        // b gets the same reflections, so the system becomes R c = Q^T b; its entries past row n
        // are the residual and are never read.
        reflect([&b](std::size_t i) -> double & { return b[i]; });
    }
    std::vector<double> c(n);
    // Back substitution on the upper triangle; the `k-- > 0` form runs k from n - 1 down to 0
    // without wrapping the unsigned index.
    for (std::size_t k = n; k-- > 0;) {
        double s = b[k];
        for (std::size_t j = k + 1; j < n; ++j)
            s -= a[k][j] * c[j];
        c[k] = s / a[k][k];
    }
    return c;
}

// The target point's energy on the calibrated axis: E - offset - shift.
double placed(const XafsSpectrum &target, qsizetype j)
{
    // The offset counts only when useOffset is set, while eShift always does: x = 9000 with offset
    // 0.5 in use and eShift 1 gives 8998.5.
    return target.points.at(j).x() - (target.useOffset ? target.offset : 0.0) - target.eShift;
}

// The references in use, read the plain way (Spectrum::valueAt over their raw
// energies), and the windows they leave: the fit window within [sE0, eE0] and
// every placed reference range, the curve window within [0, 1e300] and the same.
struct PlainReferences {
    // Each used reference narrows both windows to its range moved by -dE. For A over [8900, 9100]
    // with dE 0 and B over [8950, 9150] with dE 2, the fit window is [8948, 9100] whenever the
    // requested range covers it.
    PlainReferences(const QList<LCFRefInput> &refs, bool postBased, double sE0, double eE0)
        : lo(sE0)
        , hi(eE0)
    {
        for (const LCFRefInput &r : refs) {
            if (!r.use)
                continue;
            lo = std::max(lo, r.spectrum.xMin - r.dE);
            hi = std::min(hi, r.spectrum.xMax - r.dE);
            cLo = std::max(cLo, r.spectrum.xMin - r.dE);
            cHi = std::min(cHi, r.spectrum.xMax - r.dE);
            // Curves and shifts are pushed in the same order, so index k pairs a curve with its
            // dE; MLCF reads the post-based curves and the other kinds read the pre-based ones.
            curves.push_back(curveOverRaw(r.spectrum, postBased ? r.spectrum.postLocal : r.spectrum.normalized));
            shifts.push_back(r.dE);
        }
    }
    // A reference shifted by dE is read at the target energy plus dE.
    double at(std::size_t k, double e) const { return curves[k].valueAt(e + shifts[k]); }

    double lo;
    double hi;
    // The curve window starts at 0 rather than at sE0, so it can begin above a fit window that
    // reaches below 0 eV.
    double cLo = 0;
    double cHi = 1e300;
    std::vector<Spectrum> curves;
    std::vector<double> shifts;
};

// The references' coefficients by the plain rules: every target point in the
// fit window, each reference read at E' + dE.
std::vector<double> independentCoefficients(LcfKind kind, const XafsSpectrum &target, const QList<LCFRefInput> &refs,
                                            double sE0, double eE0)
{
    const PlainReferences plain(refs, kind == LcfKind::Mlcf, sE0, eE0);
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
    for (qsizetype j = 0; j < target.points.size(); ++j) {
        const double e = placed(target, j);
        // Both ends of the window are inclusive.
        if (e < plain.lo || e > plain.hi)
            continue;
        std::vector<double> row;
        // MLCF adds a constant column and a column linear in E' for the background and fits the
        // raw absorption; the other kinds fit the pre-based values with no background columns.
        if (kind == LcfKind::Mlcf) {
            row.push_back(1);
            row.push_back(e);
        }
        for (std::size_t k = 0; k < plain.curves.size(); ++k)
            row.push_back(plain.at(k, e));
        rows.push_back(row);
        rhs.push_back(kind == LcfKind::Mlcf ? target.points.at(j).y() : target.normalized.points.at(j).y());
    }
    std::vector<double> c = householderLeastSquares(rows, rhs);
    // Drops the two background coefficients, so the result lines up with the fitter's reference
    // coefficients.
    if (kind == LcfKind::Mlcf)
        c.erase(c.begin(), c.begin() + 2);
    return c;
}

// The residual figure by the plain rules from the fitted fractions: the fitted
// curve over the target points in the curve window, then the mean of
// ((F - y) / y)^2 (1 where y is 0) over the inner points of the fit window,
// read from the curve by Spectrum::valueAt, over N.
double independentZ(const XafsSpectrum &target, const QList<LCFRefInput> &refs, const QList<double> &fractions,
                    double sE0, double eE0)
{
    // The figure is always formed from the pre-based curves, matching the LCF fits it is checked
    // against.
    const PlainReferences plain(refs, false, sE0, eE0);
    Spectrum fitted;
    for (qsizetype j = 0; j < target.points.size(); ++j) {
        const double e = placed(target, j);
        // The fitted curve covers the curve window, not the fit window, so valueAt below reads the
        // same curve the fitter builds.
        if (e < plain.cLo || e > plain.cHi)
            continue;
        double f = 0;
        for (std::size_t k = 0; k < plain.curves.size(); ++k)
            f += fractions[qsizetype(k)] * plain.at(k, e);
        fitted.append(e, f);
    }
    double sum = 0;
    int used = 0;
    const qsizetype n = target.normalized.points.size();
    // The first and the last target point are skipped on purpose; residualFigureByHand depends on
    // this.
    for (qsizetype m = 1; m < n - 1; ++m) {
        const double e = placed(target, m);
        if (e < plain.lo || e > plain.hi)
            continue;
        const double y = target.normalized.points.at(m).y();
        // A target value of 0 contributes exactly 1 instead of dividing by zero.
        const double d = y == 0 ? 1 : (fitted.valueAt(e) - y) / y;
        sum += d * d;
        ++used;
    }
    // The mean is divided by N, the count of all target points, not of the used ones: 3 inner
    // points of a 5-point target give mean / 5. With no point in the window the result is 0.
    return (used > 0 ? sum / used : 0.0) / double(target.points.size());
}

// A target mixed from references: raw absorption from their post-based curves
// (with a constant and a slope), pre-based curve from their pre-based curves.
struct Mixture {
    // Holds every row, including the non-participating row at index 1, so refs has one more entry
    // than fractions.
    QList<LCFRefInput> refs;
    XafsSpectrum target;
    std::vector<double> fractions; // per taking-part reference
};

// The same seed always gives the same mixture, which keeps each data row repeatable.
Mixture mixture(int count, unsigned seed, double noise, bool withShifts = true)
{
    std::mt19937 rng(seed);
    auto uniform = [&rng](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    // normal_distribution needs a positive sigma, so a noise of 0 uses 1 and the draws are then
    // never taken.
    std::normal_distribution<double> gauss(0, noise > 0 ? noise : 1);
    // Sampling steps cycle every six references, so neighbouring references sit on different
    // grids.
    const double steps[] = {0.5, 0.8, 1.1, 0.35, 0.65, 0.9};

    Mixture m;
    double sum = 0;
    std::vector<Spectrum> preCurves;
    std::vector<Spectrum> postCurves;
    for (int k = 0; k < count; ++k) {
        // Ranges that overlap the target and one another only in part.
        const XafsSpectrum s = reference(k, 8850 + uniform(0, 60), 9250 - uniform(0, 80), steps[k % 6],
                                         8980 + uniform(-2, 2));
        // Each reference gets a random dE in [-3, 3], or 0 without shifts.
        m.refs.append(refInput(s, withShifts ? uniform(-3, 3) : 0.0));
        preCurves.push_back(curveOverRaw(s, s.normalized));
        postCurves.push_back(curveOverRaw(s, s.postLocal));
        m.fractions.push_back(uniform(0.1, 1));
        sum += m.fractions.back();
    }
    // Fractions are scaled to sum to 1: drawn values 0.2 and 0.6 become 0.25 and 0.75.
    for (double &f : m.fractions)
        f /= sum;
    // A row that does not take part must change nothing.
    m.refs.insert(1, refInput(reference(5, 8700, 9400, 1), 7.0, false));

    const double offset = withShifts ? uniform(-1, 1) : 0.0;
    const double shift = withShifts ? uniform(-2, 2) : 0.0;
    std::vector<double> energies;
    std::vector<double> raw;
    std::vector<double> preBased;
    // Target grid 8820 + k·1.3 eV; targetShiftPlacesEveryPoint checks curve points against this
    // grid.
    for (double e = 8820; e <= 9300; e += 1.3) {
        // The same placement as placed(), so the fit sees each reference at the energy it was
        // mixed at.
        const double onAxis = e - offset - shift;
        double pre = 0;
        // Raw absorption is a linear background plus 0.8 times each fraction's post-based curve,
        // so MLCF amounts should come out as 0.8 f.
        double post = 0.2 + 3e-5 * onAxis;
        // k counts only rows in use, keeping preCurves, postCurves and fractions aligned past the
        // skipped row 1.
        int k = 0;
        for (const LCFRefInput &r : m.refs) {
            if (!r.use)
                continue;
            pre += m.fractions[k] * preCurves[k].valueAt(onAxis + r.dE);
            post += 0.8 * m.fractions[k] * postCurves[k].valueAt(onAxis + r.dE);
            ++k;
        }
        energies.push_back(e);
        preBased.push_back(pre + (noise > 0 ? gauss(rng) : 0.0));
        raw.push_back(post + (noise > 0 ? gauss(rng) : 0.0));
    }
    m.target = targetOf(energies, raw, preBased, 0.8);
    // useOffset follows the drawn offset, so a mixture without shifts applies no offset at all.
    m.target.useOffset = offset != 0;
    m.target.offset = offset;
    m.target.eShift = shift;
    return m;
}

// Sizes must match first; each difference is measured against the tolerance times the largest
// |expected|, so expected {0.25, 0.75} with 1e-9 allows 7.5e-10 on both.
void compareRelative(const QList<double> &actual, const std::vector<double> &expected, double tolerance)
{
    QCOMPARE(actual.size(), qsizetype(expected.size()));
    double scale = 0;
    for (double e : expected)
        scale = std::max(scale, std::fabs(e));
    for (std::size_t k = 0; k < expected.size(); ++k) {
        if (std::fabs(actual[k] - expected[k]) > tolerance * scale)
            QFAIL(qPrintable(QStringLiteral("coefficient %1: %2, expected %3")
                                 .arg(k)
                                 .arg(actual[k], 0, 'g', 17)
                                 .arg(expected[k], 0, 'g', 17)));
    }
}

// A fresh fitter and a fresh reference set on each call, so no state carries over between fits.
LcfOutcome fitOnce(LcfKind kind, const XafsSpectrum &target, const QList<LCFRefInput> &refs, double sE0, double eE0)
{
    LcfFitter fitter;
    return fitter.fit(kind, target, LcfReferenceSet(refs), sE0, eE0);
}

// Raw absorption made of a background and the post-based curves of one
// reference per planted coefficient, every 1 eV over 8900 .. 9150 eV.
struct MlcfCase {
    QList<LCFRefInput> refs;
    XafsSpectrum target;
};

// Each planted coefficient gets its own reference with dE 0; raw = background(E) + sum of
// planted_k times post-based curve k, and the pre-based values are a flat 0.5.
MlcfCase mlcfCase(const std::vector<double> &planted, const std::function<double(double)> &background)
{
    MlcfCase c;
    std::vector<Spectrum> curves;
    for (std::size_t k = 0; k < planted.size(); ++k) {
        c.refs.append(refInput(reference(int(k), 8850, 9200, 0.5), 0));
        curves.push_back(curveOverRaw(c.refs.last().spectrum, c.refs.last().spectrum.postLocal));
    }
    std::vector<double> energies;
    std::vector<double> raw;
    for (double e = 8900; e <= 9150; e += 1) {
        double mu = background(e);
        for (std::size_t k = 0; k < planted.size(); ++k)
            mu += planted[k] * curves[k].valueAt(e);
        energies.push_back(e);
        raw.push_back(mu);
    }
    c.target = targetOf(energies, raw, std::vector<double>(raw.size(), 0.5), 1);
    return c;
}

// A reference whose pre-based (and post-based) curve is the given line over
// the energies 0, 1, ..., last.
XafsSpectrum lineReference(double last, double slope, double intercept = 0)
{
    XafsSpectrum r;
    for (int e = 0; e <= last; ++e) {
        r.append(e, 1);
        r.normalized.append(e, intercept + slope * e);
        r.postLocal.append(e, intercept + slope * e);
    }
    return r;
}

} // namespace

// Each slot builds inputs, runs one or more fits and checks the outcome against hand values or the
// independent solution.
class TestLcfFit : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithHouseholderLeastSquares_data();
    void agreesWithHouseholderLeastSquares();
    void noiseFreeMixtureRecoversItsFractions_data();
    void noiseFreeMixtureRecoversItsFractions();
    void withoutEdgeJumpLcfAnswersZeroPerRow();
    void oldLcfFitsWithoutEdgeJumpWithZeroAmounts();
    void mlcfClampsNegativeCoefficients();
    void mlcfWithoutPositiveSumGivesZeroFractions();
    void windowsAreTheOverlapOfThePlacedReferences();
    void targetShiftPlacesEveryPoint();
    void residualFigureByHand();
    void residualFigureFollowsTheCurve_data();
    void residualFigureFollowsTheCurve();
    void singularSystemKeepsItsValues();
    void fitWindowWithoutPointsGivesZeros();
    void degenerateRequestsAreNotFitted_data();
    void degenerateRequestsAreNotFitted();
    void fitCurveIsNamedAndNormalised();
    void referenceWithoutPointsTakesNoPart();
    void referenceSetReusesTablesOfTheSameData();
    void referencesInAnyFileOrderFitAlike_data();
    void referencesInAnyFileOrderFitAlike();
};

// Three kinds times 2 to 6 references times two seeds, plus one narrow row per kind, gives 33
// rows; seed * 31 + count keeps their seeds apart, e.g. count 3 with seed 2 gives 65.
void TestLcfFit::agreesWithHouseholderLeastSquares_data()
{
    QTest::addColumn<LcfKind>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<double>("sE0");
    QTest::addColumn<double>("eE0");
    const std::pair<LcfKind, const char *> kinds[] = {
        {LcfKind::Lcf, "LCF"}, {LcfKind::LcfOld, "old LCF"}, {LcfKind::Mlcf, "MLCF"}};
    for (const auto &[kind, name] : kinds) {
        for (int count = 2; count <= 6; ++count) {
            for (unsigned seed = 1; seed <= 2; ++seed) {
                QTest::addRow("%s, %d references, seed %u", name, count, seed)
                    << kind << count << seed * 31 + count << 8900.0 << 9200.0;
            }
        }
        // 40 eV at 9 keV: the constant and E' columns of MLCF nearly coincide.
        QTest::addRow("%s, 5 references, narrow range", name) << kind << 5 << 101u << 8990.0 << 9030.0;
    }
}

void TestLcfFit::agreesWithHouseholderLeastSquares()
{
    QFETCH(LcfKind, kind);
    QFETCH(int, count);
    QFETCH(unsigned, seed);
    QFETCH(double, sE0);
    QFETCH(double, eE0);
    // Noise 0.01 keeps the system from fitting exactly, so the least-squares solution itself is
    // compared, not just recovery of the fractions.
    const Mixture m = mixture(count, seed, 0.01);
    const LcfOutcome out = fitOnce(kind, m.target, m.refs, sE0, eE0);
    QVERIFY(out.fitted);
    QVERIFY(!out.singular);
    compareRelative(out.coefficients, independentCoefficients(kind, m.target, m.refs, sE0, eE0), 1e-9);
    // For LCF and old LCF the fractions are the coefficients themselves.
    if (kind != LcfKind::Mlcf)
        QCOMPARE(out.fractions, out.coefficients);
}

void TestLcfFit::noiseFreeMixtureRecoversItsFractions_data()
{
    QTest::addColumn<LcfKind>("kind");
    QTest::addColumn<bool>("withShifts");
    QTest::newRow("LCF") << LcfKind::Lcf << false;
    QTest::newRow("LCF, shifted target and references") << LcfKind::Lcf << true;
    QTest::newRow("old LCF, shifted") << LcfKind::LcfOld << true;
    QTest::newRow("MLCF") << LcfKind::Mlcf << false;
    QTest::newRow("MLCF, shifted") << LcfKind::Mlcf << true;
}

void TestLcfFit::noiseFreeMixtureRecoversItsFractions()
{
    QFETCH(LcfKind, kind);
    QFETCH(bool, withShifts);
    const Mixture m = mixture(4, 7, 0, withShifts);
    // The range 0 .. 30000 covers everything, so the windows come from the references alone.
    const LcfOutcome out = fitOnce(kind, m.target, m.refs, 0, 30000);
    QVERIFY(out.fitted);
    compareRelative(out.fractions, m.fractions, 1e-10);
    if (kind == LcfKind::Mlcf) {
        std::vector<double> amounts;
        for (double f : m.fractions)
            amounts.push_back(0.8 * f);
        compareRelative(out.amounts, amounts, 1e-10);
    }
    // Row 1 is the inserted unused row, so it is missing from the fit rows.
    QCOMPARE(out.fitRows, (QList<int>{0, 2, 3, 4}));
}

void TestLcfFit::withoutEdgeJumpLcfAnswersZeroPerRow()
{
    Mixture m = mixture(2, 3, 0.01);
    // The appended unused row makes 4 rows; the results still have one entry per row, unused ones
    // included.
    m.refs.append(refInput(reference(1, 8800, 9300, 1), 0, false));
    QCOMPARE(m.refs.size(), 4);
    // A zero, negative or NaN edge jump leaves LCF unfitted but without refusal text.
    for (double jump : {0.0, -0.2, NaN}) {
        m.target.dMut = jump;
        const LcfOutcome out = fitOnce(LcfKind::Lcf, m.target, m.refs, 8900, 9200);
        QVERIFY(!out.fitted);
        QVERIFY(out.refusal.isEmpty());
        QCOMPARE(out.fractions, QList<double>(4, 0.0));
        QCOMPARE(out.amounts, QList<double>(4, 0.0));
        QCOMPARE(out.fitRows, (QList<int>{0, 2}));
    }
}

void TestLcfFit::oldLcfFitsWithoutEdgeJumpWithZeroAmounts()
{
    Mixture m = mixture(3, 5, 0.01);
    m.target.dMut = -0.3;
    const LcfOutcome out = fitOnce(LcfKind::LcfOld, m.target, m.refs, 8900, 9200);
    QVERIFY(out.fitted);
    compareRelative(out.fractions, independentCoefficients(LcfKind::LcfOld, m.target, m.refs, 8900, 9200), 1e-9);
    // Old LCF still fits its fractions when the jump is negative; only the amounts are zero.
    QCOMPARE(out.amounts, QList<double>(3, 0.0));
}

void TestLcfFit::mlcfClampsNegativeCoefficients()
{
    // Raw absorption 0.1 + 0.001 E + 0.8 A - 0.1 B + 0.4 C with independent
    // curves A, B, C (post-based), exactly representable.
    const MlcfCase c = mlcfCase({0.8, -0.1, 0.4}, [](double e) { return 0.1 + 0.001 * e; });
    const LcfOutcome out = fitOnce(LcfKind::Mlcf, c.target, c.refs, 0, 30000);
    QVERIFY(out.fitted);
    // The negative planted amount is clamped to 0, yet the fractions divide by the unclamped sum
    // 0.8 - 0.1 + 0.4 = 1.1.
    compareRelative(out.amounts, {0.8, 0, 0.4}, 1e-10);
    compareRelative(out.fractions, {0.8 / 1.1, 0, 0.4 / 1.1}, 1e-10);
}

void TestLcfFit::mlcfWithoutPositiveSumGivesZeroFractions()
{
    // The coefficients sum to -0.3 + 0.1 = -0.2, so the amounts are clamped to {0, 0.1} and the
    // fractions all become 0.
    const MlcfCase c = mlcfCase({-0.3, 0.1}, [](double) { return 0.5; });
    const LcfOutcome out = fitOnce(LcfKind::Mlcf, c.target, c.refs, 0, 30000);
    QVERIFY(out.fitted);
    compareRelative(out.amounts, {0, 0.1}, 1e-10);
    QCOMPARE(out.fractions, (QList<double>{0, 0}));
}

void TestLcfFit::windowsAreTheOverlapOfThePlacedReferences()
{
    // A over [8900, 9100] in place, B over [8950, 9150] placed 2 eV lower.
    QList<LCFRefInput> refs{refInput(reference(0, 8900, 9100, 0.5), 0), refInput(reference(1, 8950, 9150, 0.5), 2)};
    std::vector<double> energies;
    for (double e = 8850; e <= 9200; e += 1)
        energies.push_back(e);
    std::mt19937 rng(11);
    std::vector<double> pre;
    for (std::size_t j = 0; j < energies.size(); ++j)
        pre.push_back(std::uniform_real_distribution<double>(0, 1.2)(rng));
    const XafsSpectrum target = targetOf(energies, pre, pre, 1);

    // The requested range 8000 .. 10000 lies outside the references' overlap [8948, 9100], so only
    // the overlap bounds the fit.
    const LcfOutcome out = fitOnce(LcfKind::Lcf, target, refs, 8000, 10000);
    compareRelative(out.fractions, independentCoefficients(LcfKind::Lcf, target, refs, 8948, 9100), 1e-9);
    // The curve spans the same window (the requested range lies outside it).
    QCOMPARE(out.curve.points.size(), qsizetype(9100 - 8948 + 1));
    QCOMPARE(out.curve.points.first().x(), 8948.0);
    QCOMPARE(out.curve.points.last().x(), 9100.0);

    // A narrower requested range cuts the fit window but not the curve.
    const LcfOutcome narrow = fitOnce(LcfKind::Lcf, target, refs, 9000, 9050);
    compareRelative(narrow.fractions, independentCoefficients(LcfKind::Lcf, target, refs, 9000, 9050), 1e-9);
    QCOMPARE(narrow.curve.points.size(), qsizetype(9100 - 8948 + 1));
}

void TestLcfFit::targetShiftPlacesEveryPoint()
{
    Mixture m = mixture(2, 9, 0.01, false);
    // On top of a mixture without shifts, the target alone is shifted by 1.5 eV.
    m.target.eShift = 1.5;
    const LcfOutcome out = fitOnce(LcfKind::Lcf, m.target, m.refs, 8900, 9200);
    compareRelative(out.fractions, independentCoefficients(LcfKind::Lcf, m.target, m.refs, 8900, 9200), 1e-9);
    QVERIFY(!out.curve.points.isEmpty());
    for (const QPointF &p : out.curve.points) {
        const double raw = p.x() + 1.5;
        // Each curve energy plus the shift must land on the raw grid: raw 8821.3 gives a curve
        // point at 8819.8.
        QVERIFY(std::fabs(raw - std::round((raw - 8820) / 1.3) * 1.3 - 8820) < 1e-9);
    }
}

void TestLcfFit::residualFigureByHand()
{
    // One reference whose curve is E itself over 0 .. 6 eV; the target's
    // pre-based values 1, 0, 3, 4, 5 at 1 .. 5 eV. Fraction f = 51 / 55; the
    // inner points 2, 3, 4 give D = 1 (value 0), f - 1 and f - 1.
    const XafsSpectrum target = targetOf({1, 2, 3, 4, 5}, {1, 0, 3, 4, 5}, {1, 0, 3, 4, 5}, 1);
    const LcfOutcome out = fitOnce(LcfKind::Lcf, target, {refInput(lineReference(6, 1), 0)}, 0, 30000);
    QVERIFY(out.fitted);
    const double f = 51.0 / 55.0;
    QCOMPARE(out.fractions, QList<double>{f});
    QCOMPARE(out.amounts, QList<double>{f});
    // Inner points 2, 3, 4: the 0 at 2 eV adds 1, and 3f and 4f against 3 and 4 each add (f -
    // 1)^2.
    const double mean = (1 + 2 * (f - 1) * (f - 1)) / 3;
    QCOMPARE(out.z, mean / 5);

    // The first and the last point never enter: changing them moves f only.
    const XafsSpectrum outer = targetOf({1, 2, 3, 4, 5}, {0, 0, 3, 4, 0}, {0, 0, 3, 4, 0}, 1);
    const LcfOutcome o = fitOnce(LcfKind::Lcf, outer, {refInput(lineReference(6, 1), 0)}, 0, 30000);
    // Only 3·3 + 4·4 = 25 remains in the numerator over 55; the inner point at 2 eV is still 0 and
    // adds 1.
    const double g = 25.0 / 55.0;
    QCOMPARE(o.fractions, QList<double>{g});
    QCOMPARE(o.z, (1 + (g - 1) * (g - 1) * 2) / 3 / 5);
}

void TestLcfFit::residualFigureFollowsTheCurve_data()
{
    QTest::addColumn<XafsSpectrum>("target");
    QTest::addColumn<QList<LCFRefInput>>("refs");
    QTest::addColumn<double>("sE0");

    const Mixture m = mixture(3, 37, 0.01);
    QTest::newRow("mixture") << m.target << m.refs << 8900.0;

    // Curve energies that go back, or repeat, are read from the curve itself.
    XafsSpectrum unsorted = m.target;
    // points and normalized are swapped together so their indices stay paired.
    std::swap(unsorted.points[60], unsorted.points[75]);
    std::swap(unsorted.normalized.points[60], unsorted.normalized.points[75]);
    QTest::newRow("target energies out of order") << unsorted << m.refs << 8900.0;
    XafsSpectrum repeated = m.target;
    repeated.points[61].setX(repeated.points[60].x());
    QTest::newRow("target energy repeated") << repeated << m.refs << 8900.0;

    // References around 0 eV: the fit window reaches below the curve's start at 0.
    XafsSpectrum a;
    XafsSpectrum b;
    for (double e = -10; e <= 10; e += 0.5) {
        for (XafsSpectrum *r : {&a, &b}) {
            const double v = r == &a ? 1 + std::sin(e / 3) : 0.5 + std::cos(e / 4) + 0.02 * e;
            r->append(e, v);
            r->normalized.append(e, v);
            r->postLocal.append(e, v - 1);
        }
    }
    std::vector<double> energies;
    std::vector<double> pre;
    std::mt19937 rng(41);
    for (double e = -8; e <= 8; e += 0.7) {
        energies.push_back(e);
        pre.push_back(0.3 * (1 + std::sin(e / 3)) + 0.6 * (0.5 + std::cos(e / 4) + 0.02 * e)
                      + std::normal_distribution<double>(0, 0.01)(rng));
    }
    // With sE0 = -5 the fit window starts below 0 while the curve window starts at 0, so some
    // inner points are read below the curve's first point.
    QTest::newRow("fit window below 0 eV") << targetOf(energies, pre, pre, 1)
                                          << QList<LCFRefInput>{refInput(a, 0), refInput(b, 0.3)} << -5.0;
}

void TestLcfFit::residualFigureFollowsTheCurve()
{
    QFETCH(XafsSpectrum, target);
    QFETCH(QList<LCFRefInput>, refs);
    QFETCH(double, sE0);
    const LcfOutcome out = fitOnce(LcfKind::Lcf, target, refs, sE0, 9200);
    QVERIFY(out.fitted);
    const double z = independentZ(target, refs, out.fractions, sE0, 9200);
    QVERIFY(z > 0);
    // The fitter's z must match the plain figure to a relative 1e-12.
    QVERIFY2(std::fabs(out.z - z) <= 1e-12 * z, qPrintable(QStringLiteral("%1, expected %2").arg(out.z).arg(z)));
}

void TestLcfFit::singularSystemKeepsItsValues()
{
    const XafsSpectrum a = reference(0, 8850, 9200, 0.5);
    const Mixture m = mixture(2, 13, 0.01);
    // The same reference twice makes two identical columns, so the system is singular; the
    // fractions must still be finite numbers.
    const LcfOutcome out = fitOnce(LcfKind::Lcf, m.target, {refInput(a, 0), refInput(a, 0)}, 8900, 9200);
    QVERIFY(out.fitted);
    QVERIFY(out.singular);
    QCOMPARE(out.fractions.size(), 2);
    for (double f : out.fractions)
        QVERIFY(std::isfinite(f));
}

void TestLcfFit::fitWindowWithoutPointsGivesZeros()
{
    const Mixture m = mixture(3, 17, 0.01);
    for (LcfKind kind : {LcfKind::Lcf, LcfKind::Mlcf}) {
        // The range 5000 .. 6000 holds no target point, so the fit is singular and every result, z
        // included, is 0.
        const LcfOutcome out = fitOnce(kind, m.target, m.refs, 5000, 6000);
        QVERIFY(out.fitted);
        QVERIFY(out.singular);
        QCOMPARE(out.fractions, QList<double>(3, 0.0));
        QCOMPARE(out.amounts, QList<double>(3, 0.0));
        QCOMPARE(out.z, 0.0);
    }
}

void TestLcfFit::degenerateRequestsAreNotFitted_data()
{
    QTest::addColumn<LcfKind>("kind");
    QTest::addColumn<XafsSpectrum>("target");
    QTest::addColumn<QList<LCFRefInput>>("refs");
    QTest::addColumn<double>("sE0");
    QTest::addColumn<bool>("refused");

    const Mixture m = mixture(2, 19, 0.01);
    QList<LCFRefInput> unused = m.refs;
    for (LCFRefInput &r : unused)
        r.use = false;
    QList<LCFRefInput> empty = m.refs;
    for (LCFRefInput &r : empty)
        r.spectrum = XafsSpectrum();
    QList<LCFRefInput> badShift = m.refs;
    badShift[2].dE = NaN;
    // One row more than LcfReferenceSet::maxMembers, all copies of the first row.
    const QList<LCFRefInput> tooMany(LcfReferenceSet::maxMembers + 1, m.refs[0]);

    for (LcfKind kind : {LcfKind::Lcf, LcfKind::LcfOld, LcfKind::Mlcf}) {
        const char *name = kind == LcfKind::Lcf ? "LCF" : kind == LcfKind::LcfOld ? "old LCF" : "MLCF";
        QTest::addRow("%s: empty target", name) << kind << XafsSpectrum() << m.refs << 8900.0 << false;
        QTest::addRow("%s: no rows", name) << kind << m.target << QList<LCFRefInput>() << 8900.0 << false;
        QTest::addRow("%s: no row in use", name) << kind << m.target << unused << 8900.0 << false;
        QTest::addRow("%s: references without points", name) << kind << m.target << empty << 8900.0 << false;
        // Only a NaN shift, a NaN range and too many references come with refusal text; the other
        // rows just go unfitted.
        QTest::addRow("%s: shift not a number", name) << kind << m.target << badShift << 8900.0 << true;
        QTest::addRow("%s: range not a number", name) << kind << m.target << m.refs << NaN << true;
        QTest::addRow("%s: too many references", name) << kind << m.target << tooMany << 8900.0 << true;
    }
}

void TestLcfFit::degenerateRequestsAreNotFitted()
{
    QFETCH(LcfKind, kind);
    QFETCH(XafsSpectrum, target);
    QFETCH(QList<LCFRefInput>, refs);
    QFETCH(double, sE0);
    QFETCH(bool, refused);
    const LcfOutcome out = fitOnce(kind, target, refs, sE0, 9200);
    QVERIFY(!out.fitted);
    QCOMPARE(!out.refusal.isEmpty(), refused);
    // Zero lists have one entry per row, unused rows included.
    QCOMPARE(out.fractions, QList<double>(refs.size(), 0.0));
    QCOMPARE(out.amounts, QList<double>(refs.size(), 0.0));
}

void TestLcfFit::fitCurveIsNamedAndNormalised()
{
    const Mixture m = mixture(3, 23, 0.0);
    SuggestElm sElm;
    sElm.z = 26;
    for (LcfKind kind : {LcfKind::Lcf, LcfKind::Mlcf}) {
        const LcfOutcome out = fitOnce(kind, m.target, m.refs, 8900, 9200);
        const XafsSpectrum curve = makeFitCurve(out.curve, kind, sElm);
        // The curve's name depends on the kind; its points are the fit curve's own points.
        QCOMPARE(curve.name, kind == LcfKind::Mlcf ? QStringLiteral("anal-MLCF") : QStringLiteral("anal-LCF"));
        QCOMPARE(curve.points, out.curve.points);
        QCOMPARE(curve.preMode, int(VictLine::Straight));
        QCOMPARE(curve.postMode, int(VictLine::Straight));
        QCOMPARE(curve.eShift, 0.0);
        QCOMPARE(curve.sElm.z, 26);
        QCOMPARE(curve.normalized.points.size(), curve.points.size());
        // A noise-free mixture; the checks concern only the built curve's fields, not its fit.
        QCOMPARE(curve.fraction, 0.5);
    }
}

void TestLcfFit::referenceWithoutPointsTakesNoPart()
{
    Mixture m = mixture(2, 43, 0.01);
    const LcfOutcome before = fitOnce(LcfKind::Lcf, m.target, m.refs, 8900, 9200);
    // An empty reference appended as row 3 must leave the fit rows, fractions and singular flag as
    // they were.
    m.refs.append(refInput(XafsSpectrum(), 0));
    const LcfOutcome after = fitOnce(LcfKind::Lcf, m.target, m.refs, 8900, 9200);
    QCOMPARE(after.fitRows, (QList<int>{0, 2}));
    QCOMPARE(after.fractions, before.fractions);
    QVERIFY(!after.singular);
}

void TestLcfFit::referenceSetReusesTablesOfTheSameData()
{
    const Mixture m = mixture(3, 29, 0.01);
    // Only rows in use become members, so member 1 is row 2 and member 2 is row 3.
    const LcfReferenceSet first(m.refs);
    QList<LCFRefInput> again = m.refs; // a queued copy shares the data
    again[2].dE = 1.25;
    again[3].spectrum = reference(4, 8850, 9200, 0.5); // new data
    // Built with first as a source: members with the same data share first's curve tables, and a
    // new dE alone does not break the sharing.
    const LcfReferenceSet second(again, &first);
    QCOMPARE(second.members().size(), std::size_t(3));
    QCOMPARE(second.members()[0].curves, first.members()[0].curves);
    QCOMPARE(second.members()[1].curves, first.members()[1].curves);
    // Row 3 now holds different data, so its member gets tables of its own.
    QVERIFY(second.members()[2].curves != first.members()[2].curves);
    QCOMPARE(second.members()[1].dE, 1.25);

    // Fits through reused tables equal fits through fresh ones.
    LcfFitter fitter;
    const LcfOutcome reused = fitter.fit(LcfKind::Lcf, m.target, second, 8900, 9200);
    const LcfOutcome fresh = fitter.fit(LcfKind::Lcf, m.target, LcfReferenceSet(again), 8900, 9200);
    QCOMPARE(reused.fractions, fresh.fractions);
    // Fits through shared tables must equal fits through fresh ones exactly.
    QCOMPARE(reused.z, fresh.z);
}

void TestLcfFit::referencesInAnyFileOrderFitAlike_data()
{
    fileOrderRows();
}

// References whose files list their rows downward or out of order fit as the
// same files listed ascending.
void TestLcfFit::referencesInAnyFileOrderFitAlike()
{
    // fileOrderRows provides the file kind and the row order.
    QFETCH(SpectrumText, kind);
    QFETCH(RowOrder, order);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QList<LCFRefInput> ascending;
    QList<LCFRefInput> refs;
    for (int k = 0; k < 2; ++k) {
        // Two references with edges at 8980 and 8980.7 eV, sampled every 1 eV.
        const Spectrum raw = sampled(8850, 9200, 1, [k](double e) { return edgeMu(e, 8980 + 0.7 * k, k); });
        for (auto [list, o] : {std::pair{&ascending, RowOrder::Ascending}, {&refs, order}}) {
            // Each reference is written and read back twice, ascending and in the tested order;
            // the file name carries the order so the two files stay apart.
            XafsSpectrum r = readBack(dir.path(), QStringLiteral("ref%1-%2.dat").arg(k).arg(int(o)), raw, kind, o);
            QCOMPARE(r.points.size(), raw.points.size());
            // Both copies are normalised the same way before use.
            r.normalize(VictLine::Straight, VictLine::Straight);
            list->append(refInput(r, 0));
        }
    }
    // A target mixed 3 : 7 from the references read ascending.
    std::vector<double> energies;
    std::vector<double> preBased;
    for (double e = 8900; e <= 9150; e += 1.5) {
        energies.push_back(e);
        preBased.push_back(0.3 * ascending[0].spectrum.normalized.valueAt(e)
                           + 0.7 * ascending[1].spectrum.normalized.valueAt(e));
    }
    const XafsSpectrum target = targetOf(energies, preBased, preBased, 1);
    const LcfOutcome expected = fitOnce(LcfKind::Lcf, target, ascending, 8900, 9150);
    QVERIFY(expected.fitted);
    // The 3 : 7 mixture must be recovered closely before the comparison below means anything.
    compareRelative(expected.fractions, {0.3, 0.7}, 1e-6);
    const LcfOutcome out = fitOnce(LcfKind::Lcf, target, refs, 8900, 9150);
    // Any row order must give exactly the same fit as the ascending files.
    QCOMPARE(out.fractions, expected.fractions);
    QCOMPARE(out.z, expected.z);
}

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TestLcfFit)
#include "tst_lcffit.moc"

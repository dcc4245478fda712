/*
 * Tests two ways of placing an absorption edge and the checks around them. dEdgeAtMidPoint reads
 * where a spectrum crosses a fraction of its jump, less the suggested edge energy.
 * EnergyShiftSearch compares a spectrum with a reference through stages set by a range, a step and
 * a minimum step. Most spectra come from shiftedEdge, an edgeMu curve at 8980 eV moved by a known
 * amount, so a result can be checked against the planted shift. Every DEdgeOutcome that finds
 * nothing must keep dEdge at 0, and only refused requests may fill refusal. genDEdgeStepRef, the
 * step reference, is tested for its defaults and refusals.
 */
#include "analysis/edgeposition.h"

#include "enginefixtures.h"
#include "spectrum/spectrumorder.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

using namespace fixtures;

// Used for search and step-spectrum parameters that are undefined or unbounded, and for one
// spectrum point whose energy is not a number.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// The reference edge moved up by `shift` eV, sampled from `from` in steps of `step`.
XafsSpectrum shiftedEdge(double shift, double from = 8800, double step = 0.5, double to = 9300)
{
    // The curve is evaluated at e - shift, so the edge at 8980 eV shows at 8980 + shift; shift 2
    // puts it at 8982.
    return XafsSpectrum(sampled(from, to, step, [shift](double e) { return edgeMu(e - shift, 8980, 1); }),
                        QStringLiteral("edge"), 1, 1, 0, SuggestElm());
}

// The three search arguments, in the order find, dEdge and shiftSearchRefusal take them.
struct Search {
    double range;
    double step;
    double minStep;
};

} // namespace

// Lets Search be a QTest data column.
Q_DECLARE_METATYPE(Search)

class TestEdgePosition : public QObject
{
    Q_OBJECT

private slots:
    void midPointAtStoredFractionTakesStoredEdge();
    void midPointLessShiftAndSuggestedEdge();
    void midPointOfEmptySpectrumFindsNothing();
    void spectrumWithoutEdgeHasNoEdgePosition_data();
    void spectrumWithoutEdgeHasNoEdgePosition();
    void midPointNeverCrossedFindsNothing();
    void comparisonSubtractsEnergyShift();
    void comparisonSpectrumInAnyFileOrder_data();
    void comparisonSpectrumInAnyFileOrder();
    void comparisonFindsPlantedShiftWithinFinalStep_data();
    void comparisonFindsPlantedShiftWithinFinalStep();
    void searchGivesWhatFindEnergyShiftGives_data();
    void searchGivesWhatFindEnergyShiftGives();
    void unboundedSearchesAreRefused_data();
    void unboundedSearchesAreRefused();
    void comparisonWithoutReferenceIsRefused();
    void comparisonWithNothingToCompareFindsNothing_data();
    void comparisonWithNothingToCompareFindsNothing();
    void searchKnowsItsReference();
    void stepSpectrumWithDefaults();
    void stepSpectrumRefusals_data();
    void stepSpectrumRefusals();
};

void TestEdgePosition::midPointAtStoredFractionTakesStoredEdge()
{
    XafsSpectrum s = shiftedEdge(0);
    QCOMPARE(s.fraction, 0.5);
    s.midx += 0.125; // no longer what a search would find
    const SuggestElm sElm;
    // At the stored fraction 0.5 the stored midx is used as it is, less the suggested edge energy,
    // and is not searched again.
    QCOMPARE(dEdgeAtMidPoint(s, sElm, 0.5).dEdge, s.midx - sElm.edgeEV);
    // Confirms the moved midx differs from a fresh search, so the check above can tell the two
    // paths apart.
    QVERIFY(s.edgeEnergyAtFraction(0.5) != s.midx);
    for (double ratio : {0.3, 0.7}) {
        const DEdgeOutcome out = dEdgeAtMidPoint(s, sElm, ratio);
        QVERIFY(out.found);
        QCOMPARE(out.dEdge, s.edgeEnergyAtFraction(ratio) - sElm.edgeEV);
    }
    // On a rising edge a lower fraction of the jump is crossed at a lower energy.
    QVERIFY(dEdgeAtMidPoint(s, sElm, 0.3).dEdge < dEdgeAtMidPoint(s, sElm, 0.7).dEdge);
}

void TestEdgePosition::midPointLessShiftAndSuggestedEdge()
{
    SuggestElm sElm;
    sElm.edgeEV = 7112;
    XafsSpectrum s = shiftedEdge(0);
    s.midx = 7118;
    s.eShift = 1.2;
    const DEdgeOutcome out = dEdgeAtMidPoint(s, sElm, 0.5);
    QVERIFY(out.found);
    // midx less eShift less the suggested edge: 7118 - 1.2 - 7112 = 4.8.
    QCOMPARE(out.dEdge, 4.8);
}

void TestEdgePosition::midPointOfEmptySpectrumFindsNothing()
{
    const DEdgeOutcome out = dEdgeAtMidPoint(XafsSpectrum(), SuggestElm(), 0.5);
    QVERIFY(!out.found);
    QCOMPARE(out.dEdge, 0.0);
    // An empty spectrum is not a bad request, so no refusal is given.
    QVERIFY(out.refusal.isEmpty());
}

void TestEdgePosition::spectrumWithoutEdgeHasNoEdgePosition_data()
{
    QTest::addColumn<XafsSpectrum>("s");

    SuggestElm cu; // the default suggestion, Cu K
    cu.use = true;
    // A constant 1.0 has no jump at all.
    const Spectrum flat = sampled(8900, 9100, 1, [](double) { return 1.0; });
    QTest::newRow("flat, Cu suggested") << XafsSpectrum(flat, QStringLiteral("flat"), 1, 1, 1.5, cu);
    QTest::newRow("flat, no suggestion") << XafsSpectrum(flat, QStringLiteral("flat"), 1, 1, 1.5, SuggestElm());

    // The edge at 8980 lies below the window 9020 to 9060 suggested around 9040.
    SuggestElm far = cu;
    far.edgeEV = 9040;
    QTest::newRow("edge outside the suggested window")
        << XafsSpectrum(sampled(8800, 9300, 0.5, [](double e) { return edgeMu(e, 8980, 1); }),
                        QStringLiteral("far"), 1, 1, 0, far);

    // A jump of 0.05 under a scatter of +-0.1 about both lines.
    const Spectrum noisy = sampled(8950, 9050, 1, [](double e) {
        // int(e) % 2 flips the scatter sign at each 1 eV point, so neighbours differ by 0.2, four
        // times the jump.
        return (e < 9000 ? 0 : 0.05) + (int(e) % 2 ? 0.1 : -0.1);
    });
    SuggestElm at9000 = cu;
    at9000.edgeEV = 9000;
    QTest::newRow("jump lost in the scatter, suggested")
        << XafsSpectrum(noisy, QStringLiteral("noisy"), 1, 1, 0, at9000);
    QTest::newRow("jump lost in the scatter, no suggestion")
        << XafsSpectrum(noisy, QStringLiteral("noisy"), 1, 1, 0, SuggestElm());
}

void TestEdgePosition::spectrumWithoutEdgeHasNoEdgePosition()
{
    QFETCH(XafsSpectrum, s);
    // Guards against an empty row, so a failure to find comes from the missing edge and not from
    // having no points.
    QVERIFY(!s.points.isEmpty());
    // The normalisation put its edge somewhere all the same: at the
    // suggestion, or at the step estimate.
    for (double ratio : {0.5, 0.3}) {
        const DEdgeOutcome out = dEdgeAtMidPoint(s, s.sElm, ratio);
        QVERIFY2(!out.found, qPrintable(QStringLiteral("ratio %1: dEdge %2").arg(ratio).arg(out.dEdge)));
        QCOMPARE(out.dEdge, 0.0);
        QVERIFY(out.refusal.isEmpty());
    }
    // The comparison uses a clean reference and the default search of range 10, step 1, minimum
    // step 0.1.
    const DEdgeOutcome compared = EnergyShiftSearch(shiftedEdge(0)).dEdge(s, 10, 1, 0.1);
    QVERIFY2(!compared.found, qPrintable(QStringLiteral("dEdge %1").arg(compared.dEdge)));
    QCOMPARE(compared.dEdge, 0.0);
    QVERIFY(compared.refusal.isEmpty());
}

void TestEdgePosition::midPointNeverCrossedFindsNothing()
{
    // A clean step from 0 to 1: crossed at half its jump, never at all of it
    // nor at none of it.
    const XafsSpectrum s(sampled(8900, 9100, 1, [](double e) { return e < 9000 ? 0.0 : 1.0; }),
                         QStringLiteral("step"), 1, 1, 0, SuggestElm());
    QVERIFY(dEdgeAtMidPoint(s, SuggestElm(), 0.5).found);
    // The bare levels 0 and 1 of the jump must count as never crossed.
    for (double ratio : {0.0, 1.0}) {
        const DEdgeOutcome out = dEdgeAtMidPoint(s, SuggestElm(), ratio);
        QVERIFY2(!out.found, qPrintable(QStringLiteral("ratio %1: dEdge %2").arg(ratio).arg(out.dEdge)));
        QCOMPARE(out.dEdge, 0.0);
    }
}

void TestEdgePosition::comparisonSubtractsEnergyShift()
{
    const XafsSpectrum ref = shiftedEdge(0);
    // The grid starts 2 eV higher as well, so each point of s equals the reference point 2 eV
    // below it.
    XafsSpectrum s = shiftedEdge(2, 8802, 0.5, 9302);
    s.eShift = 2;
    const DEdgeOutcome out = EnergyShiftSearch(ref).dEdge(s, 10, 1, 0.1);
    QVERIFY(out.found);
    // The shift found is 2 and eShift removes it, leaving 0 to within rounding.
    QVERIFY2(std::fabs(out.dEdge) < 1e-9, qPrintable(QString::number(out.dEdge, 'g', 17)));
}

void TestEdgePosition::comparisonSpectrumInAnyFileOrder_data()
{
    // Supplies the kind and order columns that the test fetches.
    fileOrderRows();
}

// A comparison spectrum whose file lists its rows downward or out of order
// places an edge as the same file listed ascending.
void TestEdgePosition::comparisonSpectrumInAnyFileOrder()
{
    QFETCH(SpectrumText, kind);
    QFETCH(RowOrder, order);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const XafsSpectrum source = shiftedEdge(0, 8800, 1);
    // Both copies come from the same source, one ascending and one in the row's order, so only the
    // order differs between them.
    XafsSpectrum ascending = readBack(dir.path(), QStringLiteral("up.dat"), source, kind, RowOrder::Ascending);
    XafsSpectrum ref = readBack(dir.path(), QStringLiteral("ref.dat"), source, kind, order);
    QCOMPARE(ref.points.size(), source.points.size());
    // Normalised with its stored modes, as a chosen comparison file is.
    ascending.normalize(ascending.preMode, ascending.postMode);
    ref.normalize(ref.preMode, ref.postMode);
    const XafsSpectrum s = shiftedEdge(3.37, 8800, 1.3);
    const DEdgeOutcome expected = EnergyShiftSearch(ascending).dEdge(s, 10, 1, 0.1);
    QVERIFY(expected.found);
    QVERIFY(std::fabs(expected.dEdge - 3.37) <= 0.1);
    const DEdgeOutcome out = EnergyShiftSearch(ref).dEdge(s, 10, 1, 0.1);
    QCOMPARE(out.found, true);
    // The reordered file must give the dEdge found from the ascending one.
    QCOMPARE(out.dEdge, expected.dEdge);
}

void TestEdgePosition::comparisonFindsPlantedShiftWithinFinalStep_data()
{
    QTest::addColumn<double>("planted");
    QTest::addColumn<double>("grid");
    QTest::addColumn<double>("minStep");
    // On a 1.3 eV grid the edge difference that centres every stage is off by
    // almost 0.4 eV, so the stages below 0.1 eV (which search only 0.1 eV
    // around it) cannot improve on 0.1 eV; on a 0.5 eV grid they can.
    QTest::newRow("+3.37 eV, 1.3 eV grid, defaults") << 3.37 << 1.3 << 0.1;
    QTest::newRow("-4.81 eV, 1.3 eV grid, defaults") << -4.81 << 1.3 << 0.1;
    // A planted shift below the minimum step still has to be found within 0.1 eV.
    QTest::newRow("+0.05 eV, 1.3 eV grid, defaults") << 0.05 << 1.3 << 0.1;
    QTest::newRow("+9.71 eV, 0.8 eV grid, defaults") << 9.71 << 0.8 << 0.1;
    QTest::newRow("+7.66 eV, 0.5 eV grid, to 0.01") << 7.66 << 0.5 << 0.01;
    QTest::newRow("-1.234 eV, 0.5 eV grid, to 0.01") << -1.234 << 0.5 << 0.01;
}

void TestEdgePosition::comparisonFindsPlantedShiftWithinFinalStep()
{
    QFETCH(double, planted);
    QFETCH(double, grid);
    QFETCH(double, minStep);
    // The spectrum on a coarser grid of its own, as a bin spectrum would be.
    const XafsSpectrum ref = shiftedEdge(0, 8800, 0.25);
    // The grid bounds move with the planted shift; -4.81 on a 1.3 eV grid samples 8795.19, 8796.49
    // and so on.
    const XafsSpectrum s = shiftedEdge(planted, 8800 + planted, grid, 9300 + planted);
    const DEdgeOutcome out = EnergyShiftSearch(ref).dEdge(s, 10, 1, minStep);
    QVERIFY(out.found);
    // The allowed error is the final step, minStep.
    QVERIFY2(std::fabs(out.dEdge - planted) <= minStep,
             qPrintable(QStringLiteral("found %1").arg(out.dEdge, 0, 'g', 10)));
}

void TestEdgePosition::searchGivesWhatFindEnergyShiftGives_data()
{
    QTest::addColumn<XafsSpectrum>("ref");
    QTest::addColumn<XafsSpectrum>("s");
    QTest::addColumn<Search>("search");

    const XafsSpectrum ref = shiftedEdge(0);
    const XafsSpectrum s = shiftedEdge(2.71, 8830, 1.1, 9210);
    const Search defaults{10, 1, 0.1};
    QTest::newRow("defaults") << ref << s << defaults;
    QTest::newRow("three stages") << ref << s << Search{5, 1, 0.01};
    QTest::newRow("one stage") << ref << s << Search{10, 1, 1};
    // Rows that find nothing are compared too, with value_or mapping them to 0.
    QTest::newRow("step below minimum") << ref << s << Search{10, 0.05, 0.1};
    QTest::newRow("negative range") << ref << s << Search{-1, 1, 0.1};
    QTest::newRow("range 0") << ref << s << Search{0, 1, 0.1};

    // 30000 points from 8850 eV in 0.01 eV steps, as stepSpectrumWithDefaults checks.
    const auto step = genDEdgeStepRef(9000, 300, 0.01);
    QTest::newRow("30000-point step reference") << *step << shiftedEdge(15, 8850, 1, 9150) << defaults;

    XafsSpectrum withOffset = shiftedEdge(1.5);
    withOffset.useOffset = true;
    withOffset.offset = 0.75;
    // Normalised after the offset is set, so the row sees a spectrum normalised with the offset in
    // place.
    withOffset.normalize(1, 1);
    QTest::newRow("reference with energy offset") << withOffset << s << defaults;
    QTest::newRow("spectrum with energy offset") << ref << withOffset << defaults;

    XafsSpectrum partial = shiftedEdge(-3, 8950, 0.7, 9050);
    // The spectrum runs past both ends of the short reference, 8950 to 9050 eV, so the search is
    // widened to 60 eV.
    QTest::newRow("spectrum beyond both reference ends") << partial << s << Search{60, 4, 0.4};

    XafsSpectrum unsorted = s;
    // Two swapped points break the ascending energy order.
    std::swap(unsorted.points[5], unsorted.points[40]);
    QTest::newRow("spectrum out of order") << ref << unsorted << defaults;
    XafsSpectrum hole = s;
    hole.points[10].setX(NaN);
    QTest::newRow("spectrum energy not a number") << ref << hole << defaults;
    // Only points and midx are copied, so this spectrum is never normalised.
    XafsSpectrum raw;
    raw.points = s.points;
    raw.midx = s.midx;
    QTest::newRow("spectrum never normalised") << ref << raw << defaults;
}

void TestEdgePosition::searchGivesWhatFindEnergyShiftGives()
{
    QFETCH(XafsSpectrum, ref);
    QFETCH(XafsSpectrum, s);
    QFETCH(Search, search);
    const std::optional<double> found = EnergyShiftSearch(ref).find(s, search.range, search.step, search.minStep);
    // findEnergyShift gives a number where find gives an optional; value_or(0.0) lets rows that
    // find nothing compare too.
    QCOMPARE(found.value_or(0.0), s.findEnergyShift(ref, search.range, search.step, search.minStep));
}

void TestEdgePosition::comparisonWithNothingToCompareFindsNothing_data()
{
    QTest::addColumn<XafsSpectrum>("s");
    const XafsSpectrum s = shiftedEdge(2.71, 8830, 1.1, 9210);
    XafsSpectrum raw;
    raw.points = s.points;
    raw.midx = s.midx;
    QTest::newRow("spectrum never normalised") << raw;
    // Past the reference's end (9300 eV), with the edge energy a suggestion
    // gives where the spectrum shows none: 10 eV around it reach no point.
    XafsSpectrum beyond = shiftedEdge(500, 9400, 1, 9700);
    // The edge energy is the reference's midx, below the first point at 9400 eV.
    beyond.midx = shiftedEdge(0).midx;
    QTest::newRow("energy ranges apart") << beyond;
    QTest::newRow("no points") << XafsSpectrum();
}

void TestEdgePosition::comparisonWithNothingToCompareFindsNothing()
{
    QFETCH(XafsSpectrum, s);
    const EnergyShiftSearch search(shiftedEdge(0));
    QVERIFY(!search.find(s, 10, 1, 0.1));
    const DEdgeOutcome out = search.dEdge(s, 10, 1, 0.1);
    QVERIFY(!out.found);
    QCOMPARE(out.dEdge, 0.0);
    // Having nothing to compare is not a bad request, so no refusal is given.
    QVERIFY(out.refusal.isEmpty());
}

void TestEdgePosition::unboundedSearchesAreRefused_data()
{
    QTest::addColumn<Search>("search");
    QTest::addColumn<bool>("refused");
    QTest::newRow("defaults") << Search{10, 1, 0.1} << false;
    // A first step below the minimum step leaves no stage to run.
    QTest::newRow("step below minimum: no shift tried") << Search{10, 0.05, 0.1} << true;
    // A negative range is accepted and still finds the shift.
    QTest::newRow("negative range") << Search{-5, 1, 0.1} << false;
    QTest::newRow("minimum step 0") << Search{10, 1, 0} << true;
    QTest::newRow("negative minimum step") << Search{10, 1, -0.1} << true;
    QTest::newRow("step 0") << Search{10, 0, 0.1} << true;
    QTest::newRow("negative step") << Search{10, -1, 0.1} << true;
    QTest::newRow("range not a number") << Search{NaN, 1, 0.1} << true;
    QTest::newRow("step not a number") << Search{10, NaN, 0.1} << true;
    QTest::newRow("minimum step not a number") << Search{10, 1, NaN} << true;
    QTest::newRow("infinite range") << Search{Inf, 1, 0.1} << true;
    QTest::newRow("a million candidates a stage") << Search{1e6, 1, 1} << true;
    // The step falls from 1e300 to 1e-300 over hundreds of stages, but a range of 10 leaves one
    // candidate a stage. The next row widens the range so every stage has many candidates.
    QTest::newRow("hundreds of stages, one candidate each") << Search{10, 1e300, 1e-300} << false;
    QTest::newRow("hundreds of stages, many candidates") << Search{1e304, 1e300, 1e-300} << true;
}

void TestEdgePosition::unboundedSearchesAreRefused()
{
    QFETCH(Search, search);
    QFETCH(bool, refused);
    // An empty message from shiftSearchRefusal means the parameters are accepted; dEdge must agree
    // with it.
    QCOMPARE(!shiftSearchRefusal(search.range, search.step, search.minStep).isEmpty(), refused);
    const XafsSpectrum ref = shiftedEdge(0);
    const DEdgeOutcome out = EnergyShiftSearch(ref).dEdge(shiftedEdge(1), search.range, search.step, search.minStep);
    // Every accepted row must find the planted 1 eV shift.
    QCOMPARE(out.found, !refused);
    QCOMPARE(!out.refusal.isEmpty(), refused);
    if (refused)
        QCOMPARE(out.dEdge, 0.0);
}

void TestEdgePosition::comparisonWithoutReferenceIsRefused()
{
    const DEdgeOutcome out = EnergyShiftSearch(XafsSpectrum()).dEdge(shiftedEdge(1), 10, 1, 0.1);
    QVERIFY(!out.found);
    // An empty reference is refused, unlike an empty spectrum below.
    QVERIFY(!out.refusal.isEmpty());
    QCOMPARE(out.dEdge, 0.0);

    // An empty spectrum finds nothing, but nothing was wrong with the request.
    const DEdgeOutcome empty = EnergyShiftSearch(shiftedEdge(0)).dEdge(XafsSpectrum(), 10, 1, 0.1);
    QVERIFY(!empty.found);
    QVERIFY(empty.refusal.isEmpty());
}

void TestEdgePosition::searchKnowsItsReference()
{
    const XafsSpectrum ref = shiftedEdge(0);
    const EnergyShiftSearch search(ref);
    const XafsSpectrum queued = ref;
    QVERIFY(search.isFor(queued));
    // An identically built spectrum is not the same reference, so isFor goes by more than the
    // sampled values.
    QVERIFY(!search.isFor(shiftedEdge(0)));
    XafsSpectrum moved = ref;
    moved.midx += 1;
    // A copy whose midx has moved no longer counts as the reference.
    QVERIFY(!search.isFor(moved));
}

void TestEdgePosition::stepSpectrumWithDefaults()
{
    // Starts non-empty so the test sees a successful call clear it.
    QString why = QStringLiteral("stale");
    const auto s = genDEdgeStepRef(9000, 300, 0.01, &why);
    QVERIFY(s);
    QVERIFY(why.isEmpty());
    QCOMPARE(s->name, QStringLiteral("DEdge Step"));
    // A width of 300 eV over 0.01 eV steps gives 30000 points, starting at 9000 - 150 = 8850.
    QCOMPARE(s->points.size(), 30000);
    QCOMPARE(s->points.first().x(), 8850.0);
    // The jump from 0 to 1 lands at index 15000, at 8850 + 150 = 9000 eV.
    QCOMPARE(s->points.at(15000).y(), 1.0);
    QCOMPARE(s->points.at(14999).y(), 0.0);
    // The last point is 8850 + 29999 × 0.01 = 9149.99, so the upper end is excluded.
    QVERIFY(s->points.last().x() < 9150);
    QCOMPARE(s->preMode, int(VictLine::Straight));
    QCOMPARE(s->postMode, int(VictLine::Straight));
    QCOMPARE(s->eShift, 0.0);
    QVERIFY(!s->sElm.use);
    QCOMPARE(s->sElm.z, 29);
    // The default suggestion, Cu K at Z 29.
    QCOMPARE(s->sElm.edgeEV, 8984.36029);
    QCOMPARE(s->normalized.points.size(), 30000);
}

void TestEdgePosition::stepSpectrumRefusals_data()
{
    QTest::addColumn<double>("centre");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("step");
    QTest::newRow("step 0") << 9000.0 << 300.0 << 0.0;
    QTest::newRow("negative step") << 9000.0 << 300.0 << -0.01;
    QTest::newRow("width 0") << 9000.0 << 0.0 << 0.01;
    QTest::newRow("negative width") << 9000.0 << -300.0 << 0.01;
    QTest::newRow("centre not a number") << NaN << 300.0 << 0.01;
    QTest::newRow("infinite width") << 9000.0 << Inf << 0.01;
    // 300 eV over 1e-5 eV steps would be thirty million points.
    QTest::newRow("thirty million points") << 9000.0 << 300.0 << 1e-5;
    // Near 1e20 doubles are 16384 apart, so adding a step of 1e-6 leaves the energy unchanged.
    QTest::newRow("step lost in rounding") << 1e20 << 0.5 << 1e-6;
}

void TestEdgePosition::stepSpectrumRefusals()
{
    QFETCH(double, centre);
    QFETCH(double, width);
    QFETCH(double, step);
    QString why;
    // Each refusal returns nothing and writes a reason.
    QVERIFY(!genDEdgeStepRef(centre, width, step, &why));
    QVERIFY(!why.isEmpty());
}

QTEST_GUILESS_MAIN(TestEdgePosition)
#include "tst_edgeposition.moc"

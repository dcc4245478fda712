/*
 * Tests analyzeElements. For each ElemRowConds row it reports a jump, the post- and pre-edge
 * means, the crossing energy relative to the row's edge, ROI values and an in-range flag. A row
 * whose jump fails its threshold takes the ElemBGValues values instead. spectrum() builds data
 * whose values are exact in binary, so expected numbers compare exactly. row() and background()
 * give default conditions and distinct background values, so each fallback shows which field it
 * came from. MidpointIndex is also checked against a plain scan.
 */
#include "analysis/elementanalysis.h"
#include "analysis/pointindex.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Points every 1 eV from 7050 to 7200: 0 below 7060, 0.25 up to the edge,
// then `edge` over the points 7105 .. 7115, then 1.25 (every value exact in
// binary, so the means and the jump are exact too).
XafsSpectrum spectrum(const std::function<double(double)> &edge)
{
    XafsSpectrum s;
    for (int e = 7050; e <= 7200; ++e) {
        double y = e < 7060 ? 0.0 : 0.25;
        if (e >= 7105 && e <= 7115)
            y = edge(e);
        else if (e > 7115)
            y = 1.25;
        s.append(e, y);
    }
    return s;
}

// A straight ramp from 0.25 at 7109 to 1.25 at 7115: it reaches the middle
// 0.75 at 7112 exactly.
double ramp(double e)
{
    return std::clamp(0.25 + (e - 7109) / 6, 0.25, 1.25);
}

// Up, down, up, down, up through 0.75: three upward crossings, between
// 7105/7106, 7107/7108 and 7109/7110.
double noisy(double e)
{
    const double values[] = {0.25, 0.8, 0.6, 0.9, 0.5, 1.0, 1.25, 1.25, 1.25, 1.25, 1.25};
    // The index is e - 7105, which spectrum() only asks for over 7105 .. 7115.
    return values[int(e) - 7105];
}

// Defaults: edge 7112, threshold 0.1 and ROI 7140 .. 7150. A window width of 20 puts the pre-edge
// window at 7072 .. 7092 and the post-edge window at 7132 .. 7152.
ElemRowConds row(double eng = 7112, double th = 0.1, double roiS = 7140, double roiE = 7150, bool noNeg = true)
{
    ElemRowConds r;
    r.eng = eng;
    r.prePostDE = 20;
    r.roiS = roiS;
    r.roiE = roiE;
    r.thDMut = th;
    r.noNeg = noNeg;
    return r;
}

ElemBGValues background()
{
    // Distinct values, so a result equal to one of them shows which fallback was taken.
    ElemBGValues bg;
    bg.bgvDMut = 0.5;
    bg.bgvDE = -7;
    bg.bgvROI = -1;
    bg.bgvNROI = -2;
    return bg;
}

// One row's six per-row outputs, taken from the matching result lists.
struct RowValues {
    double dMut0;
    double mutPlus;
    double mutMinus;
    double dE;
    double roi;
    double nroi;
};

RowValues rowOf(const ElemResults &r, int i)
{
    return {r.dMut0.at(i), r.mutPlus.at(i), r.mutMinus.at(i), r.dE.at(i), r.roi.at(i), r.nroi.at(i)};
}

} // namespace

Q_DECLARE_METATYPE(RowValues)

class TestElementAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void rowValues_data();
    void rowValues();
    void jumpRelativeToMainTarget_data();
    void jumpRelativeToMainTarget();
    void noRowsGiveEmptyLists();
    void rangesHoldingNoPoint_data();
    void rangesHoldingNoPoint();
    void energyOffsetMovesEveryWindow();
    void indexByHalvingEqualsScan();
};

void TestElementAnalysis::rowValues_data()
{
    QTest::addColumn<XafsSpectrum>("s");
    QTest::addColumn<ElemRowConds>("conds");
    QTest::addColumn<RowValues>("expected");

    const XafsSpectrum clean = spectrum(ramp);
    const ElemBGValues bg = background();
    // A row that fails its threshold reports bgvDMut for the jump and both means, and the
    // background for the rest.
    const RowValues below{bg.bgvDMut, bg.bgvDMut, bg.bgvDMut, bg.bgvDE, bg.bgvROI, bg.bgvNROI};

    // post 1.25 over 7132..7152, pre 0.25 over 7072..7092, one crossing at 7111.5.
    QTest::newRow("ramp") << clean << row() << RowValues{1.0, 1.25, 0.25, -0.5, 1.0, 1.0};
    // Crossings at 7105.5, 7107.5 and 7109.5 average 7107.5, and 7107.5 - 7112 gives dE -4.5.
    QTest::newRow("three crossings average") << spectrum(noisy) << row() << RowValues{1.0, 1.25, 0.25, -4.5, 1.0, 1.0};
    // A jump equal to the threshold does not pass it.
    QTest::newRow("jump equal to the threshold") << clean << row(7112, 1.0) << below;
    QTest::newRow("jump below the threshold") << clean << row(7112, 3) << below;
    QTest::newRow("threshold not a number") << clean << row(7112, NaN) << below;
    // An ROI below the pre-edge level comes out negative; with no-negative on, both ROI values
    // take the background.
    QTest::newRow("negative ROI, no-negative on") << clean << row(7112, 0.1, 7050, 7060)
                                                 << RowValues{1.0, 1.25, 0.25, -0.5, bg.bgvROI, bg.bgvNROI};
    QTest::newRow("negative ROI, no-negative off") << clean << row(7112, 0.1, 7050, 7060, false)
                                                  << RowValues{1.0, 1.25, 0.25, -0.5, -0.25, -0.25};
    // An empty or reversed ROI gives 0, not the background.
    QTest::newRow("ROI start at its end") << clean << row(7112, 0.1, 7150, 7150) << RowValues{1.0, 1.25, 0.25, -0.5, 0, 0};
    QTest::newRow("ROI start beyond its end") << clean << row(7112, 0.1, 7150, 7140)
                                             << RowValues{1.0, 1.25, 0.25, -0.5, 0, 0};
    // Windows wholly beyond the points collapse onto the last point.
    QTest::newRow("edge beyond the spectrum") << clean << row(7400, -1)
                                             << RowValues{0, 1.25, 1.25, 0, 0, bg.bgvNROI};
    // A threshold below 0 lets a jump of 0 through; its ROI over the jump would divide by 0.
    XafsSpectrum flat;
    for (int e = 7050; e <= 7200; ++e)
        flat.append(e, 0.5);
    QTest::newRow("flat spectrum, threshold below 0") << flat << row(7112, -1)
                                                     << RowValues{0, 0.5, 0.5, 0, 0, bg.bgvNROI};
    QTest::newRow("empty spectrum") << XafsSpectrum() << row() << below;
    QTest::newRow("empty spectrum, threshold below 0") << XafsSpectrum() << row(7112, -1)
                                                      << RowValues{0, 0, 0, 0, 0, bg.bgvNROI};
    // With a threshold of -1 the row passes even though its edge energy is not a number.
    QTest::newRow("edge energy not a number") << clean << row(NaN, -1) << RowValues{0, 1.25, 1.25, 0, 0, bg.bgvNROI};
}

void TestElementAnalysis::rowValues()
{
    QFETCH(XafsSpectrum, s);
    QFETCH(ElemRowConds, conds);
    QFETCH(RowValues, expected);
    const ElemResults r = analyzeElements(s, {conds}, 0, background());
    QCOMPARE(r.dMut0.size(), 1);
    const RowValues got = rowOf(r, 0);
    QCOMPARE(got.dMut0, expected.dMut0);
    QCOMPARE(got.mutPlus, expected.mutPlus);
    QCOMPARE(got.mutMinus, expected.mutMinus);
    QCOMPARE(got.dE, expected.dE);
    QCOMPARE(got.roi, expected.roi);
    QCOMPARE(got.nroi, expected.nroi);
    // No output may be NaN or infinite, including the rows whose ROI would divide by a zero jump.
    for (double v : {got.dMut0, got.mutPlus, got.mutMinus, got.dE, got.roi, got.nroi})
        QVERIFY(std::isfinite(v));
}

void TestElementAnalysis::jumpRelativeToMainTarget_data()
{
    QTest::addColumn<QList<ElemRowConds>>("rows");
    QTest::addColumn<int>("mainT");
    QTest::addColumn<double>("bgvDMut");
    QTest::addColumn<QList<double>>("expected");

    // Row 0 jumps by 1; row 1 at 7170 sees a flat 1.25 and takes the background.
    const QList<ElemRowConds> rows{row(7112), row(7170)};
    QTest::newRow("main target above its threshold") << rows << 0 << 0.5 << QList<double>{1, 0.5};
    QTest::newRow("main target at background 0.5") << rows << 1 << 0.5 << QList<double>{2, 1};
    // With a main-target jump of 0, dMutN is left equal to dMut0 rather than divided by it.
    QTest::newRow("main target at background 0") << rows << 1 << 0.0 << QList<double>{1, 0};
    // A main target outside the rows also leaves dMutN equal to dMut0.
    QTest::newRow("main target -1") << rows << -1 << 0.5 << QList<double>{1, 0.5};
    QTest::newRow("main target past the rows") << rows << 2 << 0.5 << QList<double>{1, 0.5};
}

void TestElementAnalysis::jumpRelativeToMainTarget()
{
    QFETCH(QList<ElemRowConds>, rows);
    QFETCH(int, mainT);
    QFETCH(double, bgvDMut);
    QFETCH(QList<double>, expected);
    ElemBGValues bg = background();
    bg.bgvDMut = bgvDMut;
    const ElemResults r = analyzeElements(spectrum(ramp), rows, mainT, bg);
    QCOMPARE(r.dMutN, expected);
}

void TestElementAnalysis::noRowsGiveEmptyLists()
{
    const ElemResults r = analyzeElements(spectrum(ramp), {}, 0, background());
    for (const QList<double> *l : {&r.dMut0, &r.dMutN, &r.mutPlus, &r.mutMinus, &r.dE, &r.roi, &r.nroi})
        QVERIFY(l->isEmpty());
}

void TestElementAnalysis::rangesHoldingNoPoint_data()
{
    // The points run from 7050 to 7200 eV; the windows are E0 - 2 dE .. E0 - dE
    // and E0 + dE .. E0 + 2 dE.
    QTest::addColumn<double>("eng");
    QTest::addColumn<double>("dE");
    QTest::addColumn<bool>("inRange");
    QTest::newRow("both windows on the points") << 7112.0 << 20.0 << true;
    QTest::newRow("negative dE swaps the windows") << 7112.0 << -20.0 << true;
    // 7125 ± 75 reaches exactly 7050 and 7200, the first and last points.
    QTest::newRow("each window meets the points at an end") << 7125.0 << 37.5 << true;
    QTest::newRow("pre-edge window below the points") << 7060.0 << 20.0 << false;
    QTest::newRow("post-edge window above the points") << 7185.0 << 20.0 << false;
    QTest::newRow("both windows beyond the points") << 9000.0 << 20.0 << false;
    // The windows 7111.8 .. 7111.9 and 7112.1 .. 7112.2 hold no whole-eV point.
    QTest::newRow("windows between two points") << 7112.0 << 0.1 << false;
}

void TestElementAnalysis::rangesHoldingNoPoint()
{
    QFETCH(double, eng);
    QFETCH(double, dE);
    QFETCH(bool, inRange);
    ElemRowConds r = row(eng);
    r.prePostDE = dE;
    // A second, ordinary row shows that one row's flag does not change another's.
    const ElemResults res = analyzeElements(spectrum(ramp), {r, row()}, 0, background());
    QCOMPARE(res.inRange, (QList<bool>{inRange, true}));
}

void TestElementAnalysis::energyOffsetMovesEveryWindow()
{
    // Stored energies 3 eV high with an offset of 3: the same as no offset.
    const XafsSpectrum plain = spectrum(ramp);
    XafsSpectrum offset;
    for (const QPointF &p : plain.points)
        offset.append(p.x() + 3, p.y());
    offset.useOffset = true;
    offset.offset = 3;
    // The energy shift is not applied.
    offset.eShift = 5;
    const QList<ElemRowConds> rows{row(7112), row(7112, 0.1, 7060, 7100, false)};
    const ElemResults a = analyzeElements(plain, rows, 0, background());
    const ElemResults b = analyzeElements(offset, rows, 0, background());
    QCOMPARE(b.dMut0, a.dMut0);
    QCOMPARE(b.dE, a.dE);
    QCOMPARE(b.roi, a.roi);
    QCOMPARE(b.nroi, a.nroi);
    // The same -0.5 as the ramp row, so the offset is taken off the crossing energy.
    QCOMPARE(b.dE.first(), -0.5);
}

void TestElementAnalysis::indexByHalvingEqualsScan()
{
    // Uneven, repeated and unordered energies against the plain first-index rule.
    const QList<QList<double>> energies{{},         {5},       {1, 2},          {1, 1, 1, 2, 3, 3},
                                        {1, 3, 7, 8, 20}, {4, 2, 9, 1}, {1, NaN, 3, 4}};
    for (const QList<double> &xs : energies) {
        Spectrum s;
        for (double x : xs)
            s.append(x, 0);
        const qsizetype n = xs.size();
        const MidpointIndex idx(s, n);
        for (double level : {-100.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 5.5, 7.5, 8.0, 14.0, 100.0, NaN}) {
            // The reference rule is the first i whose midpoint with its neighbour lies above the
            // level, else n - 1. For {1, 3, 7, 8, 20} at 5.5 the midpoints are 2, 5, 7.5 and 14,
            // giving 2. An empty list expects -1.
            qsizetype expected = n - 1;
            for (qsizetype i = 0; i + 1 < n; ++i) {
                if ((xs[i] + xs[i + 1]) / 2 > level) {
                    expected = i;
                    break;
                }
            }
            // A NaN level fails every comparison, so it must give n - 1.
            QCOMPARE(idx(level), expected);
        }
    }
}

QTEST_GUILESS_MAIN(TestElementAnalysis)
#include "tst_elementanalysis.moc"

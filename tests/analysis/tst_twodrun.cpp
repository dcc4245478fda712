#include "analysis/analyzed2dres.h"
#include "analysis/analyzeproc.h"
#include "analysis/edgeposition.h"
#include "analysis/residualabsorption.h"
#include "analysis/twodrun.h"
#include "enginefixtures.h"
#include "support/rungate.h"

#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr int imageW = 14;
constexpr int imageH = 11;

// A spectrum that changes from pixel to pixel: a mixture of the three
// references whose share moves across the image, with the edge moving too,
// and a flat spectrum (no edge jump, so no fit) in the top-left corner.
XafsSpectrum pixelSpectrum(int x, int y)
{
    const double a = double(x) / imageW;
    const double b = double(y) / imageH;
    const double shift = 0.3 * x - 0.2 * y;
    const bool flat = x < 2 && y < 2;
    const Spectrum raw = fixtures::sampled(8900, 9100, 1.0, [=](double e) {
        if (flat)
            return 0.4;
        return (1 - a) * (1 - b) * fixtures::edgeMu(e - shift, 8980, 0) + a * fixtures::edgeMu(e - shift, 8980.7, 1)
               + (1 - a) * b * fixtures::edgeMu(e - shift, 8981.4, 2);
    });
    return XafsSpectrum(raw, QStringLiteral("Body-AaP-%1-%2").arg(x).arg(y), 1, 1, 0.1 * y, SuggestElm());
}

AnalysisSetup everyKind()
{
    AnalysisSetup s;
    s.kinds.fill(true);
    for (int k = 0; k < 3; ++k)
        s.refs << fixtures::refInput(fixtures::reference(k, 8900, 9100, 1.0), 0);
    // A row that does not take part: its maps stay untouched.
    s.refs.insert(1, fixtures::refInput(fixtures::reference(0, 8900, 9100, 1.0), 0, false));
    s.lcfFrom = 8940;
    s.lcfTo = 9060;
    ElemRowConds row;
    row.eng = 8980;
    row.prePostDE = 20;
    row.roiS = 8985;
    row.roiE = 8995;
    row.thDMut = 0.05;
    s.elemRows << row;
    row.eng = 8990;
    row.thDMut = 5; // never above: the background values
    s.elemRows << row;
    s.raAtEV = 9000;
    return s;
}

std::shared_ptr<const PointAnalysis> analysisOf(const AnalysisSetup &setup)
{
    return std::make_shared<const PointAnalysis>(setup, LcfKind::Lcf,
                                                 PointAnalysis::ElemCorrelation{{true, true}, {1.0, 0.5}});
}

// The maps of a run with every kind, as the main window lists them.
struct Maps {
    explicit Maps(const AnalyzeCond &c, int lcfRows, int elemRows)
    {
        for (int i = 0; i < 2 * lcfRows; ++i)
            owned.push_back(std::make_unique<Analyzed2DRes>());
        for (int i = 0; i < 7 * elemRows + 2; ++i)
            owned.push_back(std::make_unique<Analyzed2DRes>());
        for (int i = 0; i < 4; ++i)
            owned.push_back(std::make_unique<Analyzed2DRes>());
        for (auto &m : owned)
            m->setAnalyzeCond(c);
        size_t i = 0;
        for (int k = 0; k < 2 * lcfRows; ++k)
            maps.lcf << owned[i++].get();
        for (int k = 0; k < 7 * elemRows + 2; ++k)
            maps.elems << owned[i++].get();
        maps.zansa = owned[i++].get();
        maps.dEdge = owned[i++].get();
        maps.raDMut = owned[i++].get();
        maps.raRest = owned[i++].get();
    }
    std::vector<std::unique_ptr<Analyzed2DRes>> owned;
    TwoDMaps maps;
};

AnalyzeCond gridOf(const QRectF &area, int hw, int vw)
{
    AnalyzeCond c;
    c.setArea(imageW, imageH, hw, vw, area, -1, -1);
    return c;
}

// Runs to the end and returns the feature values delivered.
QList<FeatureValue> runToEnd(TwoDRun &run, const AnalyzeCond &cond, const AnalysisSetup &setup, const TwoDMaps &maps,
                             AreaScanRunner::Options options)
{
    QList<FeatureValue> fvs;
    TwoDRun::Request r;
    r.cond = cond;
    r.spectrumAt = pixelSpectrum;
    r.analysis = analysisOf(setup);
    r.maps = maps;
    r.corTh = 0.9;
    r.featureValue = [&fvs](const FeatureValue &fv) { fvs << fv; };
    r.options = options;
    QSignalSpy ended(&run, &TwoDRun::ended);
    const quint64 id = run.start(r);
    [&] {
        QVERIFY(ended.wait(60000));
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.at(0).at(0).value<quint64>(), id);
        QCOMPARE(ended.at(0).at(1).value<AreaScanRunner::End>(), AreaScanRunner::End::Completed);
    }();
    return fvs;
}

bool sameBits(std::span<const double> a, std::span<const double> b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

// What the panel's worker answers for one spectrum, kind by kind.
struct WorkerAnswers {
    AnalyzeResults lcf, dEdge, elems, ra;
    FeatureValue fv;
};

WorkerAnswers askWorker(const XafsSpectrum &s, const AnalysisSetup &setup)
{
    AnalyzeProc proc;
    WorkerAnswers a;
    QObject::connect(&proc, &AnalyzeProc::finished, [&a](const AnalyzeResults &r, const RequestTag &t) {
        (t.kind == AnalysisKind::Lcf ? a.lcf : t.kind == AnalysisKind::DEdge ? a.dEdge : a.ra) = r;
    });
    QObject::connect(&proc, &AnalyzeProc::finishedAElems, [&a](const AnalyzeResults &r, const RequestTag &) {
        a.elems = r;
    });
    QObject::connect(&proc, &AnalyzeProc::finishedAFV, [&a](const FeatureValue &fv, const RequestTag &) { a.fv = fv; });
    const SuggestElm sElm;
    proc.analyzeSpectrum0(lcfTarget(s, setup.lcfFrom, setup.lcfTo), setup.refs, false, setup.lcfFrom, setup.lcfTo,
                          sElm, {0, 1, AnalysisKind::Lcf});
    proc.analyzeSpectrumDEdge0(s, sElm, true, setup.midRatio, setup.cwRef, setup.cwRangeEV * 0.5, setup.cwInitDEeV,
                               setup.cwMinDEeV, {0, 1, AnalysisKind::DEdge});
    proc.analyzeSpectrumElems0(s, setup.elemRows, setup.mainT, setup.elemBG, {0, 1, AnalysisKind::Elems});
    proc.analyzeSpectrumRA(s, setup.raFactor, setup.raAtEV, {0, 1, AnalysisKind::Ra});
    proc.analyzeSpectrumFV(s, sElm, setup.fvElimReg, {0, 1, AnalysisKind::Fv});
    return a;
}

} // namespace

// The 2-D run: what its workers compute and how it is recorded into the maps.
class TestTwoDRun : public QObject
{
    Q_OBJECT

private slots:
    void fastRunEqualsOneAtATime_data();
    void fastRunEqualsOneAtATime();
    void windowEqualsSingleSpectrumAnalysis();
    void windowsCentredOutsideAreSkipped();
    void mapLayoutOfRowsAndElements();
    void kindSwitchedOffStopsBeingRecorded();
    void edgeNotFoundIsNoShift();
    void edgelessCornerHoldsNoEdgeNorResidual_data();
    void edgelessCornerHoldsNoEdgeNorResidual();
    void stopKeepsWhatWasRecorded();
    void readoutFollowsTheNewestWindows_data();
    void readoutFollowsTheNewestWindows();
    void incompleteRequestIsRefused();
    void raRatio_data();
    void raRatio();
    void raRatioOfPartOfARunLeavesNothing();
    void raRatioOnlyWhereBothMapsHold();
};

void TestTwoDRun::fastRunEqualsOneAtATime_data()
{
    QTest::addColumn<int>("hw");
    QTest::addColumn<int>("workers");
    QTest::addColumn<qint64>("batch");
    QTest::newRow("per pixel, all cores, rows") << 0 << 0 << qint64(0);
    QTest::newRow("3x3 windows, 3 workers, batches of 2") << 1 << 3 << qint64(2);
    QTest::newRow("5x5 windows, 8 workers, batches of 5") << 2 << 8 << qint64(5);
}

void TestTwoDRun::fastRunEqualsOneAtATime()
{
    QFETCH(int, hw);
    QFETCH(int, workers);
    QFETCH(qint64, batch);
    const AnalysisSetup setup = everyKind();
    const AnalyzeCond cond = gridOf(QRectF(0, 0, imageW, imageH), hw, hw);
    Maps slow(cond, 4, 2), fast(cond, 4, 2);
    TwoDRun run;
    const QList<FeatureValue> fvSlow = runToEnd(run, cond, setup, slow.maps, {1, 1});
    const QList<FeatureValue> fvFast = runToEnd(run, cond, setup, fast.maps, {workers, batch});
    QCOMPARE(fvFast.size(), fvSlow.size());
    QCOMPARE(fvFast.size(), qsizetype(cond.windowsPerRow()) * cond.windowRows());
    for (qsizetype i = 0; i < fvSlow.size(); ++i) {
        QCOMPARE(fvFast[i].height, fvSlow[i].height);
        QCOMPARE(fvFast[i].peakE, fvSlow[i].peakE);
    }
    for (size_t i = 0; i < slow.owned.size(); ++i) {
        QVERIFY2(sameBits(slow.owned[i]->data(), fast.owned[i]->data()), qPrintable(QString::number(i)));
        QCOMPARE(fast.owned[i]->dataMin(), slow.owned[i]->dataMin());
        QCOMPARE(fast.owned[i]->dataMax(), slow.owned[i]->dataMax());
    }
    // The run found something: the maps are not all zero.
    QVERIFY(slow.maps.dEdge->dataMax() > slow.maps.dEdge->dataMin());
    QVERIFY(slow.maps.lcf[4]->dataMax() > 0.5);
}

void TestTwoDRun::windowEqualsSingleSpectrumAnalysis()
{
    const AnalysisSetup setup = everyKind();
    const AnalyzeCond cond = gridOf(QRectF(0, 0, imageW, imageH), 1, 1);
    Maps m(cond, 4, 2);
    TwoDRun run;
    const QList<FeatureValue> fvs = runToEnd(run, cond, setup, m.maps, {});
    AnalyzeCond c = cond;
    c.start();
    qsizetype point = 0;
    do {
        const WorkerAnswers a = askWorker(pixelSpectrum(c.cx, c.cy), setup);
        const int x = c.cx, y = c.cy;
        // Rows 0, 2 and 3 take part (row 1 is not in use).
        const int rows[] = {0, 2, 3};
        if (a.lcf.lcfFitted) {
            QCOMPARE(m.maps.zansa->valueAt(x, y), a.lcf.z);
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(m.maps.lcf[rows[i]]->valueAt(x, y), a.lcf.amounts[i]);
                QCOMPARE(m.maps.lcf[4 + rows[i]]->valueAt(x, y), a.lcf.fractions[i]);
            }
        } else {
            // No fit: 0 recorded, not the last fit's values.
            QCOMPARE(m.maps.zansa->valueAt(x, y), 0.0);
            QCOMPARE(m.maps.lcf[4]->valueAt(x, y), 0.0);
        }
        QCOMPARE(m.maps.dEdge->valueAt(x, y), a.dEdge.dEdge);
        for (int j = 0; j < 2; ++j) {
            QCOMPARE(m.maps.elems[0 * 2 + j]->valueAt(x, y), a.elems.elemsDMut0[j]);
            QCOMPARE(m.maps.elems[1 * 2 + j]->valueAt(x, y), a.elems.elemsDMutN[j]);
            QCOMPARE(m.maps.elems[4 * 2 + j]->valueAt(x, y), a.elems.elemsDE[j]);
            QCOMPARE(m.maps.elems[6 * 2 + j]->valueAt(x, y), a.elems.elemsNROI[j]);
        }
        QCOMPARE(m.maps.raDMut->valueAt(x, y), a.ra.raDMut);
        QCOMPARE(m.maps.raRest->valueAt(x, y), a.ra.raRest);
        QCOMPARE(fvs[point].height, a.fv.height);
        QCOMPARE(fvs[point].valleyE, a.fv.valleyE);
        ++point;
    } while (c.next());
    // The corner without an edge was not fitted.
    QCOMPARE(m.maps.zansa->valueAt(1, 1), 0.0);
}

void TestTwoDRun::windowsCentredOutsideAreSkipped()
{
    AnalysisSetup setup;
    setup.setRuns(AnalysisKind::DEdge, true);
    // An area reaching past the image on every side.
    const AnalyzeCond cond = gridOf(QRectF(-6, -6, imageW + 12, imageH + 12), 1, 1);
    Maps m(cond, 0, 0);
    std::atomic<int> asked{0};
    TwoDRun run;
    TwoDRun::Request r;
    r.cond = cond;
    r.spectrumAt = [&asked](int x, int y) {
        ++asked;
        return pixelSpectrum(x, y);
    };
    r.analysis = analysisOf(setup);
    r.maps = m.maps;
    QSignalSpy ended(&run, &TwoDRun::ended);
    run.start(r);
    QVERIFY(ended.wait(20000));
    int inside = 0;
    AnalyzeCond c = cond;
    c.start();
    do
        inside += c.centreInMap() ? 1 : 0;
    while (c.next());
    QCOMPARE(asked.load(), inside);
    QVERIFY(inside < cond.windowsPerRow() * cond.windowRows());
}

void TestTwoDRun::mapLayoutOfRowsAndElements()
{
    const AnalyzeCond cond = gridOf(QRectF(0, 0, 6, 6), 1, 1);
    Maps m(cond, 3, 3);
    PointValues v;
    v.lcfFitted = true;
    v.z = 7;
    v.lcfRows = {0, 2};
    v.lcfAmounts = {10, 12};
    v.lcfFractions = {0.25, 0.75};
    for (int k = 0; k < PointValues::elemKinds; ++k)
        v.elems[size_t(k)] = {100.0 * k, 100.0 * k + 1, 100.0 * k + 2};
    v.elemsCor = 0.9;
    KindSwitches all;
    all.fill(true);
    recordPoint(m.maps, all, cond, 1, 1, v, 0.9);
    QCOMPARE(m.maps.lcf[0]->valueAt(0, 0), 10.0);
    QCOMPARE(m.maps.lcf[2]->valueAt(2, 2), 12.0);
    QCOMPARE(m.maps.lcf[3]->valueAt(1, 1), 0.25);
    QCOMPARE(m.maps.lcf[5]->valueAt(1, 1), 0.75);
    QVERIFY(m.maps.lcf[1]->dataMax() < m.maps.lcf[1]->dataMin()); // row 1 does not take part
    QVERIFY(m.maps.lcf[4]->dataMax() < m.maps.lcf[4]->dataMin()); // row 1's ratio map: untouched
    QCOMPARE(m.maps.zansa->valueAt(1, 1), 7.0);
    // Kind "DE" (4) of row 1 at 4 x 3 + 1.
    QCOMPARE(m.maps.elems[13]->valueAt(1, 1), 401.0);
    // A correlation equal to the threshold is kept; below it gives 0.
    QCOMPARE(m.maps.elems[21]->valueAt(1, 1), 0.9);
    QCOMPARE(m.maps.elems[22]->valueAt(1, 1), 0.9);
    v.elemsCor = 0.8999;
    recordPoint(m.maps, all, cond, 4, 1, v, 0.9);
    QCOMPARE(m.maps.elems[21]->valueAt(4, 1), 0.8999);
    QCOMPARE(m.maps.elems[22]->valueAt(4, 1), 0.0);
}

void TestTwoDRun::kindSwitchedOffStopsBeingRecorded()
{
    const AnalyzeCond cond = gridOf(QRectF(0, 0, 6, 6), 1, 1);
    Maps m(cond, 0, 0);
    PointValues v;
    v.dEdge = 3;
    v.raDMut = 2;
    KindSwitches on{};
    on[size_t(AnalysisKind::Ra)] = true;
    recordPoint(m.maps, on, cond, 1, 1, v, 0.9);
    QCOMPARE(m.maps.dEdge->valueAt(1, 1), 0.0);
    QCOMPARE(m.maps.raDMut->valueAt(1, 1), 2.0);
}

void TestTwoDRun::edgeNotFoundIsNoShift()
{
    // Comparison with a reference of 8900 to 9100 eV. Windows right of x = 7
    // hold spectra of 6000 to 6200 eV: no element there, so the suggestion
    // puts their edge at the reference's and no shift leaves anything to compare.
    AnalysisSetup setup;
    setup.setRuns(AnalysisKind::DEdge, true);
    setup.isMidPoint = false;
    setup.cwRef = pixelSpectrum(4, 4);
    const AnalyzeCond cond = gridOf(QRectF(0, 0, imageW, imageH), 1, 1);
    Maps m(cond, 0, 0);
    TwoDRun run;
    TwoDRun::Request r;
    r.cond = cond;
    r.spectrumAt = [](int x, int y) {
        if (x < 7)
            return pixelSpectrum(x, y);
        SuggestElm copper;
        copper.use = true;
        copper.edgeEV = 8980;
        const Spectrum raw = fixtures::sampled(6000, 6200, 1.0, [](double e) { return fixtures::edgeMu(e, 6100, 0); });
        return XafsSpectrum(raw, QStringLiteral("elsewhere"), 1, 1, 0, copper);
    };
    r.analysis = analysisOf(setup);
    r.maps = m.maps;
    QSignalSpy ended(&run, &TwoDRun::ended);
    run.start(r);
    QVERIFY(ended.wait(20000));

    const Analyzed2DRes &map = *m.maps.dEdge;
    const DEdgeOutcome left = EnergyShiftSearch(setup.cwRef).dEdge(pixelSpectrum(4, 7), 10, 1, 0.1);
    QVERIFY(left.found);
    QCOMPARE(map.valueAt(4, 7), left.dEdge);
    QCOMPARE(map.valueAt(10, 7), 0.0);
    QCOMPARE(map.valueAt(13, 10), 0.0);
    // A window without a shift holds no value: statistics leave it out.
    QVERIFY(map.holdsValueAt(4, 7));
    QVERIFY(!map.holdsValueAt(10, 7));
    QVERIFY(!map.holdsValueAt(13, 10));
    // The range is that of the shifts found: the windows without one are not in it.
    double lo = 1e300;
    double hi = -1e300;
    for (int y = 0; y < imageH; ++y)
        for (int x = 0; x < 7; ++x) {
            lo = std::min(lo, map.valueAt(x, y));
            hi = std::max(hi, map.valueAt(x, y));
        }
    QCOMPARE(map.dataMin(), lo);
    QCOMPARE(map.dataMax(), hi);
}

void TestTwoDRun::edgelessCornerHoldsNoEdgeNorResidual_data()
{
    QTest::addColumn<double>("midRatio");
    QTest::newRow("mid point at half the jump") << 0.5;
    QTest::newRow("mid point at 0.3") << 0.3;
}

void TestTwoDRun::edgelessCornerHoldsNoEdgeNorResidual()
{
    QFETCH(double, midRatio);
    AnalysisSetup setup = everyKind();
    setup.midRatio = midRatio;
    const AnalyzeCond cond = gridOf(QRectF(0, 0, imageW, imageH), 0, 0);
    Maps m(cond, 4, 2);
    TwoDRun run;
    runToEnd(run, cond, setup, m.maps, {});

    // The flat corner (x, y < 2) shows no edge: no edge position and no fit.
    const Analyzed2DRes &dEdge = *m.maps.dEdge;
    double lo = 1e300;
    double hi = -1e300;
    for (int y = 0; y < imageH; ++y) {
        for (int x = 0; x < imageW; ++x) {
            const bool flat = x < 2 && y < 2;
            QCOMPARE(dEdge.holdsValueAt(x, y), !flat);
            QCOMPARE(m.maps.zansa->holdsValueAt(x, y), !flat);
            // Its fractions and element jumps are results all the same.
            QVERIFY(m.maps.lcf[4]->holdsValueAt(x, y));
            QVERIFY(m.maps.elems[0]->holdsValueAt(x, y));
            if (flat)
                continue;
            lo = std::min(lo, dEdge.valueAt(x, y));
            hi = std::max(hi, dEdge.valueAt(x, y));
        }
    }
    QCOMPARE(dEdge.dataMin(), lo);
    QCOMPARE(dEdge.dataMax(), hi);
    // The edges found lie within a few eV of the expected one.
    QVERIFY2(lo > -20 && hi < 20, qPrintable(QStringLiteral("%1 .. %2").arg(lo).arg(hi)));
}

void TestTwoDRun::stopKeepsWhatWasRecorded()
{
    AnalysisSetup setup;
    setup.setRuns(AnalysisKind::DEdge, true);
    const AnalyzeCond cond = gridOf(QRectF(0, 0, imageW, imageH), 0, 0);
    Maps m(cond, 0, 0);
    TwoDRun run;
    TwoDRun::Request r;
    r.cond = cond;
    r.analysis = analysisOf(setup);
    r.maps = m.maps;
    r.options = {2, 1};
    // The run is stopped from within its own recording, after a few windows.
    int recorded = 0;
    // Clear of the flat corner, whose windows hold no edge position.
    r.spectrumAt = [](int x, int y) { return pixelSpectrum(x, y + 2); };
    QSignalSpy ended(&run, &TwoDRun::ended);
    connect(&run, &TwoDRun::recordedSome, &run, [&] {
        recorded = 1;
        run.stop();
    });
    run.start(r);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 20000);
    QCOMPARE(ended.at(0).at(1).value<AreaScanRunner::End>(), AreaScanRunner::End::Stopped);
    QCOMPARE(recorded, 1);
    QVERIFY(m.maps.dEdge->dataMax() >= m.maps.dEdge->dataMin()); // something was recorded
    QVERIFY(!run.isRunning());
    run.waitForWorkers();
    QCoreApplication::processEvents();
    QCOMPARE(ended.size(), 1);
}

void TestTwoDRun::readoutFollowsTheNewestWindows_data()
{
    QTest::addColumn<bool>("lcf");
    QTest::addColumn<bool>("dEdge");
    QTest::newRow("LCF and edge") << true << true;
    QTest::newRow("LCF alone") << true << false;
    QTest::newRow("edge alone") << false << true;
}

void TestTwoDRun::readoutFollowsTheNewestWindows()
{
    // Read out at every slice, as the panel does: the values of the newest
    // window delivered, as the panel's worker gives them for its spectrum,
    // and only those of the kinds the run has.
    QFETCH(bool, lcf);
    QFETCH(bool, dEdge);
    AnalysisSetup setup = everyKind();
    setup.kinds.fill(false);
    setup.setRuns(AnalysisKind::Lcf, lcf);
    setup.setRuns(AnalysisKind::DEdge, dEdge);
    // Clear of the flat corner, so that every window is fitted.
    const AnalyzeCond cond = gridOf(QRectF(2, 0, imageW - 2, imageH), 0, 0);
    Maps m(cond, 4, 2);
    TwoDRun run;
    TwoDRun::Request r;
    r.cond = cond;
    std::atomic<int> asked{0};
    r.spectrumAt = [&asked](int x, int y) {
        ++asked;
        return pixelSpectrum(x, y);
    };
    r.analysis = analysisOf(setup);
    r.maps = m.maps;
    // One worker held to a batch per slice.
    RunGate gate;
    gate.allow(5);
    r.options = {1, 5, gate.hook()};
    int slices = 0;
    QSet<int> columns;
    connect(&run, &TwoDRun::recordedSome, this, [&] {
        ++slices;
        gate.allow(5);
        const TwoDReadout out = run.takeReadout();
        const int x = run.cond().cx;
        const int y = run.cond().cy;
        columns << x;
        const WorkerAnswers a = askWorker(pixelSpectrum(x, y), setup);
        QCOMPARE(out.z.has_value(), lcf);
        QCOMPARE(out.fitCurve.has_value(), lcf);
        if (lcf) {
            QVERIFY(a.lcf.lcfFitted);
            QCOMPARE(*out.z, a.lcf.z);
            QCOMPARE(out.fitCurve->name, a.lcf.fitCurve.name);
            QCOMPARE(out.fitCurve->points, a.lcf.fitCurve.points);
            QCOMPARE(out.fitCurve->normalized.points, a.lcf.fitCurve.normalized.points);
        }
        QCOMPARE(out.dEdge.has_value(), dEdge);
        if (dEdge)
            QCOMPARE(*out.dEdge, a.dEdge.dEdge);
        // Taken: nothing new until more windows come.
        const TwoDReadout again = run.takeReadout();
        QVERIFY(!again.z && !again.fitCurve && !again.dEdge);
    });
    QSignalSpy ended(&run, &TwoDRun::ended);
    run.start(r);
    QVERIFY(ended.wait(60000));
    QVERIFY2(slices > 1, "the run was read out only once");
    QVERIFY(columns.size() > 1);
    // Once the run has ended its spectra are no longer read.
    const int before = asked.load();
    const TwoDReadout late = run.takeReadout();
    QVERIFY(!late.z && !late.fitCurve && !late.dEdge);
    QCOMPARE(asked.load(), before);
}

void TestTwoDRun::incompleteRequestIsRefused()
{
    TwoDRun run;
    QSignalSpy ended(&run, &TwoDRun::ended);
    const quint64 id = run.start(TwoDRun::Request{});
    QVERIFY(ended.wait(30000));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.at(0).at(0).value<quint64>(), id);
    QCOMPARE(ended.at(0).at(1).value<AreaScanRunner::End>(), AreaScanRunner::End::Refused);
}

void TestTwoDRun::raRatio_data()
{
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<double>("second");  // the ratio at (4, 4), when recorded
    QTest::addColumn<bool>("secondHeld"); // (4, 4) was scanned
    // Rest 3 at column 1 and 6 at column 4, dMut 2: m = 3, so (1, 1) gives
    // 0 / 2 and (4, 4) 3 / (2 + 3).
    QTest::newRow("whole image") << QRectF(0, 0, 6, 6) << 0.6 << true;
    // Over part of it m is still the smallest rest recorded, 3; the pixels
    // never scanned hold no rest (not a rest of 0) and get no ratio.
    QTest::newRow("part of it") << QRectF(0, 0, 3, 3) << 0.0 << false;
}

void TestTwoDRun::raRatio()
{
    QFETCH(QRectF, area);
    QFETCH(double, second);
    QFETCH(bool, secondHeld);
    AnalyzeCond c;
    c.setArea(6, 6, 1, 1, area, -1, -1);
    Analyzed2DRes dMut, rest, ratio;
    for (Analyzed2DRes *m : {&dMut, &rest, &ratio})
        m->setAnalyzeCond(c);
    do {
        dMut.setData(c.cx, c.cy, 1, 1, 2);
        rest.setData(c.cx, c.cy, 1, 1, 2 + c.cx);
    } while (c.next());
    residualAbsorptionRatio(dMut, rest, ratio);
    QCOMPARE(ratio.valueAt(1, 1), 0.0);
    QVERIFY(ratio.holdsValueAt(1, 1));
    QCOMPARE(ratio.valueAt(4, 4), second);
    QCOMPARE(ratio.holdsValueAt(4, 4), secondHeld);
    // The smallest ratio recorded is 0, the largest the second window's.
    QCOMPARE(ratio.dataMin(), 0.0);
    QCOMPARE(ratio.dataMax(), second);
}

void TestTwoDRun::raRatioOfPartOfARunLeavesNothing()
{
    // The ratio drawn while a run goes on, over the windows recorded so far,
    // and again at its end must give what the complete maps give at once.
    AnalyzeCond c;
    c.setArea(6, 6, 0, 0, QRectF(0, 0, 6, 6), -1, -1);
    Analyzed2DRes dMut, rest, ratio, once;
    for (Analyzed2DRes *m : {&dMut, &rest, &ratio, &once})
        m->setAnalyzeCond(c);
    do {
        dMut.setData(c.cx, c.cy, 0, 0, 1 + 0.1 * c.cx);
        rest.setData(c.cx, c.cy, 0, 0, 3 - 0.2 * c.cy);
        if (c.cy == 2)
            residualAbsorptionRatio(dMut, rest, ratio); // part way
    } while (c.next());
    residualAbsorptionRatio(dMut, rest, ratio);
    residualAbsorptionRatio(dMut, rest, once);

    QCOMPARE(ratio.valueAt(5, 5), 0.0); // the smallest rest value
    QVERIFY(std::equal(ratio.data().begin(), ratio.data().end(), once.data().begin(), once.data().end()));
    QCOMPARE(ratio.dataMin(), once.dataMin());
    QCOMPARE(ratio.dataMax(), once.dataMax());
    QCOMPARE(ratio.surfFit().count(), once.surfFit().count());
}

// A rest without a jump beside it made a ratio of r / (0 + r) = 1.
void TestTwoDRun::raRatioOnlyWhereBothMapsHold()
{
    AnalyzeCond c;
    c.setArea(6, 6, 0, 0, QRectF(0, 0, 6, 6), -1, -1);
    Analyzed2DRes dMut, rest, ratio;
    for (Analyzed2DRes *m : {&dMut, &rest, &ratio})
        m->setAnalyzeCond(c);
    do {
        if (c.cx < 3)
            dMut.setData(c.cx, c.cy, 0, 0, 2);
        rest.setData(c.cx, c.cy, 0, 0, 3 + c.cx);
    } while (c.next());
    residualAbsorptionRatio(dMut, rest, ratio);
    QVERIFY(ratio.holdsValueAt(2, 2));
    QCOMPARE(ratio.valueAt(2, 2), 2.0 / (2 + 2));
    for (int x = 3; x < 6; ++x)
        QVERIFY(!ratio.holdsValueAt(x, 2));
    QCOMPARE(ratio.dataMax(), 0.5);
}

QTEST_GUILESS_MAIN(TestTwoDRun)
#include "tst_twodrun.moc"

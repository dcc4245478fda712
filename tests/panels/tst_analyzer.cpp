/*
 * Tests the analysis panel by driving its requests and answer slots, then checking both what it
 * sends and what it shows. initTestCase writes two reference spectra once into m_dir, and many
 * tests load them into LCF rows through m_refA and m_refB. Some tests build RequestTag answers
 * (run, point, kind) by hand and call the answer slots directly, so the panel's count of pending
 * answers and its refusal of stale ones can be checked without the worker. Others wait for the
 * real worker thread, then compute the same figures here with a local AnalyzeProc or the free
 * analysis functions and compare the field texts. Each data-driven test takes its rows from the
 * _data function of the same name.
 */
#include "analyzerfixtures.h"

#include "analysis/analyzeproc.h"
#include "analysis/elementanalysis.h"
#include "analysis/elementrows.h"
#include "analysis/featurevalue.h"
#include "core/textutil.h"
#include "core/victoreen.h"
#include "panels/analyzer.h"
#include "panels/elemctrl.h"
#include "widgets/valuegate.h"
#include "panels/lcfreference.h"
#include "support/imagefixtures.h"
#include "support/messagecapture.h"
#include "support/privateconfig.h"
#include "support/trybounds.h"
#include "widgets/fieldtext.h"
#include "widgets/spektrane.h"
#include "widgets/xafsfileselect.h"

#include <QButtonGroup>
#include <QElapsedTimer>
#include <QScreen>
#include <QSignalSpy>

#include <functional>

using namespace panelfixtures;

// The analysis panel's requests and answers: a spectrum analysed through the
// real worker thread, the count of the answers, runs that keep their setup,
// the current map, the colour scales and the command setters.
class TestAnalyzer : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every other test; the shared reference files exist only after it.
    void initTestCase();
    void spectrumThroughTheWorker();
    void countDown_data();
    void countDown();
    void staleAnswersShowNothing();
    void spectrumWithoutFitShowsNoEarlierFit();
    void dEdgeFollowsItsSettings_data();
    void dEdgeFollowsItsSettings();
    void spectrumWithoutEdgeShiftShowsNoEarlierShift();
    void nothingSentWithoutAnalysisMode();
    void runKeepsItsSetup();
    void runPointWithoutKindsCompletes();
    void currentResultMap_data();
    void currentResultMap();
    void selectImage_data();
    void selectImage();
    void colorScales();
    void addRefGrowsThePanel();
    void sectionsShrinkThePanel();
    void selectAnalysisMode_data();
    void selectAnalysisMode();
    void smallSetters();
    void singleSpectrumReadsValuesInForce_data();
    void singleSpectrumReadsValuesInForce();
    void comparisonSpectrum();
    void stepSpectrumRefusalNamesTheField_data();
    void stepSpectrumRefusalNamesTheField();
    void shutDownWithRequestsInFlight();

private:
    // Lives as long as the test object, so the reference files stay on disk for every test.
    QTemporaryDir m_dir;
    // Path of reference shape 0 (edge at 8980 eV); it is empty if writeSpectrum could not open the
    // file.
    QString m_refA;
    // Path of reference shape 1 (edge at 8980.7 eV).
    QString m_refB;
};

namespace {

using Action = std::function<void(Analyzer &)>;

void giveData(Analyzed2DRes &map)
{
    AnalyzeCond c;
    c.setArea(6, 4, 0, 0, QRectF(0, 0, 6, 4), -1, -1);
    map.setAnalyzeCond(c);
    map.setData(1, 1, 0, 0, 0.5);
    map.genImg();
}

// The map a test row names: "dEdge", "row 2/1" (row 2's ratio map), "elem 1/5", "null", ...
Analyzed2DRes *named(Analyzer &a, const QString &key)
{
    // "null" stands for the case where the panel has no map to show; the test compares
    // currentResultMap() with this null pointer.
    if (key == u"null")
        return nullptr;
    // The panel's own maps, keyed by the short names the data rows use.
    const QHash<QString, Analyzed2DRes *> own{
        {"zansa", &a.zansaMap},   {"dEdge", &a.dEdgeMap},           {"dMut", &a.dMutMap},
        {"rest", &a.restMap},     {"ratio", &a.ratioMap},           {"elemsCor", &a.elemsCorMap},
        {"elemsCorTh", &a.elemsCorThMap}, {"sumUp", &a.sumUpMap},   {"processed", &a.processedMap},
        {"map1", &a.eShiftMap1},  {"map2", &a.eShiftMap2}};
    if (own.contains(key))
        return own[key];
    // A key such as "row 2/1" is split after its first space into "2" and "1", giving i = 2 and k
    // = 1, which names lcfRefs()[2]->maps[1]. Any key that is not in the table must have this
    // "word i/k" form.
    const QStringList parts = key.section(u' ', 1).split(u'/');
    const int i = parts[0].toInt();
    const int k = parts[1].toInt();
    // "row" keys index the LCF rows' maps (0 for dMut, 1 for the ratio). Any other prefix, in
    // practice "elem", indexes an element row's resMaps.
    if (key.startsWith(u"row"))
        return a.lcfRefs()[i]->maps[k];
    return a.elems()[i]->resMaps[k];
}

} // namespace

void TestAnalyzer::initTestCase()
{
    // Loaded before any Analyzer is built in the tests below.
    loadVictoreenTable();
    QVERIFY(m_dir.isValid());
    // Shapes 0 and 1 are sampled from 8850 to 9200 eV in 0.5 eV steps, so both files share one
    // energy grid.
    m_refA = writeSpectrum(m_dir, "a.dat", referenceMu(0));
    m_refB = writeSpectrum(m_dir, "b.dat", referenceMu(1));
}

// Sends all five analysis kinds through the real worker thread. It then repeats each request with
// a local engine and checks that every field the panel filled matches the recomputed figure.
void TestAnalyzer::spectrumThroughTheWorker()
{
    Analyzer a;
    a.setLCFStd(0, true, 0, m_refA, "0");
    // setLCFStd takes the row index first. Here rows 0 and 2 get files and row 1 gets none, which
    // is what the takesPart check on the next line relies on.
    a.setLCFStd(2, true, 0, m_refB, "0"); // row 2 (index 1) keeps no file and takes no part
    QVERIFY(a.lcfRefs()[0]->takesPart() && !a.lcfRefs()[1]->takesPart() && a.lcfRefs()[2]->takesPart());
    for (QCheckBox *kind : {a.Sel2DAMLCFA, a.Sel2DADEdgeA, a.Sel2DAElemA, a.Sel2DARAA, a.Sel2DAFVA})
        kind->setChecked(true);
    a.setTargetElements("Cu Ni"); // sorted: Ni-K, then Cu-K
    a.elemsSetROI("Cu-K", "8990", "9030");
    a.LCFRange1->setText("8870");
    a.LCFRange2->setText("9150");
    SuggestElm sElm;
    // The target is 0.3 of shape 0 plus 0.7 of shape 1 over a wider window (8840 to 9210 eV in 0.7
    // eV steps), so a fit should give fractions summing to about 1.
    const XafsSpectrum t = mixture(0.3, 0.7, sElm);

    QSignalSpy finished(&a, &Analyzer::finished);
    // With five kinds checked, one request per kind is sent at once, so five answers are pending
    // before any arrives. The target is shown immediately, without waiting for an answer.
    a.analyzeAndShowSpectrum(t, sElm);
    QCOMPARE(a.pending(), 5);
    QCOMPARE(a.spektrane()->target().points, t.points);
    // finished is emitted once, after the last of the five answers; the 20 s bound leaves room for
    // a slow fit.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QCOMPARE(a.pending(), 0);

    // The same requests answered by a worker of our own, in this thread.
    AnalyzeProc engine;
    // lcfTarget and lcfRefInputs supply the same inputs the panel sent, so the local result must
    // match what the panel shows.
    engine.analyzeSpectrum0(a.lcfTarget(t), a.lcfRefInputs(), false, 8870, 9150, sElm);
    const AnalyzeResults fit = engine.lastResults();
    QVERIFY(fit.lcfFitted);
    // Only the rows taking part are fitted, so fractions and amounts are indexed by position in
    // fitRows: fractions[1] belongs to row 2, not row 1.
    QCOMPARE(fit.fitRows, (QList<int>{0, 2}));
    QVERIFY(std::fabs(fit.fractions[0] + fit.fractions[1] - 1) < 0.1);
    // R shows the fraction as a percentage in a five-wide field with two decimals; a fraction of
    // 0.3 shows as "30.00", and 0 as " 0.00".
    QCOMPARE(a.lcfRefs()[0]->R->text(), QString::asprintf("%5.2f", fit.fractions[0] * 100));
    QCOMPARE(a.lcfRefs()[0]->T->text(), fieldText(fit.amounts[0]));
    QCOMPARE(a.lcfRefs()[2]->R->text(), QString::asprintf("%5.2f", fit.fractions[1] * 100));
    QCOMPARE(a.lcfRefs()[2]->fraction, fit.fractions[1]);
    // Row 1 took no part, so its R field is left empty rather than showing 0.
    QCOMPARE(a.lcfRefs()[1]->R->text(), QString());
    QCOMPARE(a.DispZansa->text(), fieldText(fit.z));
    QCOMPARE(a.fitted().points, fit.fitCurve.points);
    QCOMPARE(a.fitted().name, "anal-LCF");

    // These are the panel's default dEdge arguments, in the order singleSpectrumReadsValuesInForce
    // checks them: the mid-point flag, ratio 0.5, no comparison spectrum, half range 10, initial
    // step 1 and least step 0.1.
    engine.analyzeSpectrumDEdge0(t, sElm, true, 0.5, XafsSpectrum(), 10, 1, 0.1);
    QCOMPARE(a.DispDEdge->text(), fieldText(engine.lastResults().dEdge));
    // RA factor 1.0 at 8200 eV: argument 1 is the factor and argument 2 the energy, as in the RA
    // rows of singleSpectrumReadsValuesInForce.
    engine.analyzeSpectrumRA(t, 1.0, 8200);
    QCOMPARE(a.lastResults().raDMut, engine.lastResults().raDMut);
    QCOMPARE(a.lastResults().raRest, engine.lastResults().raRest);

    // Recomputes the element rows from the panel's own row conditions, main target and background
    // values, so each index i matches elems()[i] in the sorted order Ni-K, Cu-K.
    const ElemResults elems = analyzeElements(t, a.elemRowConds(), a.elemsMainTarget(), a.elemBGValues());
    for (int i = 0; i < 2; ++i) {
        const ElemCtrl *row = a.elems()[i];
        QCOMPARE(row->DMuT->text(), fieldText(elems.dMut0[i]));
        QCOMPARE(row->Ratio->text(), fieldText(elems.dMutN[i]));
        QCOMPARE(row->ratio, elems.dMutN[i]);
        QCOMPARE(row->DE->text(), fieldText(elems.dE[i]));
        // ROI and NROI are formatted by numberInWidth to width 5, not by fieldText like the other
        // figures.
        QCOMPARE(row->ROI->text(), numberInWidth(elems.roi[i], 5));
        QCOMPARE(row->NROI->text(), numberInWidth(elems.nroi[i], 5));
    }
    QVERIFY(elems.dMut0[1] > 0.5); // the copper edge is in the spectrum
    // Correlation of the ratios with the standard ratios (all 1).
    CorrelationSums sums;
    // Each row's ratio is paired with a standard ratio of 1; the panel shows the cosine of these
    // pairs.
    for (double r : elems.dMutN)
        sums.add(r, 1.0);
    QCOMPARE(a.ElemsCorrelation->text(), fieldText(*sums.cosine()));

    // Uses the same edge energy from sElm that the panel received, so the peak and valley match
    // the panel's.
    const FeatureValue fv = analyzeFeatureValue(t, sElm.edgeEV, 1);
    QVERIFY(fv.peakE > 0);
    QCOMPARE(a.FVdM->text(), fieldText(fv.height));
    // FVdE12 shows valley minus peak, and FVE2E1 shows both energies as "(valley-peak)", for
    // example "(9000-8990)".
    QCOMPARE(a.FVdE12->text(), fieldText(fv.valleyE - fv.peakE));
    QCOMPARE(a.FVE2E1->text(), QStringLiteral("(%1-%2)").arg(fieldText(fv.valleyE), fieldText(fv.peakE)));
    QCOMPARE(a.lastFeatureValue().peakE, fv.peakE);

    // Editing a row's dE analyses the kept spectrum again.
    a.lcfRefs()[0]->DeltaE->setText("1.5");
    // Finishing the edit of a row's dE re-sends all five kinds for the kept spectrum, so five
    // answers are pending again.
    emit a.lcfRefs()[0]->DeltaE->editingFinished();
    QCOMPARE(a.pending(), 5);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
    // Recomputed because the row's new dE changes the fitted amounts; the first run's figures
    // would no longer match.
    engine.analyzeSpectrum0(a.lcfTarget(t), a.lcfRefInputs(), false, 8870, 9150, sElm);
    QCOMPARE(a.lcfRefs()[0]->T->text(), fieldText(engine.lastResults().amounts[0]));
}

// Each row feeds a sequence of hand-made answers to a panel waiting on three kinds. It gives how
// many times finished is emitted and how many answers are still pending afterwards.
void TestAnalyzer::countDown_data()
{
    // Answers in order: a kind letter (L fit, D edge, R residual absorption,
    // E elements, F features) of the awaited exchange, "-" before it for the
    // exchange sent before, "+" for the same exchange number in another run.
    QTest::addColumn<QString>("answers");
    // Times finished is emitted for the whole sequence; it is 0 or 1.
    QTest::addColumn<int>("finished");
    // Answers still awaited afterwards: 3 means nothing counted, and 0 means all three kinds
    // arrived.
    QTest::addColumn<int>("pending");
    QTest::newRow("three kinds") << "L D R" << 1 << 0;
    QTest::newRow("in any order") << "R L D" << 1 << 0;
    QTest::newRow("two of three") << "L R" << 0 << 1;
    // A repeated L counts once, so R is still awaited: pending 1 and no finished.
    QTest::newRow("repeated answer") << "L L D" << 0 << 1;
    // Finished fires once, when the third distinct kind arrives; the later L and R repeats neither
    // count nor fire it again.
    QTest::newRow("late repeat after the last") << "L D R L R" << 1 << 0;
    QTest::newRow("stale answers of the exchange before") << "-L -D -R" << 0 << 3;
    QTest::newRow("stale among awaited") << "L -D D -R R" << 1 << 0;
    QTest::newRow("answer of another run") << "+L +D +R" << 0 << 3;
    // E and F were not asked for, since only L, D and R are checked, so all three stay pending.
    QTest::newRow("kinds not asked for") << "E F" << 0 << 3;
}

// Sends two spectra so that the earlier exchange number is kept to forge stale answers. The test
// then replays one row's answers straight into the answer slots and checks the count.
void TestAnalyzer::countDown()
{
    QFETCH(QString, answers);
    QFETCH(int, finished);
    QFETCH(int, pending);
    Analyzer a;
    for (QCheckBox *kind : {a.Sel2DAMLCFA, a.Sel2DADEdgeA, a.Sel2DARAA})
        kind->setChecked(true);
    XafsSpectrum s = mixture(0.5, 0.5);
    a.analyzeSpectrum(s, SuggestElm());
    // The first spectrum's exchange number, used for "-" answers; the second spectrum replaces it
    // as the awaited one.
    const quint64 before = a.awaitedPoint();
    a.analyzeSpectrum(s, SuggestElm());
    // The second send resets the count to the three checked kinds; answers owed to the first are
    // not added to it.
    QCOMPARE(a.pending(), 3);
    QVERIFY(a.awaitedPoint() > before);

    // Answers made here; the worker's own are still queued and never reach the panel.
    QSignalSpy done(&a, &Analyzer::finished);
    for (const QString &answer : answers.split(u' ')) {
        // Each answer starts as the awaited run and point. "-" moves it back to the replaced
        // exchange, and "+" moves it to the next run number, which the panel is not awaiting.
        RequestTag tag{a.awaitedRun(), a.awaitedPoint(), AnalysisKind::Lcf};
        if (answer.startsWith(u'-'))
            tag.point = before;
        if (answer.startsWith(u'+'))
            tag.run += 1;
        // The kind letter is the last character, after any "-" or "+" prefix; any letter other
        // than L, D, R or E maps to the feature-value kind.
        const QChar kind = answer.back();
        tag.kind = kind == u'L'   ? AnalysisKind::Lcf
            : kind == u'D'        ? AnalysisKind::DEdge
            : kind == u'R'        ? AnalysisKind::Ra
            : kind == u'E'        ? AnalysisKind::Elems
                                  : AnalysisKind::Fv;
        // Element and feature answers come through slots of their own; fit, edge and residual
        // answers share analyze2DFinished.
        if (kind == u'E')
            a.analyze2DElemsFinished(AnalyzeResults(), tag);
        else if (kind == u'F')
            a.analyze2DFVFinished(FeatureValue(), tag);
        else
            a.analyze2DFinished(AnalyzeResults(), tag);
    }
    QCOMPARE(done.size(), finished);
    QCOMPARE(a.pending(), pending);
}

// Fills a fit and a feature-value result once with the replaced exchange's tag and once with the
// current one. Only the current tag may change the fields.
void TestAnalyzer::staleAnswersShowNothing()
{
    Analyzer a;
    a.Sel2DAMLCFA->setChecked(true);
    a.Sel2DAFVA->setChecked(true);
    XafsSpectrum s = mixture(0.5, 0.5);
    // The first spectrum's exchange becomes stale as soon as the second one is sent.
    a.analyzeSpectrum(s, SuggestElm());
    const RequestTag old{a.awaitedRun(), a.awaitedPoint(), AnalysisKind::Lcf};
    a.analyzeSpectrum(s, SuggestElm());
    const RequestTag now{a.awaitedRun(), a.awaitedPoint(), AnalysisKind::Lcf};

    AnalyzeResults r;
    r.lcfFitted = true;
    r.fractions = {0.25};
    r.amounts = {0.5};
    r.fitRows = {1};
    // Height 2, with the peak at 8990 and the valley at 9000, as the "(9000-8990)" text shows.
    FeatureValue fv{2, 8990, 9000};
    // The notice and both answers carry the stale tag, so the fields keep their initial texts
    // ("0.0" for the figures, empty for the row) and lastResults stays empty.
    a.noticedNewZ(7, old);
    a.analyze2DFinished(r, old);
    a.analyze2DFVFinished(fv, {old.run, old.point, AnalysisKind::Fv});
    QCOMPARE(a.DispZansa->text(), "0.0");
    QCOMPARE(a.lcfRefs()[1]->R->text(), QString());
    QCOMPARE(a.FVdM->text(), "0.0");
    QCOMPARE(a.lastResults().fractions, QList<double>());

    a.noticedNewZ(7, now);
    // fitRows {1} sends the single fraction 0.25 to row 1, shown as "25.00", with its amount 0.5
    // in T.
    a.analyze2DFinished(r, now);
    a.analyze2DFVFinished(fv, {now.run, now.point, AnalysisKind::Fv});
    QCOMPARE(a.DispZansa->text(), "7");
    QCOMPARE(a.lcfRefs()[1]->R->text(), "25.00");
    QCOMPARE(a.lcfRefs()[1]->T->text(), "0.5");
    QCOMPARE(a.FVdM->text(), "2");
    QCOMPARE(a.FVE2E1->text(), "(9000-8990)");
    // A notice after its answer is no longer awaited.
    a.noticedNewZ(8, now);
    QCOMPARE(a.DispZansa->text(), "7");
}

// Checks that an answer without a fit clears the residual, the row figures and the fitted curve,
// instead of leaving the previous spectrum's values on show.
void TestAnalyzer::spectrumWithoutFitShowsNoEarlierFit()
{
    Analyzer a;
    a.Sel2DAMLCFA->setChecked(true);
    a.Sel2DADEdgeA->setChecked(true);
    XafsSpectrum s = mixture(0.5, 0.5);
    a.analyzeSpectrum(s, SuggestElm());
    const RequestTag first{a.awaitedRun(), a.awaitedPoint(), AnalysisKind::Lcf};
    AnalyzeResults fit;
    fit.lcfFitted = true;
    fit.z = 7;
    fit.fractions = {0.25};
    fit.amounts = {0.5};
    fit.fitRows = {1};
    fit.fitCurve = s;
    // The residual is shown from the noticedNewZ notice of the awaited exchange; the LCF answer
    // then fills the rows and the curve.
    a.noticedNewZ(7, first);
    a.analyze2DFinished(fit, first);
    // The edge answer of the same spectrum leaves the fit on show.
    a.analyze2DFinished(AnalyzeResults(), {first.run, first.point, AnalysisKind::DEdge});
    QCOMPARE(a.DispZansa->text(), "7");
    QCOMPARE(a.lcfRefs()[1]->R->text(), "25.00");
    QCOMPARE(a.fitted().points, fit.fitCurve.points);

    // The next spectrum has no edge jump: nothing is fitted to it, and the
    // last spectrum's figures are not shown as its own.
    a.analyzeSpectrum(s, SuggestElm());
    const RequestTag next{a.awaitedRun(), a.awaitedPoint(), AnalysisKind::Lcf};
    // lcfFitted stays false by default, so the panel writes zeros into the row (" 0.00" in R) but
    // empties the residual and drops the fitted curve.
    AnalyzeResults none;
    none.fractions = QList<double>(4, 0.0);
    none.amounts = none.fractions;
    none.fitRows = {1};
    a.analyze2DFinished(none, next);
    QCOMPARE(a.DispZansa->text(), QString());
    QCOMPARE(a.lcfRefs()[1]->R->text(), " 0.00");
    QCOMPARE(a.lcfRefs()[1]->T->text(), fieldText(0.0));
    QVERIFY(a.fitted().points.isEmpty());
}

// The edge ratio is changed once through its gate, as a script command would do, and once by
// typing and finishing the edit.
void TestAnalyzer::dEdgeFollowsItsSettings_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("ratio by command") << "command";
    QTest::newRow("ratio typed") << "typed";
}

// Works out the expected shift at ratios 0.5 and 0.3 locally, then checks that changing the ratio
// makes the panel analyse the kept spectrum again and show the 0.3 figure.
void TestAnalyzer::dEdgeFollowsItsSettings()
{
    QFETCH(QString, change);
    Analyzer a;
    a.Sel2DADEdgeA->setChecked(true);
    SuggestElm sElm;
    const XafsSpectrum t = mixture(0.3, 0.7, sElm);
    QSignalSpy finished(&a, &Analyzer::finished);
    a.analyzeAndShowSpectrum(t, sElm);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    AnalyzeProc engine;
    engine.analyzeSpectrumDEdge0(t, sElm, true, 0.5, XafsSpectrum(), 10, 1, 0.1);
    const QString atHalf = fieldText(engine.lastResults().dEdge);
    QCOMPARE(a.DispDEdge->text(), atHalf);
    engine.analyzeSpectrumDEdge0(t, sElm, true, 0.3, XafsSpectrum(), 10, 1, 0.1);
    const QString atThreeTenths = fieldText(engine.lastResults().dEdge);
    // If both ratios gave the same text, the final comparison would pass without any new analysis.
    QVERIFY(atThreeTenths != atHalf);

    // The field showed the old ratio's shift until the cursor moved.
    if (change == u"typed") {
        a.DEdgeMidRatio->setText(QStringLiteral("0.3"));
        emit a.DEdgeMidRatio->editingFinished();
    } else {
        // offer returns true when the gate accepts the text, and accepting it starts the same new
        // analysis as a typed edit.
        QVERIFY(ValueGate::of(a.DEdgeMidRatio)->offer(QStringLiteral("0.3")));
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
    QCOMPARE(a.DispDEdge->text(), atThreeTenths);
    // The ratio in force offered again asks nothing anew.
    ValueGate::of(a.DEdgeMidRatio)->offer(a.DEdgeMidRatio->text());
    QCOMPARE(a.pending(), 0);
}

// The shift is shown only from a noticedNewDEdge carrying the awaited tag; an edge answer with no
// such notice first leaves the field empty.
void TestAnalyzer::spectrumWithoutEdgeShiftShowsNoEarlierShift()
{
    Analyzer a;
    a.Sel2DADEdgeA->setChecked(true);
    XafsSpectrum s = mixture(0.5, 0.5);
    a.analyzeSpectrum(s, SuggestElm());
    const RequestTag first{a.awaitedRun(), a.awaitedPoint(), AnalysisKind::DEdge};
    a.noticedNewDEdge(2.5, first);
    a.analyze2DFinished(AnalyzeResults(), first);
    QCOMPARE(a.DispDEdge->text(), "2.5");

    // The next spectrum's search finds nothing: no newDEdge before its answer.
    a.analyzeSpectrum(s, SuggestElm());
    a.analyze2DFinished(AnalyzeResults(), {a.awaitedRun(), a.awaitedPoint(), AnalysisKind::DEdge});
    QCOMPARE(a.DispDEdge->text(), QString());
}

// Checking the processing choice clears Sel2DA. Without it a spectrum sends no request and leaves
// nothing pending, but the suggested element is still recorded in curSElm.
void TestAnalyzer::nothingSentWithoutAnalysisMode()
{
    Analyzer a;
    a.Sel2DAMLCFA->setChecked(true);
    QSignalSpy sent(&a, &Analyzer::analyzeSpectrum0);
    XafsSpectrum s = mixture(0.5, 0.5);
    SuggestElm nickel;
    nickel.z = 28;
    a.SelZZImgProc2_ProcMaps->setChecked(true); // unchecks "Sel2DA"
    QVERIFY(!a.Sel2DA->isChecked());
    a.analyzeSpectrum(s, nickel);
    QCOMPARE(sent.size(), 0);
    QCOMPARE(a.pending(), 0);
    QCOMPARE(a.curSElm.z, 28);
}

// Checks that a run keeps the rows, kinds and element list in force when it starts: edits during
// the run change neither its requests nor its element rows, and take effect after it ends.
void TestAnalyzer::runKeepsItsSetup()
{
    Analyzer a;
    a.setLCFStd(0, true, 0, m_refA, "");
    a.setLCFStd(1, true, 0, m_refB, "");
    a.Sel2DAMLCFA->setChecked(true);
    a.Sel2DAElemA->setChecked(true);
    a.setTargetElements("Fe Cu");
    const QList<ElemCtrl *> rowsAtStart = a.elems();
    QSignalSpy fits(&a, &Analyzer::analyzeSpectrum0);
    QSignalSpy elemRequests(&a, &Analyzer::analyzeSpectrumElems0);
    QSignalSpy edges(&a, &Analyzer::analyzeSpectrumDEdge0);
    XafsSpectrum s = mixture(0.5, 0.5);

    // Turning continuous access on and then calling initAnalyzeSpectrum starts a run and records
    // its setup; runSetup() reports the kinds running in it.
    a.setContAccess(true);
    a.initAnalyzeSpectrum();
    QCOMPARE(a.runSetup().runningKinds(), (QList<AnalysisKind>{AnalysisKind::Lcf, AnalysisKind::Elems}));
    // Edits during the run.
    a.lcfRefs()[1]->XFS->setUse(false);
    a.addNewRef();
    a.Sel2DADEdgeA->setChecked(true);
    a.Sel2DAElemA->setChecked(false);
    a.setTargetElements("Zn");
    a.SelZZImgProc2_ProcMaps->setChecked(true);
    QCOMPARE(a.elems(), rowsAtStart); // not rebuilt while the run records into them

    // The first spectrum of the run is numbered run 1 and sends only the kinds recorded at the
    // start: one fit and one element request, and no edge request even though dEdge is checked by
    // now.
    a.analyzeSpectrum(s, SuggestElm());
    QCOMPARE(a.awaitedRun(), quint64(1));
    QCOMPARE(fits.size(), 1);
    QCOMPARE(elemRequests.size(), 1);
    QCOMPARE(edges.size(), 0);
    const auto refs = fits.at(0).at(1).value<QList<LCFRefInput>>();
    // Four references rather than five: the row added during the run is not sent. Row 1 is still
    // used even though it was switched off after the start, and row 2 has no file.
    QCOMPARE(refs.size(), 4);
    QVERIFY(refs[0].use && refs[1].use && !refs[2].use);
    // The element request still carries the two rows (Fe, Cu) from the start, not the Zn list set
    // during the run.
    QCOMPARE(elemRequests.at(0).at(1).value<QList<ElemRowConds>>().size(), 2);
    // Two answers pending, one for each kind recorded for the run.
    QCOMPARE(a.pending(), 2);

    // Answers of the run show only the residual figure; a dE edit starts no exchange.
    const RequestTag tag{a.awaitedRun(), a.awaitedPoint(), AnalysisKind::Lcf};
    AnalyzeResults r;
    r.lcfFitted = true;
    r.fractions = {0.4, 0.6};
    r.amounts = {0.4, 0.6};
    r.fitRows = {0, 1};
    a.noticedNewZ(0.125, tag);
    a.analyze2DFinished(r, tag);
    // During a run the awaited notice shows only the residual; the fractions do not reach the
    // rows' R fields.
    QCOMPARE(a.DispZansa->text(), "0.125");
    QCOMPARE(a.lcfRefs()[0]->R->text(), QString());
    // A dE change during a run neither re-sends nor renumbers the exchange.
    emit a.lcfRefs()[0]->newDeltaE();
    QCOMPARE(fits.size(), 1);
    QCOMPARE(a.awaitedPoint(), tag.point);

    // The end of the run: its late answer counts for nothing, the element list is built.
    QSignalSpy done(&a, &Analyzer::finished);
    // Ending the run makes its late answer count for nothing, and the element list deferred during
    // the run (Zn-K) is built now.
    a.setContAccess(false);
    a.analyze2DElemsFinished(AnalyzeResults(), {tag.run, tag.point, AnalysisKind::Elems});
    QCOMPARE(done.size(), 0);
    QCOMPARE(a.elems().size(), 1);
    QCOMPARE(a.elems()[0]->Name->text(), "Zn-K");
    // The next run has a number of its own.
    a.setContAccess(true);
    // A new run takes the kinds checked at its start, so dEdge replaces the elements now
    // unchecked.
    a.initAnalyzeSpectrum();
    a.analyzeSpectrum(s, SuggestElm());
    QCOMPARE(a.awaitedRun(), quint64(2));
    QCOMPARE(a.runSetup().runningKinds(), (QList<AnalysisKind>{AnalysisKind::Lcf, AnalysisKind::DEdge}));
    a.setContAccess(false);
}

// With no kind checked, a single spectrum gets no finished signal at all, while a point of a run
// still completes, though only later from the event loop.
void TestAnalyzer::runPointWithoutKindsCompletes()
{
    Analyzer a;
    QSignalSpy done(&a, &Analyzer::finished);
    XafsSpectrum s = mixture(0.5, 0.5);
    a.analyzeSpectrum(s, SuggestElm()); // a single spectrum asking nothing gets no answer
    QCoreApplication::processEvents();
    QCOMPARE(done.size(), 0);
    a.setContAccess(true);
    a.initAnalyzeSpectrum();
    a.analyzeSpectrum(s, SuggestElm());
    // Nothing is emitted inside analyzeSpectrum itself; QTRY_COMPARE then runs the event loop
    // until the queued finished arrives.
    QCOMPARE(done.size(), 0); // not inside the caller's call
    QTRY_COMPARE(done.size(), 1);
    a.setContAccess(false);
}

// Each row names an action done to a new panel and the key, read by named(), of the map that
// currentResultMap must then return.
void TestAnalyzer::currentResultMap_data()
{
    QTest::addColumn<Action>("act");
    QTest::addColumn<QString>("map");
    QTest::newRow("at start") << Action([](Analyzer &) {}) << "dEdge";
    QTest::newRow("Zansa") << Action([](Analyzer &a) { a.ShowZ->setChecked(true); }) << "zansa";
    // A row's Show button selects its maps[0] (dMut). With SelRatio also checked, it selects
    // maps[1].
    QTest::newRow("row 1, dMut") << Action([](Analyzer &a) { a.lcfRefs()[1]->Show->setChecked(true); }) << "row 1/0";
    QTest::newRow("row 2, ratio") << Action([](Analyzer &a) {
        a.lcfRefs()[2]->Show->setChecked(true);
        a.SelRatio->setChecked(true);
    }) << "row 2/1";
    // The dMut, rest and ratio displays give no map until their map holds data; giveData supplies
    // that data in the "with data" rows.
    QTest::newRow("dmut without data") << Action([](Analyzer &a) { a.ShowDMuT->setChecked(true); }) << "null";
    QTest::newRow("dmut with data") << Action([](Analyzer &a) {
        giveData(a.dMutMap);
        a.ShowDMuT->setChecked(true);
    }) << "dMut";
    QTest::newRow("rest with data") << Action([](Analyzer &a) {
        giveData(a.restMap);
        a.ShowRest->setChecked(true);
    }) << "rest";
    QTest::newRow("ratio without data") << Action([](Analyzer &a) { a.ShowRatio->setChecked(true); }) << "null";
    QTest::newRow("ratio with data") << Action([](Analyzer &a) {
        giveData(a.ratioMap);
        a.ShowRatio->setChecked(true);
    }) << "ratio";
    // With no element rows there is no map to show, even though the element display is chosen.
    QTest::newRow("elements, no rows") << Action([](Analyzer &a) { a.ShowResElemsA->setChecked(true); }) << "null";
    QTest::newRow("elements, first row") << Action([](Analyzer &a) {
        a.setTargetElements("Fe Ni");
        a.ShowResElemsA->setChecked(true);
    }) << "elem 0/0";
    QTest::newRow("elements, shown row, N") << Action([](Analyzer &a) {
        a.setTargetElements("Fe Ni");
        a.elemsSelectShow("Ni-K");
        // Display mode 1 selects the shown row's resMaps[1].
        a.elemsSelectDispMode(1);
        a.ShowResElemsA->setChecked(true);
    }) << "elem 1/1";
    // Modes 2 and 3 are the shared correlation maps; modes 4 to 8 select resMaps[2] to resMaps[6]
    // of the shown row, that is resMaps[mode - 2]. Here "1" chooses the row by its index, which is
    // the same row as "Ni-K".
    for (const auto &[mode, map] : {std::pair{2, "elemsCor"}, {3, "elemsCorTh"}, {4, "elem 1/2"}, {5, "elem 1/3"},
                                     {6, "elem 1/4"}, {7, "elem 1/5"}, {8, "elem 1/6"}}) {
        QTest::newRow(qPrintable(QStringLiteral("elements, mode %1").arg(mode))) << Action([mode](Analyzer &a) {
            a.setTargetElements("Fe Ni");
            a.elemsSelectShow("1");
            a.elemsSelectDispMode(mode);
            a.ShowResElemsA->setChecked(true);
        }) << map;
    }
    QTest::newRow("sum up") << Action([](Analyzer &a) { a.SelZZImgProc1_SumUp->setChecked(true); }) << "sumUp";
    QTest::newRow("processing, processed") << Action([](Analyzer &a) {
        a.SelZZImgProc2_ProcMaps->setChecked(true);
    }) << "processed";
    QTest::newRow("processing, map 2") << Action([](Analyzer &a) {
        a.SelZZImgProc2_ProcMaps->setChecked(true);
        a.ShowMap2->setChecked(true);
    }) << "map2";
    QTest::newRow("processing, nothing shown") << Action([](Analyzer &a) {
        a.ShowZ->setChecked(true);
        // The display radios form an exclusive group: loosen it to clear them all.
        a.ShowProcessedMap->group()->setExclusive(false);
        a.ShowProcessedMap->setAutoExclusive(false);
        a.ShowProcessedMap->setChecked(false);
        // With no processing display radio checked, the choice falls back to the analysis display
        // chosen before it, here Zansa.
        a.SelZZImgProc2_ProcMaps->setChecked(true);
    }) << "zansa";
    // The fifth row's Show button gets id 4, the id selectImage gives dEdge, yet checking it still
    // selects the row's own map.
    QTest::newRow("fifth row, numbered like dEdge") << Action([](Analyzer &a) {
        a.addNewRef();
        a.lcfRefs()[4]->Show->setChecked(true);
    }) << "row 4/0";
    QTest::newRow("fifth row, dEdge checked") << Action([](Analyzer &a) {
        a.addNewRef();
        a.lcfRefs()[4]->Show->setChecked(true);
        a.ShowDEdge->setChecked(true);
    }) << "dEdge";
    // Eight rows use ids 0 to 7; the dMut display still gives no map while its map holds no data.
    QTest::newRow("eight rows, dmut without data") << Action([](Analyzer &a) {
        for (int i = 0; i < 4; ++i)
            a.addNewRef();
        a.ShowDMuT->setChecked(true);
    }) << "null";
}

// A new panel for each row, so no earlier row's selection leaks into the next.
void TestAnalyzer::currentResultMap()
{
    QFETCH(Action, act);
    QFETCH(QString, map);
    Analyzer a;
    act(a);
    QCOMPARE(a.currentResultMap(), named(a, map));
}

// Each row gives how many LCF rows the panel has, the id passed to selectImage and the button that
// must end up checked.
void TestAnalyzer::selectImage_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("checked");
    // Ids 0 to 3 are the four initial rows; 4 is dEdge, 5 is Zansa and 10 is sum up.
    QTest::newRow("row 0") << 4 << 0 << "row 0";
    QTest::newRow("row 3") << 4 << 3 << "row 3";
    QTest::newRow("dEdge") << 4 << 4 << "ShowDEdge";
    QTest::newRow("Zansa") << 4 << 5 << "ShowZ";
    QTest::newRow("sum up") << 4 << 10 << "SelZZImgProc1_SumUp";
    // Adding a fifth row leaves id 4 as dEdge.
    QTest::newRow("4 with a fifth row is still dEdge") << 5 << 4 << "ShowDEdge";
    // Id 8 is the rest display once eight rows hold ids 0 to 7.
    QTest::newRow("rest with eight rows") << 8 << 8 << "ShowRest";
    QTest::newRow("row 11 of twelve") << 12 << 11 << "row 11";
    // An id that selects nothing, like 11 with four rows or -1, leaves the dEdge selection made
    // beforehand.
    QTest::newRow("no such number") << 4 << 11 << "ShowDEdge";
    QTest::newRow("negative") << 4 << -1 << "ShowDEdge";
}

// dEdge is checked before the spy, so the one changedSelection counted, which every row expects,
// comes from selectImage alone, including for ids that select nothing.
void TestAnalyzer::selectImage()
{
    QFETCH(int, rows);
    QFETCH(int, id);
    QFETCH(QString, checked);
    Analyzer a;
    while (a.lcfRefs().size() < rows)
        a.addNewRef();
    a.ShowDEdge->setChecked(true);
    QSignalSpy changed(&a, &Analyzer::changedSelection);
    a.selectImage(id);
    QCOMPARE(changed.size(), 1);
    // "row N" is read from the fifth character on; for example, "row 11" gives lcfRefs()[11].
    QAbstractButton *expected = checked.startsWith(u"row") ? a.lcfRefs()[checked.mid(4).toInt()]->Show
                                                           : a.findChild<QAbstractButton *>(checked);
    QVERIFY(expected->isChecked());
}

// Checks which maps take the dMut scale, which take the ratio scale and which keep their own, and
// how many selection changes each setter emits.
void TestAnalyzer::colorScales()
{
    Analyzer a;
    a.setTargetElements("Fe Ni");
    a.RatioScaleMin->setText("0.2");
    a.RatioScaleMax->setText("0.8");
    a.UpperLimitV->setText("5");
    // The change emitted here comes before the spy exists, so it is not counted below.
    a.UseUpperLimit->setChecked(true); // pushes once
    QSignalSpy changed(&a, &Analyzer::changedSelection);
    a.setDMutScaleMax(2.5);
    QCOMPARE(a.DMutScaleMax->text(), "2.5");
    QCOMPARE(changed.size(), 1);
    // setFixedScale adds two changes, for three in all with the one from setDMutScaleMax.
    a.setFixedScale(true); // toggles, pushes, and pushes again
    QCOMPARE(changed.size(), 3);

    QList<Analyzed2DRes *> dMutPair{&a.zansaMap, &a.dEdgeMap, &a.dMutMap, &a.restMap};
    QList<Analyzed2DRes *> ratioPair{&a.ratioMap};
    for (LCFReference *row : a.lcfRefs()) {
        dMutPair << row->maps[0];
        ratioPair << row->maps[1];
    }
    for (ElemCtrl *row : a.elems())
        dMutPair << row->resMaps;
    // Four own maps, the maps[0] of each of the four LCF rows, and seven resMaps for each of the
    // two element rows (Fe, Ni).
    QCOMPARE(dMutPair.size(), 4 + 4 + 14);
    for (const Analyzed2DRes *m : dMutPair) {
        // The fixed dMut scale runs from 0 (the default minimum) to 2.5, with the upper limit 5
        // applied.
        QVERIFY2(m->fixedScale() && m->scaleMin() == 0 && m->scaleMax() == 2.5, qPrintable(m->name()));
        QVERIFY(m->useUpperLimit() && m->upperLimit() == 5);
    }
    for (const Analyzed2DRes *m : ratioPair)
        QVERIFY2(m->fixedScale() && m->scaleMin() == 0.2 && m->scaleMax() == 0.8, qPrintable(m->name()));
    // The correlation, feature, sum-up, processed and shift maps keep a free scale and no upper
    // limit.
    for (const Analyzed2DRes *m : {&a.elemsCorMap, &a.elemsCorThMap, &a.fvMap, &a.sumUpMap, &a.processedMap,
                                   &a.eShiftMap1, &a.eShiftMap2})
        QVERIFY2(!m->fixedScale() && !m->useUpperLimit(), qPrintable(m->name()));
    // Fields that are no numbers count 0.
    a.DMutScaleMin->setText("low");
    // A text that is not a number is taken as 0, both in the maps and in the value dMutScaleMin()
    // reports.
    emit a.DMutScaleMin->editingFinished();
    QCOMPARE(a.dEdgeMap.scaleMin(), 0.0);
    QCOMPARE(a.dMutScaleMin(), 0.0);
}

// Checks what one more LCF row adds: a labelled, unused row with the next button id and its
// spectrum on the plot, and 22 pixels of height up to a screen-based limit.
void TestAnalyzer::addRefGrowsThePanel()
{
    Analyzer a;
    a.resize(a.width(), 400);
    QSignalSpy changed(&a, &Analyzer::changedSelection);
    a.AddRef->click();
    QCOMPARE(a.lcfRefs().size(), 5);
    LCFReference *row = a.lcfRefs().last();
    QCOMPARE(row->XFS->Select->text(), "Select Ref5");
    QVERIFY(!row->XFS->Use->isChecked());
    // Each added row grows the panel by 22 pixels.
    QCOMPARE(a.height(), 400 + 22);
    QCOMPARE(row->Show->group()->id(row->Show), 4);
    // The new row is itself the spectrum appended to the plot's list.
    QCOMPARE(a.spektrane()->allSpectra().last(), static_cast<const XafsSpectrum *>(row));
    row->Show->click();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(a.currentResultMap(), row->maps[0]);
    // Not past the screen's bottom, with room for a title bar: there the rows scroll.
    const int room = a.screen()->availableGeometry().height() - 40;
    a.resize(a.width(), room - 10);
    a.AddRef->click();
    QCOMPARE(a.height(), room);
    a.AddRef->click();
    QCOMPARE(a.height(), room);
}

// Each kind switched on emits minimizeMe once and shows its parameter section; switching one off
// hides it again, and minimizeUi shrinks an oversized panel.
void TestAnalyzer::sectionsShrinkThePanel()
{
    Analyzer a;
    QSignalSpy shrink(&a, &Analyzer::minimizeMe);
    a.Sel2DADEdgeA->setChecked(true);
    a.Sel2DAElemA->setChecked(true);
    a.Sel2DAMLCFA->setChecked(true);
    QCOMPARE(shrink.size(), 3);
    QVERIFY(!a.TwoDA_1_DEdge_Params2->isHidden());
    QVERIFY(!a.TwoDA_3_ElemA_Params1->isHidden());
    a.Sel2DADEdgeA->setChecked(false);
    QVERIFY(a.TwoDA_1_DEdge_Params1->isHidden());
    a.selectAnalysisMode(3);
    QVERIFY(!a.ZZ_ImgProc1_Params2->isHidden());
    a.resize(2000, 2000);
    // After the 2000 by 2000 resize, both sides must come out smaller.
    a.minimizeUi();
    QVERIFY(a.width() < 2000 && a.height() < 2000);
}

// Each row gives a mode number and the buttons it must leave checked and unchecked on a new panel.
void TestAnalyzer::selectAnalysisMode_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QStringList>("unchecked");
    QTest::newRow("0 LCF") << 0 << QStringList{"Sel2DA", "Sel2DAMLCFA", "ShowDEdge"}
                           << QStringList{"Sel2DARAA", "Sel2DAElemA", "Sel2DADEdgeA"};
    QTest::newRow("1 RA") << 1 << QStringList{"Sel2DA", "Sel2DARAA"} << QStringList{"Sel2DAMLCFA"};
    QTest::newRow("2 elements") << 2 << QStringList{"Sel2DA", "Sel2DAElemA"} << QStringList{"Sel2DAMLCFA"};
    QTest::newRow("3 sum up") << 3 << QStringList{"SelZZImgProc1_SumUp", "Sel2DA"} << QStringList{"ShowDEdge"};
    // Mode 4, processing, is the only mode that clears Sel2DA.
    QTest::newRow("4 processing") << 4 << QStringList{"SelZZImgProc2_ProcMaps"} << QStringList{"Sel2DA"};
    QTest::newRow("5 dEdge") << 5 << QStringList{"Sel2DA", "Sel2DADEdgeA"} << QStringList{"Sel2DAMLCFA"};
    // Mode 6 selects no analysis kind and leaves dEdge as the display.
    QTest::newRow("6 nothing") << 6 << QStringList{"Sel2DA", "ShowDEdge"}
                               << QStringList{"Sel2DAMLCFA", "Sel2DARAA", "Sel2DAElemA", "Sel2DADEdgeA"};
}

void TestAnalyzer::selectAnalysisMode()
{
    QFETCH(int, type);
    QFETCH(QStringList, checked);
    QFETCH(QStringList, unchecked);
    Analyzer a;
    a.selectAnalysisMode(type);
    for (const QString &name : checked)
        QVERIFY2(a.findChild<QAbstractButton *>(name)->isChecked(), qPrintable(name));
    for (const QString &name : unchecked)
        QVERIFY2(!a.findChild<QAbstractButton *>(name)->isChecked(), qPrintable(name));
}

// Checks how the script setters map numbers onto the buttons. setImageType is inverted (0 gives
// imageType 1, 1 gives 0). A setDEdgeCompTarget value with no button, such as 7, keeps the current
// one. setLCFRange writes 1e6 as "1e+06".
void TestAnalyzer::smallSetters()
{
    Analyzer a;
    a.setLCFMode(1);
    QVERIFY(a.MLCF->isChecked());
    a.setLCFMode(2);
    QVERIFY(!a.MLCF->isChecked());
    a.setSubMode(0, 4, true);
    QVERIFY(a.Sel2DAFVA->isChecked());
    // After setSubMode(1, 0, true), the following setSubMode(0, 5, true) leaves the dEdge kind
    // unchecked.
    a.setSubMode(1, 0, true);
    a.setSubMode(0, 5, true);
    QVERIFY(!a.Sel2DADEdgeA->isChecked());
    a.setImageType(0);
    QCOMPARE(a.imageType(), 1);
    a.setImageType(1);
    QCOMPARE(a.imageType(), 0);
    a.setDEdgeSelectMode(1);
    QVERIFY(a.DEdgeCompWith->isChecked() && !a.DEdgeMidPoint->isChecked());
    a.setDEdgeCompTarget(1);
    QVERIFY(a.DEdgeCWStep->isChecked() && !a.DEdgeCWFile->isChecked());
    a.setDEdgeCompTarget(7);
    QVERIFY(a.DEdgeCWStep->isChecked());
    a.setMainMode(1);
    QVERIFY(!a.Sel2DA->isChecked());
    a.setLCFRange(8900.5, 1e6);
    QCOMPARE(a.LCFRange1->text(), "8900.5");
    QCOMPARE(a.LCFRange2->text(), "1e+06");
    a.setRaEnergy(8100);
    a.setRaFactor(0.5);
    QCOMPARE(a.raAtEV(), 8100.0);
    QCOMPARE(a.raFactor(), 0.5);
    a.setLCFStd(9, true, 0, m_refA, ""); // no such row: nothing
    QVERIFY(!a.lcfRefs()[0]->XFS->fileChosen);
    a.setNormalize(false);
    QVERIFY(!a.spektrane()->Normalized->isChecked());
    a.setEnergyCorrection(false);
    QVERIFY(!a.spektrane()->ECorrect->isChecked());
}

// Each row types a value into a field and gives the request it feeds, the index of the signal
// argument that carries it and the number expected there.
void TestAnalyzer::singleSpectrumReadsValuesInForce_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("argument");
    QTest::addColumn<double>("expected");
    QTest::newRow("mid-point ratio") << "DEdgeMidRatio" << "0.3" << "dEdge" << 3 << 0.3;
    // The full range typed is sent as half a range each way: 30 eV becomes 15.
    QTest::newRow("comparison range") << "DEdgeCWFullRangeEV" << "30" << "dEdge" << 5 << 15.0; // half each way
    QTest::newRow("comparison step") << "DEdgeCWInitDEeV" << "2" << "dEdge" << 6 << 2.0;
    QTest::newRow("comparison least step") << "DEdgeCWMinDEeV" << "0.05" << "dEdge" << 7 << 0.05;
    QTest::newRow("RA factor") << "RAFactor" << "0.5" << "ra" << 1 << 0.5;
    QTest::newRow("RA energy") << "RAAtEV" << "8000" << "ra" << 2 << 8000.0;
    QTest::newRow("FV region") << "FVElimReg" << "2.5" << "fv" << 2 << 2.5;
}

// Checks that a single spectrum uses the value just typed, that a run uses the value in force at
// its start, and that a change of dEdge method counts at once.
void TestAnalyzer::singleSpectrumReadsValuesInForce()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, request);
    QFETCH(int, argument);
    QFETCH(double, expected);
    Analyzer a;
    for (QCheckBox *kind : {a.Sel2DADEdgeA, a.Sel2DARAA, a.Sel2DAFVA})
        kind->setChecked(true);
    QSignalSpy dEdge(&a, &Analyzer::analyzeSpectrumDEdge0);
    QSignalSpy ra(&a, &Analyzer::analyzeSpectrumRA);
    QSignalSpy fv(&a, &Analyzer::analyzeSpectrumFV);
    QSignalSpy &sent = request == u"dEdge" ? dEdge : request == u"ra" ? ra : fv;
    XafsSpectrum s = mixture(0.5, 0.5);
    // A run made before the edit holds no value of its own for the spectra shown later.
    a.setContAccess(true);
    a.initAnalyzeSpectrum();
    a.setContAccess(false);

    auto *edit = a.findChild<QLineEdit *>(field);
    QVERIFY(edit);
    edit->setText(typed);
    emit edit->editingFinished();
    // The field's editingFinished is what puts the typed value in force, before this single
    // spectrum is sent.
    a.analyzeSpectrum(s, SuggestElm());
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).at(argument).toDouble(), expected);

    // A run keeps what was in force at its start.
    a.setContAccess(true);
    a.initAnalyzeSpectrum();
    // Typed during the run, 0.7 does not reach the run's request, which still carries the value
    // from its start.
    edit->setText("0.7");
    emit edit->editingFinished();
    a.analyzeSpectrum(s, SuggestElm());
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(1).at(argument).toDouble(), expected);
    a.setContAccess(false);

    // The method chosen counts at once too.
    a.DEdgeCompWith->click();
    a.analyzeSpectrum(s, SuggestElm());
    QCOMPARE(dEdge.last().at(2).toBool(), false);
}

// Step parameters that make no step spectrum are refused naming the field at
// fault, as the gates name the row's fields, and the value it holds.
void TestAnalyzer::stepSpectrumRefusalNamesTheField_data()
{
    QTest::addColumn<QString>("at");    // "DEdgeCWStepAt"
    QTest::addColumn<QString>("width"); // "DEdgeCWStepWeV"
    QTest::addColumn<QString>("step");  // "DEdgeCWStepDEeV"
    QTest::addColumn<QString>("why");
    QTest::newRow("Step dE 0") << "9000" << "300" << "0" << "Step dE is 0; the step spectrum needs it above 0";
    QTest::newRow("Step dE below 0") << "9000" << "300" << "-0.01"
                                     << "Step dE is -0.01; the step spectrum needs it above 0";
    QTest::newRow("Step SW 0") << "9000" << "0" << "0.01" << "Step SW is 0; the step spectrum needs it above 0";
    // 300 eV in steps of 1e-6 eV would give 3e8 points, over the 1e6 allowed.
    QTest::newRow("too many points") << "9000" << "300" << "1e-6"
                                     << "Step SW is 300 with Step dE 1e-06; the step spectrum would have more than "
                                        "1000000 points";
    // At 1e20 eV, adding a 1 eV step gives the same double, so the steps would vanish in rounding.
    QTest::newRow("step lost in rounding") << "1e20" << "500000" << "1"
                                           << "Step dE is 1 with Step at 1e+20; the step spectrum would lose it in "
                                              "rounding";
}

// Each field passes its own gate, but the combination makes no step spectrum. The refusal goes out
// once, on the dE field's gate, and the comparison spectrum keeps its previous points.
void TestAnalyzer::stepSpectrumRefusalNamesTheField()
{
    QFETCH(QString, at);
    QFETCH(QString, width);
    QFETCH(QString, step);
    QFETCH(QString, why);
    Analyzer a;
    // A first, valid build gives the point count the refused build must leave unchanged.
    QVERIFY(a.genDEdgeStepRef());
    const qsizetype points = a.cwRef().points.size();
    QVERIFY(offerNumber(a.DEdgeCWStepAt, at));
    QVERIFY(offerNumber(a.DEdgeCWStepWeV, width));
    QVERIFY(offerNumber(a.DEdgeCWStepDEeV, step));
    // Collects the message the refusal emits.
    const MessageCapture quiet;
    QSignalSpy told(ValueGate::on(a.DEdgeCWStepDEeV), &ValueGate::refused);
    QVERIFY(!a.genDEdgeStepRef());
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.at(0).at(0).toString(),
             "Step spectrum for dEdge not made: " + why + "; the comparison spectrum stays as it was");
    QCOMPARE(a.cwRef().points.size(), points);
}

// Checks the comparison spectrum from both sources: a step made from the form's defaults, and a
// chosen file. Refused steps, unreadable files and non-text files leave the previous spectrum in
// use.
void TestAnalyzer::comparisonSpectrum()
{
    Analyzer a;
    // The step spectrum of the form's defaults.
    QVERIFY(a.genDEdgeStepRef());
    // The defaults give a step spectrum of 30000 points named "DEdge Step".
    QCOMPARE(a.cwRef().points.size(), 30000);
    QCOMPARE(a.cwRef().name, "DEdge Step");
    // Refused parameters keep it.
    a.DEdgeCWStepDEeV->setText("0");
    MessageCapture capture;
    QVERIFY(!a.genDEdgeStepRef());
    QCOMPARE(capture.messages().size(), 1);
    QCOMPARE(a.cwRef().points.size(), 30000);

    // A file: read and marked; an unreadable one leaves the spectrum compared
    // with so far, under its own name, and says so.
    a.DEdgeCWFileSelect->load(m_refA);
    QCOMPARE(a.cwRef().points, referenceMu(0).points);
    QVERIFY(a.cwRef().dMut > 0);
    // A file that is taken marks its field with this pale background.
    QCOMPARE(a.DEdgeCWFileSelect->Selected->styleSheet(), "background-color: rgb(255, 255, 224);");
    QSignalSpy told(ValueGate::on(a.DEdgeCWFileSelect), &ValueGate::refused);
    const QString missing = m_dir.filePath("missing.dat");
    // A missing file keeps the earlier spectrum, the earlier path in the field and its mark, and
    // sends one refusal naming the path.
    a.DEdgeCWFileSelect->load(missing);
    QCOMPARE(a.cwRef().points, referenceMu(0).points);
    QCOMPARE(a.DEdgeCWFileSelect->Selected->text(), m_refA);
    QCOMPARE(a.DEdgeCWFileSelect->Selected->styleSheet(), "background-color: rgb(255, 255, 224);");
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.at(0).at(0).toString(), "Comparison spectrum for dEdge not taken: cannot read " + missing
                                              + "; the previous comparison spectrum stays in use");
    // So does an image picked by mistake, whatever lines of it read as numbers.
    const QString image = m_dir.filePath("image.tif");
    // An image whose embedded lines read as numbers is still refused as not a text file.
    QVERIFY(fixtures::writeFile(image, fixtures::tiffWithLines("8900 0.1\n9000 1.1\n9100 1.2\n")));
    a.DEdgeCWFileSelect->load(image);
    QCOMPARE(a.cwRef().points, referenceMu(0).points);
    QCOMPARE(a.DEdgeCWFileSelect->Selected->text(), m_refA);
    QCOMPARE(told.size(), 2);
    QCOMPARE(told.at(1).at(0).toString(), "Comparison spectrum for dEdge not taken: " + image
                                              + " is not a text file; the previous comparison spectrum stays in use");
    a.DEdgeCWFileSelect->load(m_refB);
    // Clear empties the comparison spectrum, and also the copy in currentSetup() that the next run
    // would take.
    a.DEdgeCWFileSelect->Clear->click();
    QVERIFY(a.cwRef().points.isEmpty());
    QVERIFY(a.currentSetup().cwRef.points.isEmpty());
}

// Queues 50 spectra with every kind checked and then deletes the panel at once; destruction must
// finish within the bound.
void TestAnalyzer::shutDownWithRequestsInFlight()
{
    // Requests still queued for the worker are dropped; nothing hangs or leaks.
    auto *a = new Analyzer;
    a->setLCFStd(0, true, 0, m_refA, "");
    a->setLCFStd(1, true, 0, m_refB, "");
    for (QCheckBox *kind : {a->Sel2DAMLCFA, a->Sel2DADEdgeA, a->Sel2DAElemA, a->Sel2DARAA, a->Sel2DAFVA})
        kind->setChecked(true);
    a->setTargetElements("Cu");
    XafsSpectrum s = mixture(0.4, 0.6);
    for (int i = 0; i < 50; ++i)
        a->analyzeSpectrum(s, SuggestElm());
    // The worker ends after the request in hand; the others are dropped. A
    // destructor that hung would fail here; the bound is generous, as that
    // one request may take long on a busy machine.
    QElapsedTimer clock;
    clock.start();
    delete a;
    QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
    // Delivers any events left queued by the deleted panel before the next test.
    QCoreApplication::processEvents();
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestAnalyzer)
#include "tst_analyzer.moc"

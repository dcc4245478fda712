/*
 * Tests AnalyzeProc, first by calling it directly on the test thread and then by sending it queued
 * requests on a worker thread. The fixtures build a target that mixes reference shapes 0 and 1 in
 * the ratio 0.4 to 0.6, so an LCF fit has known fractions to recover. Direct calls emit their
 * signals synchronously, so QSignalSpy counts and MessageCapture lines can be checked right after
 * each call. In the threaded test, Requests emits one signal per request, Answers records every
 * completion and notice with its RequestTag, and the test compares that record with the expected
 * order.
 */
#include "analysis/analyzeproc.h"
#include "analysis/metatypes.h"

#include "enginefixtures.h"
#include "support/messagecapture.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <functional>
#include <limits>

namespace {

using namespace fixtures;

// Used to make inputs invalid. Requests carrying it must still be answered once, and no non-finite
// value may reach the results.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Mixes edge shapes 0 and 1 at 0.4 and 0.6 over 8830 to 9250, so a two-reference fit should return
// fractions within 0.05 of those weights.
XafsSpectrum target()
{
    // Normalised on its own: a mixture of the shapes of references 0 and 1.
    return XafsSpectrum(sampled(8830, 9250, 1.3,
                                [](double e) { return 0.4 * edgeMu(e, 8980, 0) + 0.6 * edgeMu(e, 8980.7, 1); }),
                        QStringLiteral("target"), 1, 1, 0, SuggestElm());
}

QList<LCFRefInput> rows()
{
    // The last two rows pass false as the third refInput argument, and the fit tests expect
    // fitRows {0, 1}, so only the first two rows are fitted. Answers without a fit still carry one
    // zero per row, which gives four.
    return {refInput(reference(0, 8850, 9200, 0.5), 0), refInput(reference(1, 8850, 9200, 0.5), 0),
            refInput(reference(2, 8850, 9200, 0.5), 0, false), refInput(reference(3, 8850, 9200, 0.5), 0, false)};
}

QList<ElemRowConds> elementRows()
{
    // The first row sets energy 8979 and an ROI of 9000 to 9050. The second sets only its energy,
    // so its other fields keep their defaults.
    ElemRowConds cu;
    cu.eng = 8979;
    cu.roiS = 9000;
    cu.roiE = 9050;
    ElemRowConds other;
    other.eng = 9100;
    return {cu, other};
}

XafsSpectrum withoutJump()
{
    // With an edge jump of zero, fits are answered without fitting unless the old LCF flag is set,
    // and amounts (fraction times dMut) become zero.
    XafsSpectrum t = target();
    t.dMut = 0;
    return t;
}

} // namespace

// The panel's side of the queued connections.
class Requests : public QObject
{
    Q_OBJECT

signals:
    // Each signal has the same parameters as the AnalyzeProc slot it is connected to, plus a
    // RequestTag that the answer sends back.
    void fit(const XafsSpectrum &s, const QList<LCFRefInput> &refs, bool isMLCF, double sE0, double eE0,
             const SuggestElm &sElm, const RequestTag &tag);
    void dEdge(const XafsSpectrum &s, const SuggestElm &sElm, bool isMidPoint, double midRatio, const XafsSpectrum &ref,
               double cwRangeEV, double cwInitDEeV, double cwMinDEeV, const RequestTag &tag);
    void ra(const XafsSpectrum &s, double raFactor, double atEV, const RequestTag &tag);
    void elems(const XafsSpectrum &s, const QList<ElemRowConds> &rows, int mainT, const ElemBGValues &bg,
               const RequestTag &tag);
    void fv(const XafsSpectrum &s, const SuggestElm &se, double elimReg, const RequestTag &tag);
    // It is emitted between fits from the same thread, so it is queued in order and applies only
    // to the fits sent after it.
    void lcfOld(bool f);
};

// What came back, in order: the completion signals by name, and the notices.
class Answers : public QObject
{
    Q_OBJECT

public:
    // The connections have `this` as context and proc on another thread, so each lambda runs
    // queued on the test thread. Completions add a kind, a result and a tag, while notices add
    // only a kind and a tag. As a result, `results` has one entry per completion and `tags` has
    // one per signal.
    void listenTo(AnalyzeProc *proc)
    {
        connect(proc, &AnalyzeProc::finished, this, [this](const AnalyzeResults &r, const RequestTag &tag) {
            kinds << QStringLiteral("finished");
            results << r;
            tags << tag;
        });
        connect(proc, &AnalyzeProc::finishedAElems, this, [this](const AnalyzeResults &r, const RequestTag &tag) {
            kinds << QStringLiteral("finishedAElems");
            results << r;
            tags << tag;
        });
        connect(proc, &AnalyzeProc::finishedAFV, this, [this](const FeatureValue &, const RequestTag &tag) {
            kinds << QStringLiteral("finishedAFV");
            // Puts in an empty AnalyzeResults so `results` stays aligned with the completions in
            // `kinds`.
            results << AnalyzeResults();
            tags << tag;
        });
        connect(proc, &AnalyzeProc::newZ, this, [this](double, const RequestTag &tag) {
            kinds << QStringLiteral("newZ");
            tags << tag;
        });
        connect(proc, &AnalyzeProc::newDEdge, this, [this](double, const RequestTag &tag) {
            kinds << QStringLiteral("newDEdge");
            tags << tag;
        });
    }
    qsizetype completions() const
    {
        // Counts names that start with "finished", which covers all three completion signals but
        // not the newZ or newDEdge notices.
        return std::count_if(kinds.cbegin(), kinds.cend(), [](const QString &k) { return k.startsWith("finished"); });
    }

    QStringList kinds;
    QList<AnalyzeResults> results;
    QList<RequestTag> tags; // of every answer and notice, in order
};

class TestAnalyzeProc : public QObject
{
    Q_OBJECT

private slots:
    void registersTheValueTypes();
    void fitRequestChoosesTheFit();
    void fitWithoutEdgeJumpKeepsLastFit();
    void oldLcfFitsWithoutEdgeJump();
    void resultsAccumulateAcrossKinds();
    void edgePositionNotices();
    void refusalsWriteOneDebugLine_data();
    void refusalsWriteOneDebugLine();
    void everyRequestIsAnsweredOnceOnTheWorkerThread();
};

void TestAnalyzeProc::registersTheValueTypes()
{
    // Called twice to show that a repeated registration is harmless and that each name still
    // resolves to the same metatype.
    registerAnalysisMetaTypes();
    registerAnalysisMetaTypes();
    QCOMPARE(QMetaType::fromName("AnalyzeResults"), QMetaType::fromType<AnalyzeResults>());
    QCOMPARE(QMetaType::fromName("LCFRefInput"), QMetaType::fromType<LCFRefInput>());
    QCOMPARE(QMetaType::fromName("ElemRowConds"), QMetaType::fromType<ElemRowConds>());
    QCOMPARE(QMetaType::fromName("ElemBGValues"), QMetaType::fromType<ElemBGValues>());
    QCOMPARE(QMetaType::fromName("FeatureValue"), QMetaType::fromType<FeatureValue>());
    QCOMPARE(QMetaType::fromName("RequestTag"), QMetaType::fromType<RequestTag>());
    QCOMPARE(QMetaType::fromName("QList<LCFRefInput>"), QMetaType::fromType<QList<LCFRefInput>>());
    QCOMPARE(QMetaType::fromName("QList<ElemRowConds>"), QMetaType::fromType<QList<ElemRowConds>>());
    QCOMPARE(QMetaType::fromName("XafsSpectrum"), QMetaType::fromType<XafsSpectrum>());
}

void TestAnalyzeProc::fitRequestChoosesTheFit()
{
    // Has no thread of its own, so each call finishes and emits before it returns.
    AnalyzeProc proc;
    QSignalSpy z(&proc, &AnalyzeProc::newZ);
    QSignalSpy done(&proc, &AnalyzeProc::finished);
    SuggestElm sElm;
    sElm.z = 30;

    // Passing true selects the MLCF fit. It must send exactly one newZ before finished, with the
    // same z, and the fit curve must keep the caller's SuggestElm.
    proc.analyzeSpectrum0(target(), rows(), true, 8900, 9200, sElm);
    QCOMPARE(done.size(), 1);
    QCOMPARE(z.size(), 1);
    auto r = done.takeFirst().at(0).value<AnalyzeResults>();
    QVERIFY(r.lcfFitted);
    QCOMPARE(r.fitCurve.name, QStringLiteral("anal-MLCF"));
    QCOMPARE(r.fitCurve.sElm.z, 30);
    QCOMPARE(r.z, z.takeFirst().at(0).toDouble());
    QCOMPARE(r.fitRows, (QList<int>{0, 1}));

    // Passing false selects the plain LCF fit over the two used rows, which recovers the 0.4 and
    // 0.6 mixture.
    proc.analyzeSpectrum0(target(), rows(), false, 8900, 9200, sElm);
    r = done.takeFirst().at(0).value<AnalyzeResults>();
    QCOMPARE(r.fitCurve.name, QStringLiteral("anal-LCF"));
    QCOMPARE(r.fractions.size(), 2);
    QVERIFY(std::fabs(r.fractions[0] - 0.4) < 0.05 && std::fabs(r.fractions[1] - 0.6) < 0.05);
    // The amount is the fraction scaled by the target's edge jump.
    QCOMPARE(r.amounts[0], r.fractions[0] * target().dMut);
    QCOMPARE(proc.lastResults().fractions, r.fractions);
}

void TestAnalyzeProc::fitWithoutEdgeJumpKeepsLastFit()
{
    AnalyzeProc proc;
    // This first fit sets lastResults, so the next answer can be compared against it.
    proc.analyzeSpectrumByLCF(target(), rows(), false, 8900, 9200, SuggestElm());
    const AnalyzeResults fitted = proc.lastResults();

    QSignalSpy z(&proc, &AnalyzeProc::newZ);
    QSignalSpy done(&proc, &AnalyzeProc::finished);
    // A zero jump is answered once with no newZ. The fractions and amounts are zero for all four
    // rows, while z and the fit curve points stay those of the earlier fit.
    proc.analyzeSpectrum0(withoutJump(), rows(), false, 8900, 9200, SuggestElm());
    QCOMPARE(done.size(), 1);
    QCOMPARE(z.size(), 0);
    const auto r = done.takeFirst().at(0).value<AnalyzeResults>();
    QVERIFY(!r.lcfFitted);
    QCOMPARE(r.fractions, QList<double>(4, 0.0));
    QCOMPARE(r.amounts, QList<double>(4, 0.0));
    QCOMPARE(r.z, fitted.z);
    QCOMPARE(r.fitCurve.points, fitted.fitCurve.points);
}

void TestAnalyzeProc::oldLcfFitsWithoutEdgeJump()
{
    AnalyzeProc proc;
    MessageCapture capture;
    // Writes exactly one debug line that reports the new flag value.
    proc.setLcfOld(true);
    QCOMPARE(capture.messages(), QStringList{QStringLiteral("lcf old flg true")});
    QSignalSpy done(&proc, &AnalyzeProc::finished);
    // With the old flag set, the zero-jump target is still fitted to nonzero fractions. Its
    // amounts are 0 because each fraction is multiplied by dMut = 0.
    proc.analyzeSpectrum0(withoutJump(), rows(), false, 8900, 9200, SuggestElm());
    const auto r = done.takeFirst().at(0).value<AnalyzeResults>();
    QVERIFY(r.lcfFitted);
    QCOMPARE(r.fractions.size(), 2);
    QVERIFY(r.fractions[0] != 0);
    QCOMPARE(r.amounts, QList<double>(2, 0.0));
    proc.setLcfOld(false);
    QCOMPARE(capture.messages().last(), QStringLiteral("lcf old flg false"));
}

void TestAnalyzeProc::resultsAccumulateAcrossKinds()
{
    AnalyzeProc proc;
    QSignalSpy done(&proc, &AnalyzeProc::finished);
    QSignalSpy elems(&proc, &AnalyzeProc::finishedAElems);
    QSignalSpy fv(&proc, &AnalyzeProc::finishedAFV);
    const XafsSpectrum s = target();
    // Five requests of different kinds go to one proc. Fit, RA and DEdge answer with finished
    // (three in all), elements answer with finishedAElems and features with finishedAFV.
    proc.analyzeSpectrumByLCF(s, rows(), false, 8900, 9200, SuggestElm());
    proc.analyzeSpectrumElems0(s, elementRows(), 0, ElemBGValues());
    proc.analyzeSpectrumRA(s, 1, 8950);
    proc.analyzeSpectrumDEdge0(s, SuggestElm(), true, 0.5, XafsSpectrum(), 10, 1, 0.1);
    proc.analyzeSpectrumFV(s, SuggestElm(), 1);
    QCOMPARE(done.size(), 3);
    QCOMPARE(elems.size(), 1);
    QCOMPARE(fv.size(), 1);

    const auto fit = done.at(0).at(0).value<AnalyzeResults>();
    // The last finished (DEdge) still holds what earlier requests of other kinds stored: fractions
    // and z from the fit, two element rows with the main row normalised to 1.0, and the RA jump.
    // Its lcfFitted is false because it is not a fit.
    const auto last = done.at(2).at(0).value<AnalyzeResults>();
    QVERIFY(!last.lcfFitted);
    QCOMPARE(last.fractions, fit.fractions);
    QCOMPARE(last.z, fit.z);
    QCOMPARE(last.elemsDMut0.size(), 2);
    QCOMPARE(last.elemsDMutN.first(), 1.0);
    // The residual-absorption jump is post minus pre, taken at the requested energy.
    QCOMPARE(last.raDMut, s.post.value(8950) - s.pre.value(8950));
    // In midpoint mode, dEdge is the spectrum's midx minus the SuggestElm edge energy.
    QCOMPARE(last.dEdge, s.midx - SuggestElm().edgeEV);
    QVERIFY(!elems.at(0).at(0).value<AnalyzeResults>().lcfFitted);
    const auto features = fv.at(0).at(0).value<FeatureValue>();
    QVERIFY(features.peakE > 8980 && features.peakE < 9000);
}

void TestAnalyzeProc::edgePositionNotices()
{
    AnalyzeProc proc;
    QSignalSpy notices(&proc, &AnalyzeProc::newDEdge);
    QSignalSpy done(&proc, &AnalyzeProc::finished);
    const XafsSpectrum ref = reference(1, 8800, 9300, 0.25);
    XafsSpectrum s = target();
    // The notice reports the shift found against ref minus eShift, so 0.5 is subtracted from the
    // search result.
    s.eShift = 0.5;
    proc.analyzeSpectrumDEdge0(s, SuggestElm(), false, 0.5, ref, 10, 1, 0.1);
    QCOMPARE(notices.size(), 1);
    QCOMPARE(done.size(), 1);
    QCOMPARE(notices.at(0).at(0).toDouble(), s.findEnergyShift(ref, 10, 1, 0.1) - 0.5);
    QCOMPARE(done.at(0).at(0).value<AnalyzeResults>().dEdge, notices.at(0).at(0).toDouble());

    // A refused search answers 0 and sends no notice.
    MessageCapture capture;
    // An initial step of 0 is refused. It still brings one finished with dEdge 0.0, but no
    // newDEdge.
    proc.analyzeSpectrumDEdge0(s, SuggestElm(), false, 0.5, ref, 10, 0, 0.1);
    QCOMPARE(notices.size(), 1);
    QCOMPARE(done.size(), 2);
    QCOMPARE(done.at(1).at(0).value<AnalyzeResults>().dEdge, 0.0);
}

void TestAnalyzeProc::refusalsWriteOneDebugLine_data()
{
    // Each row gives a request and the exact number of debug lines it must write while still being
    // answered once.
    QTest::addColumn<std::function<void(AnalyzeProc &)>>("request");
    QTest::addColumn<int>("lines");
    using Request = std::function<void(AnalyzeProc &)>;
    const XafsSpectrum s = target();
    const XafsSpectrum ref = reference(1, 8800, 9300, 0.25);
    const XafsSpectrum a = reference(0, 8850, 9200, 0.5);

    // Valid requests, and the empty-target fit, are expected to write nothing. Rows with 1 must
    // write exactly one line.
    QTest::newRow("fit") << Request([s](AnalyzeProc &p) { p.analyzeSpectrumByLCF(s, rows(), false, 8900, 9200, {}); })
                         << 0;
    QTest::newRow("fit, range not a number")
        << Request([s](AnalyzeProc &p) { p.analyzeSpectrumByMLCF(s, rows(), true, NaN, 9200, {}); }) << 1;
    QTest::newRow("fit, identical references") << Request([s, a](AnalyzeProc &p) {
        p.analyzeSpectrumByLCF(s, {refInput(a, 0), refInput(a, 0)}, false, 8900, 9200, {});
    }) << 1;
    QTest::newRow("fit, empty target")
        << Request([](AnalyzeProc &p) { p.analyzeSpectrumByLCF(XafsSpectrum(), rows(), false, 8900, 9200, {}); }) << 0;
    QTest::newRow("edge, comparison")
        << Request([s, ref](AnalyzeProc &p) { p.analyzeSpectrumDEdge0(s, {}, false, 0.5, ref, 10, 1, 0.1); }) << 0;
    QTest::newRow("edge, minimum step 0")
        << Request([s, ref](AnalyzeProc &p) { p.analyzeSpectrumDEdge0(s, {}, false, 0.5, ref, 10, 1, 0); }) << 1;
    QTest::newRow("edge, empty comparison spectrum") << Request([s](AnalyzeProc &p) {
        p.analyzeSpectrumDEdge0(s, {}, false, 0.5, XafsSpectrum(), 10, 1, 0.1);
    }) << 1;
    QTest::newRow("residual absorption, energy not a number")
        << Request([s](AnalyzeProc &p) { p.analyzeSpectrumRA(s, 1, NaN); }) << 1;
}

void TestAnalyzeProc::refusalsWriteOneDebugLine()
{
    QFETCH(std::function<void(AnalyzeProc &)>, request);
    QFETCH(int, lines);
    AnalyzeProc proc;
    QSignalSpy done(&proc, &AnalyzeProc::finished);
    MessageCapture capture;
    request(proc);
    // Every row, refused or not, gets exactly one finished.
    QCOMPARE(done.size(), 1);
    QCOMPARE(capture.messages().size(), lines);
}

void TestAnalyzeProc::everyRequestIsAnsweredOnceOnTheWorkerThread()
{
    // Both are heap-allocated, and proc has no parent so it can be moved. Both are deleted only
    // after the thread has stopped.
    auto *proc = new AnalyzeProc;
    auto *thread = new QThread;
    proc->moveToThread(thread);
    thread->start();

    Requests send;
    // Sender and receiver live on different threads, so these connections are queued, and the
    // requests run in the order they were emitted.
    connect(&send, &Requests::fit, proc, &AnalyzeProc::analyzeSpectrum0);
    connect(&send, &Requests::dEdge, proc, &AnalyzeProc::analyzeSpectrumDEdge0);
    connect(&send, &Requests::ra, proc, &AnalyzeProc::analyzeSpectrumRA);
    connect(&send, &Requests::elems, proc, &AnalyzeProc::analyzeSpectrumElems0);
    connect(&send, &Requests::fv, proc, &AnalyzeProc::analyzeSpectrumFV);
    connect(&send, &Requests::lcfOld, proc, &AnalyzeProc::setLcfOld);
    Answers answers;
    answers.listenTo(proc);

    const XafsSpectrum s = target();
    const XafsSpectrum empty;
    const XafsSpectrum ref = reference(1, 8800, 9300, 0.25);
    QList<LCFRefInput> unused = rows();
    for (LCFRefInput &r : unused)
        r.use = false;
    QList<LCFRefInput> badShift = rows();
    badShift[0].dE = NaN;
    QList<ElemRowConds> badRows = elementRows();
    badRows[0].eng = NaN;
    badRows[1].prePostDE = NaN;
    SuggestElm noEdge;
    noEdge.edgeEV = NaN;

    QStringList expected;
    QList<RequestTag> expectedTags;
    quint64 point = 0;
    // Every request gets a tag of its own; its answer (and notice) brings it back.
    auto tag = [&](AnalysisKind kind, int answers) {
        const RequestTag t{7, ++point, kind};
        expectedTags << QList<RequestTag>(answers, t);
        return t;
    };
    // A `fitted` case expects newZ before finished. Every range ends at 9200.
    auto fit = [&](const XafsSpectrum &t, const QList<LCFRefInput> &r, bool mlcf, double from, bool fitted) {
        emit send.fit(t, r, mlcf, from, 9200, SuggestElm(), tag(AnalysisKind::Lcf, fitted ? 2 : 1));
        if (fitted)
            expected << QStringLiteral("newZ");
        expected << QStringLiteral("finished");
    };
    auto edge = [&](const XafsSpectrum &t, bool mid, double ratio, const XafsSpectrum &c, double step, double minStep,
                    bool found) {
        emit send.dEdge(t, SuggestElm(), mid, ratio, c, 10, step, minStep, tag(AnalysisKind::DEdge, found ? 2 : 1));
        if (found)
            expected << QStringLiteral("newDEdge");
        expected << QStringLiteral("finished");
    };

    MessageCapture capture; // the refusals' debug lines
    // Two accepted fits are followed by refusals: empty target, no rows, all rows unused, zero
    // jump, NaN start of range and NaN reference shift.
    fit(s, rows(), false, 8900, true);
    fit(s, rows(), true, 8900, true);
    fit(empty, rows(), false, 8900, false);
    fit(empty, rows(), true, 8900, false);
    fit(s, {}, false, 8900, false);
    fit(s, unused, true, 8900, false);
    fit(withoutJump(), rows(), false, 8900, false);
    fit(s, rows(), false, NaN, false);
    fit(s, badShift, true, 8900, false);
    emit send.lcfOld(true);
    // Only this zero-jump fit, sent while the flag is set, is expected to fit and send newZ.
    fit(withoutJump(), rows(), false, 8900, true);
    emit send.lcfOld(false);
    edge(s, true, 0.5, ref, 1, 0.1, true);
    // A ratio crossed nowhere gives no edge position, not a stand-in one.
    edge(s, true, NaN, ref, 1, 0.1, false);
    edge(empty, true, 0.5, ref, 1, 0.1, false);
    edge(s, false, 0.5, ref, 1, 0.1, true);
    // A step of 0, a minimum step of 0, a NaN step, an empty comparison spectrum or an empty
    // target in comparison mode must each answer without a notice.
    edge(s, false, 0.5, ref, 0, 0.1, false);
    edge(s, false, 0.5, ref, 1, 0, false);
    edge(s, false, 0.5, ref, NaN, 0.1, false);
    edge(s, false, 0.5, empty, 1, 0.1, false);
    edge(empty, false, 0.5, ref, 1, 0.1, false);
    // Residual absorption is tried with valid inputs, a NaN energy, a NaN factor and an empty
    // spectrum. Each one only answers finished.
    for (const auto &[spectrum, factor, at] : {std::tuple{s, 1.0, 8950.0}, {s, 1.0, NaN}, {s, NaN, 8950.0},
                                              {empty, 1.0, 8950.0}}) {
        emit send.ra(spectrum, factor, at, tag(AnalysisKind::Ra, 1));
        expected << QStringLiteral("finished");
    }
    // With only two rows, a mainT of -1 or 7 is out of range. badRows puts a NaN energy in one row
    // and a NaN pre/post step in the other.
    for (const auto &[spectrum, list, mainT] : {std::tuple{s, elementRows(), 0}, {s, QList<ElemRowConds>(), 0},
                                               {empty, elementRows(), 0}, {s, elementRows(), -1},
                                               {s, elementRows(), 7}, {s, badRows, 1}}) {
        emit send.elems(spectrum, list, mainT, ElemBGValues(), tag(AnalysisKind::Elems, 1));
        expected << QStringLiteral("finishedAElems");
    }
    for (const auto &[spectrum, se, elimReg] :
         {std::tuple{s, SuggestElm(), 1.0}, {empty, SuggestElm(), 1.0}, {s, SuggestElm(), NaN}, {s, noEdge, 1.0}}) {
        emit send.fv(spectrum, se, elimReg, tag(AnalysisKind::Fv, 1));
        expected << QStringLiteral("finishedAFV");
    }
    // One completion is expected per request, whatever its kind.
    const qsizetype requests = expected.count(QStringLiteral("finished")) + expected.count(QStringLiteral("finishedAElems"))
        + expected.count(QStringLiteral("finishedAFV"));

    // Spins the event loop until all completions have arrived, or gives up after 20 s.
    QTRY_COMPARE_WITH_TIMEOUT(answers.completions(), requests, 20000);
    // Nothing further arrives once the worker has handled all it was sent.
    QMetaObject::invokeMethod(proc, [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::processEvents();
    QCOMPARE(answers.kinds, expected);
    QCOMPARE(answers.tags, expectedTags);
    // Refused requests must not leave NaN or infinite values anywhere in the results.
    for (const AnalyzeResults &r : answers.results) {
        for (double v : {r.z, r.dEdge, r.raDMut, r.raScaledDMut, r.raRest})
            QVERIFY(std::isfinite(v));
        for (const QList<double> *l : {&r.fractions, &r.amounts, &r.elemsDMut0, &r.elemsDMutN, &r.elemsMutPlus,
                                       &r.elemsMutMinus, &r.elemsDE, &r.elemsROI, &r.elemsNROI}) {
            for (double v : *l)
                QVERIFY(std::isfinite(v));
        }
    }

    // The thread is stopped before proc is deleted, because proc's event handling runs on that
    // thread.
    thread->quit();
    QVERIFY(thread->wait(5000));
    delete proc;
    delete thread;
}

// Runs the tests under a QCoreApplication with no GUI. The moc include builds the Q_OBJECT classes
// defined in this file.
QTEST_GUILESS_MAIN(TestAnalyzeProc)
#include "tst_analyzeproc.moc"

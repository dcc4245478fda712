#include "bodyfixture.h"
#include "stackfiles.h"

#include "analysis/analyzecond.h"
#include "analysis/twodrun.h"
#include "panels/aelemsconds.h"
#include "panels/analyzer.h"
#include "panels/elemctrl.h"
#include "panels/lcfreference.h"
#include "panels/batchctrl.h"
#include "panels/fvview.h"
#include "panels/twodasaveconds.h"
#include "support/failingwrites.h"
#include "support/messagecapture.h"
#include "support/rungate.h"
#include "widgets/fieldtext.h"
#include "widgets/imgdispa.h"
#include "widgets/selectdatafiles.h"
#include "widgets/spektrane.h"

#include <QLayout>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

// The main window's 2-D runs: their completions as commands and the panel
// reach them, and the automatic saving after a run.
class TestBody2D : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commandWithoutImagesCompletesAtOnce();
    void finishedRunCompletesOnce();
    void refusedRunCompletesOnce();
    void stoppedAndRestartedRunsCompleteOnceEach();
    void commandLeavesUserRunAlone();
    void runsTheKindsThatCanProduce_data();
    void runsTheKindsThatCanProduce();
    void raRatioIndependentOfDispOnTime();
    void refusedNumberLeavesTheMaps_data();
    void refusedNumberLeavesTheMaps();
    void readoutsFollowThePoints();
    void refusalIsTold_data();
    void refusalIsTold();
    void comparisonStepsThatCannotBeSearchedAreTold_data();
    void comparisonStepsThatCannotBeSearchedAreTold();
    void areaFromItsOtherCornersSavesItsPicture();
    void runOverAnAreaPastTheImageStaysOnIt_data();
    void runOverAnAreaPastTheImageStaysOnIt();
    void runOverAnAreaWithoutWindowInTheImagesIsRefused_data();
    void runOverAnAreaWithoutWindowInTheImagesIsRefused();
    void areaWithNoPixelOnTheImagesIsRefused_data();
    void areaWithNoPixelOnTheImagesIsRefused();
    void areaIncludesBothCorners_data();
    void areaIncludesBothCorners();
    void darkAreaLeavesTheAnalysisArea_data();
    void darkAreaLeavesTheAnalysisArea();
    void rangesWithoutPointsAreTold_data();
    void rangesWithoutPointsAreTold();
    void tagIsSetOnlyWhenPlain_data();
    void tagIsSetOnlyWhenPlain();
    void refusedRunLeavesTheTag();
    void tagItsRunCouldNotSaveWithDoesNotStay();
    void autoSaveWritesTheTree();
    void autoSaveIsRepeatable();
    void autoSaveIntoFolderThatCannotBeMade();
    void autoSaveFailureIsTold_data();
    void autoSaveFailureIsTold();
    void autoSaveFailingHalfWayKeepsOldFiles();
    void autoSaveTiffScaleIsTold_data();
    void autoSaveTiffScaleIsTold();
    void laterStartReplacesRefusal();
    void runEndTellsItsNoticesTogether_data();
    void runEndTellsItsNoticesTogether();
    void runEndNoticeShowsItsCountsFirst();
    void laterRunReplacesEndNotes();
    void whyMapsMeanNothingComesFirst();
    void screenshot();

private:
    // A w x h stack of 60 energies: the edge at 9020 eV left of x = w / 2, at
    // 9030 eV from there on.
    void feed(int w = 8, int h = 6);
    // Only the switches given are on.
    void selectKinds(bool dEdge, bool ra);
    // Runs a command's analysis to its end.
    void runCommand(quint64 token, const QString &tag = QString());
    // Runs "analyzer_exec_2da" as the interpreter sends it, to its completion.
    void execRunWord();
    // A run by that command, or by the panel's button, to its end.
    void runToItsEnd(bool byCommand);
    // The spectrum of pixel (x, y) as a two-column reference file.
    QString referenceFile(int x, int y, const QString &name);
    // Fed images, a run of dEdge (and residual absorption with `ra`) and of
    // LCF over `references` references (the spectra at pixels 1 and 6 of
    // row 2) whose fit range, 100 to 200 eV, holds no point; its maps saved
    // at its end as TIFF into `folder`.
    void setUpEmptyLcfRun(int references, const QString &folder, bool ra = false);
    // A spectrum file of 60 points at mu 1, without an edge.
    QString flatFile(const QString &name);
    // Runs a setting line as the interpreter sends it.
    void exec(const QString &line);
    // Lets the run's workers finish and the events queued so far be handled:
    // a second completion would show by then.
    void settle();

    std::unique_ptr<BodyInFolder> m_env;
    Body *m_body = nullptr;
};

void TestBody2D::init()
{
    m_env = std::make_unique<BodyInFolder>();
    m_body = m_env->makeForStacks();
    QVERIFY(m_body);
    QVERIFY(startupScriptEnded(*m_body));
    m_body->vHWidth_->setText(QStringLiteral("0"));
    m_body->vVWidth_->setText(QStringLiteral("0"));
    m_body->aHWidth_->setText(QStringLiteral("0"));
    m_body->aVWidth_->setText(QStringLiteral("0"));
}

void TestBody2D::cleanup()
{
    m_env.reset();
}

void TestBody2D::feed(int w, int h)
{
    const int n = 60;
    const quint64 s1 = m_body->i1Requests.add(0);
    const quint64 s0 = m_body->i0Requests.add(0);
    for (int i = 0; i < n; ++i) {
        const double e = 9000 + i;
        const auto i1 = [e, w](int x, int) {
            const double e0 = x < w / 2 ? 9020 : 9030;
            const double mu = 0.3 + 0.5 + std::atan((e - e0) / 1.5) / 3.14159265358979;
            return 20000 * std::exp(-mu);
        };
        m_body->loadedI1(newRecord(w, h, i1), i, n, i + 1 < n, s1);
        m_body->loadedI0(newRecord(w, h, [](int, int) { return 20000.0; }), i, n, i + 1 < n, s0);
    }
    QCOMPARE(m_body->i1Images.size(), qsizetype(n));
    m_body->dispA->setSelectedArea(0, 0, w, h);
}

void TestBody2D::selectKinds(bool dEdge, bool ra)
{
    Analyzer *a = m_body->analyzer;
    a->Sel2DAMLCFA->setChecked(false);
    a->Sel2DAElemA->setChecked(false);
    a->Sel2DAFVA->setChecked(false);
    a->Sel2DADEdgeA->setChecked(dEdge);
    a->Sel2DARAA->setChecked(ra);
    a->RAAtEV->setText(QStringLiteral("9050"));
}

void TestBody2D::runCommand(quint64 token, const QString &tag)
{
    QSignalSpy done(m_body, &Body::finishBatchExec);
    m_body->exec2DAnalysisFor(117, token, tag);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
    QCOMPARE(done.at(0).at(1).value<quint64>(), token);
    QVERIFY(!m_body->analyzing);
}

void TestBody2D::execRunWord()
{
    QSignalSpy done(m_body, &Body::finishBatchExec);
    CmdLine cmd(QStringLiteral("analyzer_exec_2da"));
    cmd.token = 42;
    m_body->execCmdSlot(cmd, false);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
    QCOMPARE(done.at(0).at(1).value<quint64>(), quint64(42));
}

void TestBody2D::runToItsEnd(bool byCommand)
{
    if (byCommand) {
        execRunWord();
    } else {
        m_body->start2DAnalysis0();
        QTRY_VERIFY_WITH_TIMEOUT(!m_body->analyzing, 20000);
    }
}

void TestBody2D::setUpEmptyLcfRun(int references, const QString &folder, bool ra)
{
    feed();
    selectKinds(true, ra);
    for (int r = 0; r < references; ++r)
        exec(QStringLiteral("analyzer_set_LCF_std %1 1 0 ").arg(r)
             + referenceFile(1 + 5 * r, 2, QStringLiteral("ref%1.dat").arg(r)));
    exec(QStringLiteral("analyzer_set_LCF_range 100 200"));
    m_body->analyzer->Sel2DAMLCFA->setChecked(true);
    TwoDASaveConds *conds = m_body->analyzer->twoDASaveConds.get();
    conds->setAutoSaveAfterAnalysis(true);
    conds->setAsPng(false);
    conds->setAsText(false);
    conds->setBaseFolder(folder);
}

QString TestBody2D::referenceFile(int x, int y, const QString &name)
{
    QFile f(m_env->dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    for (const QPointF &q : m_body->xafsSpectrumAt(x, y, 0, 0).points)
        f.write(QByteArray::number(q.x(), 'g', 17) + ' ' + QByteArray::number(q.y(), 'g', 17) + '\n');
    return f.fileName();
}

QString TestBody2D::flatFile(const QString &name)
{
    QFile f(m_env->dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    for (int i = 0; i < 60; ++i)
        f.write(QByteArray::number(9000 + i) + " 1\n");
    return f.fileName();
}

void TestBody2D::exec(const QString &line)
{
    CmdLine cmd(line);
    cmd.token = 1;
    m_body->execCmdSlot(cmd, false);
}

void TestBody2D::settle()
{
    m_body->twoDRun->waitForWorkers();
    QCoreApplication::processEvents();
}

void TestBody2D::commandWithoutImagesCompletesAtOnce()
{
    QSignalSpy done(m_body, &Body::finishBatchExec);
    m_body->exec2DAnalysisFor(117, 9, QString());
    QCOMPARE(done.count(), 1);
    settle();
    QCOMPARE(done.count(), 1);
    QVERIFY(!m_body->analyzing);
}

void TestBody2D::finishedRunCompletesOnce()
{
    feed();
    selectKinds(true, false);
    QSignalSpy done(m_body, &Body::finishBatchExec);
    m_body->exec2DAnalysisFor(117, 4, QString());
    QVERIFY(m_body->analyzing);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
    QCOMPARE(done.at(0).at(0).toInt(), 117);
    QVERIFY(!m_body->analyzing);
    QCOMPARE(m_body->analyzer->Progress->text().trimmed(), "100.00");
    // The two edges, 10 eV apart, in the edge-position map.
    const double left = m_body->analyzer->dEdgeMap.valueAt(1, 2);
    const double right = m_body->analyzer->dEdgeMap.valueAt(6, 2);
    QVERIFY2(std::abs(right - left - 10) < 0.5, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
    settle();
    QCOMPARE(done.count(), 1);
}

void TestBody2D::refusedRunCompletesOnce()
{
    feed();
    selectKinds(false, false);
    const MessageCapture quiet;
    QSignalSpy done(m_body, &Body::finishBatchExec);
    m_body->exec2DAnalysisFor(117, 6, QString());
    QCOMPARE(done.count(), 1);
    QVERIFY(!m_body->analyzing);
    // The user sees why, not only the debug stream.
    QVERIFY(m_body->statusBar()->currentMessage().contains(QStringLiteral("no analysis is switched on")));
    settle();
    QCOMPARE(done.count(), 1);
}

void TestBody2D::stoppedAndRestartedRunsCompleteOnceEach()
{
    feed();
    selectKinds(true, true);
    QSignalSpy done(m_body, &Body::finishBatchExec);
    m_body->exec2DAnalysisFor(117, 1, QString());
    QVERIFY(m_body->analyzing);
    // A second command stops the first's run: both complete, once each.
    m_body->exec2DAnalysisFor(117, 2, QString());
    QVERIFY(!m_body->analyzing);
    QCOMPARE(done.count(), 2);
    QCOMPARE(done.at(0).at(1).value<quint64>(), quint64(1));
    QCOMPARE(done.at(1).at(1).value<quint64>(), quint64(2));
    // A new run starts afresh and completes its own command only.
    m_body->exec2DAnalysisFor(117, 3, QString());
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 3, 20000);
    QCOMPARE(done.at(2).at(1).value<quint64>(), quint64(3));
    settle();
    QCOMPARE(done.count(), 3);
}

void TestBody2D::commandLeavesUserRunAlone()
{
    feed();
    selectKinds(true, false);
    QSignalSpy done(m_body, &Body::finishBatchExec);
    m_body->start2DAnalysis0();
    QVERIFY(m_body->analyzing);
    const MessageCapture errors;
    m_body->exec2DAnalysisFor(117, 8, QString());
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(1).value<quint64>(), quint64(8));
    QVERIFY(m_body->analyzing);
    QVERIFY(errors.messages().join(u'\n').contains(QStringLiteral("Err:")));
    // The user's run ends by itself and completes nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!m_body->analyzing, 20000);
    QCOMPARE(done.count(), 1);
}

void TestBody2D::runsTheKindsThatCanProduce_data()
{
    QTest::addColumn<bool>("lcf");       // on, with no reference row taking part
    QTest::addColumn<bool>("dEdge");     // on
    QTest::addColumn<bool>("compare");   // the edge by comparison, with no comparison spectrum
    QTest::addColumn<bool>("ra");        // on
    QTest::addColumn<QString>("refusal"); // empty: the run goes on

    QTest::newRow("LCF and dEdge") << true << true << false << false << "";
    QTest::newRow("LCF and RA") << true << false << false << true << "";
    QTest::newRow("comparison and RA") << false << true << true << true << "";
    QTest::newRow("LCF alone") << true << false << false << false << "no LCF reference takes part";
    QTest::newRow("comparison alone") << false << true << true << false
                                      << "the edge comparison has no reference spectrum";
    QTest::newRow("LCF and comparison") << true << true << true << false
                                        << "the edge comparison has no reference spectrum";
}

void TestBody2D::runsTheKindsThatCanProduce()
{
    QFETCH(bool, lcf);
    QFETCH(bool, dEdge);
    QFETCH(bool, compare);
    QFETCH(bool, ra);
    QFETCH(QString, refusal);
    feed();
    selectKinds(dEdge, ra);
    Analyzer *a = m_body->analyzer;
    a->Sel2DAMLCFA->setChecked(lcf);
    a->setDEdgeSelectMode(compare ? 1 : 0);
    for (const LCFReference *row : a->lcfRefs())
        QVERIFY(!row->takesPart());
    QVERIFY(a->cwRef().points.isEmpty());

    const MessageCapture lines;
    QSignalSpy done(m_body, &Body::finishBatchExec);
    m_body->exec2DAnalysisFor(117, 7, QString());
    if (!refusal.isEmpty()) {
        QCOMPARE(done.count(), 1);
        QVERIFY(!m_body->analyzing);
        QVERIFY(m_body->statusBar()->currentMessage().contains(refusal));
        settle();
        QCOMPARE(done.count(), 1);
        return;
    }
    QVERIFY(m_body->analyzing);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
    QVERIFY(!m_body->analyzing);
    QCOMPARE(a->Progress->text().trimmed(), "100.00");

    // The kinds without anything to compare with hold 0 over the run's grid,
    // the others their values.
    const auto allZero = [](const Analyzed2DRes *map) {
        const std::span<const double> v = map->data();
        return map->width() == 8 && std::all_of(v.begin(), v.end(), [](double x) { return x == 0; });
    };
    if (lcf) {
        QVERIFY(allZero(&a->zansaMap));
        for (int row = 0; row < a->lcfRefs().size(); ++row) {
            for (int kind = 0; kind < Analyzer::refMapKinds; ++kind)
                QVERIFY(allZero(a->refResultMap(row, kind)));
        }
    }
    if (dEdge && compare)
        QVERIFY(allZero(&a->dEdgeMap));
    if (dEdge && !compare) {
        const double left = a->dEdgeMap.valueAt(1, 2);
        const double right = a->dEdgeMap.valueAt(6, 2);
        QVERIFY2(std::abs(right - left - 10) < 0.5, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
    }
    if (ra) {
        QVERIFY(!allZero(&a->dMutMap));
        QVERIFY(a->ratioMap.img());
    }
    // Not refused, but not silent either about the kinds that stay 0.
    QVERIFY(!lines.messages().join(u'\n').contains(QStringLiteral("2-D analysis refused")));
    QVERIFY(lines.messages().join(u'\n').contains(lcf ? QStringLiteral("no LCF reference takes part")
                                                      : QStringLiteral("no reference spectrum")));
    // The one who started it is told so when it ends.
    const QString idle = lcf ? QStringLiteral("no LCF reference takes part")
                             : QStringLiteral("the edge comparison has no reference spectrum");
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), "Err: 2-D analysis: " + idle + "\n");
}

void TestBody2D::raRatioIndependentOfDispOnTime()
{
    // One worker held to a batch of windows per slice and a redraw at every
    // slice, so that the run is drawn part way whenever "DispOnTime" is on.
    feed(32, 24);
    selectKinds(false, true);
    m_body->twoDRunOptions = {1, 100};
    m_body->onTimeImagesEveryMs = 0;
    Analyzer *a = m_body->analyzer;
    TwoDASaveConds *conds = a->twoDASaveConds.get();
    conds->setAutoSaveAfterAnalysis(true);
    conds->setAsTiff(false);
    conds->setAsText(false);

    struct Outcome {
        std::vector<double> ratio;
        double lo = 0;
        double hi = 0;
        QMap<QString, QByteArray> pngs;
    };
    Outcome outcomes[2];
    for (int onTime = 0; onTime < 2; ++onTime) {
        a->DispOnTime->setChecked(onTime);
        const QString folder = QStringLiteral("onTime%1").arg(onTime);
        conds->setBaseFolder(folder);
        RunGate gate;
        gate.allow(100);
        m_body->twoDRunOptions.beforeBatch = gate.hook();
        int slices = 0;
        const QMetaObject::Connection counting =
            connect(m_body->twoDRun.get(), &TwoDRun::recordedSome, this, [&] {
                ++slices;
                gate.allow(100);
            });
        runCommand(20 + onTime);
        disconnect(counting);
        if (onTime)
            QVERIFY2(slices > 1, "the run was not drawn part way");

        Outcome &o = outcomes[onTime];
        const std::span<const double> values = a->ratioMap.data();
        o.ratio.assign(values.begin(), values.end());
        o.lo = a->ratioMap.dataMin();
        o.hi = a->ratioMap.dataMax();
        for (const QString &f : filesUnder(folder))
            o.pngs.insert(f, contents(folder + u'/' + f));
    }
    QCOMPARE(outcomes[1].ratio, outcomes[0].ratio);
    QCOMPARE(outcomes[1].lo, outcomes[0].lo);
    QCOMPARE(outcomes[1].hi, outcomes[0].hi);
    QCOMPARE(outcomes[0].pngs.size(), 3);
    QCOMPARE(outcomes[1].pngs.keys(), outcomes[0].pngs.keys());
    for (auto it = outcomes[0].pngs.cbegin(); it != outcomes[0].pngs.cend(); ++it) {
        QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
        QVERIFY2(outcomes[1].pngs.value(it.key()) == it.value(), qPrintable(it.key()));
    }
}

void TestBody2D::refusedNumberLeavesTheMaps_data()
{
    QTest::addColumn<bool>("elements");   // else residual absorption
    QTest::addColumn<QStringList>("set"); // the values in force
    QTest::addColumn<QString>("refused");
    QTest::newRow("RA factor nan") << false << QStringList{"analyzer_set_ra_factor 1.5"}
                                   << "analyzer_set_ra_factor nan";
    QTest::newRow("RA energy a word") << false << QStringList{"analyzer_set_ra_energy 9050"}
                                      << "analyzer_set_ra_energy abc";
    QTest::newRow("RA energy 0") << false << QStringList{"analyzer_set_ra_energy 9050"} << "analyzer_set_ra_energy 0";
    QTest::newRow("threshold nan") << true << QStringList{"analyzer_elems_thdmut Cu-K 0.1"}
                                   << "analyzer_elems_thdmut Cu-K nan";
    QTest::newRow("window a word") << true << QStringList{"analyzer_elems_set_deVs 10"}
                                   << "analyzer_elems_set_deVs wide";
    // All below the threshold: every window takes the background values.
    QTest::newRow("background nan") << true
                                    << QStringList{"analyzer_elems_thdmut Cu-K 100", "analyzer_elems_bg_dMut 0 0.5"}
                                    << "analyzer_elems_bg_dMut 0 nan";
    QTest::newRow("ROI end inf") << true << QStringList{"analyzer_elems_roi Cu-K 9040 9050"}
                                 << "analyzer_elems_roi Cu-K 9040 inf";
}

// A number refused where it is set leaves the maps of the next run as the
// value in force makes them; read as 0 or nan, it made whole maps of 0 or
// of no number, in silence.
void TestBody2D::refusedNumberLeavesTheMaps()
{
    QFETCH(bool, elements);
    QFETCH(QStringList, set);
    QFETCH(QString, refused);
    feed();
    selectKinds(false, !elements);
    Analyzer *a = m_body->analyzer;
    QList<const Analyzed2DRes *> maps;
    if (elements) {
        a->Sel2DAElemA->setChecked(true);
        exec(QStringLiteral("analyzer_target_elements Cu"));
        QCOMPARE(a->elems().size(), qsizetype(1));
        ElemCtrl *row = a->elems().first();
        // The images' edge lies between 9020 and 9030 eV.
        row->Eng->setText(QStringLiteral("9025"));
        exec(QStringLiteral("analyzer_elems_set_deVs 10"));
        for (const Analyzed2DRes *map : row->resMaps)
            maps << map;
    } else {
        maps = {&a->dMutMap, &a->restMap, &a->ratioMap};
    }
    for (const QString &line : set)
        exec(line);
    const auto values = [&maps] {
        QList<double> v;
        for (const Analyzed2DRes *map : maps)
            v += QList<double>(map->data().begin(), map->data().end());
        return v;
    };
    const MessageCapture quiet;
    runCommand(1);
    const QList<double> before = values();
    QVERIFY(!before.isEmpty());
    QVERIFY(std::all_of(before.begin(), before.end(), [](double v) { return std::isfinite(v); }));
    QVERIFY(std::any_of(before.begin(), before.end(), [](double v) { return v != 0; }));

    m_body->batchCtrl->clearLog();
    exec(refused);
    QVERIFY(m_body->batchCtrl->BatchLogs->toPlainText().startsWith(QStringLiteral("Err: ")));
    runCommand(2);
    QCOMPARE(values(), before);
    a->setTargetElements(QString());
}

void TestBody2D::readoutsFollowThePoints()
{
    // While the run goes on, the panel's "DispZansa" and "DispDEdge" and the
    // fitted curve of its spectrum view show the newest window recorded, slice
    // by slice as the run delivers them.
    const int w = 32;
    feed(w, 24);
    Analyzer *a = m_body->analyzer;
    a->setLCFStd(0, true, 0, referenceFile(2, 2, QStringLiteral("left.dat")), QStringLiteral("0"));
    a->setLCFStd(1, true, 0, referenceFile(w - 3, 2, QStringLiteral("right.dat")), QStringLiteral("0"));
    for (qsizetype row = 2; row < a->lcfRefs().size(); ++row)
        a->lcfRefs()[row]->XFS->setUse(false);
    QVERIFY(a->lcfRefs()[0]->takesPart() && a->lcfRefs()[1]->takesPart());
    selectKinds(true, false);
    a->Sel2DAMLCFA->setChecked(true);
    // One worker held to a batch per slice. Batches across the halves, so
    // that the newest window falls in either.
    m_body->twoDRunOptions = {1, 12};
    RunGate gate;
    gate.allow(12);
    m_body->twoDRunOptions.beforeBatch = gate.hook();
    // The curve the view draws over the spectrum.
    const XafsSpectrum *drawn = a->spektrane()->allSpectra().at(2);
    QCOMPARE(drawn, &a->fitted());
    QVERIFY(drawn->points.isEmpty());

    struct Seen {
        QPoint at;
        QString z, dEdge;
        QList<QPointF> curve;
    };
    QList<Seen> seen;
    const QMetaObject::Connection watching = connect(m_body->twoDRun.get(), &TwoDRun::recordedSome, this, [&] {
        const AnalyzeCond &c = m_body->twoDRun->cond();
        seen << Seen{QPoint(c.cx, c.cy), a->DispZansa->text(), a->DispDEdge->text(), drawn->points};
        gate.allow(12);
    });
    QSignalSpy redrawn(a->spektrane(), &Spektrane::updated);
    runCommand(1);
    disconnect(watching);
    QVERIFY2(seen.size() > 1, "the run was not shown part way");
    // At most one redraw of the view per slice.
    QVERIFY(redrawn.count() >= 1 && redrawn.count() <= seen.size());
    for (const Seen &s : seen) {
        QCOMPARE(s.z, fieldText(a->zansaMap.valueAt(s.at.x(), s.at.y())));
        QCOMPARE(s.dEdge, fieldText(a->dEdgeMap.valueAt(s.at.x(), s.at.y())));
    }
    // The two halves of the image hold two spectra. The curve drawn for a
    // window is the one the panel fits for the spectrum of that window.
    QList<QPointF> curves[2];
    for (int half = 0; half < 2; ++half) {
        m_body->curX = half ? w - 3 : 2;
        m_body->curY = 2;
        m_body->showXafsSpectrum();
        QTRY_COMPARE(a->pending(), 0);
        curves[half] = a->fitted().points;
    }
    QVERIFY(!curves[0].isEmpty() && curves[0] != curves[1]);
    for (const Seen &s : seen)
        QCOMPARE(s.curve, curves[s.at.x() < w / 2 ? 0 : 1]);
}

void TestBody2D::refusalIsTold_data()
{
    QTest::addColumn<bool>("byCommand");
    QTest::addColumn<bool>("images");
    QTest::addColumn<bool>("kinds");   // an analysis is switched on
    QTest::addColumn<bool>("userRun"); // a run the user started goes on
    QTest::addColumn<QString>("notice");
    for (const bool byCommand : {false, true}) {
        const char *by = byCommand ? "by command" : "by the user";
        QTest::addRow("no image %s", by) << byCommand << false << true << false
                                         << "2-D analysis not started: no I1 image";
        QTest::addRow("nothing switched on %s", by) << byCommand << true << false << false
                                                    << "2-D analysis not started: no analysis is switched on";
    }
    QTest::newRow("the user's run by command")
        << true << true << true << true
        << "2-D analysis not started: a 2-D analysis started by the user is running";
}

void TestBody2D::refusalIsTold()
{
    QFETCH(bool, byCommand);
    QFETCH(bool, images);
    QFETCH(bool, kinds);
    QFETCH(bool, userRun);
    QFETCH(QString, notice);
    if (images)
        feed();
    selectKinds(kinds, false);
    if (userRun) {
        m_body->start2DAnalysis0();
        QVERIFY(m_body->analyzing);
    }
    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    if (byCommand)
        execRunWord();
    else
        m_body->start2DAnalysis0();
    QCOMPARE(shownTexts(shown), QStringList{notice});
    // Only a command's refusal goes to the batch log.
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), byCommand ? "Err: " + notice + "\n" : QString());
    QCOMPARE(m_body->analyzing, userRun);
    QTRY_VERIFY_WITH_TIMEOUT(!m_body->analyzing, 20000);
}

// Steps typed into the edge comparison that would make no spectrum, or a
// search without end or of too many tries, make that map 0 or refuse the run
// where nothing else runs, and the user hears why.
void TestBody2D::comparisonStepsThatCannotBeSearchedAreTold_data()
{
    QTest::addColumn<QString>("stepDE"); // "DEdgeCWStepDEeV"
    QTest::addColumn<QString>("range");  // "DEdgeCWFullRangeEV"
    QTest::addColumn<QString>("minDE");  // "DEdgeCWMinDEeV"
    QTest::addColumn<bool>("ra");        // a kind that runs beside
    QTest::addColumn<QStringList>("notices");
    // The fields named as the panel labels them, with the value at fault.
    const QString notAbove0 = QStringLiteral("Min. Step is 0; the edge comparison needs it above 0");
    QTest::newRow("minimum step 0") << "0.01" << "20" << "0" << false
                                    << QStringList{"2-D analysis not started: " + notAbove0};
    QTest::newRow("minimum step 0, RA beside") << "0.01" << "20" << "0" << true
                                               << QStringList{"2-D analysis: " + notAbove0};
    // No shift would be tried: every window would record the search's centre.
    QTest::newRow("first step below the minimum step")
        << "0.01" << "20" << "2" << false
        << QStringList{"2-D analysis not started: Init. Step is 1, below Min. Step 2; the edge comparison would try "
                       "no shift"};
    QTest::newRow("range of too many tries")
        << "0.01" << "1e+09" << "0.1" << false
        << QStringList{"2-D analysis not started: Comp. Range is 1e+09 with Init. Step 1 down to Min. Step 0.1; the "
                       "edge comparison would try more than 100000 shifts"};
    QTest::newRow("step spectrum of no step")
        << "0" << "20" << "0.1" << false
        << QStringList{"Step spectrum for dEdge not made: Step dE is 0; the step spectrum needs it above 0; the "
                       "comparison spectrum stays as it was",
                       "2-D analysis not started: the edge comparison has no reference spectrum"};
    QTest::newRow("step spectrum of too many points")
        << "1e-6" << "20" << "0.1" << false
        << QStringList{"Step spectrum for dEdge not made: Step SW is 300 with Step dE 1e-06; the step spectrum would "
                       "have more than 1000000 points; the comparison spectrum stays as it was",
                       "2-D analysis not started: the edge comparison has no reference spectrum"};
}

void TestBody2D::comparisonStepsThatCannotBeSearchedAreTold()
{
    QFETCH(QString, stepDE);
    QFETCH(QString, range);
    QFETCH(QString, minDE);
    QFETCH(bool, ra);
    QFETCH(QStringList, notices);
    feed();
    selectKinds(true, ra);
    Analyzer *a = m_body->analyzer;
    a->setDEdgeSelectMode(1);
    a->setDEdgeCompTarget(1);
    a->DEdgeCWStepDEeV->setText(stepDE);
    a->DEdgeCWFullRangeEV->setText(range);
    a->DEdgeCWMinDEeV->setText(minDE);
    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    execRunWord();
    // What the command tells, shown together; each its own line in the log.
    QCOMPARE(shownTexts(shown), QStringList{notices.join(" | ")});
    QStringList logged;
    for (const QString &notice : notices)
        logged << "Err: " + notice;
    QCOMPARE(errLines(*m_body), logged);
    if (ra)
        QVERIFY(!a->dMutMap.data().empty());
    QVERIFY(!m_body->analyzing);
}

// A region selected by a command from its other corners is the run's area,
// and the map's picture is cut from it.
void TestBody2D::areaFromItsOtherCornersSavesItsPicture()
{
    feed();
    selectKinds(true, false);
    TwoDASaveConds *conds = m_body->analyzer->twoDASaveConds.get();
    conds->setBaseFolder(QStringLiteral("out"));
    conds->setAutoSaveAfterAnalysis(true);
    CmdLine region(QStringLiteral("select_region 7 5 1 2"));
    region.token = 3;
    m_body->execCmdSlot(region, false);
    QCOMPARE(m_body->dispA->selectedArea(), QRectF(1, 2, 6, 3));
    const MessageCapture quiet;
    runCommand(4);
    const QImage png(QStringLiteral("out/DEdge-Png/res2DA.png"));
    QCOMPARE(png.size(), QSize(6, 3));
    // Edge positions fall outside the TIFF's fixed scale, and that is told;
    // every file is saved all the same.
    QCOMPARE(errLines(*m_body).filter(QStringLiteral("Could not save")), QStringList());
}

void TestBody2D::runOverAnAreaPastTheImageStaysOnIt_data()
{
    QTest::addColumn<QString>("how"); // a command line, or "view" (nothing selected, the view far out)
    QTest::addColumn<QString>("told"); // the "Err:" line of the command; empty: none
    QTest::newRow("the int range")
        << "select_region 0 0 2147483647 2147483647"
        << "Err: Area (0, 0)-(2147483647, 2147483647) reaches past the image: held to (0, 0)-(8, 6)";
    QTest::newRow("from far above the image")
        << "select_region -300000 -300000 300000 300000"
        << "Err: Area (-300000, -300000)-(300000, 300000) reaches past the image: held to (0, 0)-(8, 6)";
    QTest::newRow("the view far out") << "view" << "";
}

// An area far larger than the image, set by a command or left to a view
// zoomed far out, is walked only where it lies on the image: the run ends,
// and its text map holds the image's windows alone.
void TestBody2D::runOverAnAreaPastTheImageStaysOnIt()
{
    QFETCH(QString, how);
    QFETCH(QString, told);
    feed();
    selectKinds(true, false);
    TwoDASaveConds *conds = m_body->analyzer->twoDASaveConds.get();
    conds->setBaseFolder(QStringLiteral("out"));
    conds->setAutoSaveAfterAnalysis(true);
    conds->setAsPng(false);
    conds->setAsTiff(false);
    conds->setAsText(true);
    m_body->batchCtrl->clearLog();
    if (how == u"view") {
        // A right press clears the area: the run takes the view.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(30, 30), QPointF(30, 30), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(m_body->dispA, &e);
        }
        QVERIFY(!m_body->dispA->isAreaSelected());
        m_body->dispA->setViewWindow(QRectF(-3e6, -3e6, 6e6, 6e6));
        QVERIFY(m_body->dispA->viewWindow().width() > 1e6);
    } else {
        exec(how);
        // The command does its work on the held area.
        QCOMPARE(m_body->dispA->selectedArea(), QRectF(0, 0, 8, 6));
    }
    QCOMPARE(errLines(*m_body), told.isEmpty() ? QStringList() : QStringList{told});
    const MessageCapture quiet;
    runCommand(4);
    QCOMPARE(m_body->analyzeCond.windowCount(), qint64(48));
    QFile text(QStringLiteral("out/DEdge-Text/res2DA.dat"));
    QVERIFY(text.open(QIODevice::ReadOnly));
    const QByteArray bytes = text.readAll();
    QVERIFY2(bytes.contains("# X-NUM 8\n# Y-NUM 6\n"), bytes.left(400).constData());
    QVERIFY2(bytes.size() < 4096, qPrintable(QString::number(bytes.size())));
}

void TestBody2D::runOverAnAreaWithoutWindowInTheImagesIsRefused_data()
{
    QTest::addColumn<QString>("area");   // select_region's corners
    QTest::addColumn<int>("half");       // of the analysis windows
    QTest::addColumn<bool>("byCommand"); // the run word, else the user's start
    QTest::addColumn<QString>("held");   // the area as the refusal names it
    // The first window of each row stands at 7 + 1, past the last column,
    // though it covers pixels of the images.
    QTest::newRow("thinner than a window at the right border") << "7 0 8 6" << 1 << true << "(7, 0)-(8, 6)";
    QTest::newRow("thinner than a window at the bottom border") << "0 5 8 6" << 1 << false << "(0, 5)-(8, 6)";
    QTest::newRow("images smaller than a window") << "0 0 8 6" << 8 << true << "(0, 0)-(8, 6)";
}

// An area none of whose windows has its centre in the images is refused
// where the run would start: no map is made, and the auto-save writes
// nothing, so the file an earlier run saved stays byte for byte.
void TestBody2D::runOverAnAreaWithoutWindowInTheImagesIsRefused()
{
    QFETCH(QString, area);
    QFETCH(int, half);
    QFETCH(bool, byCommand);
    QFETCH(QString, held);
    feed();
    selectKinds(true, false);
    m_body->aHWidth_->setText(QString::number(half));
    m_body->aVWidth_->setText(QString::number(half));
    TwoDASaveConds *conds = m_body->analyzer->twoDASaveConds.get();
    conds->setBaseFolder(QStringLiteral("out"));
    conds->setAutoSaveAfterAnalysis(true);
    conds->setAsPng(false);
    conds->setAsTiff(false);
    conds->setAsText(true);
    const QString saved = QStringLiteral("out/DEdge-Text/res2DA.dat");
    QVERIFY(QDir().mkpath(QStringLiteral("out/DEdge-Text")));
    const QByteArray before("# an earlier run\n");
    {
        QFile old(saved);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(before);
    }
    m_body->analyzer->dMutMap.clear();
    exec("select_region " + area);
    m_body->batchCtrl->clearLog();
    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    // The half sizes by the field's label, and the largest that fit at the
    // area's first corner on the 8 x 6 images.
    const QRectF corners = m_body->dispA->selectedArea();
    const QString expected = QStringLiteral("2-D analysis not started: no window of the area %1 has its centre in "
                                            "the images (A. Step %2 x %2; at most %3 x %4 fits)")
                                 .arg(held)
                                 .arg(half)
                                 .arg(7 - int(corners.left()))
                                 .arg(5 - int(corners.top()));
    if (byCommand) {
        execRunWord();
        QCOMPARE(errLines(*m_body), QStringList{"Err: " + expected});
    } else {
        m_body->start2DAnalysis0();
        QVERIFY(errLines(*m_body).isEmpty());
    }
    QVERIFY(!m_body->analyzing);
    settle();
    QCOMPARE(shownNotices(shown), QStringList{expected});
    QVERIFY(!m_body->analyzer->dMutMap.hasData());
    QCOMPARE(contents(saved), before);
    QCOMPARE(QDir(QStringLiteral("out/DEdge-Text")).entryList(QDir::Files), QStringList{"res2DA.dat"});
}

void TestBody2D::areaWithNoPixelOnTheImagesIsRefused_data()
{
    QTest::addColumn<QString>("area"); // select_region's corners; the images are 8 x 6
    // Held to the images, those left of and above them became a point or a
    // line on the near border, from which a run still took a window.
    QTest::newRow("left of and above") << "-50 -50 -10 -10";
    QTest::newRow("above, a row short") << "2 -9 6 -1";
    QTest::newRow("left, a column short") << "-5 1 -1 5";
    QTest::newRow("right of and below") << "30 30 40 40";
    QTest::newRow("a line on the far border") << "8 0 8 6";
    QTest::newRow("below") << "0 6 8 9";
}

// An area with no pixel on the images is refused where it is set, on every
// side alike: the area in force stays, and so does what a run over it made.
void TestBody2D::areaWithNoPixelOnTheImagesIsRefused()
{
    QFETCH(QString, area);
    feed();
    selectKinds(true, false);
    exec(QStringLiteral("select_region 2 1 6 5"));
    execRunWord();
    const Analyzed2DRes &map = m_body->analyzer->dEdgeMap;
    QVERIFY(map.hasData());
    const std::vector<double> made(map.data().begin(), map.data().end());
    QVERIFY(std::any_of(made.begin(), made.end(), [](double v) { return v != 0; }));

    m_body->batchCtrl->clearLog();
    exec("select_region " + area);
    const QString told = QStringLiteral("Err: select_region: Area %1 not taken: no pixel of it lies on the images; "
                                        "Area stays (2, 1)-(6, 5)")
                             .arg(area);
    QCOMPARE(errLines(*m_body), QStringList{told});
    QCOMPARE(m_body->dispA->selectedArea(), QRectF(2, 1, 4, 4));
    // A run goes on over the area in force and makes the same map.
    execRunWord();
    QVERIFY(std::equal(made.begin(), made.end(), map.data().begin(), map.data().end()));
}

void TestBody2D::areaIncludesBothCorners_data()
{
    QTest::addColumn<QString>("area"); // select_region's corners; the images are 8 x 6
    QTest::addColumn<QRectF>("held");
    QTest::addColumn<QPoint>("pixel"); // one the run gives a value
    QTest::newRow("a column") << "3 1 3 4" << QRectF(3, 1, 0, 3) << QPoint(3, 2);
    QTest::newRow("the first column") << "0 0 0 5" << QRectF(0, 0, 0, 5) << QPoint(0, 3);
    QTest::newRow("up to the first pixel") << "-10 -10 0 0" << QRectF(0, 0, 0, 0) << QPoint(0, 0);
    QTest::newRow("left, up to the border") << "-5 1 0 5" << QRectF(0, 1, 0, 4) << QPoint(0, 1);
    QTest::newRow("above, up to the border") << "2 -9 6 0" << QRectF(2, 0, 4, 0) << QPoint(5, 0);
}

// A box includes both corners: an area is taken, and a run goes over it,
// whenever it holds a pixel of the images.
void TestBody2D::areaIncludesBothCorners()
{
    QFETCH(QString, area);
    QFETCH(QRectF, held);
    QFETCH(QPoint, pixel);
    feed();
    selectKinds(true, false);
    m_body->batchCtrl->clearLog();
    exec("select_region " + area);
    // Taken (an area past the image is told it was held).
    QCOMPARE(errLines(*m_body).filter(QStringLiteral("not taken")), QStringList());
    QCOMPARE(m_body->dispA->selectedArea(), held);
    m_body->batchCtrl->clearLog();
    execRunWord();
    QCOMPARE(errLines(*m_body), QStringList());
    QVERIFY(m_body->analyzer->dEdgeMap.holdsValueAt(pixel.x(), pixel.y()));
}

void TestBody2D::darkAreaLeavesTheAnalysisArea_data()
{
    QTest::addColumn<QString>("take"); // a command word, or "I1" / "I0": the files panel's button
    QTest::addColumn<bool>("before");  // an analysis area was selected before the dark one
    QTest::newRow("set_i1_dark_area") << "set_i1_dark_area" << true;
    QTest::newRow("set_i0_dark_area") << "set_i0_dark_area" << true;
    QTest::newRow("I1 button") << "I1" << true;
    QTest::newRow("I0 button") << "I0" << true;
    QTest::newRow("set_i1_dark_area, none before") << "set_i1_dark_area" << false;
}

// The dark-area commands put back the area of the last mouse press, which a
// script never made: the run then went over (0, 0)-(0, 0), or was refused.
void TestBody2D::darkAreaLeavesTheAnalysisArea()
{
    QFETCH(QString, take);
    QFETCH(bool, before);
    feed();
    selectKinds(true, false);
    m_body->dispA->recallOldSelectedArea(); // none selected: feed() set one
    QVERIFY(!m_body->dispA->isAreaSelected());
    if (before)
        exec(QStringLiteral("select_region 2 1 6 5"));
    exec(QStringLiteral("select_region 0 0 1 1"));
    m_body->batchCtrl->clearLog();
    if (take == u"I1")
        emit m_body->SelectI1Files->setDarkArea();
    else if (take == u"I0")
        emit m_body->SelectI0Files->setDarkArea();
    else
        exec(take);
    QCOMPARE(errLines(*m_body), QStringList());
    const bool i1 = take.contains(u"1");
    QCOMPARE(i1 ? m_body->i1DarkArea : m_body->i0DarkArea, QRectF(0, 0, 1, 1));
    QCOMPARE(m_body->dispA->isAreaSelected(), before);
    if (before)
        QCOMPARE(m_body->dispA->selectedArea(), QRectF(2, 1, 4, 4));
    // A run would start over the analysis area (else the view).
    AnalyzeCond ac;
    QCOMPARE(m_body->analysisAreaRefusal(ac), QString());
    QCOMPARE(ac.area, before ? QRectF(2, 1, 4, 4) : ::areaHeldToImage(m_body->dispA->viewWindow(), 8, 6));
}

void TestBody2D::rangesWithoutPointsAreTold_data()
{
    // The data span 9000 to 9059 eV; the reference row is the spectrum of a
    // pixel unless "flat" (no edge); it is placed dE below its energies.
    QTest::addColumn<QString>("kind"); // "lcf", "elems", "fv", "compare"
    QTest::addColumn<QString>("range"); // lcf: the fit range; elems: the rows; fv: the edge energy
    QTest::addColumn<QString>("reference"); // lcf: "pixel" or "flat" and dE; compare: "flat"
    QTest::addColumn<bool>("byCommand");
    QTest::addColumn<QString>("notice"); // after "2-D analysis: "; empty: none
    QTest::newRow("LCF range with points") << "lcf" << "9000 9059" << "pixel 0" << true << "";
    QTest::newRow("LCF range reversed") << "lcf" << "9050 8950" << "pixel 0" << true
                                        << "the LCF fit range 9050 to 8950 eV holds no point of the spectra";
    QTest::newRow("LCF range reversed, by the user")
        << "lcf" << "9050 8950" << "pixel 0" << false
        << "the LCF fit range 9050 to 8950 eV holds no point of the spectra";
    QTest::newRow("LCF range below the data") << "lcf" << "100 200" << "pixel 0" << true
                                              << "the LCF fit range 100 to 200 eV holds no point of the spectra";
    QTest::newRow("LCF reference elsewhere")
        << "lcf" << "9000 9059" << "pixel 500" << true
        << "the LCF fit range 9000 to 9059 eV holds no point within the energy ranges of the references";
    QTest::newRow("LCF reference without an edge") << "lcf" << "9000 9059" << "flat 0" << true
                                                   << "LCF references that show no edge: Ref1";
    QTest::newRow("element row elsewhere")
        << "elems" << "Fe" << "" << true
        << "element rows whose pre-edge or post-edge range holds no point of the spectra: Fe-K";
    QTest::newRow("feature values elsewhere") << "fv" << "7000" << "" << true
                                              << "the feature-value range 6990 to 7050 eV holds no point of the spectra";
    QTest::newRow("feature values with points") << "fv" << "9025" << "" << true << "";
    QTest::newRow("comparison spectrum without an edge") << "compare" << "" << "flat" << true
                                                         << "the comparison spectrum for dEdge shows no edge";
}

void TestBody2D::rangesWithoutPointsAreTold()
{
    QFETCH(QString, kind);
    QFETCH(QString, range);
    QFETCH(QString, reference);
    QFETCH(bool, byCommand);
    QFETCH(QString, notice);
    feed();
    selectKinds(false, false);
    Analyzer *a = m_body->analyzer;
    const QStringList ref = reference.split(u' ');
    if (kind == u"lcf") {
        const QString file = ref[0] == u"flat" ? flatFile(QStringLiteral("flat.dat"))
                                               : referenceFile(1, 2, QStringLiteral("ref.dat"));
        exec("analyzer_set_LCF_std 0 1 " + ref[1] + " " + file);
        exec("analyzer_set_LCF_range " + range);
        a->Sel2DAMLCFA->setChecked(true);
    } else if (kind == u"elems") {
        exec("analyzer_target_elements " + range);
        a->Sel2DAElemA->setChecked(true);
    } else if (kind == u"fv") {
        m_body->SuggestingEeV->setText(range);
        a->Sel2DAFVA->setChecked(true);
    } else {
        exec(QStringLiteral("analyzer_dEdge_select_mode_comp"));
        exec("analyzer_dEdge_comp_file_name " + flatFile(QStringLiteral("flat.dat")));
        a->Sel2DADEdgeA->setChecked(true);
    }
    m_body->batchCtrl->BatchLogs->clear();

    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    if (byCommand) {
        execRunWord();
    } else {
        m_body->start2DAnalysis0();
        QTRY_VERIFY_WITH_TIMEOUT(!m_body->analyzing, 20000);
    }
    settle();
    // Beside what else the end tells (the feature-value pictures written).
    const QStringList told = shownNotices(shown).filter(QStringLiteral("2-D analysis"));
    const QString expected = "2-D analysis: " + notice;
    QCOMPARE(told, notice.isEmpty() ? QStringList() : QStringList{expected});
    const QString log = m_body->batchCtrl->BatchLogs->toPlainText();
    QCOMPARE(log, byCommand && !notice.isEmpty() ? "Err: " + expected + "\n" : QString());
}

void TestBody2D::tagIsSetOnlyWhenPlain_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "T1" << "T1";
    QTest::newRow("path") << "../x" << "before";
    QTest::newRow("separator") << "a/b" << "before";
    QTest::newRow("backslash") << "a\\b" << "before";
    QTest::newRow("drive") << "c:x" << "before";
    // Measured in bytes of the file name res2DA-tag.tiff, 255 at most:
    // three bytes a letter.
    QTest::newRow("fits in bytes") << QString(81, u'\u3042') << QString(81, u'\u3042');
    QTest::newRow("one letter too long in bytes") << QString(82, u'\u3042') << "before";
    QTest::newRow("128 letters") << QString(128, u'\u3042') << "before";
}

void TestBody2D::tagIsSetOnlyWhenPlain()
{
    QFETCH(QString, tag);
    QFETCH(QString, field);
    feed();
    selectKinds(true, false);
    m_body->analyzer->twoDASaveConds->setAdditionalTag(QStringLiteral("before"));
    const MessageCapture quiet;
    runCommand(5, tag);
    QCOMPARE(m_body->analyzer->twoDASaveConds->AdditionalTag->text(), field);
}

void TestBody2D::refusedRunLeavesTheTag()
{
    feed();
    selectKinds(false, false);
    m_body->analyzer->twoDASaveConds->setAdditionalTag(QStringLiteral("before"));
    const MessageCapture quiet;
    runCommand(5, QStringLiteral("T1"));
    QCOMPARE(m_body->analyzer->twoDASaveConds->AdditionalTag->text(), "before");
}

// A run given a tag whose files could none be written: the next run without
// a tag saves under the names it would have had before.
void TestBody2D::tagItsRunCouldNotSaveWithDoesNotStay()
{
    feed();
    selectKinds(true, false);
    TwoDASaveConds *conds = m_body->analyzer->twoDASaveConds.get();
    conds->setAutoSaveAfterAnalysis(true);
    conds->setBaseFolder(QStringLiteral("out"));
    // Folders standing where the tagged files go.
    const QStringList tagged{"DEdge-Png/res2DA-T1.png", "DEdge-Text/res2DA-T1.dat", "DEdge-Tiff/res2DA-T1.tiff"};
    for (const QString &f : tagged)
        QVERIFY(QDir(QStringLiteral("out")).mkpath(f));
    const MessageCapture quiet;
    runCommand(1, QStringLiteral("T1"));
    QCOMPARE(conds->AdditionalTag->text(), QString());

    runCommand(2);
    QCOMPARE(filesUnder(QStringLiteral("out")),
             (QStringList{"DEdge-Png/res2DA.png", "DEdge-Text/res2DA.dat", "DEdge-Tiff/res2DA.tiff"}));

    // A tag that was saved with stays, as the field shows it.
    runCommand(3, QStringLiteral("T2"));
    QCOMPARE(conds->AdditionalTag->text(), "T2");
    QVERIFY(QFileInfo(QStringLiteral("out/DEdge-Png/res2DA-T2.png")).isFile());
}

void TestBody2D::autoSaveWritesTheTree()
{
    feed();
    selectKinds(true, true);
    TwoDASaveConds *conds = m_body->analyzer->twoDASaveConds.get();
    // Off by default: nothing written.
    QVERIFY(!conds->AutoSaveAfterAnalysis->isChecked());
    conds->setBaseFolder(QStringLiteral("out"));
    runCommand(1);
    QVERIFY(!QDir(QStringLiteral("out")).exists());

    conds->setAutoSaveAfterAnalysis(true);
    runCommand(2, QStringLiteral("A1"));
    QStringList expected;
    for (const QString stem : {"DEdge", "RAADMuT", "RAARest", "RAARati"}) {
        expected << stem + "-Png/res2DA-A1.png" << stem + "-Tiff/res2DA-A1.tiff" << stem + "-Text/res2DA-A1.dat";
    }
    expected.sort();
    QCOMPARE(filesUnder(QStringLiteral("out")), expected);
    // The picture covers the run's area; the TIFF one pixel per window.
    const QImage png(QStringLiteral("out/DEdge-Png/res2DA-A1.png"));
    QCOMPARE(png.size(), QSize(8, 6));

    // Without text no text file; an empty base name leaves the tag alone.
    conds->setAsText(false);
    conds->setBaseName(QString());
    runCommand(3);
    QVERIFY(QFile::exists(QStringLiteral("out/DEdge-Png/A1.png")));
    QVERIFY(!QFile::exists(QStringLiteral("out/DEdge-Text/A1.dat")));
}

void TestBody2D::autoSaveIsRepeatable()
{
    feed();
    selectKinds(true, true);
    TwoDASaveConds *conds = m_body->analyzer->twoDASaveConds.get();
    conds->setAutoSaveAfterAnalysis(true);
    QMap<QString, QByteArray> first;
    for (int round = 0; round < 2; ++round) {
        conds->setBaseFolder(QStringLiteral("run%1").arg(round));
        runCommand(10 + round);
        const QString folder = QStringLiteral("run%1").arg(round);
        const QStringList files = filesUnder(folder);
        QCOMPARE(files.size(), 12);
        for (const QString &f : files) {
            QFile file(folder + u'/' + f);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QByteArray bytes = file.readAll();
            // The date line is the only one that may differ.
            if (f.endsWith(QStringLiteral(".dat"))) {
                QList<QByteArray> lines = bytes.split('\n');
                lines.removeIf([](const QByteArray &l) { return l.startsWith("# Date"); });
                bytes = lines.join('\n');
            }
            if (round == 0)
                first.insert(f, bytes);
            else
                QVERIFY2(first.value(f) == bytes, qPrintable(f));
        }
    }
}

void TestBody2D::autoSaveIntoFolderThatCannotBeMade()
{
    feed();
    selectKinds(true, false);
    QFile blocker(QStringLiteral("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TwoDASaveConds *conds = m_body->analyzer->twoDASaveConds.get();
    conds->setAutoSaveAfterAnalysis(true);
    conds->setBaseFolder(QStringLiteral("file/sub"));
    const MessageCapture lines;
    runCommand(1);
    QVERIFY(lines.messages().join(u'\n').contains(QStringLiteral("file/sub")));
    // Nothing falls back into the working folder.
    QCOMPARE(filesUnder(m_env->dir.path()), QStringList{"file"});
}

// Where the analysis panel's ratio scale is set, as the notices say it.
static const QString ratioScale = "by Ratio Max. and Min. in the analysis panel, or analyzer_set_ratio_scale_max "
                                  "and analyzer_set_ratio_scale_min";

void TestBody2D::autoSaveFailureIsTold_data()
{
    QTest::addColumn<bool>("byCommand");
    QTest::addColumn<QString>("blocker"); // a plain file made first, standing in the way
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("notice"); // %1: the working folder
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<bool>("clipped"); // the edge map's TIFF is saved, told clipped to the ratio scale 0 to 1
    const QStringList none;
    const QStringList all{"DEdge-Png/res2DA.png", "DEdge-Text/res2DA.dat", "DEdge-Tiff/res2DA.tiff"};
    for (const bool byCommand : {false, true}) {
        const char *by = byCommand ? "by command" : "by the user";
        QTest::addRow("folder cannot be made %s", by)
            << byCommand << "file" << "file/sub" << "res2DA" << "" << "Automatic save: cannot make the folder %1/file/sub, nothing saved"
            << none << false;
        QTest::addRow("kind folder cannot be made %s", by)
            << byCommand << "out/DEdge-Png" << "out" << "res2DA" << "" << "Could not save (cannot make the folder DEdge-Png): %1/out/DEdge-Png/res2DA.png"
            << QStringList{"DEdge-Text/res2DA.dat", "DEdge-Tiff/res2DA.tiff"} << true;
        QTest::addRow("base name typed with a folder %s", by)
            << byCommand << "" << "out" << "a/b" << ""
            << "Automatic save: the base name a/b is not a plain file name, nothing saved" << none << false;
        // These were saved as ".png", ".dat" and ".tiff", or under a blank.
        QTest::addRow("no base name nor tag %s", by)
            << byCommand << "" << "out" << "" << ""
            << "Automatic save: no base name or tag to name the files, nothing saved" << none << false;
        QTest::addRow("blank base name %s", by)
            << byCommand << "" << "out" << "  " << ""
            << "Automatic save: no base name or tag to name the files, nothing saved" << none << false;
        // Saved as " ..png", " ..dat" and " ..tiff".
        QTest::addRow("base name of a blank and a dot %s", by)
            << byCommand << "" << "out" << " ." << ""
            << "Automatic save: no base name or tag to name the files, nothing saved" << none << false;
        QTest::addRow("tag typed with a folder %s", by)
            << byCommand << "" << "out" << "res2DA" << "x/y"
            << "Automatic save: the tag x/y is not a plain file name, saved without it" << all << true;
        const QString longTag(128, u'\u3042');
        QTest::addRow("tag too long in bytes %s", by)
            << byCommand << "" << "out" << "res2DA" << longTag
            << "Automatic save: the tag " + longTag + " makes file names longer than 255 bytes, saved without it"
            << all << true;
        const QString longName(84, u'\u3042');
        QTest::addRow("base name too long in bytes %s", by)
            << byCommand << "" << "out" << longName << ""
            << "Automatic save: the base name " + longName + " makes file names longer than 255 bytes, nothing saved"
            << none << false;
    }
}

void TestBody2D::autoSaveFailureIsTold()
{
    QFETCH(bool, byCommand);
    QFETCH(QString, blocker);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, tag);
    QFETCH(QString, notice);
    QFETCH(QStringList, saved);
    QFETCH(bool, clipped);
    feed();
    selectKinds(true, false);
    if (!blocker.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(blocker).path()));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    TwoDASaveConds *conds = m_body->analyzer->twoDASaveConds.get();
    conds->setAutoSaveAfterAnalysis(true);
    conds->setBaseFolder(folder);
    // Typed by the user: the commands take plain names only.
    conds->BaseName->setText(name);
    conds->AdditionalTag->setText(tag);
    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    runToItsEnd(byCommand);
    QStringList told{notice.arg(QDir::currentPath())};
    if (clipped)
        told << "Saved with 48 of 48 values clipped to the fixed scale 0 to 1, which is set " + ratioScale + ": "
                    + QDir::current().absoluteFilePath(folder + "/DEdge-Tiff/res2DA.tiff");
    // Shown together, as the end of one run; each its own line in the log.
    QCOMPARE(shownTexts(shown), QStringList{told.join(" | ")});
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(),
             byCommand ? "Err: " + told.join("\nErr: ") + "\n" : QString());
    QStringList written = filesUnder(folder);
    written.removeAll(QFileInfo(blocker).fileName());
    QCOMPARE(written, saved);
}

// A disk that fills up while the maps are saved: each file keeps the one
// of the last run, byte for byte, and nothing else is left in the folders.
void TestBody2D::autoSaveFailingHalfWayKeepsOldFiles()
{
    feed();
    selectKinds(true, true);
    TwoDASaveConds *conds = m_body->analyzer->twoDASaveConds.get();
    conds->setAutoSaveAfterAnalysis(true);
    conds->setBaseFolder(QStringLiteral("out"));
    conds->setAsPng(true);
    conds->setAsTiff(true);
    conds->setAsText(true);
    runCommand(1);
    const QStringList files = filesUnder(QStringLiteral("out"));
    QCOMPARE(files.size(), 12);
    const qint64 sizeLimit = 64; // well inside every file
    for (const QString &f : files)
        QVERIFY2(QFileInfo("out/" + f).size() > sizeLimit, qPrintable(f));
    const OldFiles old(QStringLiteral("out"), files);
    QVERIFY(old.written());

    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    {
        const FileSizeLimit limit(sizeLimit);
        QVERIFY(limit.active());
        m_body->saveResImages();
    }
    QCOMPARE(old.changed(), QStringList());
    QCOMPARE(old.strays(), QStringList());
    // One notice: the count and why first, then the first few files by their
    // names below the folder, and the folder once.
    QCOMPARE(shownTexts(shown).size(), 1);
    const QString notice = shownTexts(shown).constFirst();
    const QString head = QStringLiteral("Could not save 12 files (");
    const QString why = QStringLiteral(" cannot be written: File too large");
    const QString tail = ", … in " + QDir::current().absoluteFilePath("out");
    QVERIFY2(notice.startsWith(head) && notice.endsWith(tail), qPrintable(notice));
    const qsizetype namesAt = notice.indexOf(QStringLiteral("): "));
    QVERIFY2(namesAt > 0 && notice.left(namesAt).contains(why), qPrintable(notice));
    const QStringList named = notice.mid(namesAt + 3, notice.size() - namesAt - 3 - tail.size()).split(", ");
    QCOMPARE(named.size(), 5);
    for (const QString &n : named)
        QVERIFY2(files.contains(n), qPrintable(n));

    // With room again, every file is replaced.
    m_body->saveResImages();
    QCOMPARE(old.unchanged(), QStringList());
    QCOMPARE(old.strays(), QStringList());
}

void TestBody2D::autoSaveTiffScaleIsTold_data()
{
    QTest::addColumn<bool>("byCommand");
    QTest::addColumn<QString>("min"); // the analysis panel's ratio scale
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("notice"); // %1: the TIFF file; empty: nothing told
    for (const bool byCommand : {false, true}) {
        const char *by = byCommand ? "by command" : "by the user";
        // Edge positions over the default scale.
        QTest::addRow("edge positions above the scale %s", by)
            << byCommand << "0" << "1"
            << "Saved with 48 of 48 values clipped to the fixed scale 0 to 1, which is set %2: %1";
        QTest::addRow("reversed scale %s", by)
            << byCommand << "1" << "0"
            << "Could not save with the fixed scale 1 to 0, which is empty, reversed or not a number and is set %2: %1";
    }
    QTest::newRow("scale wide enough") << false << "-100000" << "100000" << "";
}

void TestBody2D::autoSaveTiffScaleIsTold()
{
    QFETCH(bool, byCommand);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, notice);
    feed();
    selectKinds(true, false);
    TwoDASaveConds *conds = m_body->analyzer->twoDASaveConds.get();
    conds->setAutoSaveAfterAnalysis(true);
    conds->setBaseFolder(QStringLiteral("out"));
    m_body->analyzer->setRatioScaleMin(min.toDouble());
    m_body->analyzer->setRatioScaleMax(max.toDouble());
    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    runToItsEnd(byCommand);
    const QString tiff = QDir::current().absoluteFilePath(QStringLiteral("out/DEdge-Tiff/res2DA.tiff"));
    const QStringList told = notice.isEmpty() ? QStringList() : QStringList{notice.arg(tiff, ratioScale)};
    QCOMPARE(shownTexts(shown), told);
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(),
             byCommand && !told.isEmpty() ? "Err: " + told.first() + "\n" : QString());
    // A clipped map is saved as before; a scale with no room saves no TIFF,
    // and the other formats all the same.
    const bool refused = notice.startsWith(u"Could not");
    QCOMPARE(QFile::exists(tiff), !refused);
    QVERIFY(QFile::exists(QStringLiteral("out/DEdge-Png/res2DA.png")));
    QVERIFY(QFile::exists(QStringLiteral("out/DEdge-Text/res2DA.dat")));
}

void TestBody2D::laterStartReplacesRefusal()
{
    feed();
    const MessageCapture quiet;
    const auto start = [this](bool kinds) {
        selectKinds(kinds, false);
        m_body->start2DAnalysis0();
        QCOMPARE(m_body->analyzing, kinds);
    };
    const NoticeAfter n = noticeAfter(*m_body, [&] { start(false); }, [&] { start(true); });
    QCOMPARE(n.notice, QStringLiteral("2-D analysis not started: no analysis is switched on"));
    QCOMPARE(n.shownMeanwhile, QStringList());
    QCOMPARE(n.shownAfter, QString());
    QTRY_VERIFY_WITH_TIMEOUT(!m_body->analyzing, 20000);
}

void TestBody2D::runEndTellsItsNoticesTogether_data()
{
    QTest::addColumn<bool>("byCommand");
    QTest::newRow("by command") << true;
    QTest::newRow("by the user") << false;
}

// A run whose LCF fit range holds no point, its edge positions saved as TIFF
// with values clipped: the end shows both, why the LCF maps mean nothing
// first; the batch log has the lines it had.
void TestBody2D::runEndTellsItsNoticesTogether()
{
    QFETCH(bool, byCommand);
    setUpEmptyLcfRun(1, QStringLiteral("out"));
    m_body->analyzer->setRatioScaleMin(0);
    m_body->analyzer->setRatioScaleMax(1);
    m_body->batchCtrl->BatchLogs->clear();
    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    runToItsEnd(byCommand);
    settle();
    const QStringList told{
        QStringLiteral("2-D analysis: the LCF fit range 100 to 200 eV holds no point of the spectra"),
        "Saved with 48 of 48 values clipped to the fixed scale 0 to 1, which is set " + ratioScale + ": "
            + QDir::current().absoluteFilePath(QStringLiteral("out/DEdge-Tiff/res2DA.tiff"))};
    QCOMPARE(shownTexts(shown), QStringList{told.join(" | ")});
    QCOMPARE(m_body->statusBar()->currentMessage(), told.join(" | "));
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(),
             byCommand ? "Err: " + told.join("\nErr: ") + "\n" : QString());
}

// A run over two LCF references whose fit range holds no point, its seven
// maps on the ratio scale saved as TIFF with values clipped, in a window as
// wide as a 1366 x 768 screen: the joined notice shows why the maps mean
// nothing and how many values the scale clipped within the status bar,
// before any file; the files are named by their names below the folder
// told once, and the bar's tool tip holds the whole text.
void TestBody2D::runEndNoticeShowsItsCountsFirst()
{
    // A folder deep enough for its paths to fill the bar.
    const QString folder = QStringLiteral("maps/beamtime-2024-spring/sample-with-a-long-name");
    setUpEmptyLcfRun(2, folder, true);
    // A ratio scale that no value of the maps falls into; the dMut scale
    // holds every value.
    m_body->analyzer->setRatioScaleMin(-2);
    m_body->analyzer->setRatioScaleMax(-1);
    m_body->analyzer->setDMutScaleMin(-1000);
    m_body->analyzer->setDMutScaleMax(1000);
    m_body->resize(1366, 768);
    m_body->layout()->activate();
    QVERIFY2(m_body->statusBar()->width() > 1000 && m_body->statusBar()->width() <= 1366,
             qPrintable(QString::number(m_body->statusBar()->width())));
    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    runToItsEnd(false);
    settle();
    const QString out = QDir::current().absoluteFilePath(folder);
    QCOMPARE(shownTexts(shown).size(), 1);
    const QString notice = shownTexts(shown).constFirst();
    QCOMPARE(m_body->statusBar()->currentMessage(), notice);
    QCOMPARE(m_body->statusBar()->toolTip(), notice);
    // Why the maps mean nothing, then the count, the scale and where it is
    // set, then the files: the edge positions, the residue, both ratios and
    // the residual absorption's three maps.
    const QString why = QStringLiteral("2-D analysis: the LCF fit range 100 to 200 eV holds no point of the spectra");
    // Six maps of 48 values: where no fit was made the residue holds none,
    // so its file has nothing clipped.
    const QString clipped = "Saved with 288 of 288 values clipped to the fixed scale -2 to -1, which is set "
                            + ratioScale + ": 6 files, the first 5: DEdge-Tiff/res2DA.tiff, LCF0-Ratio-Tiff/res2DA.tiff, "
                              "LCF1-Ratio-Tiff/res2DA.tiff, RAADMuT-Tiff/res2DA.tiff, RAARest-Tiff/res2DA.tiff in "
                            + out;
    QCOMPARE(notice, why + " | " + clipped);
    // The count lies within what the bar shows of the text.
    const QFontMetrics metrics(m_body->statusBar()->font());
    const qsizetype counted = notice.indexOf(QStringLiteral(" values clipped"));
    QVERIFY2(metrics.horizontalAdvance(notice.left(counted)) < m_body->statusBar()->width() - 24,
             qPrintable(notice.left(counted)));
}

// What a run's end told of its maps goes once a later run starts; the
// later run, ending well, tells nothing.
void TestBody2D::laterRunReplacesEndNotes()
{
    feed();
    selectKinds(false, false);
    exec("analyzer_set_LCF_std 0 1 0 " + referenceFile(1, 2, QStringLiteral("ref.dat")));
    m_body->analyzer->Sel2DAMLCFA->setChecked(true);
    const MessageCapture quiet;
    const auto run = [this](const QString &range) {
        exec("analyzer_set_LCF_range " + range);
        runToItsEnd(false);
        settle();
    };
    const NoticeAfter n = noticeAfter(*m_body, [&] { run(QStringLiteral("100 200")); },
                                      [&] { run(QStringLiteral("9000 9059")); });
    QCOMPARE(n.notice, QStringLiteral("2-D analysis: the LCF fit range 100 to 200 eV holds no point of the spectra"));
    QCOMPARE(n.shownMeanwhile, QStringList());
    QCOMPARE(n.shownAfter, QString());
}

// The end of a feature-value run whose range holds no point, the density
// picture refused on the way: why the maps mean nothing is shown first,
// though it was found after the pictures were made.
void TestBody2D::whyMapsMeanNothingComesFirst()
{
    feed();
    selectKinds(false, false);
    m_body->SuggestingEeV->setText(QStringLiteral("7000"));
    m_body->analyzer->Sel2DAFVA->setChecked(true);
    m_body->analyzer->fvView()->kernelHW_->setText(QStringLiteral("0"));
    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    runToItsEnd(true);
    settle();
    const QStringList told{
        QStringLiteral("2-D analysis: the feature-value range 6990 to 7050 eV holds no point of the spectra"),
        QStringLiteral("FV pictures kept: HW 0, B 0.01, C 0.002 (HW 1 to 512, B between 0 and 1, C above 0)")};
    QCOMPARE(shownTexts(shown), QStringList{told.join(" | ")});
    // The log has the line it had.
    QCOMPARE(errLines(*m_body), QStringList{"Err: " + told.at(0)});
    m_body->analyzer->fvView()->kernelHW_->setText(QStringLiteral("10"));
}

void TestBody2D::screenshot()
{
    const QString dir = qEnvironmentVariable("VK_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("VK_SCREENSHOT_DIR not set");
    TwoDASaveConds *conds = m_body->analyzer->twoDASaveConds.get();
    conds->show();
    QVERIFY(QTest::qWaitForWindowExposed(conds));
    QVERIFY(conds->grab().save(QDir(dir).filePath(QStringLiteral("twodasaveconds.png"))));
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestBody2D)
#include "tst_body2d.moc"

#include "bodyfixture.h"
#include "calibbody.h"
#include "stackfiles.h"

#include "analysis/mapfixtures.h"
#include "calibration/empfile.h"
#include "core/memorybudget.h"
#include "panels/analyzer.h"
#include "panels/batchctrl.h"
#include "panels/fvview.h"
#include "panels/sumupctrl.h"
#include "support/datalimit.h"
#include "support/failingwrites.h"
#include "support/messagecapture.h"

#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

#include <functional>

// The main window's actions that make buffers of the images' size, or of an
// area's or a map file's: each is measured against the memory left before it
// begins (what it replaces given back first), and one that would not fit is
// refused with a notice that names memory, an "Err:" line for a command,
// leaving what was there. An allocation that fails all the same ends the
// action, not the program.
class TestBodyMemory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void actionThatWouldNotFitIsRefused_data();
    void actionThatWouldNotFitIsRefused();
    void failedAllocationEndsTheActionAlone_data();
    void failedAllocationEndsTheActionAlone();

private:
    // Runs the action of that name as the user or a script reaches it.
    void act(const QString &action);
    // What the actions make and leave: their maps (size, values and
    // picture), the feature-value pictures, the image processor's edge image
    // and the files in the working folder.
    QStringList state() const;
    // The map file of a w x h map, in the working folder.
    QString mapFile(int w, int h) const;

    std::unique_ptr<BodyInFolder> m_env;
    Body *m_body = nullptr;
};

namespace {

QString mapState(const char *name, const Analyzed2DRes &map)
{
    double sum = 0;
    for (const double v : map.data())
        sum += v;
    return QStringLiteral("%1 %2 x %3, %4, sum %5, picture %6")
        .arg(QLatin1String(name))
        .arg(map.width())
        .arg(map.height())
        .arg(map.hasData() ? "made" : "not made")
        .arg(sum)
        .arg(map.img() ? map.img()->cacheKey() : 0);
}

} // namespace

void TestBodyMemory::init()
{
    m_env = std::make_unique<BodyInFolder>();
    QVERIFY(m_env->enter());
    m_body = &m_env->fixture.make();
    QVERIFY(startupScriptEnded(*m_body));
    const MessageCapture quiet;
    calibbody::fillStacks(*m_body, 16, 8);
    calibbody::loadStandard(*m_body, m_env->dir.filePath(QStringLiteral("std.dat")));
    calibbody::fillShiftMap(*m_body);
    Analyzer &a = *m_body->analyzer;
    a.SumUpC->ranges = {SumUpRange{0, 2}};
    m_body->doSumUp();
    QVERIFY(a.sumUpMap.hasData());
    a.SelZZImgProc1_SumUp->setChecked(true);
    QCOMPARE(a.currentResultMap(), &a.sumUpMap);
    mapfixtures::pixelMap(a.eShiftMap1, 4, 4, [](int x, int) { return x; });
    mapfixtures::pixelMap(a.eShiftMap2, 4, 4, [](int, int) { return 1; });
    m_body->SaveAsNormalizedXAFS->setChecked(true);
    QVERIFY(!m_body->imgProc.EdgeDetect->isChecked());
    m_body->statusBar()->clearMessage();
    m_body->batchCtrl->clearLog();
}

void TestBodyMemory::cleanup()
{
    MemoryBudget::setFixedForTests(std::nullopt);
    if (m_body)
        QTRY_VERIFY_WITH_TIMEOUT(!m_body->calibrating, 30000);
    m_env.reset();
    m_body = nullptr;
}

QString TestBodyMemory::mapFile(int w, int h) const
{
    Analyzed2DRes map;
    mapfixtures::pixelMap(map, w, h, [](int x, int y) { return 0.01 * (x - y); });
    EMPWriteInput in;
    in.header = empHeaderOf(map.cond(), 0, 0, 8979.0, 3.13553);
    const EMPSaveResult r = saveEMPFile(m_env->dir.filePath(QStringLiteral("map-%1x%2.emp").arg(w).arg(h)), in, map);
    return r.saved() ? r.path : QString();
}

void TestBodyMemory::act(const QString &action)
{
    Analyzer &a = *m_body->analyzer;
    if (action == u"sum up")
        m_body->doSumUp();
    else if (action == u"map processing")
        a.AskProcessMaps->click();
    else if (action == u"capture")
        a.CaptureAsMap1->click();
    else if (action == u"feature-value pictures")
        a.fvView()->reDraw_->click();
    else if (action == u"flat and dark")
        m_body->saveFlatDark();
    else if (action == u"per-pixel spectra")
        m_body->saveEachSpectrum(m_env->dir.filePath(QStringLiteral("spectra")));
    else if (action == u"edge image") {
        m_body->imgProc.EdgeDetect->setChecked(true);
        m_body->imgProc.setImgData(m_body->i1Images.first());
    }
    else
        QFAIL(qPrintable(action));
}

QStringList TestBodyMemory::state() const
{
    const Analyzer &a = *m_body->analyzer;
    QStringList s{mapState("shift map", m_body->eShiftMap),  mapState("sum", a.sumUpMap),
                  mapState("processed", a.processedMap),     mapState("slot 1", a.eShiftMap1),
                  mapState("slot 2", a.eShiftMap2),          mapState("edge position", a.dEdgeMap)};
    s << QStringLiteral("feature-value pictures %1 %2")
             .arg(a.fvView()->scatterImage().cacheKey())
             .arg(a.fvView()->densityImage().cacheKey());
    s << QStringLiteral("edge image of %1 values").arg(m_body->imgProc.model().edgeImage().data.size());
    s << filesUnder(m_env->dir.path());
    return s;
}

void TestBodyMemory::actionThatWouldNotFitIsRefused_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("command"); // a line run as the interpreter sends it, or none
    QTest::addColumn<QString>("notice");  // how the refusal begins
    QTest::newRow("sum up") << "sum up" << QString() << "Sum up not made: ";
    QTest::newRow("map processing") << "map processing" << QString() << "Maps not processed: ";
    QTest::newRow("capture") << "capture" << QString() << "Sum Up Img not captured: ";
    QTest::newRow("feature-value pictures") << "feature-value pictures" << QString() << "FV pictures kept: ";
    QTest::newRow("flat and dark") << "flat and dark" << QString() << "Could not save ";
    QTest::newRow("per-pixel spectra") << "per-pixel spectra" << QString() << "Could not save ";
    QTest::newRow("edge image") << "edge image" << QString() << "Image processor: edges not detected: ";
    QTest::newRow("calibration") << QString() << "calib_exec" << "Calibration not started: ";
    QTest::newRow("map file") << QString() << "calib_load_map %1" << " not loaded: ";
    QTest::newRow("map TIFF") << QString() << "save_data_as_tiff %2" << "Could not save ";
    QTest::newRow("view picture") << QString() << "save_image %2.png" << "Could not save ";
}

void TestBodyMemory::actionThatWouldNotFitIsRefused()
{
    QFETCH(QString, action);
    QFETCH(QString, command);
    QFETCH(QString, notice);
    // A larger map than the one shown, and a TIFF name in the folder.
    const QString file = mapFile(16, 8);
    QVERIFY(!file.isEmpty());
    command = command.arg(file, m_env->dir.filePath(QStringLiteral("map")));
    const QStringList before = state();
    const MessageCapture quiet;
    QSignalSpy done(m_body, &Body::finishBatchExec);
    const auto run = [&] {
        if (command.isEmpty())
            act(action);
        else
            calibbody::exec(*m_body, command);
    };

    // Nothing is left beyond what each action gives back first.
    MemoryBudget::setFixedForTests(0);
    run();
    const QString told = m_body->statusBar()->currentMessage();
    QVERIFY2(told.contains(notice) && told.contains(QStringLiteral("not enough memory: it would take ")),
             qPrintable(told));
    QCOMPARE(state(), before);
    if (!command.isEmpty()) {
        QCOMPARE(done.count(), 1);
        QCOMPARE(errLines(*m_body), QStringList{QStringLiteral("Err: ") + told});
    }

    // With the memory there, the same action makes what it makes.
    MemoryBudget::setFixedForTests(std::nullopt);
    m_body->statusBar()->clearMessage();
    m_body->batchCtrl->clearLog();
    run();
    QTRY_VERIFY_WITH_TIMEOUT(!m_body->calibrating, 30000);
    QVERIFY(!m_body->statusBar()->currentMessage().contains(QStringLiteral("not enough memory")));
    QVERIFY2(state() != before, qPrintable(m_body->statusBar()->currentMessage()));
    if (!command.isEmpty())
        QTRY_COMPARE(done.count(), 2);
}

void TestBodyMemory::failedAllocationEndsTheActionAlone_data()
{
    QTest::addColumn<QString>("command"); // as the interpreter sends it, or none for the sum-up
    QTest::addColumn<QString>("notice");
    QTest::newRow("map file") << "calib_load_map %1"
                              << "%1 not loaded: not enough memory; the map is emptied";
    QTest::newRow("sum up") << QString() << "Sum up not made: not enough memory";
}

void TestBodyMemory::failedAllocationEndsTheActionAlone()
{
    if (failedAllocationEndsTheProcess)
        QSKIP("a failed allocation ends the process in this build");
    QFETCH(QString, command);
    QFETCH(QString, notice);
    // Maps of 2048 x 2048 values: 32 MiB a buffer.
    const QString file = command.isEmpty() ? QString() : mapFile(2048, 2048);
    QVERIFY(command.isEmpty() || !file.isEmpty());
    const quint64 serial = m_body->i1Requests.add(0, true);
    m_body->loadedI1(newRecord(2048, 2048, [](int x, int) { return x; }), 0, 1, false, serial);
    m_body->dispA->setSelectedArea(0, 0, 2048, 2048);
    // Windows of 21 x 21 pixels: the sums are small, the map is not.
    m_body->aHWidth_->setText(QStringLiteral("10"));
    m_body->aVWidth_->setText(QStringLiteral("10"));
    const MessageCapture quiet;
    QSignalSpy done(m_body, &Body::finishBatchExec);

    // The check lets it in; the system has no room for it.
    MemoryBudget::setFixedForTests(qint64(1) << 40);
    DataLimit limit(qint64(8) << 20);
    if (limit.state() == DataLimit::State::LowerAlready)
        QSKIP("the data limit is lower already");
    QCOMPARE(limit.state(), DataLimit::State::Set);
    if (command.isEmpty())
        m_body->doSumUp();
    else
        calibbody::exec(*m_body, command.arg(file));
    limit.lift();
    const QString told = m_body->statusBar()->currentMessage();
    QCOMPARE(told, notice.arg(file));
    const Analyzed2DRes &map = command.isEmpty() ? m_body->analyzer->sumUpMap : m_body->eShiftMap;
    QVERIFY(map.data().empty());
    QCOMPARE(m_body->i1Images.size(), qsizetype(1));
    if (!command.isEmpty()) {
        QCOMPARE(done.count(), 1);
        QCOMPARE(errLines(*m_body), QStringList{QStringLiteral("Err: ") + told});
    }
}

QTEST_MAIN(TestBodyMemory)
#include "tst_bodymemory.moc"

#include "bodyfixture.h"
#include "stackfiles.h"

#include "batch/patternfiles.h"
#include "core/memorybudget.h"
#include "core/textitems.h"
#include "support/fakewalkclock.h"
#include "support/messagecapture.h"
#include "support/patternlines.h"
#include "support/rungate.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

#include <unistd.h>

// Loads whose lines, folders or sizes come from outside: the folder of a
// pattern is read and matched by the loader, not on the window's thread; what
// a load writes about the files it left out is bounded; a load that would not
// fit into memory is refused before it reads a pixel, and one whose matching
// takes more than a load may spend when it gets there. Through the real
// loader threads.
class TestBodyLoads : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void patternIsListedByTheLoader();
    void loadsLeavingManyFilesOutWriteBoundedOutput_data();
    void loadsLeavingManyFilesOutWriteBoundedOutput();
    void loadThatWouldNotFitIsRefused_data();
    void loadThatWouldNotFitIsRefused();
    void patternReachingTheMatchingBoundKeepsTheSeries();
    void slowLooksReachingTheirTimeKeepTheSeries_data();
    void slowLooksReachingTheirTimeKeepTheSeries();

private:
    // The I1 series of `files` loaded as the user does it, the start-up
    // script over, the status bar and `done` (a spy on finishBatchExec)
    // emptied; false when that did not come about.
    bool seriesLoadedFirst(const QStringList &files, QSignalSpy &done);

    std::unique_ptr<BodyInFolder> m_env;
    Body *m_body = nullptr;
};

void TestBodyLoads::init()
{
    m_env.reset();
    m_env = std::make_unique<BodyInFolder>();
    m_body = m_env->makeForStacks();
    QVERIFY(m_body);
}

void TestBodyLoads::cleanup()
{
    MemoryBudget::setFixedForTests(std::nullopt);
    PatternWalk::setMaxWorkForTests(std::nullopt);
    m_env.reset();
}

bool TestBodyLoads::seriesLoadedFirst(const QStringList &files, QSignalSpy &done)
{
    Body &body = *m_body;
    body.readI1Files(files, true);
    if (!QTest::qWaitFor([&done] { return !done.isEmpty(); }, 30000) || done.count() != 1 || !startupScriptEnded(body))
        return false;
    body.statusBar()->clearMessage();
    done.clear();
    return true;
}

// The command returns while the loader is held, and a file written after it
// is still loaded: the folder is listed when the loader gets to it.
void TestBodyLoads::patternIsListedByTheLoader()
{
    Body &body = *m_body;
    const MessageCapture quiet;
    const QStringList files = writeSeries(QStringLiteral("x_"), 3, 4, 3, flat(100));
    QCOMPARE(files.size(), 3);
    QVERIFY(startupScriptEnded(body));
    QSignalSpy done(&body, &Body::finishBatchExec);
    RunGate gate;
    QMetaObject::invokeMethod(body.i1Loader, [hold = gate.hook()] { hold(0); }, Qt::QueuedConnection);
    QVERIFY(gate.waitForHeld(1));

    CmdLine cmd(QStringLiteral("load_I1_files_of_pattern NEW %1").arg(QDir::currentPath())
                + QStringLiteral(" x_*.tif").repeated(1000));
    cmd.token = 5;
    body.execCmdSlot(cmd, false);
    QVERIFY(done.isEmpty());
    QVERIFY(QFile::copy(files[0], QStringLiteral("x_003.tif")));
    gate.open();
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(1).value<quint64>(), quint64(5));
    const QStringList loaded = files + QStringList{QDir::current().absoluteFilePath(QStringLiteral("x_003.tif"))};
    QCOMPARE(fileNames(body.i1Images), loaded);
    QCOMPARE(errLines(body), QStringList());
}

void TestBodyLoads::loadsLeavingManyFilesOutWriteBoundedOutput_data()
{
    QTest::addColumn<QString>("line"); // %1: the test's folder
    QTest::addColumn<int>("junk");     // empty files "j_NNNN.tif" written first
    QTest::addColumn<QString>("err");  // the start of the one "Err:" line
    QString missing = QStringLiteral("load_I1_files ADD");
    for (int i = 0; i < 16248; ++i)
        missing += QStringLiteral(" %1/m") + QString::number(i);
    QTest::newRow("16,248 missing files") << missing << 0
                                          << "Err: I1 series: 16248 files not loaded, the first 5: m0 (no such file), "
                                             "m1 (no such file), m2 (no such file), m3 (no such file), m4 (no such file)";
    QTest::newRow("a path of 64,900 characters") << "load_I1_files ADD /" + QString(64900, u'p') << 0
                                                 << "Err: I1 series: not loaded: ppppp";
    QTest::newRow("a pattern over 3,000 files that are no image")
        << "load_I1_files_of_pattern NEW %1 j_*" << 3000
        << "Err: I1 series left as it was: 3000 files not loaded, the first 5: j_0000.tif (cannot be read), "
           "j_0001.tif (cannot be read)";
}

// A bounded number of lines about the files left out, each quoting the head
// of a name, and one line with the count; the notice counts them all.
void TestBodyLoads::loadsLeavingManyFilesOutWriteBoundedOutput()
{
    QFETCH(QString, line);
    QFETCH(int, junk);
    QFETCH(QString, err);
    Body &body = *m_body;
    for (int i = 0; i < junk; ++i)
        QVERIFY(fixtures::writeFile(QStringLiteral("j_%1.tif").arg(i, 4, 10, QChar(u'0')), QByteArray()));
    QVERIFY(startupScriptEnded(body));
    QSignalSpy done(&body, &Body::finishBatchExec);
    MessageCapture capture(MessageCapture::Keep::Counts);
    CmdLine cmd(line.contains(QStringLiteral("%1")) ? line.arg(QDir::currentPath()) : line);
    cmd.token = 8;
    body.execCmdSlot(cmd, false);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 60000);
    settleLoaders(body);
    const QStringList errs = errLines(body);
    QCOMPARE(errs.size(), 1);
    QVERIFY2(errs.first().startsWith(err), qPrintable(lineHead(errs.first())));
    QVERIFY(body.i1Images.isEmpty());
    QVERIFY2(capture.count() <= 100, qPrintable(QString::number(capture.count())));
    QVERIFY2(capture.characters() <= 40000, qPrintable(QString::number(capture.characters())));
}

void TestBodyLoads::loadThatWouldNotFitIsRefused_data()
{
    QTest::addColumn<bool>("byCommand");
    QTest::addColumn<bool>("replacing"); // a new series of three images in place of three of the same size
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<QString>("notice"); // empty: loaded
    const QString tooMuch =
        QStringLiteral("I1 series left as it was: not enough memory: its images would take 16 MiB, 8 MiB are left");
    // 2030 images of 64 x 64 16-bit pixels (8 KiB each) and one display image.
    QTest::newRow("one image named 2030 times") << true << false << (qint64(8) << 20) << tooMuch;
    QTest::newRow("the user's selection") << false << false << (qint64(8) << 20) << tooMuch;
    QTest::newRow("fits") << true << false << (qint64(17) << 20) << "";
    // 24 KiB of pixels and 16 KiB of a display image, with 20 KiB left and
    // the 24 KiB of the series it replaces.
    QTest::newRow("a new series: what it replaces is freed") << true << true << qint64(20 << 10) << "";
}

void TestBodyLoads::loadThatWouldNotFitIsRefused()
{
    QFETCH(bool, byCommand);
    QFETCH(bool, replacing);
    QFETCH(qint64, budget);
    QFETCH(QString, notice);
    Body &body = *m_body;
    const MessageCapture quiet;
    const QStringList loaded = writeSeries(QStringLiteral("a_"), 3, 64, 64, flat(10));
    const QStringList next = writeSeries(QStringLiteral("b_"), 3, 64, 64, flat(20));
    QSignalSpy done(&body, &Body::finishBatchExec);
    QVERIFY(seriesLoadedFirst(loaded, done));
    const QList<TiffData *> before = body.i1Images.images();

    MemoryBudget::setFixedForTests(budget);
    const QStringList files = replacing ? next : QStringList(2030, next[0]);
    if (byCommand) {
        CmdLine cmd(QStringLiteral("load_I1_files %1 %2").arg(replacing ? "NEW" : "ADD", files.join(u' ')));
        cmd.token = 9;
        body.execCmdSlot(cmd, false);
    } else {
        body.readI1Files(files, false);
    }
    QTRY_COMPARE(done.count(), 1);
    settleLoaders(body);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(1).value<quint64>(), byCommand ? quint64(9) : quint64(0));
    if (notice.isEmpty()) {
        QCOMPARE(body.i1Images.size(), replacing ? 3 : 2033);
        QCOMPARE(fileNames(body.i1Images).first(), replacing ? next[0] : loaded[0]);
        // Added after the series, the copies of b_000 fall below its energies.
        const QStringList told{QStringLiteral("Err: I1 series: energies not ascending in load order, spectra take "
                                              "the images in ascending energy: b_000.tif (9000 eV after 9002 eV)")};
        QCOMPARE(errLines(body), replacing ? QStringList() : told);
    } else {
        QCOMPARE(body.i1Images.images(), before);
        QCOMPARE(body.statusBar()->currentMessage(), notice);
        QCOMPARE(errLines(body), byCommand ? QStringList{"Err: " + notice} : QStringList());
    }
    QCOMPARE(MemoryBudget::reserved(), qint64(0));
}

// Refused once, with the word that says so, and the series stays as it was.
// The bound is taken at the scale of 300 names for 300,000.
void TestBodyLoads::patternReachingTheMatchingBoundKeepsTheSeries()
{
    Body &body = *m_body;
    const MessageCapture quiet;
    const QStringList loaded = writeSeries(QStringLiteral("a_"), 3, 8, 8, flat(10));
    QVERIFY(QDir().mkpath(QStringLiteral("long")));
    QVERIFY(patternlines::writeLongNames(QStringLiteral("long"), 300, QChar(0x3B1)));
    QSignalSpy done(&body, &Body::finishBatchExec);
    QVERIFY(seriesLoadedFirst(loaded, done));
    const QList<TiffData *> before = body.i1Images.images();

    PatternWalk::setMaxWorkForTests(PatternWalk::defaultMaxWork / 1000);
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("long"));
    CmdLine cmd(QStringLiteral("load_I1_files_of_pattern NEW %1 %2")
                    .arg(folder, patternlines::costliest(patternlines::Filters::ManyStars).join(u' ')));
    cmd.token = 9;
    body.execCmdSlot(cmd, false);
    QTRY_COMPARE(done.count(), 1);
    settleLoaders(body);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(1).value<quint64>(), quint64(9));
    QCOMPARE(body.i1Images.images(), before);
    // The word first: the filters that follow fill the line.
    const QString why = QStringLiteral("I1 series left as it was: more work than a load may spend in matching the "
                                       "names in %1 against *a*a*a*a")
                            .arg(folder);
    QVERIFY2(body.statusBar()->currentMessage().startsWith(why), qPrintable(body.statusBar()->currentMessage()));
    const QStringList errs = errLines(body);
    QCOMPARE(errs.size(), 1);
    QVERIFY2(errs.first().startsWith("Err: " + why), qPrintable(errs.first()));
}

// A pattern over links whose looks are slow, or a line of names whose looks
// are, is refused once its looks have spent a walk's time (4 ms each here,
// 250 of them), with the words that say so, and the series stays.
void TestBodyLoads::slowLooksReachingTheirTimeKeepTheSeries_data()
{
    QTest::addColumn<bool>("pattern");
    QTest::addColumn<QString>("why"); // %1: the folder, or the first name
    QTest::newRow("a pattern over slow links")
        << true << "more time than a load may spend in looking at the entries of %1";
    QTest::newRow("names whose looks are slow")
        << false << "more time than a load may spend in looking for one of its 400 files that exists, the first "
                    "being %1";
}

void TestBodyLoads::slowLooksReachingTheirTimeKeepTheSeries()
{
    QFETCH(bool, pattern);
    QFETCH(QString, why);
    Body &body = *m_body;
    const MessageCapture quiet;
    const QStringList loaded = writeSeries(QStringLiteral("a_"), 3, 8, 8, flat(10));
    QSignalSpy done(&body, &Body::finishBatchExec);
    QVERIFY(seriesLoadedFirst(loaded, done));
    const QList<TiffData *> before = body.i1Images.images();

    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("slow"));
    QVERIFY(QDir().mkpath(folder));
    QStringList names;
    for (int i = 0; i < 400; ++i) {
        names << QStringLiteral("%1/l_%2.tif").arg(folder).arg(i);
        QCOMPARE(::symlink("nowhere.tif", QFile::encodeName(names.last()).constData()), 0);
    }
    const FakeWalkClock clock(4'000'000);
    CmdLine cmd(pattern ? QStringLiteral("load_I1_files_of_pattern NEW %1 *").arg(folder)
                        : QStringLiteral("load_I1_files NEW ") + names.join(u' '));
    cmd.token = 9;
    body.execCmdSlot(cmd, false);
    QTRY_COMPARE(done.count(), 1);
    settleLoaders(body);
    QCOMPARE(done.count(), 1);
    QCOMPARE(body.i1Images.images(), before);
    const QString notice = QStringLiteral("I1 series left as it was: ") + why.arg(pattern ? folder : names.first());
    QCOMPARE(body.statusBar()->currentMessage(), notice);
    QCOMPARE(errLines(body), QStringList{"Err: " + notice});
}

QTEST_MAIN(TestBodyLoads)
#include "tst_bodyloads.moc"

#include "bodyfixture.h"
#include "stackfiles.h"

#include "batch/patternfiles.h"
#include "core/memorybudget.h"
#include "core/textitems.h"
#include "panels/analyzer.h"
#include "panels/batchctrl.h"
#include "panels/twodasaveconds.h"
#include "support/datalimit.h"
#include "support/fakewalkclock.h"
#include "support/messagecapture.h"
#include "support/netpeers.h"
#include "support/rungate.h"
#include "support/swapinpipe.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Holds the I1 loader in its thread right after the first step of a walk
// (the one after the step its request scheduled), until the gate opens.
void holdAfterFirstWalkStep(Body &body, const RunGate &gate)
{
    QObject::connect(
        body.i1Loader, &LoadTiff::loadNext, body.i1Loader,
        [hold = gate.hook(), steps = 0]() mutable {
            if (++steps == 2)
                hold(0);
        },
        Qt::DirectConnection);
}

} // namespace

// The main window with a real line server on a free loopback port: a
// controlling program's requests run through the batch window as lists of
// their own and end with "IsBusy 0", and the STARS node is busy meanwhile.
class TestBodyRemote : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void requestRunsToItsEnd();
    void scriptSentAtOnceRunsWhole();
    void newLoadFindingNoFileKeepsTheSeries();
    void requestRunsWhileAnotherPeerFloods();
    void batchLogStaysBounded();
    void imageSwappedForAPipe();
    void leavingPeerTakesItsWaitingRequests();
    void patternLineIsListedByTheLoader();
    void stopEndsTheScriptsLoad_data();
    void stopEndsTheScriptsLoad();
    void slowLoadEndsBetweenItsSteps_data();
    void slowLoadEndsBetweenItsSteps();
    void loadThatWouldNotFitIsRefused();
    void runsAfterTheLoadsFitWhereTheirMapsDo();
    void failedAllocationEndsTheRunAlone();

private:
    // The fixture's links with a real line server in place of the fake one;
    // link is set to it.
    RemoteLinks withLineServer(CTLink *&link);
    // Makes dir the working folder and writes `count` images "x_NNN.tif" of
    // side x side pixels there into files; false when it cannot.
    static bool seriesInFolder(const QTemporaryDir &dir, int count, int side, QStringList &files);
    // A window with a real line server and a peer that loaded a new I1
    // series of `count` images of side x side pixels through it, set for
    // runs of the edge position alone, with one worker, over windows of
    // 201 x 201 pixels.
    struct ServedRuns {
        QTemporaryDir dir;
        CTLink *link = nullptr;
        LinePeer peer;
        std::unique_ptr<Body> body;
        QList<TiffData *> loaded;
    };
    // False when the window could not be reached or the load did not end.
    bool serveRuns(ServedRuns &served, int count, int side);

    std::unique_ptr<BodyFixture> m_fixture;
};

RemoteLinks TestBodyRemote::withLineServer(CTLink *&link)
{
    RemoteLinks links = m_fixture->remote.take();
    links.ctLink = std::make_unique<CTLink>();
    link = links.ctLink.get();
    return links;
}

bool TestBodyRemote::seriesInFolder(const QTemporaryDir &dir, int count, int side, QStringList &files)
{
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return false;
    files = writeSeries(QStringLiteral("x_"), count, side, side, [](int i, int, int) { return 50 + i; });
    return files.size() == count;
}

bool TestBodyRemote::serveRuns(ServedRuns &served, int count, int side)
{
    QStringList files;
    if (!seriesInFolder(served.dir, count, side, files))
        return false;
    served.body = std::make_unique<Body>(withLineServer(served.link));
    Body &body = *served.body;
    LinePeer &peer = served.peer;
    if (!QTest::qWaitFor([this] { return !m_fixture->remote.stars->busy(); }, 30000)
        || !peer.connectTo(served.link->serverPort()))
        return false;
    peer.send(QStringLiteral("load_I1_files NEW %1\n").arg(files.join(u' ')).toUtf8());
    const QStringList loaded{"IsBusy 1", "IsBusy 0 load_I1_files"};
    if (!QTest::qWaitFor([&] { return peer.received == loaded; }, 60000))
        return false;
    peer.received.clear();
    served.loaded = body.i1Images.images();
    body.twoDRunOptions.workers = 1;
    body.aHWidth_->setText(QStringLiteral("100"));
    body.aVWidth_->setText(QStringLiteral("100"));
    Analyzer *a = body.analyzer;
    for (QAbstractButton *kind : {a->Sel2DAMLCFA, a->Sel2DAElemA, a->Sel2DARAA, a->Sel2DAFVA})
        kind->setChecked(false);
    a->Sel2DADEdgeA->setChecked(true);
    a->RAAtEV->setText(QStringLiteral("9050"));
    a->twoDASaveConds->AutoSaveAfterAnalysis->setChecked(false);
    body.batchCtrl->clearLog();
    return served.loaded.size() == count;
}

void TestBodyRemote::init()
{
    loadVictoreenTable();
    m_fixture = std::make_unique<BodyFixture>();
    netCfg.addParam("TcpServer_PORT", "0", "0", QString());
}

void TestBodyRemote::cleanup()
{
    MemoryBudget::setFixedForTests(std::nullopt);
    m_fixture.reset();
    netCfg = Cfg();
}

void TestBodyRemote::requestRunsToItsEnd()
{
    MessageCapture quiet;
    CTLink *link = nullptr;
    FakeStars *stars = m_fixture->remote.stars;
    Body body(withLineServer(link));
    QVERIFY(link->isListening());
    QTRY_VERIFY(!stars->busy()); // the start-up script has run

    QList<bool> busy;
    connect(body.batchCtrl, &BatchCtrl::listEnded, this, [&] { busy << stars->busy(); });
    LinePeer peer;
    QVERIFY(peer.connectTo(link->serverPort()));
    peer.send("myName ctl\nload_I1_files NEW /data/a.tif\nsave_image /tmp/x.png\nanalyzer_exec_2da T1\n");
    // The save, which peers may not ask for, is refused and answered "IsBusy 1"
    // while the load is open; it runs nothing.
    QTRY_COMPARE(peer.received, (QStringList{"IsBusy 1", "IsBusy 1", "IsBusy 1", "IsBusy 0 analyzer_exec_2da"}));
    QCOMPARE(link->pending(), 0);
    // The node was busy until the last list had ended.
    QCOMPARE(busy, (QList<bool>{true, false}));
}

// A script of 30 requests sent at once (loads, and runs with ten tags, with
// comments and blank lines between) runs whole, in order: every run saves
// its map, and the peer hears one "IsBusy 0", once the last has ended.
// Before, 8 ran, the other 22 were refused and answered as requests that
// ran, and "IsBusy 0" came after the eighth.
void TestBodyRemote::scriptSentAtOnceRunsWhole()
{
    MessageCapture quiet;
    ServedRuns served;
    QVERIFY(serveRuns(served, 2, 256));
    LinePeer &peer = served.peer;
    TwoDASaveConds &conds = *served.body->analyzer->twoDASaveConds;
    conds.setBaseFolder(QStringLiteral("maps"));
    conds.setBaseName(QStringLiteral("s"));
    conds.setAsText(true);
    conds.setAsPng(false);
    conds.setAsTiff(false);
    conds.setAutoSaveAfterAnalysis(true);
    const QDir dir(served.dir.path());
    QStringList files;
    for (const QString &name : dir.entryList({QStringLiteral("x_*.tif")}, QDir::Files, QDir::Name))
        files << dir.absoluteFilePath(name);
    QByteArray script = "# ten maps\n\n";
    for (int i = 0; i < 10; ++i) {
        script += QStringLiteral("load_I1_files NEW %1\n").arg(files.join(u' ')).toUtf8();
        script += QStringLiteral("load_I1_files_of_pattern NEW %1/ x_*.tif   # the same again\n\n")
                      .arg(dir.path())
                      .toUtf8();
        script += "analyzer_exec_2da t" + QByteArray::number(i) + "\n";
    }
    peer.send(script);
    QTRY_COMPARE_WITH_TIMEOUT(peer.received.size(), 31, 120000);
    QCOMPARE(peer.received, QStringList(30, "IsBusy 1") << "IsBusy 0 analyzer_exec_2da");
    QCOMPARE(served.link->pending(), 0);
    QStringList saved;
    for (QDirIterator it(dir.filePath(QStringLiteral("maps")), QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        saved << it.nextFileInfo().fileName();
    for (int i = 0; i < 10; ++i) {
        const QString tagged = QStringLiteral("s-t%1").arg(i);
        QVERIFY2(std::any_of(saved.cbegin(), saved.cend(), [&](const QString &n) { return n.startsWith(tagged); }),
                 qPrintable(tagged + u' ' + saved.join(u' ')));
    }
}

void TestBodyRemote::newLoadFindingNoFileKeepsTheSeries()
{
    MessageCapture quiet;
    QTemporaryDir dir;
    QStringList files;
    QVERIFY(seriesInFolder(dir, 2, 4, files));
    CTLink *link = nullptr;
    Body body(withLineServer(link));
    QTRY_VERIFY(!m_fixture->remote.stars->busy());
    LinePeer peer;
    QVERIFY(peer.connectTo(link->serverPort()));
    peer.send(QStringLiteral("load_I1_files NEW %1 %2\n").arg(files[0], files[1]).toUtf8());
    QTRY_COMPARE(peer.received, (QStringList{"IsBusy 1", "IsBusy 0 load_I1_files"}));
    const QList<TiffData *> loaded = body.i1Images.images();
    QCOMPARE(loaded.size(), 2);
    peer.received.clear();

    // A folder of the controlling program's that is not there (yet).
    peer.send(QStringLiteral("load_I1_files_of_pattern NEW %1/scan2 x_*.tif\n").arg(dir.path()).toUtf8());
    QTRY_COMPARE(peer.received, (QStringList{"IsBusy 1", "IsBusy 0 load_I1_files_of_pattern"}));
    QCOMPARE(body.i1Images.images(), loaded);
    QVERIFY(body.batchCtrl->BatchLogs->toPlainText().contains(
        QStringLiteral("Err: I1 series left as it was: no folder %1/scan2\n").arg(dir.path())));
    QCOMPARE(link->pending(), 0);
}

void TestBodyRemote::requestRunsWhileAnotherPeerFloods()
{
    MessageCapture quiet;
    CTLink *link = nullptr;
    Body body(withLineServer(link));
    QTRY_VERIFY(!m_fixture->remote.stars->busy());

    // One peer sends junk lines without pause, far more than the system
    // buffers between the two ends hold.
    QTcpSocket flooder;
    flooder.connectToHost(QHostAddress(QHostAddress::LocalHost), link->serverPort());
    QVERIFY(flooder.waitForConnected(30000));
    QTRY_COMPARE(link->sockets().size(), 1);
    const quint64 flooderSerial = link->sockets()[0]->serial;
    // It reads the answers to its lines, each of them refused.
    connect(&flooder, &QTcpSocket::readyRead, this, [&flooder] { flooder.readAll(); });
    // The flood goes on until the other peer's request has ended, however
    // fast the link reads it: more is written whenever less than 16 MiB wait.
    const QByteArray junk = QByteArray("x\n").repeated(1024 * 1024);
    bool flooding = true;
    const auto topUp = [&] {
        while (flooding && flooder.bytesToWrite() < 8 * junk.size())
            flooder.write(junk);
    };
    connect(&flooder, &QTcpSocket::bytesWritten, this, topUp);
    topUp();

    // How much of the flood the link reads between two turns of the event
    // loop: its count of refused lines, which a report once a second empties.
    qsizetype lastCount = 0;
    qsizetype mostInATurn = 0;
    qsizetype read = 0;
    QTimer probe;
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, this, [&] {
        const TcpSocket *record = link->recordOf(flooderSerial);
        const qsizetype count = record ? record->refused : 0;
        const qsizetype step = count >= lastCount ? count - lastCount : count;
        mostInATurn = std::max(mostInATurn, step);
        read += step;
        lastCount = count;
    });
    probe.start();
    QTRY_VERIFY(read > 0);

    // Another peer's request is taken and runs to its end meanwhile.
    LinePeer peer;
    QVERIFY(peer.connectTo(link->serverPort()));
    peer.send("load_I1_files NEW /data/a.tif\n");
    QTRY_COMPARE(peer.received, (QStringList{"IsBusy 1", "IsBusy 0 load_I1_files"}));
    QVERIFY(flooder.bytesToWrite() > 0);
    QCOMPARE(flooder.state(), QAbstractSocket::ConnectedState);
    flooding = false;
    // A turn of the loop read a batch or two of the flood (as it came in, and
    // as its turn came), never all that had arrived.
    QVERIFY2(mostInATurn <= 4 * TcpServer::turnBudget.lines, qPrintable(QString::number(mostInATurn)));
}

// Requests that carry a long path, one after the other, far more of them
// than the batch log keeps lines: the log keeps its latest lines only, each
// cut to its bounded length, and what goes to the debug stream for each
// request is bounded the same way.
void TestBodyRemote::batchLogStaysBounded()
{
    MessageCapture capture(MessageCapture::Keep::Counts);
    CTLink *link = nullptr;
    Body body(withLineServer(link));
    QTRY_VERIFY(!m_fixture->remote.stars->busy());
    LinePeer peer;
    QVERIFY(peer.connectTo(link->serverPort()));
    QTRY_COMPARE(link->sockets().size(), 1);

    // Each request logs three lines: the two commands of its list and an
    // "Err:" line, as a NEW load of a file that is not there leaves the series
    // and says so, with the path. Paths far longer than a log line, and in
    // the last round as long as a line from a peer may be.
    const int batch = CTLink::peerShare(1);
    const auto requests = [batch](qsizetype length) {
        const QString name = QStringLiteral("/data/") + QString(length, u'p') + QStringLiteral(".tif");
        return QStringLiteral("load_I1_files NEW %1\n").arg(name).toUtf8().repeated(batch);
    };
    const QByteArray longRequests = requests(4 * BatchCtrl::maxLogLineLength);
    capture.clear();
    qint64 taken = 0;
    while (taken < BatchCtrl::maxLogLines / 3 + 2 * batch) {
        const bool last = taken + batch >= BatchCtrl::maxLogLines / 3 + 2 * batch;
        peer.received.clear();
        peer.send(last ? requests(60000) : longRequests);
        QTRY_VERIFY(peer.received.contains("IsBusy 0 load_I1_files"));
        taken += peer.received.count("IsBusy 1");
    }
    QTRY_COMPARE(link->pending(), 0);

    const QTextDocument *log = body.batchCtrl->BatchLogs->document();
    QVERIFY2(log->blockCount() <= BatchCtrl::maxLogLines, qPrintable(QString::number(log->blockCount())));
    qsizetype longest = 0;
    for (QTextBlock b = log->begin(); b.isValid(); b = b.next())
        longest = std::max<qsizetype>(longest, b.length() - 1);
    QCOMPARE(longest, BatchCtrl::maxLogLineLength + 1); // with its "…"
    const QString text = log->toPlainText();
    QVERIFY(text.contains(QStringLiteral("Err: I1 series left as it was: no file /data/ppp")));
    QVERIFY(text.contains(QChar(u'\u2026')));
    // Before, every request wrote its path to the debug stream several times.
    QVERIFY2(capture.characters() <= taken * 8 * (lineHeadLength + 100),
             qPrintable(QString::number(capture.characters())));
}

// An image named by a peer that is swapped for a pipe right before the TIFF
// reader opens it holds neither the loader thread nor the request: the load
// ends with the image left out, and the peer hears that the request is done.
void TestBodyRemote::imageSwappedForAPipe()
{
    MessageCapture quiet;
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && QDir::setCurrent(dir.path()));
    const QStringList files = writeSeries(QStringLiteral("x_"), 1, 4, 4, [](int i, int, int) { return 50 + i; });
    QCOMPARE(files.size(), 1);
    CTLink *link = nullptr;
    Body body(withLineServer(link));
    QTRY_VERIFY(!m_fixture->remote.stars->busy());
    // The loader looks at the file's first bytes to choose its reader, then
    // the TIFF reader opens it: the second open meets the pipe.
    const SwapInPipe swap(files[0], 2);
    LinePeer peer;
    QVERIFY(peer.connectTo(link->serverPort()));
    peer.send(QStringLiteral("load_I1_files NEW %1\n").arg(files[0]).toUtf8());
    QTRY_COMPARE(peer.received, (QStringList{"IsBusy 1", "IsBusy 0 load_I1_files"}));
    QVERIFY(swap.swapped());
    QVERIFY(!swap.stopAndCheckBlocked());
    QVERIFY(body.i1Images.images().isEmpty());
}

// A peer that sends loads and resets its connection while the first one
// runs: the others, not started, go with it, and the remaining peer hears
// "IsBusy 0" when the one that ran has ended.
void TestBodyRemote::leavingPeerTakesItsWaitingRequests()
{
    MessageCapture quiet;
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && QDir::setCurrent(dir.path()));
    const QStringList files = writeSeries(QStringLiteral("x_"), 3, 4, 4, [](int i, int, int) { return 50 + i; });
    QCOMPARE(files.size(), 3);
    CTLink *link = nullptr;
    Body body(withLineServer(link));
    QTRY_VERIFY(!m_fixture->remote.stars->busy());
    // The loader waits until the gate opens, so the first load goes on
    // until the test lets it end.
    RunGate gate;
    QMetaObject::invokeMethod(body.i1Loader, [hold = gate.hook()] { hold(0); }, Qt::QueuedConnection);

    LinePeer witness;
    auto leaving = std::make_unique<LinePeer>();
    QVERIFY(witness.connectTo(link->serverPort()));
    QVERIFY(leaving->connectTo(link->serverPort()));
    QByteArray loads;
    for (const QString &file : files)
        loads += QStringLiteral("load_I1_files NEW %1\n").arg(file).toUtf8();
    leaving->send(loads);
    QTRY_COMPARE(witness.received, QStringList(3, "IsBusy 1"));
    QVERIFY(gate.waitForHeld(1));
    const linger now{1, 0};
    ::setsockopt(int(leaving->socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    leaving.reset();
    QTRY_COMPARE(link->pending(), 1);

    gate.open();
    QTRY_COMPARE(witness.received, (QStringList{"IsBusy 1", "IsBusy 1", "IsBusy 1", "IsBusy 0 load_I1_files"}));
    QCOMPARE(link->pending(), 0);
    QCOMPARE(body.i1Images.images().size(), 1);
    QCOMPARE(body.batchCtrl->BatchLogs->toPlainText().count(QStringLiteral("load_I1_files :")), 1);
}

// A pattern line of many filters: the window takes it and answers another
// peer while the loader, which lists the folder, is held; a file written
// meanwhile is loaded.
void TestBodyRemote::patternLineIsListedByTheLoader()
{
    MessageCapture quiet;
    QTemporaryDir dir;
    QStringList files;
    QVERIFY(seriesInFolder(dir, 2, 4, files));
    CTLink *link = nullptr;
    Body body(withLineServer(link));
    QTRY_VERIFY(!m_fixture->remote.stars->busy());
    LinePeer first, second;
    QVERIFY(first.connectTo(link->serverPort()));
    QVERIFY(second.connectTo(link->serverPort()));
    QTRY_COMPARE(link->sockets().size(), 2);
    RunGate gate;
    QMetaObject::invokeMethod(body.i1Loader, [hold = gate.hook()] { hold(0); }, Qt::QueuedConnection);
    QVERIFY(gate.waitForHeld(1));

    first.send(QStringLiteral("load_I1_files_of_pattern NEW %1 x_*.tif%2\n")
                   .arg(dir.path(), QStringLiteral(" a*").repeated(2000))
                   .toUtf8());
    QTRY_COMPARE(second.received, QStringList{"IsBusy 1"});
    // The window ran the command and handed the load to the loader; it takes
    // the next request meanwhile.
    QTRY_VERIFY(m_fixture->remote.stars->isActive(Stars::Activity::LoadI1));
    second.send(QStringLiteral("load_I1_files ADD %1\n").arg(files[1]).toUtf8());
    QTRY_COMPARE(second.received, (QStringList{"IsBusy 1", "IsBusy 1"}));
    QVERIFY(QFile::copy(files[0], QStringLiteral("x_002.tif")));
    gate.open();
    QTRY_COMPARE(first.received, (QStringList{"IsBusy 1", "IsBusy 1", "IsBusy 0 load_I1_files"}));
    const QStringList loaded = files + QStringList{QDir::current().absoluteFilePath(QStringLiteral("x_002.tif")), files[1]};
    QCOMPARE(fileNames(body.i1Images), loaded);
    QCOMPARE(link->pending(), 0);
}

// Stop in the batch window ends the load the stopped script waits for,
// between two of its steps, however long it would run: the images it took
// stay as the series, with the end-of-load work done, and a peer's load
// sent after it is answered. A load the user started is not the script's
// and goes on.
void TestBodyRemote::stopEndsTheScriptsLoad_data()
{
    QTest::addColumn<QString>("load"); // "files", "walk": the script's; "user": the user's, the script's behind it
    QTest::addColumn<int>("kept");     // images of the series after the Stop
    QTest::newRow("a script's files") << "files" << 1;
    QTest::newRow("a script's pattern walk") << "walk" << 0;
    QTest::newRow("the user's load goes on") << "user" << 40;
}

void TestBodyRemote::stopEndsTheScriptsLoad()
{
    QFETCH(QString, load);
    QFETCH(int, kept);
    MessageCapture quiet;
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && QDir::setCurrent(dir.path()));
    const QStringList files = writeSeries(QStringLiteral("x_"), 40, 4, 4, flat(50), 40);
    QCOMPARE(files.size(), 40);
    // More entries than two steps of a walk look at, each an image.
    const QString walked = dir.filePath(QStringLiteral("walked"));
    if (load == "walk") {
        QVERIFY(QDir().mkpath(walked));
        for (qsizetype i = 0; i <= 2 * PatternWalk::stepEntries; ++i)
            QVERIFY(QFile::copy(files[0], QStringLiteral("%1/e_%2.tif").arg(walked).arg(i, 5, 10, QChar(u'0'))));
    }
    CTLink *link = nullptr;
    Body body(withLineServer(link));
    QTRY_VERIFY(!m_fixture->remote.stars->busy());
    LinePeer peer;
    QVERIFY(peer.connectTo(link->serverPort()));
    const QString expTime = body.SelectI1Files->ExpTime->text();

    // The loader is held after the first image of the load, or after the
    // first step of the walk: the Stop comes while it has more to do.
    RunGate gate;
    if (load == "walk") {
        holdAfterFirstWalkStep(body, gate);
    } else {
        connect(
            body.i1Loader, &LoadTiff::loaded, body.i1Loader,
            [hold = gate.hook()](TiffData *, int fNo, int, bool, quint64) { hold(fNo); }, Qt::DirectConnection);
    }
    QSignalSpy requested(&body, &Body::loadI1Files);
    if (load == "user")
        body.readI1Files(files, true);
    const QString line = load == "walk" ? QStringLiteral("load_I1_files_of_pattern NEW %1 e_*.tif").arg(walked)
                         : load == "user" ? QStringLiteral("load_I1_files ADD %1").arg(files[0])
                                          : QStringLiteral("load_I1_files NEW %1").arg(files.join(u' '));
    body.batchCtrl->BatchCmds->setPlainText(line);
    body.batchCtrl->Exec->click();
    // The script's load is with the loader, which holds.
    QTRY_COMPARE(requested.size(), load == "user" ? 2 : 1);
    QVERIFY(gate.waitForHeld(1));

    QSignalSpy ended(body.batchCtrl, &BatchCtrl::listEnded);
    body.batchCtrl->Stop->click();
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(ended.first().at(1).value<BatchListEnd>(), BatchListEnd::Stopped);
    gate.open();
    QTRY_VERIFY(!body.i1Requests.loading());
    settleLoaders(body);
    QCOMPARE(fileNames(body.i1Images), files.mid(0, kept));
    QCOMPARE(body.SelectI1Files->Selected->count(), kept);
    // The end-of-load work ran for what was taken: the exposure of its files.
    QCOMPARE(body.SelectI1Files->ExpTime->text(), kept > 0 ? QStringLiteral("40") : expTime);

    peer.send(QStringLiteral("load_I1_files ADD %1\n").arg(files[1]).toUtf8());
    QTRY_COMPARE(peer.received, (QStringList{"IsBusy 1", "IsBusy 0 load_I1_files"}));
    QCOMPARE(fileNames(body.i1Images), files.mid(0, kept) + QStringList{files[1]});
    QCOMPARE(link->pending(), 0);
}

// A script's load whose looks are slow (here 4 ms each, fewer links than one
// step would take by their count), a walk over links or a line of an existing
// file and links added, gives way within a step's time: Stop in the batch
// window, Clear of the series and a new load are taken between two of its
// steps, and it ends there.
void TestBodyRemote::slowLoadEndsBetweenItsSteps_data()
{
    QTest::addColumn<bool>("list");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("kept"); // images of the series after it: the new load's one, or none
    for (const bool list : {false, true}) {
        const char *load = list ? "list" : "walk";
        QTest::addRow("%s, Stop", load) << list << "stop" << 0;
        QTest::addRow("%s, Clear", load) << list << "clear" << 0;
        QTest::addRow("%s, a new load", load) << list << "new load" << 1;
    }
}

void TestBodyRemote::slowLoadEndsBetweenItsSteps()
{
    QFETCH(bool, list);
    QFETCH(QString, action);
    QFETCH(int, kept);
    MessageCapture quiet;
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && QDir::setCurrent(dir.path()));
    const QStringList files = writeSeries(QStringLiteral("x_"), 1, 4, 4, flat(50), 40);
    QCOMPARE(files.size(), 1);
    const QString walked = dir.filePath(QStringLiteral("walked"));
    QVERIFY(QDir().mkpath(walked));
    const int links = 200;
    QStringList line{files[0]};
    for (int i = 0; i < links; ++i) {
        line << QStringLiteral("%1/e_%2.tif").arg(walked).arg(i);
        QCOMPARE(::symlink("nowhere.tif", QFile::encodeName(line.last()).constData()), 0);
    }
    const FakeWalkClock clock(4'000'000);
    CTLink *link = nullptr;
    Body body(withLineServer(link));
    QTRY_VERIFY(!m_fixture->remote.stars->busy());

    RunGate gate;
    holdAfterFirstWalkStep(body, gate);
    QSignalSpy ended(body.batchCtrl, &BatchCtrl::listEnded);
    QSignalSpy requested(&body, &Body::loadI1Files);
    body.batchCtrl->BatchCmds->setPlainText(list ? QStringLiteral("load_I1_files ADD ") + line.join(u' ')
                                                 : QStringLiteral("load_I1_files_of_pattern NEW %1 *").arg(walked));
    body.batchCtrl->Exec->click();
    QTRY_COMPARE(requested.size(), 1);
    QVERIFY(gate.waitForHeld(1));
    const qint64 firstStep = FakeWalkClock::looks();
    QVERIFY2(firstStep < links, qPrintable(QString::number(firstStep)));

    if (action == "stop")
        body.batchCtrl->Stop->click();
    else if (action == "clear")
        body.SelectI1Files->Clear->click();
    else
        body.readI1Files({files[0]}, true);
    // The script's list ends once the window has passed each on to the loader.
    QTRY_COMPARE(ended.size(), 1);
    gate.open();
    QTRY_VERIFY(!body.i1Requests.loading());
    settleLoaders(body);
    // Ended at the next step at the latest (a new load looks at its file
    // twice: the window for one that exists, the loader before its header):
    // most of the links were never looked at.
    QVERIFY2(FakeWalkClock::looks() <= 2 * firstStep + 2, qPrintable(QString::number(FakeWalkClock::looks())));
    QCOMPARE(fileNames(body.i1Images), files.mid(0, kept));
}

// The same image named as often as a line from a peer can hold, more than
// the memory left: the request is refused before a pixel is read, with an
// "Err:" line, and the series stays.
void TestBodyRemote::loadThatWouldNotFitIsRefused()
{
    MessageCapture quiet;
    QTemporaryDir dir;
    QStringList files;
    QVERIFY(seriesInFolder(dir, 1, 256, files));
    CTLink *link = nullptr;
    Body body(withLineServer(link));
    QTRY_VERIFY(!m_fixture->remote.stars->busy());
    LinePeer peer;
    QVERIFY(peer.connectTo(link->serverPort()));
    peer.send(QStringLiteral("load_I1_files NEW %1\n").arg(files[0]).toUtf8());
    QTRY_COMPARE(peer.received, (QStringList{"IsBusy 1", "IsBusy 0 load_I1_files"}));
    const QList<TiffData *> loaded = body.i1Images.images();
    QCOMPARE(loaded.size(), 1);
    peer.received.clear();

    // 128 KiB an image: one more fits, the many do not.
    MemoryBudget::setFixedForTests(qint64(8) << 20);
    peer.send(QStringLiteral("load_I1_files ADD %1\n").arg(files[0]).toUtf8());
    QTRY_COMPARE(peer.received, (QStringList{"IsBusy 1", "IsBusy 0 load_I1_files"}));
    peer.received.clear();
    body.batchCtrl->clearLog();
    const qsizetype times = (TcpServer::maxLineLength - 100) / (files[0].size() + 1);
    QVERIFY(times > 100);
    const QString many = (QStringLiteral(" ") + files[0]).repeated(times);
    peer.send(QStringLiteral("load_I1_files ADD%1\n").arg(many).toUtf8());
    QTRY_COMPARE(peer.received, (QStringList{"IsBusy 1", "IsBusy 0 load_I1_files"}));
    QCOMPARE(body.i1Images.size(), 2);
    QCOMPARE(body.i1Images.images().first(), loaded.first());
    QVERIFY(body.batchCtrl->BatchLogs->toPlainText().contains(
        QStringLiteral("Err: I1 series left as it was: not enough memory: its images would take %1 MiB, "
                       "8 MiB are left\n")
            .arg((times * 128 + 256 + 1023) / 1024)));
    QCOMPARE(MemoryBudget::reserved(), qint64(0));
}

// A peer loads a series, then asks for 2-D runs one after the other under a
// data limit with room for one set of a run's maps but not two: the maps of
// the run before go before the new ones are made, so every run fits and
// completes. A run that would not fit even so is refused with an "Err:"
// line, completes once, and leaves the series and the maps of the last run.
void TestBodyRemote::runsAfterTheLoadsFitWhereTheirMapsDo()
{
    MessageCapture quiet;
    ServedRuns served;
    QVERIFY(serveRuns(served, 2, 2048));
    Body &body = *served.body;
    LinePeer &peer = served.peer;

    // The edge-position map of 2048 x 2048 pixels: 64 MiB of values and at
    // most 12 MiB of picture. Room for it and 40 MiB more, besides the margin.
    constexpr qint64 mib = qint64(1) << 20;
    const qint64 room = 76 * mib + 40 * mib;
    const MemoryBudget::Reading system = MemoryBudget::measure();
    if (system.systemAvailable >= 0 && system.systemAvailable < MemoryBudget::margin + room + 512 * mib)
        QSKIP("the system has too little memory available for the data limit to decide");
    DataLimit limit(MemoryBudget::margin + room);
    if (limit.state() == DataLimit::State::LowerAlready)
        QSKIP("the data limit is lower already");
    QCOMPARE(limit.state(), DataLimit::State::Set);
    const QStringList ran{"IsBusy 1", "IsBusy 0 analyzer_exec_2da"};
    for (int run = 1; run <= 2; ++run) {
        peer.send("analyzer_exec_2da\n");
        QTRY_COMPARE_WITH_TIMEOUT(peer.received, ran, 60000);
        QVERIFY2(errLines(body).isEmpty(), qPrintable(errLines(body).join(u'\n')));
        QCOMPARE(body.analyzer->dEdgeMap.width(), 2048);
        QVERIFY(body.analyzer->dEdgeMap.hasData());
        peer.received.clear();
    }

    // With the three residual-absorption maps besides: four maps.
    body.analyzer->Sel2DARAA->setChecked(true);
    const std::vector<double> kept(body.analyzer->dEdgeMap.data().begin(), body.analyzer->dEdgeMap.data().end());
    peer.send("analyzer_exec_2da\n");
    QTRY_COMPARE_WITH_TIMEOUT(peer.received, ran, 60000);
    limit.lift();
    const QStringList errs = errLines(body);
    QCOMPARE(errs.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^Err: 2-D analysis not started: not enough memory: it would take "
                                               "\\d+ MiB, \\d+ MiB are left$"))
                 .match(errs.first())
                 .hasMatch(),
             qPrintable(errs.first()));
    QCOMPARE(body.i1Images.images(), served.loaded);
    QVERIFY(std::equal(kept.begin(), kept.end(), body.analyzer->dEdgeMap.data().begin(),
                       body.analyzer->dEdgeMap.data().end()));
    QVERIFY(body.analyzer->dMutMap.data().empty());
    QCOMPARE(MemoryBudget::reserved(), qint64(0));

    // Completed once: the next request's answers follow at once.
    body.analyzer->Sel2DARAA->setChecked(false);
    peer.send("analyzer_exec_2da\n");
    QTRY_COMPARE_WITH_TIMEOUT(peer.received, ran + ran, 60000);
    QVERIFY(body.analyzer->dEdgeMap.hasData());
    QCOMPARE(served.link->pending(), 0);
}

// An allocation for a run that fails all the same (the check let it in, the
// system did not) ends that run, not the program: the peer hears the run is
// done, an "Err:" line says why, the series stays, and the next run goes.
void TestBodyRemote::failedAllocationEndsTheRunAlone()
{
    if (failedAllocationEndsTheProcess)
        QSKIP("a failed allocation ends the process in this build");
    MessageCapture quiet;
    ServedRuns served;
    QVERIFY(serveRuns(served, 2, 1024));
    Body &body = *served.body;
    LinePeer &peer = served.peer;

    // The map's values alone take 8 MiB a buffer.
    MemoryBudget::setFixedForTests(qint64(1) << 40);
    DataLimit limit(qint64(4) << 20);
    if (limit.state() == DataLimit::State::LowerAlready)
        QSKIP("the data limit is lower already");
    QCOMPARE(limit.state(), DataLimit::State::Set);
    peer.send("analyzer_exec_2da\n");
    const QStringList ran{"IsBusy 1", "IsBusy 0 analyzer_exec_2da"};
    QTRY_COMPARE_WITH_TIMEOUT(peer.received, ran, 60000);
    limit.lift();
    QCOMPARE(errLines(body), QStringList{"Err: 2-D analysis not started: not enough memory for its maps; the maps of "
                                         "its kinds are emptied"});
    QCOMPARE(body.i1Images.images(), served.loaded);
    QVERIFY(body.analyzer->dEdgeMap.data().empty());
    QVERIFY(!body.analyzing);

    peer.send("analyzer_exec_2da\n");
    QTRY_COMPARE_WITH_TIMEOUT(peer.received, ran + ran, 60000);
    QCOMPARE(body.analyzer->dEdgeMap.width(), 1024);
    QVERIFY(body.analyzer->dEdgeMap.hasData());
}

QTEST_MAIN(TestBodyRemote)
#include "tst_bodyremote.moc"

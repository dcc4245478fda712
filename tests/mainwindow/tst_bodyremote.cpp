#include "bodyfixture.h"
#include "stackfiles.h"

#include "panels/batchctrl.h"
#include "support/messagecapture.h"
#include "support/netpeers.h"

#include <QTemporaryDir>
#include <QtTest>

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
    void newLoadFindingNoFileKeepsTheSeries();

private:
    std::unique_ptr<BodyFixture> m_fixture;
};

void TestBodyRemote::init()
{
    loadVictoreenTable();
    m_fixture = std::make_unique<BodyFixture>();
    netCfg.addParam("TcpServer_PORT", "0", "0", QString());
}

void TestBodyRemote::cleanup()
{
    m_fixture.reset();
    netCfg = Cfg();
}

void TestBodyRemote::requestRunsToItsEnd()
{
    MessageCapture quiet;
    RemoteLinks links = m_fixture->remote.take();
    links.ctLink = std::make_unique<CTLink>();
    CTLink *link = links.ctLink.get();
    FakeStars *stars = m_fixture->remote.stars;
    Body body(std::move(links));
    QVERIFY(link->isListening());
    QTRY_VERIFY(!stars->busy()); // the start-up script has run

    QList<bool> busy;
    connect(body.batchCtrl, &BatchCtrl::listEnded, this, [&] { busy << stars->busy(); });
    LinePeer peer;
    QVERIFY(peer.connectTo(link->serverPort()));
    peer.send("myName ctl\nload_I1_files NEW /data/a.tif\nsave_image /tmp/x.png\nanalyzer_exec_2da T1\n");
    QTRY_COMPARE(peer.received, (QStringList{"IsBusy 1", "IsBusy 1", "IsBusy 0 analyzer_exec_2da"}));
    QCOMPARE(link->pending(), 0);
    // The node was busy until the last list had ended.
    QCOMPARE(busy, (QList<bool>{true, false}));
}

void TestBodyRemote::newLoadFindingNoFileKeepsTheSeries()
{
    MessageCapture quiet;
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && QDir::setCurrent(dir.path()));
    const QStringList files = writeSeries(QStringLiteral("x_"), 2, 4, 4, [](int i, int, int) { return 50 + i; });
    QCOMPARE(files.size(), 2);
    RemoteLinks links = m_fixture->remote.take();
    links.ctLink = std::make_unique<CTLink>();
    CTLink *link = links.ctLink.get();
    Body body(std::move(links));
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

QTEST_MAIN(TestBodyRemote)
#include "tst_bodyremote.moc"

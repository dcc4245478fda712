#include "batch/cmdtables.h"
#include "core/paramstore.h"
#include "remote/ctlink.h"
#include "support/batchharness.h"
#include "support/messagecapture.h"
#include "support/netpeers.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The TCP line server over the loopback address: what it listens on, the
// lines it takes from controlling programs, and the "IsBusy" lines every peer
// hears, counted from the link's own lists only.
class TestCTLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void settings_data();
    void settings();
    void listensOnLoopbackOnly();
    void staysClosed_data();
    void staysClosed();
    void linesOnTheWire_data();
    void linesOnTheWire();
    void everyPeerHearsBusyAndDone();
    void isBusyCountsOwnListsOnly();
    void stoppedAndDroppedRequestsEnd();
    void requestsAreBounded();
    void requestNobodyRunsEnds();
    void peerLeavesWhileItsRequestRuns();

private:
    // A link on a free loopback port, whose requests are dispatched under
    // tags 1, 2, ... (kept in m_tags) unless the test runs them itself.
    std::unique_ptr<CTLink> makeLink(bool dispatch = true);

    QList<quint64> m_tags;
    QList<QStringList> m_requests;
};

namespace {
// The name peer i gave; empty while there is no such peer.
QString nameOf(const CTLink &link, int i)
{
    return i < link.sockets().size() ? link.sockets()[i]->name : QString();
}

// Hands the link's requests to a real interpreter as lists of their own, as
// the main window does, and reports their ends back to the link.
void runThrough(BatchHarness &batch, CTLink *link)
{
    auto nextTag = std::make_shared<quint64>(100);
    QObject::connect(link, &CTLink::askBatchExecRaw, link, [&batch, link, nextTag](const QStringList &cmds) {
        batch.dispatch(cmds + QStringList{":end"}, ++*nextTag);
        link->listDispatched(*nextTag);
    });
    QObject::connect(batch.dispatcher(), &BatchDispatcher::listEnded, link, &CTLink::listEnded);
}
}

void TestCTLink::initTestCase()
{
    initCmdTables();
}

void TestCTLink::init()
{
    setNetSettings({"TcpServer_PORT", "0"});
    m_tags.clear();
    m_requests.clear();
}

void TestCTLink::cleanup()
{
    netCfg = Cfg();
}

std::unique_ptr<CTLink> TestCTLink::makeLink(bool dispatch)
{
    auto link = std::make_unique<CTLink>();
    if (dispatch) {
        CTLink *l = link.get();
        connect(l, &CTLink::askBatchExecRaw, l, [this, l](const QStringList &cmds) {
            m_requests << cmds;
            m_tags << quint64(m_tags.size() + 1);
            l->listDispatched(m_tags.last());
        });
    }
    link->start();
    return link;
}

void TestCTLink::settings_data()
{
    QTest::addColumn<QStringList>("entries"); // key, value pairs
    QTest::addColumn<bool>("use");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("address"); // empty: none
    const QString loopback = QHostAddress(QHostAddress::LocalHost).toString();
    QTest::newRow("defaults") << QStringList{} << true << 6078 << loopback;
    QTest::newRow("switched off") << QStringList{"USE_SERVER", "0"} << false << 6078 << loopback;
    QTest::newRow("switch is no 1") << QStringList{"use_server", "yes"} << false << 6078 << loopback;
    QTest::newRow("port") << QStringList{"tcpserver_port", "7001"} << true << 7001 << loopback;
    QTest::newRow("port no number") << QStringList{"TcpServer_PORT", "x"} << true << 0 << loopback;
    QTest::newRow("any") << QStringList{"TcpServer_IP", "any"} << true << 6078
                         << QHostAddress(QHostAddress::Any).toString();
    QTest::newRow("localhost") << QStringList{"TcpServer_IP", "localhost"} << true << 6078 << loopback;
    QTest::newRow("address") << QStringList{"TcpServer_IP", " 10.1.2.3 "} << true << 6078 << "10.1.2.3";
    QTest::newRow("host name") << QStringList{"TcpServer_IP", "beamline.example"} << true << 6078 << "";
}

void TestCTLink::settings()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, use);
    QFETCH(int, port);
    QFETCH(QString, address);
    setNetSettings(entries);
    const CTLink link; // not started: some rows name other addresses
    QCOMPARE(link.useServer(), use);
    QCOMPARE(link.port(), port);
    QCOMPARE(link.listenAddress().isNull() ? QString() : link.listenAddress().toString(), address);
    QVERIFY(!link.isListening());
}

void TestCTLink::listensOnLoopbackOnly()
{
    const auto link = makeLink();
    QVERIFY(link->isListening());
    QVERIFY(link->serverPort() != 0);
    QVERIFY(link->listenAddress().isLoopback());
    LinePeer peer;
    QVERIFY(peer.connectTo(link->serverPort()));
    QTRY_COMPARE(link->sockets().size(), 1);
    QCOMPARE(link->indexOf(nullptr), -1);
}

void TestCTLink::staysClosed_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("switched off") << QStringList{"USE_SERVER", "0"};
    QTest::newRow("port below range") << QStringList{"TcpServer_PORT", "-1"};
    QTest::newRow("port above range") << QStringList{"TcpServer_PORT", "65536"};
    QTest::newRow("no address") << QStringList{"TcpServer_IP", "beamline.example"};
}

void TestCTLink::staysClosed()
{
    QFETCH(QStringList, entries);
    netCfg.addParam(entries[0], entries[1], entries[1], QString());
    MessageCapture capture;
    const auto link = makeLink();
    QVERIFY(!link->isListening());
    QCOMPARE(capture.messages().size(), 1);
}

void TestCTLink::linesOnTheWire_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QStringList>("requests"); // the requests' lines joined by "|"
    QTest::addColumn<bool>("closed");
    using P = QList<QByteArray>;
    const QString sel0 = QStringLiteral("select_disp_image 0|");
    QTest::newRow("one request") << P{"load_I1_files NEW /d/a.tif\n"}
                                 << QStringList{sel0 + "load_I1_files NEW /d/a.tif"} << false;
    QTest::newRow("split across packets") << P{"load_I1_fi", "les NEW /d/", "a.tif\n"}
                                          << QStringList{sel0 + "load_I1_files NEW /d/a.tif"} << false;
    QTest::newRow("no line end yet") << P{"load_I1_files NEW /d/a.tif"} << QStringList{} << false;
    QTest::newRow("CR LF") << P{"analyzer_exec_2da T1\r\n"}
                           << QStringList{"analyzer_exec_2da T1|select_disp_image 3"} << false;
    QTest::newRow("two in one write")
        << P{"load_I1_files NEW /d/a.tif\nanalyzer_exec_2da\n"}
        << QStringList{sel0 + "load_I1_files NEW /d/a.tif", "analyzer_exec_2da|select_disp_image 3"} << false;
    QTest::newRow("trailing backslash")
        << P{"load_I1_files NEW /d/a.tif \\\n", "analyzer_exec_2da\n"}
        << QStringList{sel0 + "load_I1_files NEW /d/a.tif", "analyzer_exec_2da|select_disp_image 3"} << false;
    QTest::newRow("refused and unknown")
        << P{"load_I1_files NEW a.tif\nload_I1_files NEW //h/s/a.tif\nanalyzer_exec_2da ../x\n",
             "quit\n:end\nsave_image /tmp/x.png\nload_I0_files NEW /d/a.tif\nhello\n"}
        << QStringList{} << false;
    QTest::newRow("over-long")
        << P{QByteArray(TcpServer::maxLineLength + 1, 'x'), "\nanalyzer_exec_2da\n"} << QStringList{} << true;
    QTest::newRow("over-long after a request")
        << P{"analyzer_exec_2da\n" + QByteArray(TcpServer::maxLineLength + 1, 'x') + "\nanalyzer_exec_2da\n"}
        << QStringList{"analyzer_exec_2da|select_disp_image 3"} << true;
}

void TestCTLink::linesOnTheWire()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QStringList, requests);
    QFETCH(bool, closed);
    MessageCapture quiet;
    const auto link = makeLink();
    LinePeer peer, witness;
    QVERIFY(peer.connectTo(link->serverPort()));
    QVERIFY(witness.connectTo(link->serverPort()));
    QTRY_COMPARE(link->sockets().size(), 2);
    for (const QByteArray &piece : pieces) {
        peer.send(piece);
        // Each piece arrives on its own.
        QTest::qWait(20);
    }
    if (closed) {
        QTRY_VERIFY(!peer.isConnected());
        QTRY_COMPARE(link->sockets().size(), 1);
    } else {
        // The other peer's name, given last, shows that all was read.
        witness.send("myName done\n");
        QTRY_COMPARE(nameOf(*link, 1), "done");
        QVERIFY(peer.isConnected());
    }
    QStringList got;
    for (const QStringList &cmds : std::as_const(m_requests))
        got << cmds.join(u'|');
    QCOMPARE(got, requests);
    // A peer cut off may not hear what was sent to it last.
    if (!closed)
        QTRY_COMPARE(peer.received, QStringList(requests.size(), "IsBusy 1"));
    QTRY_COMPARE(witness.received, QStringList(requests.size(), "IsBusy 1"));
}

void TestCTLink::everyPeerHearsBusyAndDone()
{
    const auto link = makeLink();
    LinePeer a, b;
    QVERIFY(a.connectTo(link->serverPort()));
    QVERIFY(b.connectTo(link->serverPort()));
    QTRY_COMPARE(link->sockets().size(), 2);
    a.send("myName ctl\nLOAD_I1_FILES NEW /d/a.tif /d/b.tif\n");
    QTRY_COMPARE(a.received, QStringList{"IsBusy 1"});
    QTRY_COMPARE(b.received, QStringList{"IsBusy 1"});
    QCOMPARE(link->pending(), 1);
    QCOMPARE(link->lastWord(), "LOAD_I1_FILES");
    link->listEnded(m_tags[0], BatchListEnd::Finished);
    QCOMPARE(link->pending(), 0);
    const QStringList expected = {"IsBusy 1", "IsBusy 0 LOAD_I1_FILES"};
    QTRY_COMPARE(a.received, expected);
    QTRY_COMPARE(b.received, expected);
}

void TestCTLink::isBusyCountsOwnListsOnly()
{
    // The link's requests run through a real interpreter in its own thread;
    // the commands are completed here, one by one.
    BatchHarness batch(false);
    const auto link = makeLink(false);
    runThrough(batch, link.get());
    LinePeer peer;
    QVERIFY(peer.connectTo(link->serverPort()));

    // Two requests in flight.
    peer.send("load_I1_files NEW /d/a.tif\nanalyzer_exec_2da T1\n");
    QTRY_COMPARE(peer.received, (QStringList{"IsBusy 1", "IsBusy 1"}));
    QTRY_COMPARE(batch.sentTexts(), QStringList{"select_disp_image|0"});
    batch.completeLast(SELECT_DISP_IMAGE);
    QTRY_COMPARE(batch.sent.size(), 2);
    QCOMPARE(batch.sent.last().cmd.command, "load_I1_files");

    // A load the user started ends meanwhile, and a script of the user's
    // own runs behind the requests: neither is the link's.
    batch.complete(LOAD_I1_FILES, 0);
    batch.dispatch({":echo mine", ":end"}, 7);
    batch.settle();
    QCOMPARE(link->pending(), 2);

    batch.completeLast(LOAD_I1_FILES);
    QTRY_COMPARE(batch.sent.size(), 3);
    QCOMPARE(link->pending(), 1);
    batch.completeLast(ANALYZER_EXEC_LCF);
    QTRY_COMPARE(batch.sent.size(), 4);
    QCOMPARE(batch.sent.last().cmd.command, "select_disp_image");
    QCOMPARE(peer.received.size(), 2);
    batch.completeLast(SELECT_DISP_IMAGE);

    QTRY_COMPARE(peer.received, (QStringList{"IsBusy 1", "IsBusy 1", "IsBusy 0 analyzer_exec_2da"}));
    QTRY_COMPARE(batch.ended.size(), 3); // the user's script too
    batch.settle();
    QCOMPARE(peer.received.size(), 3);
}

void TestCTLink::stoppedAndDroppedRequestsEnd()
{
    BatchHarness batch(false);
    const auto link = makeLink(false);
    runThrough(batch, link.get());
    LinePeer peer;
    QVERIFY(peer.connectTo(link->serverPort()));
    peer.send("load_I1_files NEW /d/a.tif\nload_I1_files_of_pattern NEW /d/ *.tif\n");
    QTRY_COMPARE(batch.sent.size(), 1);
    // Stop ends the running list and drops the one waiting behind it.
    batch.stop();
    QTRY_COMPARE(batch.ended.size(), 2);
    QTRY_COMPARE(peer.received, (QStringList{"IsBusy 1", "IsBusy 1", "IsBusy 0 load_I1_files_of_pattern"}));
    QCOMPARE(link->pending(), 0);
}

void TestCTLink::requestsAreBounded()
{
    MessageCapture quiet;
    const auto link = makeLink();
    LinePeer peer;
    QVERIFY(peer.connectTo(link->serverPort()));
    QByteArray many;
    for (int i = 0; i <= CTLink::maxPending; ++i)
        many += "analyzer_exec_2da\n";
    peer.send(many + "myName done\n");
    QTRY_COMPARE(nameOf(*link, 0), "done");
    QCOMPARE(link->pending(), CTLink::maxPending);
    QCOMPARE(m_requests.size(), CTLink::maxPending);
    // Once one has ended there is room again.
    link->listEnded(m_tags[0], BatchListEnd::Finished);
    peer.send("analyzer_exec_2da\n");
    QTRY_COMPARE(m_requests.size(), CTLink::maxPending + 1);
    QTRY_COMPARE(peer.received.size(), CTLink::maxPending + 1);
    QVERIFY(!peer.received.contains("IsBusy 0 analyzer_exec_2da"));
}

void TestCTLink::requestNobodyRunsEnds()
{
    MessageCapture quiet;
    const auto link = makeLink(false);
    LinePeer peer;
    QVERIFY(peer.connectTo(link->serverPort()));
    peer.send("analyzer_exec_2da\n");
    QTRY_COMPARE(peer.received, (QStringList{"IsBusy 1", "IsBusy 0 analyzer_exec_2da"}));
    QCOMPARE(link->pending(), 0);
    // A tag handed in later, or a list that is not the link's, counts nothing.
    link->listDispatched(5);
    link->listEnded(5, BatchListEnd::Finished);
    QCOMPARE(link->pending(), 0);
}

void TestCTLink::peerLeavesWhileItsRequestRuns()
{
    MessageCapture capture;
    const auto link = makeLink();
    QSignalSpy left(link.get(), &TcpServer::disconnectedASocket);
    auto a = std::make_unique<LinePeer>();
    LinePeer b;
    QVERIFY(a->connectTo(link->serverPort()));
    QVERIFY(b.connectTo(link->serverPort()));
    a->send("myName ctl\nanalyzer_exec_2da\n");
    QTRY_COMPARE(b.received, QStringList{"IsBusy 1"});
    a->socket.disconnectFromHost();
    QTRY_COMPARE(left.count(), 1);
    QCOMPARE(link->sockets().size(), 1);
    QVERIFY(capture.messages().filter("tcpServer : disconnecting").value(0).contains("ctl"));
    link->listEnded(m_tags[0], BatchListEnd::Finished);
    QTRY_COMPARE(b.received, (QStringList{"IsBusy 1", "IsBusy 0 analyzer_exec_2da"}));
}

QTEST_GUILESS_MAIN(TestCTLink)
#include "tst_ctlink.moc"

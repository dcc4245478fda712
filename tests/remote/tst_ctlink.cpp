#include "batch/cmdtables.h"
#include "core/textitems.h"
#include "core/paramstore.h"
#include "remote/ctlink.h"
#include "support/batchharness.h"
#include "support/messagecapture.h"
#include "support/netpeers.h"
#include "support/trybounds.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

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
    void refusedRequestIsAnswered_data();
    void refusedRequestIsAnswered();
    void refusalWhileBusyEndsWithTheOthers();
    void endOfInputIsAnswered_data();
    void endOfInputIsAnswered();
    void linkThatGoesAnswersOpenRequests();
    void stoppedAndDroppedRequestsEnd();
    void scriptSentAtOnceRunsWhole_data();
    void scriptSentAtOnceRunsWhole();
    void requestsAreBounded();
    void onePeerLeavesRoomForOthers();
    void moreConnectionsGainNoPlaces();
    void craftedLineHoldsNothing_data();
    void craftedLineHoldsNothing();
    void floodIsReadABatchAtATime();
    void refusedLinesAreReportedOnceASecond();
    void peersAreBounded();
    void closedConnectionsHoldNoPlace_data();
    void closedConnectionsHoldNoPlace();
    void connectionLinesComeOnceASecond_data();
    void connectionLinesComeOnceASecond();
    void connectionsAreTakenAFewATurn();
    void requestOfAPeerThatHasGone_data();
    void requestOfAPeerThatHasGone();
    void peerThatReadsNothingIsCutOff();
    void nothingIsReadAfterALineTooLong_data();
    void nothingIsReadAfterALineTooLong();
    void whatALeavingPeerSentIsRead();
    void requestNobodyRunsEnds();
    void peerLeavesWhileItsRequestRuns();
    void leavingPeerTakesItsWaitingRequests();
    void reconnectingProgramLeavesTheShareOfOthers();
    void quietPeerGivesItsPlace_data();
    void quietPeerGivesItsPlace();
    void peerAwaitingRepliesKeepsItsPlace();
    void silentConnectionGivesWay_data();
    void silentConnectionGivesWay();
    void silentStormLeavesAPeerServed();
    void halfLineKeepsItsPlace();

private:
    // A link on a free loopback port, whose requests are dispatched under
    // tags 1, 2, ... (kept in m_tags) unless the test runs them itself. Its
    // clock reads m_now.
    std::unique_ptr<CTLink> makeLink(bool dispatch = true);
    // Connects TcpServer::maxPeers peers, at m_now, one after the other; each
    // names itself h0, h1, ..., so none is a connection that has sent nothing.
    void fillPlaces(const CTLink &link, std::vector<std::unique_ptr<LinePeer>> &peers);
    // Connects `count` more peers without turning the event loop: the link
    // has not accepted them yet.
    static void connectWithoutTurns(const CTLink &link, int count, std::vector<std::unique_ptr<LinePeer>> &peers);
    // Connects `first`, which, when `open`, has a request taken that stays
    // open, then `second`.
    void connectBeside(const CTLink &link, LinePeer &first, LinePeer &second, bool open);

    QList<quint64> m_tags;
    QList<QStringList> m_requests;
    qint64 m_now = 0;
};

namespace {

// Connects a plain socket of the system's to the server on the loopback
// address; true when connected.
bool connectPlain(int fd, quint16 port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0;
}
// Bytes a peer sent that the link's socket has not read yet: in its own
// buffer and in the system's.
qint64 unread(QTcpSocket &atLink)
{
    int queued = 0;
    if (::ioctl(int(atLink.socketDescriptor()), FIONREAD, &queued) != 0)
        queued = 0;
    return atLink.bytesAvailable() + queued;
}

// The link's record of the connection from this port; null when none.
TcpSocket *recordFrom(const CTLink &link, quint16 port)
{
    for (TcpSocket *s : link.sockets()) {
        if (s->sc->peerPort() == port)
            return s;
    }
    return nullptr;
}

// Whether the system shows the far end of the connection closed or reset,
// waiting up to `ms` for it; the event loop does not turn meanwhile.
bool farEndClosed(int fd, int ms)
{
    pollfd p{fd, POLLRDHUP, 0};
    return ::poll(&p, 1, ms) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// Resets the connection, as a program that ends with replies unread does:
// its peer hears nothing more.
void resetConnection(QTcpSocket &socket)
{
    const linger now{1, 0};
    ::setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    socket.abort();
}

// The lines among messages that contain text.
int linesWith(const MessageCapture &capture, const QString &text)
{
    return int(capture.messages().filter(text).size());
}

// The name peer i gave; empty while there is no such peer.
QString nameOf(const CTLink &link, int i)
{
    return i < link.sockets().size() ? link.sockets()[i]->name : QString();
}

// The peer's own line among the command lines of a request.
QString requestLine(const QStringList &cmds)
{
    return cmds.value(cmds.value(0).startsWith(QLatin1String("select_disp_image")) ? 1 : 0);
}

// Whether one of the requests has this first command line.
bool takenWithWord(const QList<QStringList> &requests, const QString &line)
{
    return std::any_of(requests.cbegin(), requests.cend(), [&](const QStringList &cmds) { return cmds.value(0) == line; });
}

// Hands the link's requests to a real interpreter as lists of their own, as
// the main window does, reports their ends back to the link and drops the
// lists of peers that have gone.
void runThrough(BatchHarness &batch, CTLink *link)
{
    auto nextTag = std::make_shared<quint64>(100);
    QObject::connect(link, &CTLink::askBatchExecRaw, link, [&batch, link, nextTag](const QStringList &cmds) {
        batch.dispatch(cmds + QStringList{":end"}, ++*nextTag);
        link->listDispatched(*nextTag);
    });
    QObject::connect(batch.dispatcher(), &BatchDispatcher::listEnded, link, &CTLink::listEnded);
    QObject::connect(link, &CTLink::askDropLists, batch.dispatcher(), &BatchDispatcher::dropLists);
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
    m_now = 0;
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
    link->setClock([this] { return m_now; });
    link->start();
    return link;
}

void TestCTLink::fillPlaces(const CTLink &link, std::vector<std::unique_ptr<LinePeer>> &peers)
{
    for (int i = 0; i < TcpServer::maxPeers; ++i) {
        peers.push_back(std::make_unique<LinePeer>());
        QVERIFY(peers.back()->connectTo(link.serverPort()));
        peers.back()->send("myName h" + QByteArray::number(i) + "\n");
        QTRY_COMPARE(nameOf(link, i), QStringLiteral("h%1").arg(i));
    }
}

void TestCTLink::connectWithoutTurns(const CTLink &link, int count, std::vector<std::unique_ptr<LinePeer>> &peers)
{
    for (int i = 0; i < count; ++i) {
        peers.push_back(std::make_unique<LinePeer>());
        QVERIFY(peers.back()->connectTo(link.serverPort()));
    }
}

void TestCTLink::connectBeside(const CTLink &link, LinePeer &first, LinePeer &second, bool open)
{
    QVERIFY(first.connectTo(link.serverPort()));
    if (open) {
        first.send("analyzer_exec_2da first\n");
        QTRY_COMPARE(m_requests.size(), 1);
    }
    QVERIFY(second.connectTo(link.serverPort()));
    QTRY_COMPARE(link.sockets().size(), 2);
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
    // Values that are no numbers are refused (a debug line names them): a port's default
    // stands, a switch that is not 1 is off.
    QTest::newRow("switch is a word") << QStringList{"use_server", "no"} << false << 6078 << loopback;
    QTest::newRow("port") << QStringList{"tcpserver_port", "7001"} << true << 7001 << loopback;
    QTest::newRow("port any") << QStringList{"TcpServer_PORT", "0"} << true << 0 << loopback;
    QTest::newRow("port no number") << QStringList{"TcpServer_PORT", "x"} << true << 6078 << loopback;
    QTest::newRow("port partly a number") << QStringList{"TcpServer_PORT", "60x78"} << true << 6078 << loopback;
    QTest::newRow("port below range") << QStringList{"TcpServer_PORT", "-1"} << true << 6078 << loopback;
    QTest::newRow("port above range") << QStringList{"TcpServer_PORT", "65536"} << true << 6078 << loopback;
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
    QTest::addColumn<QStringList>("heard"); // by the peer, the requests once ended
    QTest::addColumn<QStringList>("witnessed"); // by another peer
    using P = QList<QByteArray>;
    using L = QStringList;
    const QString sel0 = QStringLiteral("select_disp_image 0|");
    const L busy = {"IsBusy 1"};
    const auto refused = [](const QString &word) { return L{"IsBusy 1", "IsBusy 0 " + word}; };
    QTest::newRow("one request") << P{"load_I1_files NEW /d/a.tif\n"}
                                 << L{sel0 + "load_I1_files NEW /d/a.tif"} << false << busy << busy;
    QTest::newRow("split across packets") << P{"load_I1_fi", "les NEW /d/", "a.tif\n"}
                                          << L{sel0 + "load_I1_files NEW /d/a.tif"} << false << busy << busy;
    QTest::newRow("no line end yet") << P{"load_I1_files NEW /d/a.tif"} << L{} << false << L{} << L{};
    QTest::newRow("CR LF") << P{"analyzer_exec_2da T1\r\n"} << L{"analyzer_exec_2da T1|select_disp_image 3"}
                           << false << busy << busy;
    QTest::newRow("two in one write")
        << P{"load_I1_files NEW /d/a.tif\nanalyzer_exec_2da\n"}
        << L{sel0 + "load_I1_files NEW /d/a.tif", "analyzer_exec_2da|select_disp_image 3"} << false << busy + busy
        << busy + busy;
    QTest::newRow("trailing backslash")
        << P{"load_I1_files NEW /d/a.tif \\\n", "analyzer_exec_2da\n"}
        << L{sel0 + "load_I1_files NEW /d/a.tif", "analyzer_exec_2da|select_disp_image 3"} << false << busy + busy
        << busy + busy;
    QTest::newRow("refused and unknown")
        << P{"load_I1_files NEW a.tif\nload_I1_files NEW //h/s/a.tif\nanalyzer_exec_2da ../x\n",
             "quit\n:end\nsave_image /tmp/x.png\nload_I0_files NEW /d/a.tif\nhello\n"}
        << L{} << false
        // Lines read together are answered together, with the word of the last.
        << L(3, "IsBusy 1") + L{"IsBusy 0 analyzer_exec_2da"} + L(5, "IsBusy 1") + L{"IsBusy 0 hello"} << L{};
    QTest::newRow("over-long") << P{QByteArray(TcpServer::maxLineLength + 1, 'x'), "\nanalyzer_exec_2da\n"} << L{}
                               << true << refused(QString(maxAnswerWordLength, u'x')) << L{};
    QTest::newRow("over-long after a request")
        << P{"analyzer_exec_2da\n" + QByteArray(TcpServer::maxLineLength + 1, 'x') + "\nanalyzer_exec_2da\n"}
        << L{"analyzer_exec_2da|select_disp_image 3"} << true
        << L{"IsBusy 1", "IsBusy 1", "IsBusy 0 analyzer_exec_2da"} << L{"IsBusy 1", "IsBusy 0 analyzer_exec_2da"};
}

void TestCTLink::linesOnTheWire()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QStringList, requests);
    QFETCH(bool, closed);
    QFETCH(QStringList, heard);
    QFETCH(QStringList, witnessed);
    MessageCapture quiet;
    const auto link = makeLink();
    LinePeer peer, witness;
    QVERIFY(peer.connectTo(link->serverPort()));
    QVERIFY(witness.connectTo(link->serverPort()));
    QTRY_COMPARE(link->sockets().size(), 2);
    const QPointer<QTcpSocket> atLink = link->sockets()[0]->sc;
    for (const QByteArray &piece : pieces) {
        peer.send(piece);
        // Each piece arrives on its own: the link has read it (or let the
        // peer go) before the next is sent.
        QTRY_VERIFY(link->indexOf(atLink) < 0 || unread(*atLink) == 0);
    }
    if (closed) {
        // A line too long ends what is read of the peer; it hears the
        // answers to its requests, then the server closes its connection.
        QTRY_COMPARE(int(peer.received.count("IsBusy 1")), int(heard.count("IsBusy 1")));
        for (const quint64 tag : std::as_const(m_tags))
            link->listEnded(tag, BatchListEnd::Finished);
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
    QTRY_COMPARE(peer.received, heard);
    QTRY_COMPARE(witness.received, witnessed);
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

void TestCTLink::refusedRequestIsAnswered_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("heard"); // by its peer, before the answer to the request sent after it
    const auto answered = [](const QString &word) { return QStringList{"IsBusy 1", "IsBusy 0 " + word}; };
    QTest::newRow("relative pattern folder") << QByteArray("load_I1_files_of_pattern NEW data/s64 x_*.tif")
                                             << answered("load_I1_files_of_pattern");
    QTest::newRow("UNC file") << QByteArray("LOAD_I1_FILES NEW //h/s/a.tif") << answered("LOAD_I1_FILES");
    QTest::newRow("tag climbing up") << QByteArray("analyzer_exec_2da ../x") << answered("analyzer_exec_2da");
    QTest::newRow("command not taken from peers") << QByteArray("quit") << answered("quit");
    QTest::newRow("I0 load") << QByteArray("load_I0_files NEW /d/a.tif") << answered("load_I0_files");
    QTest::newRow("script word") << QByteArray(":end") << answered(":end");
    QTest::newRow("unknown word") << QByteArray("hello there") << answered("hello");
    QTest::newRow("name in other case") << QByteArray("myname x") << answered("myname");
    QTest::newRow("look-alike letter") << QByteArray("load_\xc4\xb1" "1_files NEW /d/a.tif")
                                       << answered("load_?1_files");
    QTest::newRow("control character, long word")
        << QByteArray("a\x01" + QByteArray(100, 'b')) << answered("a?" + QString(maxAnswerWordLength - 2, u'b'));
    // Lines that ask for nothing get nothing.
    QTest::newRow("blank") << QByteArray(" \t\r") << QStringList{};
    QTest::newRow("comment") << QByteArray("# load_I1_files NEW /d/a.tif") << QStringList{};
    QTest::newRow("name") << QByteArray("myName ctl") << QStringList{};
}

// A request that is refused as it is read is answered as one refused later
// (Stop): its peer hears "IsBusy 1" and, as nothing else is open, "IsBusy 0"
// with its word at once. Before, it waited for ever. The other peers hear
// nothing of it, as nothing ran.
void TestCTLink::refusedRequestIsAnswered()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, heard);
    MessageCapture quiet;
    const auto link = makeLink();
    LinePeer peer, witness;
    QVERIFY(peer.connectTo(link->serverPort()));
    QVERIFY(witness.connectTo(link->serverPort()));
    QTRY_COMPARE(link->sockets().size(), 2);
    peer.send(line + "\n");
    QTRY_COMPARE(peer.received, heard);
    peer.send("analyzer_exec_2da after\n");
    QTRY_COMPARE(m_requests.size(), 1);
    QTRY_COMPARE(peer.received, heard + QStringList{"IsBusy 1"});
    QTRY_COMPARE(witness.received, QStringList{"IsBusy 1"});
    QCOMPARE(m_requests[0].value(0), "analyzer_exec_2da after");
    QCOMPARE(link->lastWord(), "analyzer_exec_2da");
}

// While another request is open, the refused one is answered "IsBusy 1" and
// its peer hears the "IsBusy 0" of the others' end, which still names the
// word of the request taken last.
void TestCTLink::refusalWhileBusyEndsWithTheOthers()
{
    MessageCapture quiet;
    const auto link = makeLink();
    LinePeer a, b;
    QVERIFY(a.connectTo(link->serverPort()));
    QVERIFY(b.connectTo(link->serverPort()));
    QTRY_COMPARE(link->sockets().size(), 2);
    a.send("analyzer_exec_2da\n");
    QTRY_COMPARE(b.received, QStringList{"IsBusy 1"});
    b.send("load_I1_files NEW a.tif\n");
    QTRY_COMPARE(b.received, (QStringList{"IsBusy 1", "IsBusy 1"}));
    QCOMPARE(link->pending(), 1);
    link->listEnded(m_tags[0], BatchListEnd::Finished);
    QTRY_COMPARE(a.received, (QStringList{"IsBusy 1", "IsBusy 0 analyzer_exec_2da"}));
    QTRY_COMPARE(b.received, (QStringList{"IsBusy 1", "IsBusy 1", "IsBusy 0 analyzer_exec_2da"}));
}

void TestCTLink::endOfInputIsAnswered_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("shut");       // the peer shuts its sending side after it
    QTest::addColumn<bool>("othersOpen"); // another peer's request is open meanwhile
    QTest::addColumn<QStringList>("heard");
    QTest::addColumn<QStringList>("taken"); // the first lines of the peer's requests run
    const QByteArray pattern = "load_I1_files_of_pattern NEW /d/s64/ x_*.tif\n";
    const QString patternWord = QStringLiteral("load_I1_files_of_pattern");
    const QString patternLine = QStringLiteral("select_disp_image 0");
    QTest::newRow("request, then the end") << pattern << true << false
                                           << QStringList{"IsBusy 1", "IsBusy 0 " + patternWord}
                                           << QStringList{patternLine};
    QTest::newRow("request, then the end, another open")
        << pattern << true << true << QStringList{"IsBusy 1", "IsBusy 0 " + patternWord}
        << QStringList{patternLine};
    QTest::newRow("two requests, then the end")
        << QByteArray("analyzer_exec_2da a\nanalyzer_exec_2da b\n") << true << true
        << QStringList{"IsBusy 1", "IsBusy 1", "IsBusy 0 analyzer_exec_2da"}
        << QStringList{"analyzer_exec_2da a", "analyzer_exec_2da b"};
    QTest::newRow("refused request, then the end")
        << QByteArray("load_I1_files_of_pattern NEW data/s64 x_*.tif\n") << true << false
        << QStringList{"IsBusy 1", "IsBusy 0 " + patternWord} << QStringList{};
    QTest::newRow("line cut off by the end") << QByteArray("analyzer_exec_2da t") << true << false
                                             << QStringList{"IsBusy 1", "IsBusy 0 analyzer_exec_2da"}
                                             << QStringList{};
    QTest::newRow("line cut off by the end, another open")
        << QByteArray("analyzer_exec_2da t") << true << true
        << QStringList{"IsBusy 1", "IsBusy 0 analyzer_exec_2da"} << QStringList{};
    QTest::newRow("a name, then the end") << QByteArray("myName ctl\n") << true << false << QStringList{}
                                          << QStringList{};
    QTest::newRow("line too long") << "load_I1_files NEW /d/" + QByteArray(TcpServer::maxLineLength, 'x') + "\n"
                                   << false << false << QStringList{"IsBusy 1", "IsBusy 0 load_I1_files"}
                                   << QStringList{};
    QTest::newRow("request, then a line too long")
        << "analyzer_exec_2da a\n" + QByteArray(TcpServer::maxLineLength + 1, 'x') + "\nanalyzer_exec_2da b\n"
        << false << true << QStringList{"IsBusy 1", "IsBusy 1", "IsBusy 0 analyzer_exec_2da"}
        << QStringList{"analyzer_exec_2da a"};
}

// A peer whose input ends (it shuts its sending side once it has sent its
// lines, as many command-line programs do, or sends a line too long) hears
// the answers to all it sent before, and then the server closes its
// connection. Before, it heard nothing more once its input ended, and a
// request it sent while another was open was refused.
void TestCTLink::endOfInputIsAnswered()
{
    QFETCH(QByteArray, sent);
    QFETCH(bool, shut);
    QFETCH(bool, othersOpen);
    QFETCH(QStringList, heard);
    QFETCH(QStringList, taken);
    MessageCapture quiet;
    const auto link = makeLink();
    LinePeer witness, peer;
    connectBeside(*link, witness, peer, othersOpen);
    peer.send(sent);
    if (shut)
        QCOMPARE(::shutdown(int(peer.socket.socketDescriptor()), SHUT_WR), 0);
    const int busy = int(heard.count("IsBusy 1"));
    QTRY_COMPARE(int(peer.received.count("IsBusy 1")), busy);
    QStringList run;
    for (const QStringList &cmds : std::as_const(m_requests))
        run << cmds.value(0);
    if (othersOpen)
        run.removeFirst();
    QCOMPARE(run, taken);
    // It waits for its answers as long as a request is open.
    if (link->pending() > 0) {
        QTRY_COMPARE(peer.received, QStringList(busy, "IsBusy 1"));
        QVERIFY(peer.isConnected());
        for (const quint64 tag : std::as_const(m_tags))
            link->listEnded(tag, BatchListEnd::Finished);
    }
    QTRY_VERIFY(!peer.isConnected());
    QCOMPARE(peer.received, heard);
    QTRY_COMPARE(link->sockets().size(), 1);
}

// When the link goes (the program ends) while requests are open, nobody is
// left waiting: every peer hears "IsBusy 0", also one that has shut its
// sending side.
void TestCTLink::linkThatGoesAnswersOpenRequests()
{
    MessageCapture quiet;
    auto link = makeLink();
    LinePeer a, b;
    QVERIFY(a.connectTo(link->serverPort()));
    QVERIFY(b.connectTo(link->serverPort()));
    QTRY_COMPARE(link->sockets().size(), 2);
    a.send("load_I1_files NEW /d/a.tif\n");
    b.send("analyzer_exec_2da\n");
    QCOMPARE(::shutdown(int(b.socket.socketDescriptor()), SHUT_WR), 0);
    QTRY_COMPARE(b.received, (QStringList{"IsBusy 1", "IsBusy 1"}));
    QTRY_VERIFY(link->sockets().size() == 2 && link->sockets()[1]->ended);
    link.reset();
    const QStringList expected = {"IsBusy 1", "IsBusy 1", "IsBusy 0 analyzer_exec_2da"};
    QTRY_COMPARE(a.received, expected);
    QTRY_COMPARE(b.received, expected);
    QTRY_VERIFY(!a.isConnected());
    QTRY_VERIFY(!b.isConnected());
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

void TestCTLink::scriptSentAtOnceRunsWhole_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QStringList>("requests"); // the lines taken, in order
    QTest::addColumn<int>("refused");
    QTest::addColumn<bool>("endTogether"); // every open request ends at once, else one at a time
    QTest::addColumn<bool>("shut");        // the peer shuts its sending side after the script
    // Loads and runs with ten tags, with comments and blank lines between.
    const auto script = [](int rounds, QStringList &requests) {
        QByteArray text = "# a beamline script\nmyName script\n\n";
        for (int i = 0; i < rounds; ++i) {
            const QByteArray n = QByteArray::number(i);
            const QList<QByteArray> lines = {"load_I1_files NEW /d/a" + n + ".tif",
                                             "load_I1_files_of_pattern ADD /d/s" + n + "/ x_*.tif",
                                             "analyzer_exec_2da t" + n};
            for (const QByteArray &line : lines) {
                text += line + "   # step\n";
                requests << QString::fromLatin1(line);
            }
            text += "\n";
        }
        return text;
    };
    QStringList thirty;
    const QByteArray ten = script(10, thirty);
    QTest::newRow("ended one at a time") << ten << thirty << 0 << false << false;
    QTest::newRow("ended together") << ten << thirty << 0 << true << false;
    QTest::newRow("sending side shut") << ten << thirty << 0 << true << true;
    // A line that can never run is refused, and the script goes on.
    QTest::newRow("refused line first") << "load_I1_files NEW relative.tif\n" + ten << thirty << 1 << false << false;
    QStringList hundred;
    const QByteArray longer = script(34, hundred);
    QVERIFY(hundred.size() > TcpServer::turnBudget.lines);
    QTest::newRow("more lines than a turn reads") << longer << hundred << 0 << true << false;
}

// A script of requests sent at once runs whole and in order: the lines past
// the peer's share wait unread until its requests end. Its peer hears
// "IsBusy 1" for each line that asks for something and one "IsBusy 0" once
// the script's last request has ended. Before, the lines past the share were
// refused, each answered as a request that ran, and "IsBusy 0" came when the
// share's requests had ended.
void TestCTLink::scriptSentAtOnceRunsWhole()
{
    QFETCH(QByteArray, script);
    QFETCH(QStringList, requests);
    QFETCH(int, refused);
    QFETCH(bool, endTogether);
    QFETCH(bool, shut);
    MessageCapture quiet;
    const auto link = makeLink();
    LinePeer peer;
    QVERIFY(peer.connectTo(link->serverPort()));
    peer.send(script);
    if (shut)
        QCOMPARE(::shutdown(int(peer.socket.socketDescriptor()), SHUT_WR), 0);
    qsizetype ended = 0;
    while (ended < requests.size()) {
        // The peer's share is taken up again, no more.
        QTRY_COMPARE(qsizetype(link->pending()), std::min<qsizetype>(CTLink::peerShare(1), requests.size() - ended));
        const qsizetype upTo = endTogether ? m_requests.size() : ended + 1;
        while (ended < upTo)
            link->listEnded(m_tags[ended++], BatchListEnd::Finished);
    }
    QTRY_COMPARE(peer.received.size(), requests.size() + refused + 1);
    QCOMPARE(peer.received, QStringList(requests.size() + refused, "IsBusy 1") << "IsBusy 0 analyzer_exec_2da");
    QStringList taken;
    for (const QStringList &cmds : std::as_const(m_requests))
        taken << requestLine(cmds);
    QCOMPARE(taken, requests);
    if (shut)
        QTRY_VERIFY(!peer.isConnected());
}

void TestCTLink::requestsAreBounded()
{
    MessageCapture quiet;
    const auto link = makeLink();
    // Peers that come one after the other, each asking for every place: the
    // first takes the share of a lone peer, the later ones fill the rest;
    // what none has room for waits.
    std::vector<std::unique_ptr<LinePeer>> peers;
    QByteArray every;
    for (int i = 0; i < CTLink::maxPending; ++i)
        every += "analyzer_exec_2da\n";
    while (link->pending() < CTLink::maxPending) {
        QVERIFY(peers.size() < size_t(TcpServer::maxPeers));
        const int i = int(peers.size());
        peers.push_back(std::make_unique<LinePeer>());
        QVERIFY(peers.back()->connectTo(link->serverPort()));
        peers.back()->send(every);
        QTRY_VERIFY(link->sockets().size() == i + 1 && link->sockets()[i]->held);
        QVERIFY(link->pending() <= CTLink::maxPending);
    }
    QCOMPARE(m_requests.size(), CTLink::maxPending);
    LinePeer late;
    QVERIFY(late.connectTo(link->serverPort()));
    late.send("analyzer_exec_2da late\n");
    QTRY_VERIFY(link->sockets().size() == int(peers.size()) + 1 && link->sockets().last()->held);
    QCOMPARE(link->pending(), CTLink::maxPending);
    QCOMPARE(m_requests.size(), CTLink::maxPending);
    // Once one has ended there is room again, for the peer that has none
    // open: the request that waited is taken.
    link->listEnded(m_tags[0], BatchListEnd::Finished);
    QTRY_COMPARE(m_requests.size(), CTLink::maxPending + 1);
    QCOMPARE(m_requests.last().value(0), "analyzer_exec_2da late");
    QCOMPARE(link->pending(), CTLink::maxPending);
    // Every request taken is answered "IsBusy 1" to every peer; nothing was
    // refused, and none hears "IsBusy 0" while others are open.
    QTRY_COMPARE(late.received, QStringList{"IsBusy 1"});
    QTRY_COMPARE(peers[0]->received, QStringList(CTLink::maxPending + 1, "IsBusy 1"));
}

// A peer that floods the link with requests holds its share, no more: the
// rest waits unread, and another peer's request is taken at once.
void TestCTLink::onePeerLeavesRoomForOthers()
{
    MessageCapture quiet;
    const auto link = makeLink();
    auto greedy = std::make_unique<LinePeer>();
    LinePeer other;
    QVERIFY(greedy->connectTo(link->serverPort()));
    QVERIFY(other.connectTo(link->serverPort()));
    QTRY_COMPARE(link->sockets().size(), 2);
    const int share = CTLink::peerShare(2);
    QByteArray many;
    for (int i = 0; i < CTLink::maxPending; ++i)
        many += "analyzer_exec_2da\n";
    greedy->send(many);
    QTRY_VERIFY(link->sockets()[0]->held);
    QCOMPARE(link->pending(), share);
    other.send("load_I1_files NEW /d/a.tif\n");
    QTRY_COMPARE(m_requests.size(), share + 1);
    QCOMPARE(m_requests.last().value(1), "load_I1_files NEW /d/a.tif");

    // A request of its own that ends gives the peer room for the next.
    link->listEnded(m_tags[1], BatchListEnd::Finished);
    QTRY_COMPARE(m_requests.size(), share + 2);
    QCOMPARE(link->pending(), share + 1);
    QTRY_VERIFY(link->sockets()[0]->held);
    // Its requests count until they end, also once it has gone; what it
    // left unread goes with it. A peer of the same program that comes anew
    // has a share of its own.
    resetConnection(greedy->socket);
    greedy.reset();
    QTRY_COMPARE(link->sockets().size(), 1);
    QCOMPARE(link->pending(), share + 1);
    LinePeer again;
    QVERIFY(again.connectTo(link->serverPort()));
    QTRY_COMPARE(link->sockets().size(), 2);
    again.send(many);
    QTRY_COMPARE(link->pending(), 2 * share + 1);
    // Every one of its requests runs as the others end.
    const qsizetype all = share + 2 + CTLink::maxPending;
    for (qsizetype ended = 0; ended < all; ++ended) {
        QTRY_VERIFY(m_tags.size() > ended);
        link->listEnded(m_tags[ended], BatchListEnd::Finished);
    }
    QCOMPARE(m_requests.size(), all);
    QCOMPARE(link->pending(), 0);
    QTRY_COMPARE(other.received.last(), "IsBusy 0 analyzer_exec_2da");
    QCOMPARE(other.received.count("IsBusy 0 analyzer_exec_2da"), 1);
}

// One program that opens four connections and asks for every place on each
// holds no more than four peers' shares: a fifth peer that comes later still
// finds its share free, at once.
void TestCTLink::moreConnectionsGainNoPlaces()
{
    MessageCapture quiet;
    const auto link = makeLink();
    constexpr int connections = 4;
    std::vector<std::unique_ptr<LinePeer>> program;
    for (int i = 0; i < connections; ++i) {
        program.push_back(std::make_unique<LinePeer>());
        QVERIFY(program.back()->connectTo(link->serverPort()));
    }
    QTRY_COMPARE(link->sockets().size(), connections);
    QByteArray every;
    for (int i = 0; i < CTLink::maxPending; ++i)
        every += "analyzer_exec_2da\n";
    for (int i = 0; i < connections; ++i)
        program[size_t(i)]->send(every);
    for (int i = 0; i < connections; ++i)
        QTRY_VERIFY(link->sockets()[i]->held);
    QCOMPARE(link->pending(), connections * CTLink::peerShare(connections));
    QVERIFY(link->pending() < CTLink::maxPending);

    LinePeer fifth;
    QVERIFY(fifth.connectTo(link->serverPort()));
    const int taken = int(m_requests.size());
    fifth.send("load_I1_files NEW /d/a.tif\nload_I1_files NEW /d/b.tif\n");
    QTRY_COMPARE(m_requests.size(), taken + CTLink::peerShare(connections + 1));
    QCOMPARE(m_requests.last().value(1), QStringLiteral("load_I1_files NEW /d/b.tif"));
}

// A line crafted to be costly to take apart (a quote at the end of every
// item, to the length a line may have) costs the server what a plain line of
// that length costs: a few debug lines, each quoting only the line's head;
// a second peer is answered in the same way as ever.
void TestCTLink::craftedLineHoldsNothing_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("taken"); // the crafted line's own request
    QTest::addColumn<QString>("word"); // answered "IsBusy 0" as refused, unless it is taken
    const QByteArray crafted = QByteArray("a\" ").repeated(21600);
    QTest::newRow("no request") << crafted << false << "a\"";
    QTest::newRow("request taken") << "analyzer_exec_2da " + crafted << true << "";
    QTest::newRow("request refused") << "load_I1_files NEW " + crafted << false << "load_I1_files";
}

void TestCTLink::craftedLineHoldsNothing()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, taken);
    QFETCH(QString, word);
    QVERIFY(line.size() <= TcpServer::maxLineLength);
    MessageCapture capture(MessageCapture::Keep::Counts);
    const auto link = makeLink();
    LinePeer crafter, other;
    QVERIFY(crafter.connectTo(link->serverPort()));
    QVERIFY(other.connectTo(link->serverPort()));
    crafter.send(line + "\nmyName crafter\n");
    QTRY_COMPARE(nameOf(*link, 0), "crafter");
    other.send("load_I1_files NEW /d/a.tif\n");
    // The "IsBusy 1" of the crafted line's request may reach the other peer
    // before or after its own request is read: wait for that request itself.
    const QString otherRequest = QStringLiteral("load_I1_files NEW /d/a.tif");
    const auto takenFromOther = [&] {
        return std::any_of(m_requests.cbegin(), m_requests.cend(),
                           [&](const QStringList &cmds) { return cmds.value(1) == otherRequest; });
    };
    QTRY_VERIFY(takenFromOther());
    QCOMPARE(m_requests.size(), taken ? 2 : 1);
    // Every peer hears of every request taken; its peer of one refused.
    QTRY_COMPARE(other.received, QStringList(m_requests.size(), "IsBusy 1"));
    const QStringList heard = taken ? QStringList{"IsBusy 1", "IsBusy 1"}
                                    : QStringList{"IsBusy 1", "IsBusy 0 " + word, "IsBusy 1"};
    QTRY_COMPARE(crafter.received, heard);
    // Before, every item of the line wrote the rest of the line: gigabytes.
    QVERIFY2(capture.count() <= 8, qPrintable(QString::number(capture.count())));
    QVERIFY2(capture.characters() <= 8 * (lineHeadLength + 100), qPrintable(QString::number(capture.characters())));
}

namespace {
// A line server that counts the flood's lines ("x") it reads, in batches, and
// notes for every other line how many flood lines had been read before it.
class FloodCounter : public TcpServer
{
public:
    void readyRead(TcpSocket *qs) override
    {
        mostUnread = std::max(mostUnread, qint64(qs->sc->bytesAvailable()));
        const QList<QByteArray> lines = takeLines(qs);
        largestBatch = std::max(largestBatch, lines.size());
        for (const QByteArray &line : lines) {
            if (line == "x")
                ++flood;
            else
                others.append({line, flood});
        }
    }

    qint64 mostUnread = 0;
    qsizetype largestBatch = 0;
    qint64 flood = 0;
    QList<QPair<QByteArray, qint64>> others;
};
}

void TestCTLink::floodIsReadABatchAtATime()
{
    FloodCounter server;
    server.start();
    QTcpSocket flooder;
    flooder.connectToHost(QHostAddress(QHostAddress::LocalHost), server.serverPort());
    QVERIFY(flooder.waitForConnected(30000));
    LinePeer other;
    QVERIFY(other.connectTo(server.serverPort()));
    constexpr qint64 lines = 2 * 1024 * 1024;
    QByteArray junk;
    for (qint64 i = 0; i < lines; ++i)
        junk += "x\n";
    flooder.write(junk);
    QTRY_VERIFY(server.flood > 0);

    // The other peer's line is read at once, a few batches of the flood later.
    const qint64 before = server.flood;
    other.send("hello\n");
    QTRY_COMPARE(server.others.size(), 1);
    QVERIFY2(server.others[0].second - before <= 4 * TcpServer::turnBudget.lines,
             qPrintable(QString::number(server.others[0].second - before)));
    QVERIFY(server.others[0].second < lines);

    // All of the flood arrives, in batches, and little of it waits in memory.
    QTRY_COMPARE_WITH_TIMEOUT(server.flood, lines, 60000);
    QVERIFY(server.largestBatch <= TcpServer::turnBudget.lines);
    QVERIFY2(server.mostUnread <= TcpServer::maxUnreadInput, qPrintable(QString::number(server.mostUnread)));
}

void TestCTLink::refusedLinesAreReportedOnceASecond()
{
    MessageCapture capture;
    QElapsedTimer clock;
    clock.start();
    const auto link = makeLink();
    LinePeer peer, other;
    QVERIFY(peer.connectTo(link->serverPort()));
    QVERIFY(other.connectTo(link->serverPort()));
    constexpr int junkLines = 3000;
    QByteArray junk = "myName p\n";
    for (int i = 0; i < junkLines; ++i)
        junk += "x\n";
    peer.send(junk + "load_I1_files NEW a.tif\n");
    other.send("myName q\nquit\n");

    // Lines "TcpServer : refused <n> line(s) of <name> ...": every refused line
    // is counted, the counts of one peer go to one line a second at most.
    const QRegularExpression report(QStringLiteral("^TcpServer : refused (\\d+) lines? of \"(\\w)\""));
    const auto counted = [&](const QString &name) {
        int sum = 0;
        for (const QString &m : capture.messages()) {
            const QRegularExpressionMatch match = report.match(m);
            if (match.hasMatch() && match.captured(2) == name)
                sum += match.captured(1).toInt();
        }
        return sum;
    };
    QTRY_COMPARE_WITH_TIMEOUT(counted("p"), junkLines + 1, 20000);
    QTRY_COMPARE(counted("q"), 1);
    const QStringList messages = capture.messages();
    const qint64 seconds = clock.elapsed() / 1000;
    QVERIFY2(messages.size() <= 2 * (seconds + 1), qPrintable(QString::number(messages.size())));
    for (const QString &m : messages)
        QVERIFY2(report.match(m).hasMatch(), qPrintable(m));
    QVERIFY(messages.filter("\"p\"").last().contains("load_I1_files: file is no local absolute path: a.tif"));
}

void TestCTLink::peersAreBounded()
{
    MessageCapture capture;
    const auto link = makeLink();
    std::vector<std::unique_ptr<LinePeer>> peers;
    for (int i = 0; i < TcpServer::maxPeers; ++i) {
        peers.push_back(std::make_unique<LinePeer>());
        QVERIFY(peers.back()->connectTo(link->serverPort()));
        // One that had sent nothing would give its place to the next.
        peers.back()->send("myName p\n");
    }
    QTRY_COMPARE(link->sockets().size(), TcpServer::maxPeers);
    for (int i = 0; i < TcpServer::maxPeers; ++i)
        QTRY_COMPARE(nameOf(*link, i), "p");
    LinePeer extra;
    // The system completes the connection; the server closes it at once.
    QVERIFY(extra.connectTo(link->serverPort()));
    QTRY_VERIFY(!extra.isConnected());
    QCOMPARE(link->sockets().size(), TcpServer::maxPeers);
    QCOMPARE(capture.messages().filter("peers are connected").size(), 1);

    // Once one has gone, a new one is taken and heard.
    peers.front().reset();
    QTRY_COMPARE(link->sockets().size(), TcpServer::maxPeers - 1);
    LinePeer next;
    QVERIFY(next.connectTo(link->serverPort()));
    next.send("analyzer_exec_2da\n");
    QTRY_COMPARE(next.received, QStringList{"IsBusy 1"});
    QCOMPARE(link->sockets().size(), TcpServer::maxPeers);
}

void TestCTLink::closedConnectionsHoldNoPlace_data()
{
    QTest::addColumn<int>("leaving");     // of the peers that hold every place, the first this many
    QTest::addColumn<QByteArray>("sent"); // what each of them sends before it goes
    QTest::addColumn<bool>("reset");      // it resets its connection rather than closing it
    const int all = TcpServer::maxPeers;
    QTest::newRow("all close") << all << QByteArray() << false;
    QTest::newRow("all reset") << all << QByteArray() << true;
    QTest::newRow("half of them close") << all / 2 << QByteArray() << false;
    QTest::newRow("all send a request and reset") << all << QByteArray("analyzer_exec_2da\n") << true;
}

// Peers that hold every place close their connections, and a new peer
// connects before the link has handled any of those disconnects: a
// connection that has ended holds no place, so the new peer is taken and
// heard. Of peers that sent a request before they went, one gives its place
// with what it sent unread; the others' are read as ever.
void TestCTLink::closedConnectionsHoldNoPlace()
{
    QFETCH(int, leaving);
    QFETCH(QByteArray, sent);
    QFETCH(bool, reset);
    MessageCapture capture;
    const auto link = makeLink();
    std::vector<std::unique_ptr<LinePeer>> peers;
    fillPlaces(*link, peers);
    std::vector<quint16> ports;
    for (const auto &peer : peers)
        ports.push_back(peer->socket.localPort());

    // They go; the link hears of it only once its event loop turns.
    for (int i = 0; i < leaving; ++i) {
        QTcpSocket &socket = peers[size_t(i)]->socket;
        if (!sent.isEmpty())
            peers[size_t(i)]->send(sent);
        if (reset) {
            resetConnection(socket);
        } else {
            socket.disconnectFromHost();
        }
        QVERIFY(!peers[size_t(i)]->isConnected());
    }
    for (int i = 0; i < leaving; ++i) {
        const TcpSocket *record = recordFrom(*link, ports[size_t(i)]);
        QVERIFY(record);
        QVERIFY(farEndClosed(int(record->sc->socketDescriptor()), 30000));
    }

    LinePeer honest;
    QVERIFY(honest.connectTo(link->serverPort()));
    link->acceptWaiting(30000);
    QVERIFY(recordFrom(*link, honest.socket.localPort()));
    QVERIFY(link->sockets().size() <= TcpServer::maxPeers);
    for (int i = leaving; i < TcpServer::maxPeers; ++i)
        QVERIFY(recordFrom(*link, ports[size_t(i)]));

    honest.send("analyzer_exec_2da honest\n");
    const auto honestTaken = [&] {
        return std::any_of(m_requests.cbegin(), m_requests.cend(),
                           [](const QStringList &cmds) { return cmds.value(0) == "analyzer_exec_2da honest"; });
    };
    QTRY_VERIFY(honestTaken());
    QTRY_COMPARE(link->sockets().size(), TcpServer::maxPeers - leaving + 1);
    QVERIFY(honest.isConnected());
    for (int i = leaving; i < TcpServer::maxPeers; ++i)
        QVERIFY(recordFrom(*link, ports[size_t(i)]));
    if (sent.isEmpty()) {
        QCOMPARE(m_requests.size(), 1);
    } else {
        // Of the others, at most one request is taken: one that has gone
        // is taken only while no other is open.
        QVERIFY(m_requests.size() <= 2);
        QCOMPARE(linesWith(capture, "bytes it sent are not read"), 1);
    }
}

void TestCTLink::connectionLinesComeOnceASecond_data()
{
    QTest::addColumn<bool>("refused"); // the events: connections refused, else connections that end
    QTest::addColumn<QString>("line"); // in the line of each event, and in the line of the count
    QTest::addColumn<QString>("count");
    QTest::newRow("refused") << true << "peers are connected; clos"
                             << "peers are connected; closed (\\d+) more new connections in the last second";
    QTest::newRow("ended") << false << "tcpServer : disconnecting"
                           << "tcpServer : disconnecting (\\d+) more connections of the last second";
}

// A peer can open and close connections as fast as it likes; what they
// cost is counted, and told in one line at once and then a line a second at
// most, with the count. The server's clock stands still here: however long
// the burst takes, it falls within one second.
void TestCTLink::connectionLinesComeOnceASecond()
{
    QFETCH(bool, refused);
    QFETCH(QString, line);
    QFETCH(QString, count);
    MessageCapture capture;
    const auto link = makeLink();
    std::vector<std::unique_ptr<LinePeer>> peers;
    fillPlaces(*link, peers);
    int events = TcpServer::maxPeers;
    if (refused) {
        events = 3 * TcpServer::maxPeers;
        std::vector<std::unique_ptr<LinePeer>> extra;
        connectWithoutTurns(*link, events, extra);
        QTRY_VERIFY(std::none_of(extra.cbegin(), extra.cend(), [](const auto &p) { return p->isConnected(); }));
    } else {
        for (const auto &peer : peers)
            peer->socket.disconnectFromHost();
        QTRY_COMPARE(link->sockets().size(), 0);
    }
    QCOMPARE(linesWith(capture, line), 1);
    QCOMPARE(link->heldConnectionLines(), events - 1);

    m_now += 1000;
    const QRegularExpression told(count);
    QTRY_VERIFY(!capture.messages().filter(told).isEmpty());
    QCOMPARE(told.match(capture.messages().filter(told).first()).captured(1).toInt(), events - 1);
    QCOMPARE(linesWith(capture, line), 2);
    // Nothing is left to tell, and no timer waits to tell it.
    QCOMPARE(link->heldConnectionLines(), 0);
}

// A storm of connections cannot hold the event loop: a turn takes a few of
// them, and those that wait meanwhile stay in the system's queue, to be taken
// on later turns.
void TestCTLink::connectionsAreTakenAFewATurn()
{
    MessageCapture capture;
    const auto link = makeLink();
    std::vector<std::unique_ptr<LinePeer>> peers;
    fillPlaces(*link, peers);
    // Fewer than the system queues for a listening socket that is not read.
    constexpr int storm = 40;
    std::vector<std::unique_ptr<LinePeer>> extra;
    connectWithoutTurns(*link, storm, extra);
    const auto refused = [&] {
        return linesWith(capture, "peers are connected; closing") + link->heldConnectionLines();
    };
    // One turn's worth, as a turn of the event loop would take it.
    link->acceptWaiting(30000);
    QVERIFY2(refused() >= 1 && refused() <= TcpServer::acceptsPerTurn, qPrintable(QString::number(refused())));
    QTRY_COMPARE(refused(), storm);
    QTRY_VERIFY(std::none_of(extra.cbegin(), extra.cend(), [](const auto &p) { return p->isConnected(); }));
    QCOMPARE(link->sockets().size(), TcpServer::maxPeers);
}

void TestCTLink::requestOfAPeerThatHasGone_data()
{
    QTest::addColumn<bool>("othersOpen"); // another peer's request is open meanwhile
    QTest::addColumn<bool>("taken");
    QTest::newRow("nothing else open: it starts at once") << false << true;
    QTest::newRow("another request open: it would only wait") << true << false;
}

// A peer sends a request and resets its connection before the link reads
// it. Nobody waits for the answer: the request runs when it starts at once
// (a program may send a request and go), but is not taken behind other open
// requests, where it would only wait until the peer's leaving dropped it
// while every other peer waited for its end.
void TestCTLink::requestOfAPeerThatHasGone()
{
    QFETCH(bool, othersOpen);
    QFETCH(bool, taken);
    MessageCapture capture;
    const auto link = makeLink();
    LinePeer other, gone;
    connectBeside(*link, other, gone, othersOpen);
    const TcpSocket *record = recordFrom(*link, gone.socket.localPort());
    QVERIFY(record);
    gone.send("analyzer_exec_2da gone\n");
    resetConnection(gone.socket);
    // The link reads the request only once its peer has gone.
    QVERIFY(farEndClosed(int(record->sc->socketDescriptor()), 30000));

    QTRY_COMPARE(link->sockets().size(), 1);
    other.send("myName done\n");
    QTRY_COMPARE(nameOf(*link, 0), "done");
    const bool wasTaken = std::any_of(m_requests.cbegin(), m_requests.cend(), [](const QStringList &cmds) {
        return cmds.value(0) == "analyzer_exec_2da gone";
    });
    QCOMPARE(wasTaken, taken);
    // Either way one request is open, and the other peer heard of it.
    QCOMPARE(link->pending(), 1);
    QTRY_COMPARE(other.received, QStringList{"IsBusy 1"});
    QCOMPARE(linesWith(capture, "the peer has gone, and other requests are open"), taken ? 0 : 1);
}

void TestCTLink::peerThatReadsNothingIsCutOff()
{
    MessageCapture capture;
    const auto link = makeLink();
    LinePeer reader;
    QVERIFY(reader.connectTo(link->serverPort()));
    // A peer that reads nothing, with a small receive window.
    const int deaf = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(deaf >= 0);
    const int window = 4096;
    ::setsockopt(deaf, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    QVERIFY(connectPlain(deaf, link->serverPort()));
    QTRY_COMPARE(link->sockets().size(), 2);

    // Replies pile up for it until the cap; the reader hears them all.
    const QString reply = QString(1023, u'r') + u'\n';
    int sent = 0;
    for (; sent < 64 * 1024 && link->sockets().size() == 2; ++sent) {
        link->sendAll(reply);
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE(link->sockets().size(), 1);
    QCOMPARE(link->sockets()[0]->sc->peerPort(), reader.socket.localPort());
    QCOMPARE(capture.messages().filter("does not read its replies").size(), 1);
    QTRY_COMPARE(reader.received.size(), sent);
    ::close(deaf);
}

void TestCTLink::nothingIsReadAfterALineTooLong_data()
{
    QTest::addColumn<bool>("open"); // a request of the peer's is open when its line comes
    QTest::newRow("nothing open") << false;
    QTest::newRow("its request open") << true;
}

// After a line too long nothing more of its peer is read, however long it
// goes on sending: what it sends fills the connection's read buffer, and TCP
// holds it back beyond that. It hears its replies and then the end of the
// server's side. Before, the server read and dropped all the peer sent.
void TestCTLink::nothingIsReadAfterALineTooLong()
{
    QFETCH(bool, open);
    MessageCapture quiet;
    const auto link = makeLink();
    const int peer = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(peer >= 0);
    QVERIFY(connectPlain(peer, link->serverPort()));
    QTRY_COMPARE(link->sockets().size(), 1);
    const TcpSocket *record = link->sockets()[0];
    QByteArray pending = (open ? QByteArray("analyzer_exec_2da\n") : QByteArray()) + "load_I1_files NEW /d/"
                         + QByteArray(TcpServer::maxLineLength, 'x') + '\n';
    qint64 sent = 0;
    // Sends what it can without waiting: the line, then ever more.
    const QByteArray more(64 * 1024, 'y');
    const auto push = [&] {
        for (;;) {
            if (pending.isEmpty())
                pending = more;
            const ssize_t n = ::send(peer, pending.constData(), size_t(pending.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
            pending.remove(0, n);
        }
    };
    QTRY_VERIFY((push(), record->ended));
    // The read buffer fills, and stays full: nothing of it is taken.
    QTRY_COMPARE((push(), record->sc->bytesAvailable()), qint64(TcpServer::maxUnreadInput));
    for (int turn = 0; turn < 200; ++turn) {
        push();
        QCoreApplication::processEvents();
    }
    QCOMPARE(record->sc->bytesAvailable(), qint64(TcpServer::maxUnreadInput));
    // Of all it sent, the server took its line and no more than a turn's
    // read beyond: the rest waits in the buffers on the way.
    int unsent = 0;
    QCOMPARE(::ioctl(peer, SIOCOUTQ, &unsent), 0);
    const qint64 taken = sent - unsent - unread(*record->sc);
    QVERIFY2(taken <= qint64(TcpServer::maxLineLength) + TcpServer::maxUnreadInput,
             qPrintable(QStringLiteral("%1 of %2").arg(taken).arg(sent)));
    QCOMPARE(link->sockets().size(), 1);
    if (open)
        link->listEnded(m_tags[0], BatchListEnd::Finished);
    // Its replies, then the end of the server's side.
    QByteArray heard;
    char buffer[256];
    QTRY_VERIFY([&] {
        QCoreApplication::processEvents();
        const ssize_t n = ::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            heard.append(buffer, n);
        return n == 0;
    }());
    QCOMPARE(heard, open ? QByteArray("IsBusy 1\nIsBusy 1\nIsBusy 0 analyzer_exec_2da\n")
                         : QByteArray("IsBusy 1\nIsBusy 0 load_I1_files\n"));
    ::close(peer);
}

void TestCTLink::whatALeavingPeerSentIsRead()
{
    MessageCapture capture;
    const auto link = makeLink();
    LinePeer witness;
    QVERIFY(witness.connectTo(link->serverPort()));
    auto peer = std::make_unique<LinePeer>();
    QVERIFY(peer->connectTo(link->serverPort()));
    // More than one turn reads, and the peer's input ended before the first.
    QByteArray lines = "myName gone\n";
    for (int i = 0; i < 20000; ++i)
        lines += "# x\n";
    peer->send(lines + "analyzer_exec_2da\n");
    peer.reset();
    QTRY_COMPARE(witness.received, QStringList{"IsBusy 1"});
    link->listEnded(m_tags[0], BatchListEnd::Finished);
    QTRY_COMPARE(link->sockets().size(), 1);
    QVERIFY(capture.messages().filter("tcpServer : disconnecting").value(0).contains("gone"));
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
    resetConnection(a->socket);
    QTRY_COMPARE(left.count(), 1);
    QCOMPARE(link->sockets().size(), 1);
    QVERIFY(capture.messages().filter("tcpServer : disconnecting").value(0).contains("ctl"));
    link->listEnded(m_tags[0], BatchListEnd::Finished);
    QTRY_COMPARE(b.received, (QStringList{"IsBusy 1", "IsBusy 0 analyzer_exec_2da"}));
}

// A peer that closes its connection takes with it its requests that have
// not started: their lists are dropped, and the other peers hear "IsBusy 0"
// once the one it left running has ended.
void TestCTLink::leavingPeerTakesItsWaitingRequests()
{
    MessageCapture capture;
    BatchHarness batch(false);
    const auto link = makeLink(false);
    runThrough(batch, link.get());
    LinePeer witness;
    auto leaving = std::make_unique<LinePeer>();
    QVERIFY(witness.connectTo(link->serverPort()));
    QVERIFY(leaving->connectTo(link->serverPort()));
    leaving->send("myName gone\nload_I1_files NEW /d/a.tif\nload_I1_files NEW /d/b.tif\nload_I1_files NEW /d/c.tif\n");
    QTRY_COMPARE(witness.received, QStringList(3, "IsBusy 1"));
    QTRY_COMPARE(batch.sentTexts(), QStringList{"select_disp_image|0"});
    resetConnection(leaving->socket);
    leaving.reset();

    QTRY_COMPARE(batch.ended.size(), 2);
    for (const BatchHarness::Ended &e : std::as_const(batch.ended))
        QCOMPARE(e.how, BatchListEnd::Dropped);
    QCOMPARE(link->pending(), 1);
    QCOMPARE(capture.messages().filter("has gone").size(), 1);

    // The one it left runs to its end.
    batch.completeLast(SELECT_DISP_IMAGE);
    QTRY_COMPARE(batch.sent.size(), 2);
    QCOMPARE(batch.sent.last().text(), "load_I1_files|NEW|/d/a.tif");
    batch.completeLast(LOAD_I1_FILES);
    QTRY_COMPARE(witness.received, (QStringList{"IsBusy 1", "IsBusy 1", "IsBusy 1", "IsBusy 0 load_I1_files"}));
    QCOMPARE(link->pending(), 0);
    batch.settle();
    QCOMPARE(batch.sent.size(), 2);
    QCOMPARE(batch.ended.size(), 3);
    QCOMPARE(batch.ended.last().how, BatchListEnd::Finished);
}

// A program that connects anew for every few heavy loads and closes again
// leaves another peer its share: while the interpreter is held by a request
// that does not end, the other peer's requests are all taken, up to its
// share, whatever the program sent before.
void TestCTLink::reconnectingProgramLeavesTheShareOfOthers()
{
    MessageCapture quiet;
    BatchHarness batch(false);
    const auto link = makeLink(false);
    runThrough(batch, link.get());
    int honestTaken = 0;
    connect(link.get(), &CTLink::askBatchExecRaw, this, [&](const QStringList &cmds) {
        honestTaken += cmds.value(0).startsWith("analyzer_exec_2da h");
    });
    LinePeer honest;
    QVERIFY(honest.connectTo(link->serverPort()));
    honest.send("analyzer_exec_2da h0\nmyName h0\n");
    QTRY_COMPARE(nameOf(*link, 0), "h0");
    QTRY_COMPARE(batch.sent.size(), 1); // it holds the interpreter

    const int share = CTLink::peerShare(2);
    QByteArray loads;
    for (int i = 0; i < 8; ++i)
        loads += "load_I1_files NEW /d/a.tif\n";
    for (int round = 1; round < share; ++round) {
        auto program = std::make_unique<LinePeer>();
        QVERIFY(program->connectTo(link->serverPort()));
        program->send(loads);
        QTRY_VERIFY(link->sockets().size() == 2 && link->sockets()[1]->held);
        honest.send("analyzer_exec_2da h" + QByteArray::number(round) + "\n");
        QTRY_COMPARE(honestTaken, round + 1);
        resetConnection(program->socket);
        program.reset();
        QTRY_COMPARE(link->sockets().size(), 1);
        batch.settle();
    }
    QCOMPARE(honestTaken, share);
    QCOMPARE(link->pending(), share);
    QCOMPARE(batch.sent.size(), 1);
}

void TestCTLink::quietPeerGivesItsPlace_data()
{
    QTest::addColumn<QByteArray>("sent"); // by the first peer, 2 s after it connected
    QTest::addColumn<int>("gives");       // the peer that gives its place
    QTest::newRow("says nothing") << QByteArray() << 0;
    QTest::newRow("drips a line it never ends") << QByteArray("load_I1_files NEW /d/a") << 0;
    // Only a line taken as a request counts.
    QTest::newRow("sends empty lines") << QByteArray("\n\n\r\n \n") << 0;
    QTest::newRow("sends comments") << QByteArray("# still here\n  # and here\n") << 0;
    QTest::newRow("names itself") << QByteArray("myName late\n") << 0;
    QTest::newRow("sends a word that is not taken") << QByteArray("clear_i1_files\n") << 0;
    QTest::newRow("sends a request that is refused") << QByteArray("load_I1_files NEW relative.tif\n") << 0;
    QTest::newRow("has a request taken") << QByteArray("analyzer_exec_2da\n") << 1;
}

// When every place is taken, a peer that has had no request taken for the
// idle limit gives its place to a new one: the one quiet longest. Before
// anyone has been quiet that long, a new connection is closed as ever.
void TestCTLink::quietPeerGivesItsPlace()
{
    QFETCH(QByteArray, sent);
    QFETCH(int, gives);
    MessageCapture capture;
    const auto link = makeLink();
    std::vector<std::unique_ptr<LinePeer>> peers;
    fillPlaces(*link, peers);
    // Every request ends as soon as it is taken, and the peers hear that
    // all have ended before the clock moves on.
    qsizetype ended = 0;
    int dones = 0;
    const auto endRequests = [&](qsizetype count) {
        QTRY_COMPARE(m_requests.size(), count);
        if (ended == count)
            return;
        while (ended < count)
            link->listEnded(m_tags[ended++], BatchListEnd::Finished);
        ++dones;
        QTRY_COMPARE(peers.back()->received.filter("IsBusy 0").size(), dones);
    };
    m_now = 1000;
    for (int i = 1; i < TcpServer::maxPeers; ++i) {
        peers[size_t(i)]->send("myName p" + QByteArray::number(i) + "\nanalyzer_exec_2da\n");
        QTRY_COMPARE(nameOf(*link, i), QStringLiteral("p%1").arg(i));
        endRequests(i);
    }
    m_now = 2000;
    // Followed by the start of a line, which shows when all before it is read.
    const QByteArray all = sent + "x";
    peers[0]->send(all);
    QTRY_COMPARE(link->sockets()[0]->lines.unfinished(), all.size() - (all.lastIndexOf('\n') + 1));
    endRequests(TcpServer::maxPeers - 1 + (gives == 1 ? 1 : 0));

    m_now = TcpServer::idleLimit - 1;
    LinePeer early;
    QVERIFY(early.connectTo(link->serverPort()));
    QTRY_VERIFY(!early.isConnected());
    QCOMPARE(capture.messages().filter("peers are connected").size(), 1);

    m_now = 1000 + TcpServer::idleLimit;
    LinePeer next;
    QVERIFY(next.connectTo(link->serverPort()));
    next.send("analyzer_exec_2da\n");
    QTRY_COMPARE(next.received, QStringList{"IsBusy 1"});
    QTRY_VERIFY(!peers[size_t(gives)]->isConnected());
    for (int i = 0; i < TcpServer::maxPeers; ++i)
        QCOMPARE(peers[size_t(i)]->isConnected(), i != gives);
    QCOMPARE(link->sockets().size(), TcpServer::maxPeers);
    QCOMPARE(capture.messages().filter("its place goes to a new connection").size(), 1);
    QCOMPARE(capture.messages().filter("peers are connected").size(), 1);
}

// A peer that waits for the answers to its requests is not quiet, however
// long it sends nothing; once its last request has ended, it is quiet from
// then on.
void TestCTLink::peerAwaitingRepliesKeepsItsPlace()
{
    MessageCapture quiet;
    const auto link = makeLink();
    std::vector<std::unique_ptr<LinePeer>> peers;
    fillPlaces(*link, peers);
    peers[0]->send("analyzer_exec_2da\n");
    QTRY_COMPARE(m_requests.size(), 1);
    m_now = 1000;
    for (int i = 1; i < TcpServer::maxPeers; ++i) {
        peers[size_t(i)]->send("myName p" + QByteArray::number(i) + "\n");
        QTRY_COMPARE(nameOf(*link, i), QStringLiteral("p%1").arg(i));
    }
    const auto newcomerTakesPlaceOf = [&](int gives) {
        auto newcomer = std::make_unique<LinePeer>();
        QVERIFY(newcomer->connectTo(link->serverPort()));
        // One that had sent nothing would give its place to the next.
        newcomer->send("myName n\n");
        QTRY_VERIFY(!peers[size_t(gives)]->isConnected());
        QVERIFY(newcomer->isConnected());
        QTRY_COMPARE(link->sockets().last()->sc->peerPort(), newcomer->socket.localPort());
        peers.push_back(std::move(newcomer));
    };

    m_now = 1000 + 2 * TcpServer::idleLimit;
    newcomerTakesPlaceOf(1);
    QVERIFY(peers[0]->isConnected());
    // Its answer comes: quiet from now on, for less than the others.
    link->listEnded(m_tags[0], BatchListEnd::Finished);
    QTRY_COMPARE(peers[0]->received.last(), "IsBusy 0 analyzer_exec_2da");
    m_now += TcpServer::idleLimit / 2;
    newcomerTakesPlaceOf(2);
    QVERIFY(peers[0]->isConnected());
}

void TestCTLink::silentConnectionGivesWay_data()
{
    QTest::addColumn<QByteArray>("sent"); // by the peer connected first, before a newcomer comes
    QTest::addColumn<bool>("read");       // the link has read it by then
    QTest::addColumn<bool>("answered");   // its request has ended by then
    QTest::addColumn<bool>("gives");      // it gives its place, else the silent one connected next does
    const QByteArray request = "analyzer_exec_2da first\n";
    QTest::newRow("nothing") << QByteArray() << true << false << true;
    QTest::newRow("half a line") << QByteArray("analyzer_exec_2da fir") << true << false << false;
    QTest::newRow("its name") << QByteArray("myName first\n") << true << false << false;
    QTest::newRow("a request being answered") << request << true << false << false;
    QTest::newRow("a request answered") << request << true << true << false;
    QTest::newRow("a request not read yet") << request << false << false << false;
}

// When every place is taken, a connection that has sent nothing gives its
// place to a new one at once, the one connected longest first; one that has
// sent anything, a part of a line or a request the link has not read yet,
// keeps it. The clock stands still: nobody has been quiet for the idle limit.
void TestCTLink::silentConnectionGivesWay()
{
    QFETCH(QByteArray, sent);
    QFETCH(bool, read);
    QFETCH(bool, answered);
    QFETCH(bool, gives);
    MessageCapture capture;
    const auto link = makeLink();
    std::vector<std::unique_ptr<LinePeer>> peers;
    for (int i = 0; i < TcpServer::maxPeers; ++i) {
        peers.push_back(std::make_unique<LinePeer>());
        QVERIFY(peers.back()->connectTo(link->serverPort()));
        QTRY_COMPARE(link->sockets().size(), i + 1);
    }
    LinePeer &first = *peers.front();
    const TcpSocket *record = recordFrom(*link, first.socket.localPort());
    QVERIFY(record);
    if (!sent.isEmpty()) {
        first.send(sent);
        if (read)
            QTRY_VERIFY(record->lines.unfinished() > 0 || !record->name.isEmpty() || !m_requests.isEmpty());
    }
    if (answered) {
        QCOMPARE(m_requests.size(), 1);
        link->listEnded(m_tags[0], BatchListEnd::Finished);
        QTRY_COMPARE(first.received.value(1), "IsBusy 0 analyzer_exec_2da");
    }

    LinePeer newcomer;
    QVERIFY(newcomer.connectTo(link->serverPort()));
    newcomer.send("analyzer_exec_2da newcomer\n");
    // Taken as a turn of the event loop would take it, before the link reads
    // anything more of the others.
    link->acceptWaiting(30000);
    QVERIFY(recordFrom(*link, newcomer.socket.localPort()));
    QCOMPARE(link->sockets().size(), TcpServer::maxPeers);
    const size_t gone = gives ? 0 : 1;
    QTRY_VERIFY(!peers[gone]->isConnected());
    QTRY_VERIFY(takenWithWord(m_requests, "analyzer_exec_2da newcomer"));
    QTRY_VERIFY(newcomer.received.contains("IsBusy 1"));
    for (size_t i = 0; i < peers.size(); ++i)
        QCOMPARE(peers[i]->isConnected(), i != gone);
    if (sent.startsWith("analyzer_exec_2da first\n"))
        QTRY_VERIFY(takenWithWord(m_requests, "analyzer_exec_2da first"));
    QCOMPARE(linesWith(capture, "has sent nothing"), 1);
    QCOMPARE(linesWith(capture, "peers are connected"), 0);
}

// Connections opened and left silent, however many and however fast, never
// shut out a peer that asks for something: each new one takes the place of
// the silent one connected longest, and the peer keeps its place while its
// request is answered and after. What is let go is told once a second (the
// server's clock stands still meanwhile).
void TestCTLink::silentStormLeavesAPeerServed()
{
    MessageCapture capture;
    const auto link = makeLink();
    const auto connected = [](const std::vector<std::unique_ptr<LinePeer>> &list) {
        return int(std::count_if(list.cbegin(), list.cend(), [](const auto &p) { return p->isConnected(); }));
    };
    std::vector<std::unique_ptr<LinePeer>> silent;
    connectWithoutTurns(*link, TcpServer::maxPeers, silent);
    QTRY_COMPARE(link->sockets().size(), TcpServer::maxPeers);

    LinePeer honest;
    QVERIFY(honest.connectTo(link->serverPort()));
    honest.send("analyzer_exec_2da honest\n");
    QTRY_COMPARE(honest.received, QStringList{"IsBusy 1"});
    QTRY_COMPARE(connected(silent), TcpServer::maxPeers - 1);
    QVERIFY(!silent.front()->isConnected());

    // While its request is open, and once it has ended.
    constexpr int storm = 3 * TcpServer::maxPeers;
    connectWithoutTurns(*link, storm, silent);
    QTRY_COMPARE(connected(silent), TcpServer::maxPeers - 1);
    QVERIFY(silent.back()->isConnected());
    QVERIFY(honest.isConnected());
    QVERIFY(recordFrom(*link, honest.socket.localPort()));
    link->listEnded(m_tags[0], BatchListEnd::Finished);
    QTRY_COMPARE(honest.received, (QStringList{"IsBusy 1", "IsBusy 0 analyzer_exec_2da"}));
    connectWithoutTurns(*link, storm, silent);
    QTRY_COMPARE(connected(silent), TcpServer::maxPeers - 1);
    QVERIFY(silent.back()->isConnected());
    QVERIFY(honest.isConnected());
    QCOMPARE(link->sockets().size(), TcpServer::maxPeers);
    QCOMPARE(m_requests.size(), 1);

    const int gave = 1 + 2 * storm;
    QCOMPARE(linesWith(capture, "has sent nothing"), 1);
    QCOMPARE(linesWith(capture, "tcpServer : disconnecting"), 1);
    QCOMPARE(link->heldConnectionLines(), 2 * (gave - 1));
    m_now += 1000;
    const QRegularExpression told(QStringLiteral("(\\d+) more connections that asked for nothing gave their places"));
    QTRY_VERIFY(!capture.messages().filter(told).isEmpty());
    QCOMPARE(told.match(capture.messages().filter(told).first()).captured(1).toInt(), gave - 1);
    QTRY_COMPARE(link->heldConnectionLines(), 0);
}

// Part of a line is something sent, a request that may still be on its way:
// its peer keeps its place while a silent one gives way, and the rest of its
// line is read and taken when it comes. When only such peers hold the places,
// a new connection is closed until one of them has been quiet for the idle
// limit, as ever.
void TestCTLink::halfLineKeepsItsPlace()
{
    MessageCapture capture;
    const auto link = makeLink();
    std::vector<std::unique_ptr<LinePeer>> peers;
    for (int i = 0; i < TcpServer::maxPeers; ++i) {
        peers.push_back(std::make_unique<LinePeer>());
        QVERIFY(peers.back()->connectTo(link->serverPort()));
        QTRY_COMPARE(link->sockets().size(), i + 1);
        if (i + 1 == TcpServer::maxPeers)
            break; // the last one stays silent
        const QByteArray part = "analyzer_exec_2da part" + QByteArray::number(i);
        peers.back()->send(part);
        const TcpSocket *record = link->sockets().last();
        QTRY_COMPARE(record->lines.unfinished(), part.size());
    }

    LinePeer newcomer;
    QVERIFY(newcomer.connectTo(link->serverPort()));
    newcomer.send("analyzer_exec_2da newcomer\n");
    QTRY_VERIFY(takenWithWord(m_requests, "analyzer_exec_2da newcomer"));
    QTRY_VERIFY(!peers.back()->isConnected());
    for (int i = 0; i + 1 < TcpServer::maxPeers; ++i)
        QVERIFY(peers[size_t(i)]->isConnected());

    LinePeer late;
    QVERIFY(late.connectTo(link->serverPort()));
    QTRY_VERIFY(!late.isConnected());
    QCOMPARE(linesWith(capture, "peers are connected"), 1);
    QCOMPARE(link->sockets().size(), TcpServer::maxPeers);

    peers[0]->send("\n");
    QTRY_VERIFY(takenWithWord(m_requests, "analyzer_exec_2da part0"));
    QCOMPARE(m_requests.size(), 2);
    QVERIFY(peers[0]->isConnected());
}

QTEST_GUILESS_MAIN(TestCTLink)
#include "tst_ctlink.moc"

#include "core/paramstore.h"
#include "remote/client.h"
#include "support/messagecapture.h"
#include "support/netpeers.h"
#include "support/trybounds.h"

#include <QTcpSocket>
#include <QtTest>

#include <algorithm>
#include <iterator>
#include <memory>

// The TCP data client against a recording target on the loopback address:
// blocks arrive as sent, nothing waits on the caller's thread, and what
// cannot be delivered is dropped with a debug line.
class TestClient : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void settings_data();
    void settings();
    void blocksArriveAsSentInOrder();
    void targetClosingMeansNewConnection();
    void targetRepliesAreIgnored();
    void noListenerDropsWithoutWaiting();
    void slowTargetTimesOut();
    void switchedOffSendsNothing();
    void heldBytesAreBounded();

private:
    std::unique_ptr<Client> makeClient(quint16 port, const QString &host = QStringLiteral("127.0.0.1"));
};

void TestClient::cleanup()
{
    netCfg = Cfg();
}

std::unique_ptr<Client> TestClient::makeClient(quint16 port, const QString &host)
{
    setNetSettings({"TcpTarget_IP", host, "TcpTarget_PORT", QString::number(port)});
    return std::make_unique<Client>();
}

void TestClient::settings_data()
{
    QTest::addColumn<QStringList>("entries"); // key, value pairs
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("defaults") << QStringList{} << true << "localhost" << 6077;
    QTest::newRow("off") << QStringList{"USE_TCP", "0"} << false << "localhost" << 6077;
    // Values that are no numbers are refused (a debug line names them): a port's default
    // stands, a switch that is not 1 is off.
    QTest::newRow("word") << QStringList{"use_tcp", "yes"} << false << "localhost" << 6077;
    QTest::newRow("target") << QStringList{"TcpTarget_IP", "10.1.2.3", "TcpTarget_PORT", "7001"} << true
                            << "10.1.2.3" << 7001;
    QTest::newRow("port no number") << QStringList{"TcpTarget_PORT", "x"} << true << "localhost" << 6077;
    QTest::newRow("port partly a number") << QStringList{"TcpTarget_PORT", "60x77"} << true << "localhost" << 6077;
    QTest::newRow("port 0") << QStringList{"TcpTarget_PORT", "0"} << true << "localhost" << 6077;
}

void TestClient::settings()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, enabled);
    QFETCH(QString, host);
    QFETCH(int, port);
    setNetSettings(entries);
    const Client c; // never sends: some rows name other hosts
    QCOMPARE(c.isEnabled(), enabled);
    QCOMPARE(c.host(), host);
    QCOMPARE(c.port(), port);
    QCOMPARE(c.connectTimeout(), Client::defaultConnectTimeout);
}

void TestClient::blocksArriveAsSentInOrder()
{
    LoopbackServer target;
    const auto client = makeClient(target.port());
    const QByteArray first = "# I1      : /d/a.tif\n# I0      : --\n8979.0 0.12\n---\n";
    const QByteArray second = QByteArray("\x00\xff\xe8\xa9\xa6 no line end", 13);
    client->send(first);
    client->send(second); // while the connection is still being made
    QCOMPARE(client->queuedBlocks(), 2);
    QTRY_COMPARE(target.received.value(0), first + second);
    client->send(first);
    QTRY_COMPARE(target.received.value(0), first + second + first);
    QCOMPARE(target.connections(), 1);
    QCOMPARE(client->queuedBlocks(), 0);
}

void TestClient::targetClosingMeansNewConnection()
{
    LoopbackServer target;
    const auto client = makeClient(target.port());
    client->send("one\n");
    QTRY_COMPARE(target.received.value(0), "one\n");
    target.dropClient();
    // Once the client has seen the connection end.
    const auto *socket = client->findChild<QTcpSocket *>();
    QVERIFY(socket);
    QTRY_COMPARE(socket->state(), QAbstractSocket::UnconnectedState);
    client->send("two\n");
    QTRY_COMPARE(target.connections(), 2);
    QTRY_COMPARE(target.received.value(1), "two\n");
}

void TestClient::targetRepliesAreIgnored()
{
    LoopbackServer target;
    const auto client = makeClient(target.port());
    client->send("one\n");
    QTRY_VERIFY(target.isConnected());
    target.send(QByteArray(256 * 1024, 'r'));
    client->send("two\n");
    QTRY_COMPARE(target.received.value(0), "one\ntwo\n");
    QCOMPARE(target.connections(), 1);
}

void TestClient::noListenerDropsWithoutWaiting()
{
    MessageCapture capture;
    const auto client = makeClient(unusedLoopbackPort());
    client->send("lost\n");
    // send returned before anything was known of the target.
    QCOMPARE(client->queuedBlocks(), 1);
    QVERIFY(capture.messages().filter("dropped").isEmpty());
    QTRY_COMPARE(client->queuedBlocks(), 0);
    QCOMPARE(capture.messages().filter("dropped").size(), 1);
    QVERIFY(capture.messages().filter("dropped").first().contains("1 block"));

    // The next block tries again.
    client->send("lost again\n");
    QCOMPARE(client->queuedBlocks(), 1);
    QTRY_COMPARE(capture.messages().filter("dropped").size(), 2);
}

void TestClient::slowTargetTimesOut()
{
    // A target that takes no connection: its queue of pending connections is
    // full, so the attempt neither succeeds nor fails until the timeout.
    MessageCapture capture;
    QTcpServer deaf;
    deaf.setListenBacklogSize(1);
    QVERIFY(deaf.listen(QHostAddress(QHostAddress::LocalHost), 0));
    deaf.pauseAccepting();
    QTcpSocket fillers[4];
    for (QTcpSocket &f : fillers)
        f.connectToHost(QHostAddress(QHostAddress::LocalHost), deaf.serverPort());
    // The queue is full once the system has completed as many connections as
    // it holds (on Linux one more than the backlog); the other attempts go
    // unanswered.
    const auto connected = [&fillers] {
        return std::count_if(std::begin(fillers), std::end(fillers),
                             [](const QTcpSocket &f) { return f.state() == QAbstractSocket::ConnectedState; });
    };
    QTRY_VERIFY(connected() >= 2);
    const auto client = makeClient(deaf.serverPort());
    client->setConnectTimeout(100);
    client->send("late\n");
    QTRY_COMPARE(client->queuedBlocks(), 0);
    QCOMPARE(capture.messages().filter("dropped").size(), 1);
}

void TestClient::switchedOffSendsNothing()
{
    LoopbackServer target;
    setNetSettings({"USE_TCP", "0", "TcpTarget_IP", "127.0.0.1", "TcpTarget_PORT", QString::number(target.port())});
    Client client;
    client.send("nothing\n");
    QCOMPARE(client.queuedBlocks(), 0);
    // A connection made now reaches the target after any the client began.
    QTcpSocket marker;
    marker.connectToHost(QHostAddress(QHostAddress::LocalHost), target.port());
    QVERIFY(marker.waitForConnected(30000));
    QTRY_VERIFY(target.client && target.client->peerPort() == marker.localPort());
    QCOMPARE(target.connections(), 1);
}

void TestClient::heldBytesAreBounded()
{
    MessageCapture capture;
    const auto client = makeClient(unusedLoopbackPort());
    const QByteArray big(Client::maxHeldBytes / 2 + 1, 'b');
    client->send(big);
    client->send(big); // would pass the bound while the first waits
    QCOMPARE(client->queuedBlocks(), 1);
    QCOMPARE(capture.messages().filter("too much is waiting").size(), 1);
    QTRY_COMPARE(client->queuedBlocks(), 0);
}

QTEST_GUILESS_MAIN(TestClient)
#include "tst_client.moc"

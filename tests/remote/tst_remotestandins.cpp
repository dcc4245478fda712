#include "core/paramstore.h"
#include "remote/client.h"
#include "remote/ctlink.h"
#include "remote/stars.h"
#include "support/messagecapture.h"
#include "support/remotefakes.h"

#include <QSignalSpy>
#include <QtTest>

// The network stand-ins open nothing, read their settings like the real
// classes, and the recording fakes keep what they are asked.
class TestRemoteStandIns : public QObject
{
    Q_OBJECT

private slots:
    void clientSettings_data();
    void clientSettings();
    void starsDropsEventsWhileNotConnected();
    void fakesRecord();
};

void TestRemoteStandIns::clientSettings_data()
{
    QTest::addColumn<QStringList>("entries"); // key, value pairs
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    // With no entries, Client is enabled toward localhost on port 6077.
    QTest::newRow("defaults") << QStringList{} << true << "localhost" << 6077;
    QTest::newRow("off") << QStringList{"USE_TCP", "0"} << false << "localhost" << 6077;
    // The key matches in lower case too. "yes" turns the client off just as 0 does, and a port
    // that is not a number gives 0.
    QTest::newRow("word") << QStringList{"use_tcp", "yes"} << false << "localhost" << 6077;
    QTest::newRow("target") << QStringList{"TcpTarget_IP", "10.1.2.3", "TcpTarget_PORT", "7001"} << true
                            << "10.1.2.3" << 7001;
    QTest::newRow("port no number") << QStringList{"TcpTarget_PORT", "x"} << true << "localhost" << 0;
}

void TestRemoteStandIns::clientSettings()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, enabled);
    QFETCH(QString, host);
    QFETCH(int, port);
    // netCfg is shared, so it is emptied before each row is filled and again afterwards, leaving
    // no entries for other tests.
    netCfg = Cfg();
    for (qsizetype i = 0; i + 1 < entries.size(); i += 2)
        netCfg.addParam(entries[i], entries[i + 1], entries[i + 1], QString());
    Client c;
    QCOMPARE(c.isEnabled(), enabled);
    QCOMPARE(c.host(), host);
    QCOMPARE(c.port(), port);
    c.send("block\n"); // goes nowhere
    netCfg = Cfg();
}

void TestRemoteStandIns::starsDropsEventsWhileNotConnected()
{
    MessageCapture capture;
    Stars s;
    // The fields are in the order name, key, host, port; fakesRecord shows host as the third.
    s.setSettings({"node", "node.key", "stars.example", "6057"});
    s.connectToStars();
    s.sendEvent(QString(), "SendXafsData # I1      : a.tif|1 2|---|");
    const QStringList lines = capture.messages();
    // Two messages are expected, and the second, from sendEvent, names the event's command word.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[1].startsWith("Stars is not ready ("));
    QVERIFY(lines[1].contains("SendXafsData"));
    // The data block of an event stays out of the log.
    QVERIFY(!lines[1].contains("a.tif"));
}

void TestRemoteStandIns::fakesRecord()
{
    FakeRemote r;
    r.stars->setSettings({"n", "k", "h", "1"});
    r.stars->connectToStars();
    r.stars->sendEvent("ch", "SavedScreen /x.png");
    r.client->send("abc");
    r.ctLink->start();
    // The two numbers are kept apart: 4 goes to finished and 9 to finishedTokens.
    r.ctLink->finishBatchExecSlot(4, 9);
    QCOMPARE(r.stars->connects, 1);
    QCOMPARE(r.stars->settingsAtConnect.host, "h");
    QCOMPARE(r.stars->events, (QList<QPair<QString, QString>>{{"ch", "SavedScreen /x.png"}}));
    QCOMPARE(r.client->sent, QList<QByteArray>{"abc"});
    QCOMPARE(r.ctLink->starts, 1);
    QCOMPARE(r.ctLink->finished, QList<int>{4});
    QCOMPARE(r.ctLink->finishedTokens, QList<quint64>{9});
    // take hands the objects over in a RemoteLinks, and the stars it returns is the same object
    // that r.stars points at.
    RemoteLinks links = r.take();
    QCOMPARE(links.stars.get(), r.stars);
}

QTEST_GUILESS_MAIN(TestRemoteStandIns)
#include "tst_remotestandins.moc"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// tools/send-lines against a line server of the test's own: what it sends,
// when it stops listening and what it says when nobody is there.
class TestSendLines : public QObject
{
    Q_OBJECT

private slots:
    void talksToTheServer_data();
    void talksToTheServer();
    void nobodyListening();

private:
    // Runs the tool to its end while the event loop serves the peer.
    static QProcess *start(const QStringList &args, QObject *parent);
};

QProcess *TestSendLines::start(const QStringList &args, QObject *parent)
{
    auto *p = new QProcess(parent);
    p->start(QStringLiteral("bash"), QStringList{QStringLiteral(VK_SEND_LINES)} + args);
    return p;
}

void TestSendLines::talksToTheServer_data()
{
    QTest::addColumn<QStringList>("answers"); // what the server writes after the last line
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("printed");
    // The tool's timeout: long where answers are to come, as the server may
    // be slow to send them; short where the tool is to give up.
    QTest::addColumn<int>("seconds");
    QTest::newRow("request ends") << QStringList{"IsBusy 1", "IsBusy 0 analyzer_exec_2da"} << 0
                                  << "IsBusy 1\nIsBusy 0 analyzer_exec_2da\n" << 60;
    // A server that answers nothing: the tool gives up.
    QTest::newRow("no answer") << QStringList{} << 1 << "" << 1;
    // The first answer comes within the timeout, the end never.
    QTest::newRow("still busy") << QStringList{"IsBusy 1"} << 1 << "IsBusy 1\n" << 10;
}

void TestSendLines::talksToTheServer()
{
    QFETCH(QStringList, answers);
    QFETCH(int, exitCode);
    QFETCH(QString, printed);
    QFETCH(int, seconds);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QByteArray received;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *s = server.nextPendingConnection();
        connect(s, &QTcpSocket::readyRead, s, [&, s] {
            received += s->readAll();
            if (received.count('\n') == 2)
                for (const QString &a : answers)
                    s->write((a + u'\n').toUtf8());
        });
    });

    QProcess *tool = start({QStringLiteral("-p"), QString::number(server.serverPort()), QStringLiteral("-t"),
                            QString::number(seconds), QStringLiteral("myName t"),
                            QStringLiteral("analyzer_exec_2da $DataRoot$ a b")},
                           this);
    QTRY_COMPARE_WITH_TIMEOUT(tool->state(), QProcess::NotRunning, 90000);
    QCOMPARE(received, QByteArray("myName t\nanalyzer_exec_2da $DataRoot$ a b\n"));
    QCOMPARE(tool->exitCode(), exitCode);
    QCOMPARE(QString::fromUtf8(tool->readAllStandardOutput()), printed);
}

void TestSendLines::nobodyListening()
{
    // A port just given back by a server is free.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();

    QProcess *tool = start({QStringLiteral("-p"), QString::number(port), QStringLiteral("x")}, this);
    QTRY_COMPARE_WITH_TIMEOUT(tool->state(), QProcess::NotRunning, 60000);
    QCOMPARE(tool->exitCode(), 1);
    QVERIFY(QString::fromUtf8(tool->readAllStandardError()).contains(QStringLiteral("cannot connect")));
}

QTEST_GUILESS_MAIN(TestSendLines)
#include "tst_sendlines.moc"

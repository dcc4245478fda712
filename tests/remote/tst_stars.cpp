#include "core/textfile.h"
#include "core/textitems.h"
#include "remote/stars.h"
#include "support/failingwrites.h"
#include "support/fifowatch.h"
#include "support/messagecapture.h"
#include "support/netpeers.h"
#include "support/swapinpipe.h"
#include "support/trybounds.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <climits>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

// The STARS client against a fake message server on the loopback address,
// with a key file in a scratch working folder: the login by key number, the
// built-in answers, events, the busy flag, the key kept out of every log, and
// servers that flood the client or never read what it writes.
class TestStars : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loginByKeyNumber_data();
    void loginByKeyNumber();
    void loginRefused_data();
    void loginRefused();
    void builtInsAnswerRequestsOnly_data();
    void builtInsAnswerRequestsOnly();
    void unknownRequestIsAnswered_data();
    void unknownRequestIsAnswered();
    void busyWhileAnyActivityGoes();
    void keyNeverLogged();
    void missingKeyFile();
    void keyFileThatIsAPipe();
    void keyFileSwappedForAPipe();
    void keyFileBeyondTheCap_data();
    void keyFileBeyondTheCap();
    void overlongKeyLine_data();
    void overlongKeyLine();
    void eventsOnlyWhenLoggedIn();
    void eventsDroppedAreCountedOnceASecond();
    void connectButtonWhileConnecting();
    void overlongLineDisconnects();
    void floodIsHandledInTurns();
    void craftedMessageHoldsNothing();
    void serverThatNeverReads();
    void paramCountChecks();
    void history();
    void historyThatIsAPipe();
    void historyFailingHalfWayIsKept();
    void historyBeyondTheCap();

private:
    // Connects the client to the fake server and gives it the key number.
    void startLogin(const QByteArray &number);
    void logIn();
    // The server's lines after the ones already seen, once the sentinel's
    // answer has come: everything sent before it has been handled.
    QStringList linesUpToSentinel();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<Stars> m_stars;
    qsizetype m_seen = 0;
};

namespace {
const QStringList keys = {"k3y-alpha-0", "k3y-beta-1", "k3y-gamma-2"};
}

void TestStars::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_oldDir = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    QFile keyFile("Vendrakola.key");
    QVERIFY(keyFile.open(QIODevice::WriteOnly));
    keyFile.write((keys.join(u'\n') + u'\n').toLatin1());
    keyFile.close();
    m_server = std::make_unique<LoopbackServer>();
    m_stars = std::make_unique<Stars>();
    m_stars->setSettings({"Vendrakola", "Vendrakola.key", "127.0.0.1", QString::number(m_server->port())});
    m_seen = 0;
}

void TestStars::cleanup()
{
    m_stars.reset();
    m_server.reset();
    QDir::setCurrent(m_oldDir);
    m_dir.reset();
}

void TestStars::startLogin(const QByteArray &number)
{
    m_stars->connectToStars();
    QTRY_VERIFY(m_server->isConnected());
    m_server->send(number + '\n');
}

void TestStars::logIn()
{
    QSignalSpy ready(m_stars.get(), &Stars::starsIsReady);
    startLogin("1");
    QTRY_COMPARE(m_server->lines(), QStringList{"Vendrakola k3y-beta-1"});
    m_server->send("System>Vendrakola Ok: welcome\n");
    QTRY_COMPARE(ready.count(), 1);
    QVERIFY(m_stars->isConnected());
    m_seen = 1;
}

QStringList TestStars::linesUpToSentinel()
{
    const auto sentinelAnswers = [this] { return m_server->lines().filter("Vendrakola>Sentinel @IsBusy").size(); };
    const qsizetype before = sentinelAnswers();
    m_server->send("Sentinel>Vendrakola IsBusy\n");
    const bool answered = QTest::qWaitFor([&] { return sentinelAnswers() > before; }, vktest::tryTimeoutMs);
    if (!answered)
        return {"(no answer to the sentinel)"};
    const QStringList all = m_server->lines();
    const QStringList fresh = all.mid(m_seen, all.size() - m_seen - 1);
    m_seen = all.size();
    return fresh;
}

void TestStars::loginByKeyNumber_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QString>("key");
    QTest::newRow("0") << QByteArray("0") << keys[0];
    QTest::newRow("2") << QByteArray("2") << keys[2];
    QTest::newRow("5, modulo the count") << QByteArray("5") << keys[2];
    QTest::newRow("7, modulo the count") << QByteArray("7") << keys[1];
    QTest::newRow("-1") << QByteArray("-1") << keys[2];
    QTest::newRow("INT_MIN") << QByteArray::number(INT_MIN) << keys[1];
    QTest::newRow("INT_MAX") << QByteArray::number(INT_MAX) << keys[1];
    QTest::newRow("blanks and CR") << QByteArray(" 4 \r") << keys[1];
    QTest::newRow("no number") << QByteArray("key?") << keys[0];
    QTest::newRow("beyond int") << QByteArray("99999999999") << keys[0];
}

void TestStars::loginByKeyNumber()
{
    QFETCH(QByteArray, number);
    QFETCH(QString, key);
    QSignalSpy ready(m_stars.get(), &Stars::starsIsReady);
    startLogin(number);
    QTRY_COMPARE(m_server->lines(), QStringList{"Vendrakola " + key});
    QCOMPARE(m_stars->connectState(), int(Stars::Connecting));
    QCOMPARE(m_stars->heldKeys(), 0);
    m_server->send("System>Vendrakola Ok:\n");
    QTRY_COMPARE(ready.count(), 1);
    QCOMPARE(m_stars->connectState(), int(Stars::Connected));
}

void TestStars::loginRefused_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("refused") << QByteArray("System>Vendrakola Er: bad key\n");
    QTest::newRow("name in other case") << QByteArray("System>vendrakola Ok:\n");
    QTest::newRow("other node") << QByteArray("System>Other Ok:\n");
    QTest::newRow("refused, more behind") << QByteArray("System>Vendrakola Er: no\n3\nSystem>Vendrakola Ok:\n");
}

void TestStars::loginRefused()
{
    QFETCH(QByteArray, answer);
    QSignalSpy ready(m_stars.get(), &Stars::starsIsReady);
    QSignalSpy lost(m_stars.get(), &Stars::starsIsNotReady);
    startLogin("0");
    QTRY_COMPARE(m_server->lines().size(), 1);
    m_server->send(answer);
    QTRY_COMPARE(lost.count(), 1);
    QCOMPARE(m_stars->connectState(), int(Stars::Disconnected));
    QCOMPARE(ready.count(), 0);
    // No second key went out for the lines behind the refusal.
    QCOMPARE(m_server->lines().size(), 1);
}

void TestStars::builtInsAnswerRequestsOnly_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("signal"); // the message signal emitted, if any
    QTest::newRow("hello") << QByteArray("Sys>Vendrakola Hello")
                           << QStringList{"Vendrakola>Sys @Hello Hello! I am Vendrakola. Nice to meet you!"} << "";
    QTest::newRow("help") << QByteArray("Sys>Vendrakola Help")
                          << QStringList{"Vendrakola>Sys @Help Commands : Hello Help IsBusy"} << "";
    QTest::newRow("help on one") << QByteArray("Sys>Vendrakola Help IsBusy")
                                 << QStringList{"Vendrakola>Sys @Help : Answer if Fenrox is busy"} << "";
    QTest::newRow("help, unknown") << QByteArray("Sys>Vendrakola Help Foo")
                                   << QStringList{"Vendrakola>Sys @Help Er: Command [Foo] not found."} << "";
    QTest::newRow("help, trailing blank") << QByteArray("Sys>Vendrakola Help ")
                                          << QStringList{"Vendrakola>Sys @Help Er: Command [] not found."} << "";
    QTest::newRow("is busy") << QByteArray("Sys>Vendrakola IsBusy") << QStringList{"Vendrakola>Sys @IsBusy 0"}
                             << "";
    QTest::newRow("sub-address") << QByteArray("Sys>Vendrakola.ch1 Hello")
                                 << QStringList{"Vendrakola.ch1>Sys @Hello Hello! I am Vendrakola. Nice to meet you!"}
                                 << "";
    QTest::newRow("from a sub-address") << QByteArray("Sys.term>Vendrakola IsBusy")
                                        << QStringList{"Vendrakola>Sys.term @IsBusy 0"} << "";
    QTest::newRow("CR LF") << QByteArray("Sys>Vendrakola IsBusy\r") << QStringList{"Vendrakola>Sys @IsBusy 0"} << "";
    QTest::newRow("other case is no built-in") << QByteArray("Sys>Vendrakola hello") << QStringList{} << "anyAsk";
    QTest::newRow("answer named Hello") << QByteArray("Sys>Vendrakola @Hello Hello! I am Sys.") << QStringList{}
                                        << "anyAns";
    QTest::newRow("event named IsBusy") << QByteArray("Sys>Vendrakola _IsBusy 1") << QStringList{} << "anyEvent";
    QTest::newRow("header only") << QByteArray("Sys>Vendrakola") << QStringList{} << "";
    QTest::newRow("no address") << QByteArray("Hello") << QStringList{} << "";
}

void TestStars::builtInsAnswerRequestsOnly()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, answers);
    QFETCH(QString, signal);
    MessageCapture quiet;
    logIn();
    QSignalSpy asks(m_stars.get(), &Stars::anyAsk);
    QSignalSpy events(m_stars.get(), &Stars::anyEvent);
    QSignalSpy answersIn(m_stars.get(), &Stars::anyAns);
    m_server->send(line + '\n');
    QCOMPARE(linesUpToSentinel(), answers);
    QCOMPARE(asks.count(), signal == "anyAsk" ? 1 : 0);
    QCOMPARE(events.count(), signal == "anyEvent" ? 1 : 0);
    QCOMPARE(answersIn.count(), signal == "anyAns" ? 1 : 0);
}

void TestStars::unknownRequestIsAnswered_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("received"); // something here takes up the node's requests
    QTest::addColumn<QStringList>("answers");
    QTest::newRow("nothing takes it up") << QByteArray("Sys>Vendrakola hello") << false
                                        << QStringList{"Vendrakola>Sys @hello Er: Command [hello] not found."};
    QTest::newRow("with parameters, to a sub-address")
        << QByteArray("Sys.term>Vendrakola.ch1 Move 3 4") << false
        << QStringList{"Vendrakola.ch1>Sys.term @Move Er: Command [Move] not found."};
    QTest::newRow("taken up: its receiver answers") << QByteArray("Sys>Vendrakola hello") << true << QStringList{};
    // Answers and events are no requests: answering them could set two nodes
    // answering each other for ever.
    QTest::newRow("an answer") << QByteArray("Sys>Vendrakola @hello hi") << false << QStringList{};
    QTest::newRow("an event") << QByteArray("Sys>Vendrakola _hello") << false << QStringList{};
}

// The node that sends a request waits for its answer: one that nothing here
// takes up is answered as unknown.
void TestStars::unknownRequestIsAnswered()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, received);
    QFETCH(QStringList, answers);
    MessageCapture quiet;
    logIn();
    int asks = 0;
    if (received)
        connect(m_stars.get(), &Stars::anyAsk, this, [&asks] { ++asks; });
    m_server->send(line + '\n');
    QCOMPARE(linesUpToSentinel(), answers);
    QCOMPARE(asks, received ? 1 : 0);
}

void TestStars::busyWhileAnyActivityGoes()
{
    logIn();
    m_stars->setActive(Stars::Activity::LoadI1, true);
    m_stars->setActive(Stars::Activity::Calibration, true);
    QVERIFY(m_stars->busy());
    QCOMPARE(linesUpToSentinel(), QStringList{"Vendrakola>System _ChangedIsBusy 1"});
    QCOMPARE(m_server->lines().last(), "Vendrakola>Sentinel @IsBusy 1");
    m_stars->setActive(Stars::Activity::LoadI1, false);
    QVERIFY(m_stars->busy());
    m_stars->setActive(Stars::Activity::Calibration, false);
    QVERIFY(!m_stars->busy());
    QCOMPARE(linesUpToSentinel(), QStringList{"Vendrakola>System _ChangedIsBusy 0"});
    QCOMPARE(m_server->lines().last(), "Vendrakola>Sentinel @IsBusy 0");
}

void TestStars::keyNeverLogged()
{
    MessageCapture capture;
    QStringList logged;
    const auto keep = [&logged](const QString &text) { logged << text; };
    connect(m_stars.get(), &Stars::log, this, keep);
    connect(m_stars.get(), &Stars::vlog, this, keep);
    connect(m_stars.get(), &Stars::sendingAnsToStars, this, keep);
    connect(m_stars.get(), &Stars::sendingEventToStars, this, keep);
    m_stars->setLogSendingMsg(true);
    logIn();
    m_server->send("Sys>Vendrakola Hello\n");
    m_stars->sendEvent(QString(), "SavedImage /d/x.png");
    QTRY_COMPARE(m_server->lines().size(), 3);
    QCOMPARE(m_stars->heldKeys(), 0);

    logged << capture.messages();
    QVERIFY(logged.size() >= 6);
    QVERIFY(logged.contains("Connected To Stars"));
    QVERIFY(!logged.filter("Vendrakola").isEmpty());
    for (const QString &key : keys) {
        for (const QString &text : std::as_const(logged))
            QVERIFY2(!text.contains(key), qPrintable(text));
    }
}

void TestStars::missingKeyFile()
{
    QVERIFY(QFile::remove("Vendrakola.key"));
    QStringList logged;
    connect(m_stars.get(), &Stars::log, this, [&logged](const QString &text) { logged << text; });
    QSignalSpy lost(m_stars.get(), &Stars::starsIsNotReady);
    startLogin("5");
    QTRY_COMPARE(logged.size(), 3);
    QVERIFY(logged[0].startsWith("opening key file ["));
    QCOMPARE(logged[1], "Can't open key file [" + QDir(m_dir->path()).filePath("Vendrakola.key") + "]");
    QCOMPARE(logged[2], "I have no key to exchange with Stars.");
    QCOMPARE(m_stars->connectState(), int(Stars::Connecting));
    // The server's next line ends the attempt.
    m_server->send("System>Vendrakola Er: no key\n");
    QTRY_COMPARE(lost.count(), 1);
    QVERIFY(m_server->lines().isEmpty());
}

void TestStars::keyFileThatIsAPipe()
{
    QVERIFY(QFile::remove("Vendrakola.key"));
    FifoWatch pipe(QDir::current().filePath("Vendrakola.key"));
    QVERIFY(pipe.created());
    MessageCapture capture;
    QStringList logged;
    connect(m_stars.get(), &Stars::log, this, [&logged](const QString &text) { logged << text; });
    startLogin("1");
    QTRY_COMPARE(logged.size(), 3);
    QVERIFY(logged[1].startsWith("Can't open key file ["));
    QCOMPARE(logged[2], "I have no key to exchange with Stars.");
    QVERIFY(!pipe.stopAndCheckBlocked());
    QCOMPARE(capture.messages().filter("Not a regular file, not read:").size(), 1);
    QCOMPARE(m_stars->connectState(), int(Stars::Connecting));
    QVERIFY(m_server->lines().isEmpty());
}

// A pipe put in the key file's place after it was looked at, right before it
// is opened, neither holds the window nor gives a key.
void TestStars::keyFileSwappedForAPipe()
{
    const SwapInPipe swap(QDir::current().filePath("Vendrakola.key"));
    MessageCapture capture;
    QStringList logged;
    connect(m_stars.get(), &Stars::log, this, [&logged](const QString &text) { logged << text; });
    startLogin("1");
    QTRY_COMPARE(logged.size(), 3);
    QVERIFY(swap.swapped());
    QVERIFY(logged[1].startsWith("Can't open key file ["));
    QCOMPARE(logged[2], "I have no key to exchange with Stars.");
    QVERIFY(!swap.stopAndCheckBlocked());
    QCOMPARE(capture.messages().filter("Not a regular file, not read:").size(), 1);
    QVERIFY(m_server->lines().isEmpty());
}

// The key file is read to Stars::maxFileBytes; the rest stays unread, with
// one debug line, and a line cut there is no key.
void TestStars::keyFileBeyondTheCap_data()
{
    QTest::addColumn<bool>("zeros");      // one line of NUL bytes, else many lines
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QString>("key");     // empty: no key line is sent
    // "key-0", then numbered lines of 1024 bytes well past the cap, then one
    // more key: the last line read whole is pad line 1022.
    const QString lastWhole = QString::fromLatin1(QByteArray("pad-1022-").leftJustified(1023, 'p'));
    QTest::newRow("many lines, the last read") << false << QByteArray("-1") << lastWhole;
    QTest::newRow("many lines, counted to the cap") << false << QByteArray("1024") << QStringLiteral("key-0");
    // A sparse file of NUL bytes: one line, far longer than the cap.
    QTest::newRow("one line of NUL bytes") << true << QByteArray("0") << QString();
}

void TestStars::keyFileBeyondTheCap()
{
    QFETCH(bool, zeros);
    QFETCH(QByteArray, number);
    QFETCH(QString, key);
    QFile file("Vendrakola.key");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (zeros) {
        QVERIFY(file.resize(qint64(64) << 20));
    } else {
        file.write("key-0\n");
        for (int i = 0; i < 1100; ++i)
            file.write(("pad-" + QByteArray::number(i) + '-').leftJustified(1023, 'p') + '\n');
        file.write("past-the-cap\n");
    }
    file.close();
    MessageCapture capture;
    QStringList logged;
    connect(m_stars.get(), &Stars::log, this, [&logged](const QString &text) { logged << text; });
    startLogin(number);
    if (key.isEmpty()) {
        QTRY_COMPARE(logged.size(), 2);
        QCOMPARE(logged[1], "I have no key to exchange with Stars.");
        QVERIFY(m_server->lines().isEmpty());
    } else {
        QTRY_COMPARE(m_server->lines(), QStringList{"Vendrakola " + key});
    }
    const QString cut = QStringLiteral("Read up to %1 bytes, the rest is not read: \"Vendrakola.key\"")
                            .arg(Stars::maxFileBytes);
    QCOMPARE(capture.messages(), QStringList{cut});
    QCOMPARE(m_stars->heldKeys(), 0);
}

void TestStars::overlongKeyLine_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QString>("sent");
    // The line keeps its place, so the keys after it keep their numbers.
    QTest::newRow("key after it") << QByteArray("2") << "Vendrakola after";
    QTest::newRow("key before it") << QByteArray("3") << "Vendrakola before";
    QTest::newRow("its own number") << QByteArray("1") << "Vendrakola ";
}

void TestStars::overlongKeyLine()
{
    QFETCH(QByteArray, number);
    QFETCH(QString, sent);
    QFile keyFile("Vendrakola.key");
    QVERIFY(keyFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    keyFile.write("before\n" + QByteArray(Stars::maxKeyLineBytes + 1, 'k') + "\nafter\n");
    keyFile.close();
    MessageCapture capture;
    startLogin(number);
    QTRY_COMPARE(m_server->lines(), QStringList{sent});
    QCOMPARE(m_stars->heldKeys(), 0);
    const QStringList refused = capture.messages().filter("longer than");
    QCOMPARE(refused.size(), 1);
    QVERIFY(refused[0].startsWith("Line 2 longer than"));
    QVERIFY(!refused[0].contains("kkk"));
}

void TestStars::eventsOnlyWhenLoggedIn()
{
    QSignalSpy events(m_stars.get(), &Stars::sendingEventToStars);
    MessageCapture capture;
    m_stars->sendEvent(QString(), "SavedImage /d/x.png");
    QCOMPARE(events.count(), 1);
    QCOMPARE(events.at(0).at(0).toString(), "Stars is not ready (Vendrakola>System _SavedImage /d/x.png)");
    QCOMPARE(capture.messages().filter("Stars is not ready (").size(), 1);

    logIn();
    // A line break in an event's text cannot start a line of its own.
    m_stars->sendEvent("ch2", "SavedImage /d/x\nSys>Other Hello.png");
    QCOMPARE(linesUpToSentinel(), QStringList{"Vendrakola.ch2>System _SavedImage /d/xSys>Other Hello.png"});
    m_stars->sendCmdV(QString(), "Motor", "SetValue", "12");
    m_stars->sendCmd("ch1", "Motor", "Stop");
    QCOMPARE(linesUpToSentinel(), (QStringList{"Vendrakola>Motor SetValue 12", "Vendrakola.ch1>Motor Stop"}));
}

// Events come as often as work is done, and peers of the line server ask for
// work as often as they like: while the client is not logged in, the events
// it drops are told in one line at once and then a line a second at most,
// with their count. Its clock stands still here, so the burst falls within
// one second however long it takes.
void TestStars::eventsDroppedAreCountedOnceASecond()
{
    const auto now = std::make_shared<qint64>(0);
    m_stars->setClock([now] { return *now; });
    MessageCapture capture;
    constexpr int loads = 50;
    for (int i = 0; i < loads; ++i) {
        m_stars->setActive(Stars::Activity::LoadI1, true);
        m_stars->setActive(Stars::Activity::LoadI1, false);
    }
    QCOMPARE(capture.messages().filter("Stars is not ready").size(), 1);
    QVERIFY(capture.messages().first().contains("ChangedIsBusy"));

    *now += 1000;
    QTRY_COMPARE(capture.messages().size(), 2);
    QCOMPARE(capture.messages().last(),
             QStringLiteral("Stars is not ready: dropped %1 more events in the last second, the last \"ChangedIsBusy\"")
                 .arg(2 * loads - 1));
}

void TestStars::connectButtonWhileConnecting()
{
    startLogin("0");
    QTRY_COMPARE(m_stars->connectState(), int(Stars::Connecting));
    m_stars->connectToStars(); // changes nothing while the answer is awaited
    m_server->send("System>Vendrakola Ok:\n");
    QTRY_VERIFY(m_stars->isConnected());
    QCOMPARE(m_server->connections(), 1);
    QSignalSpy lost(m_stars.get(), &Stars::starsIsNotReady);
    m_stars->connectToStars(); // logged in: disconnects
    QTRY_COMPARE(lost.count(), 1);
    QTRY_VERIFY(!m_server->isConnected());
}

void TestStars::overlongLineDisconnects()
{
    logIn();
    QSignalSpy lost(m_stars.get(), &Stars::starsIsNotReady);
    m_server->send(QByteArray(Stars::maxLineLength + 1, 'x'));
    QTRY_COMPARE(lost.count(), 1);
}

void TestStars::floodIsHandledInTurns()
{
    logIn();
    // Lines taken so far, and the most taken between two turns of the event loop.
    qsizetype taken = 0;
    qsizetype atLastTurn = 0;
    qsizetype mostInATurn = 0;
    connect(m_stars.get(), &Stars::vlog, this, [&taken] { ++taken; });
    QTimer turns;
    turns.setInterval(0);
    connect(&turns, &QTimer::timeout, this, [&] {
        mostInATurn = std::max(mostInATurn, taken - atLastTurn);
        atLastTurn = taken;
    });
    turns.start();
    const qsizetype flood = 40 * Stars::turnLines;
    m_server->send(QByteArray("x\n").repeated(flood));
    QCOMPARE(linesUpToSentinel(), QStringList{});
    turns.stop();
    QCOMPARE(taken, flood + 1);
    // A turn of the client's own, and one queued behind it, may share a turn of the loop.
    QVERIFY2(mostInATurn <= 2 * Stars::turnLines, qPrintable(QString::number(mostInATurn)));
}

// A message crafted to be costly to take apart (a quote at the end of every
// item, to the length a line may have) costs what a plain one of that
// length costs: a few debug lines quoting its head; the next request is
// answered as ever.
void TestStars::craftedMessageHoldsNothing()
{
    logIn();
    MessageCapture capture(MessageCapture::Keep::Counts);
    const QByteArray crafted = "Sys>Vendrakola Hello " + QByteArray("a\" ").repeated(21600) + '\n';
    QVERIFY(crafted.size() <= Stars::maxLineLength);
    m_server->send(crafted);
    QCOMPARE(linesUpToSentinel(), QStringList{"Vendrakola>Sys @Hello Hello! I am Vendrakola. Nice to meet you!"});
    QVERIFY2(capture.count() <= 8, qPrintable(QString::number(capture.count())));
    QVERIFY2(capture.characters() <= 8 * (lineHeadLength + 100), qPrintable(QString::number(capture.characters())));
}

void TestStars::serverThatNeverReads()
{
    logIn();
    m_server->stopReading();
    MessageCapture capture;
    QSignalSpy lost(m_stars.get(), &Stars::starsIsNotReady);
    // Each request is answered with a text as long as itself; the system's
    // buffers hold a few MiB of them, the rest waits in the client.
    const QByteArray request = "Sys>Vendrakola Help " + QByteArray(60 * 1024, 'h') + '\n';
    const qint64 enough = Stars::maxHeldBytes + 64 * 1024 * 1024;
    qint64 sent = 0;
    QDeadlineTimer deadline(60000);
    while (lost.isEmpty() && sent < enough && !deadline.hasExpired()) {
        if (m_server->client->bytesToWrite() < 1024 * 1024) {
            m_server->send(request);
            sent += request.size();
        }
        QTest::qWait(0);
    }
    QTRY_COMPARE(lost.count(), 1);
    QVERIFY2(sent < enough, "the client kept every answer");
    QCOMPARE(m_stars->connectState(), int(Stars::Disconnected));
    const QStringList dropped = capture.messages().filter("disconnecting");
    QCOMPARE(dropped.size(), 1);
    QVERIFY2(dropped[0].startsWith("Stars: the server has not read"), qPrintable(dropped[0]));
}

void TestStars::paramCountChecks()
{
    logIn();
    AMsg m;
    QVERIFY(m.parse("Sys>Vendrakola Move 1 2"));
    QVERIFY(m_stars->checkParamCount(m, 2));
    QCOMPARE(m_stars->checkParamCountAtMost(m, 3), 2);
    QCOMPARE(m_stars->checkParamCountAtLeast(m, 2), 2);
    QVERIFY(!m_stars->checkParamCount(m, 1));
    QCOMPARE(m_stars->checkParamCountAtMost(m, 1), -1);
    QCOMPARE(m_stars->checkParamCountAtLeast(m, 3), -1);
    QCOMPARE(linesUpToSentinel(), (QStringList{"Vendrakola>Sys @Move Er: Number of Params shuld be 1",
                                               "Vendrakola>Sys @Move Er: Number of Params shuld be 1",
                                               "Vendrakola>Sys @Move Er: Number of Params shuld be 3"}));
}

void TestStars::history()
{
    StarsSettings s = m_stars->settings();
    s.host = "stars.example";
    m_stars->setSettings(s);
    m_stars->newHost();
    m_stars->newHost(); // the same host again
    s.port = "6057";
    m_stars->setSettings(s);
    m_stars->newPort();
    s.host = "two words";
    m_stars->setSettings(s);
    m_stars->newHost();
    QFile file(Stars::historyFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), "A: stars.example\nP: 6057\nA: two words\n");
    file.close();

    // Read back, a host typed with blanks gives its first word.
    const StarsHistory h = Stars::readHistory();
    QCOMPARE(h.host, "two");
    QCOMPARE(h.port, "6057");
    m_stars->restoreHistory();
    QCOMPARE(m_stars->settings().host, "two");
    QCOMPARE(m_stars->settings().port, "6057");

    QVERIFY(QFile::remove(Stars::historyFile()));
    m_stars->restoreHistory();
    QCOMPARE(m_stars->settings().host, "");
    QCOMPARE(m_stars->settings().port, "");
}

void TestStars::historyThatIsAPipe()
{
    MessageCapture quiet;
    const QString name = QDir::current().filePath(Stars::historyFile());
    FifoWatch pipe(name);
    QVERIFY(pipe.created());
    const StarsHistory h = Stars::readHistory();
    QVERIFY(h.host.isEmpty() && h.port.isEmpty());
    QVERIFY(!pipe.stopAndCheckBlocked());

    // A reader of our own, so that a writer opening the pipe would not block.
    const int reader = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    const bool appended = Stars::appendHistory("A: elsewhere\n");
    char byte = 0;
    const ssize_t got = ::read(reader, &byte, 1);
    ::close(reader);
    QVERIFY(!appended);
    QVERIFY(got <= 0);
}

// A disk that fills up part way through a new history line: the history stays
// as it was, byte for byte, rather than ending in half a host name.
void TestStars::historyFailingHalfWayIsKept()
{
    const OldFiles old(QDir::currentPath(), {Stars::historyFile()}, 100);
    QVERIFY(old.written());
    StarsSettings s = m_stars->settings();
    s.host = "stars.example";
    m_stars->setSettings(s);
    {
        // Room for ten bytes of the new line.
        const FileSizeLimit limit(110);
        QVERIFY(limit.active());
        m_stars->newHost();
    }
    // Beside the key file of the test, nothing.
    const QStringList others{QStringLiteral("Vendrakola.key")};
    QCOMPARE(old.changed(), QStringList());
    QCOMPARE(old.strays(), others);
    QCOMPARE(Stars::readHistory().host, QString());

    // With room, the line is added.
    m_stars->newHost();
    QCOMPARE(old.strays(), others);
    QCOMPARE(Stars::readHistory().host, "stars.example");
}

// The history file too is read to Stars::maxFileBytes only.
void TestStars::historyBeyondTheCap()
{
    QFile file(Stars::historyFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("A: first.example\nP: 6057\n");
    while (file.size() < Stars::maxFileBytes)
        file.write("# " + QByteArray(1000, '-') + '\n');
    file.write("A: past.example\n");
    file.close();
    MessageCapture capture;
    const StarsHistory h = Stars::readHistory();
    QCOMPARE(h.host, "first.example");
    QCOMPARE(h.port, "6057");
    QCOMPARE(capture.messages(), QStringList{QStringLiteral("Read up to %1 bytes, the rest is not read: \"%2\"")
                                                 .arg(Stars::maxFileBytes)
                                                 .arg(Stars::historyFile())});

    // Nor is it read whole to be written again: a new line is left out, and
    // the file stays as it was.
    const qint64 size = QFileInfo(Stars::historyFile()).size();
    QVERIFY(!Stars::appendHistory("A: new.example\n"));
    QCOMPARE(QFileInfo(Stars::historyFile()).size(), size);
}

QTEST_GUILESS_MAIN(TestStars)
#include "tst_stars.moc"

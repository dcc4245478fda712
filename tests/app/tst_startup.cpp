#include "support/imagefixtures.h"
#include "support/netpeers.h"
#include "support/processrunner.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// In the started program, before it runs: the signals of failed writes as a
// shell leaves them, whatever the test process has made of them.
void defaultWriteSignals()
{
    signal(SIGXFSZ, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
}

} // namespace

// Starts the real program offscreen and reads what it writes while starting up.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startupLines_data();
    void startupLines();
    void relativeDataFolderServesPeers();
    void savePastTheFileSizeLimitIsRefused();
    void debugLinesIntoAClosedPipeLeaveTheProgramRunning();

private:
    QTemporaryDir m_dir;
    void write(const QString &name, const QByteArray &text);
};

void TestStartup::write(const QString &name, const QByteArray &text)
{
    QFile f(m_dir.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

void TestStartup::initTestCase()
{
    QVERIFY(m_dir.isValid());
    write("a.cfg", "OnlyInA 1\nShowAnalyzer2Button 0\n");
    write("b.cfg", "OnlyInB 1\nShowAnalyzer2Button 1\nINCLUDE c.cfg\n");
    write("c.cfg", "FromInclude \"x y\"\n");
    write("run.txt", "first line\nsecond line\n");
}

void TestStartup::startupLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");

    // "-x" in every case: its dispatch comes after the main window is shown,
    // so seeing it proves the whole start-up ran. The main window's start-up
    // script is the first list, so "-x" sends the second.
    QTest::newRow("no config beside the program")
        << QStringList{"-e", "-x"}
        << QStringList{"cfg file \"\"", "Can't open config file :  \"\"", "show analyzer 2 false",
                       "Keys of Cfg:: QList(\"-e\", \"-x\")", "ShowAnalyzer2Button false \"\"",
                       "dispatch batch list 1 QList(\":end\")", "dispatch batch list 2 QList(\"\", \":end\")"}
        << QStringList{};
    QTest::newRow("missing file")
        << QStringList{"-e", "-c", "nope.cfg", "-x"}
        << QStringList{"cfg file \"nope.cfg\"", "Can't open config file :  \"nope.cfg\"", "dispatch batch list 2"}
        << QStringList{};
    QTest::newRow("-config wins over -c")
        << QStringList{"-e", "-c", "a.cfg", "-config", "b.cfg", "-x"}
        << QStringList{"cfg file \"b.cfg\"", "show analyzer 2 true", "\"OnlyInB\"", "\"FromInclude\"",
                       "ShowAnalyzer2Button true \"1\"", "dispatch batch list 2"}
        << QStringList{"OnlyInA", "Can't open config file"};
    QTest::newRow("-showA2B alone hides")
        << QStringList{"-e", "-config", "b.cfg", "-showA2B", "-x"}
        << QStringList{"show analyzer 2 false", "dispatch batch list 2"}
        << QStringList{};
    QTest::newRow("batch file run")
        << QStringList{"-e", "-c", "a.cfg", "-b", "run.txt", "-x"}
        << QStringList{"dispatch batch list 2 QList(\"first line\", \"second line\", \"\", \":end\")"}
        << QStringList{};
    QTest::newRow("missing batch file leaves the editor")
        << QStringList{"-e", "-c", "a.cfg", "-b", "gone.txt", "-x"}
        << QStringList{"dispatch batch list 2 QList(\"\", \":end\")"}
        << QStringList{};
    QTest::newRow("with the translation")
        << QStringList{"-c", "a.cfg", "-x"}
        << QStringList{"Keys of Cfg:: QList(\"-c\", \"-x\", \"OnlyInA\", \"ShowAnalyzer2Button\")",
                       "ShowAnalyzer2Button true \"0\"", "dispatch batch list 2"}
        << QStringList{};
}

void TestStartup::startupLines()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);

    const ProcessRun run = runUntilSeen(VK_APP_PATH, args, m_dir.path(), expected);
    if (!run.allSeen)
        qWarning().noquote() << run.output;
    QVERIFY(run.allSeen);
    for (const QString &a : absent)
        QVERIFY2(!run.output.contains(a), qPrintable(a));
    QVERIFY(!run.output.contains("ERROR: AddressSanitizer"));
    QVERIFY(!run.output.contains("runtime error:"));
}

void TestStartup::relativeDataFolderServesPeers()
{
    QVERIFY(QDir(m_dir.path()).mkpath("data"));
    const quint16 port = unusedLoopbackPort();
    write("net.cfg",
          QStringLiteral("TcpServer_PORT %1\nSTARS_PORT %2\n").arg(port).arg(unusedLoopbackPort()).toLatin1());
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setWorkingDirectory(m_dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(VK_APP_PATH, {"-e", "-c", "net.cfg", "-d", "data"});
    LinePeer peer;
    const bool connected = QTest::qWaitFor([&] { return peer.connectTo(port); }, 30000);
    bool answered = false;
    if (connected) {
        peer.send("load_I1_files NEW $DataRoot$/a.tif\n");
        // The folder is the absolute one, so the request is taken (and ends: there is no file).
        answered = QTest::qWaitFor([&] { return peer.received.size() >= 2; }, 20000);
    }
    program.kill();
    program.waitForFinished(30000);
    const QString output = QString::fromUtf8(program.readAll());
    QVERIFY2(connected, qPrintable(output));
    QVERIFY2(answered, qPrintable(peer.received.join(u'|')));
    QCOMPARE(peer.received, (QStringList{"IsBusy 1", "IsBusy 0 load_I1_files"}));
    QVERIFY(!output.contains("ERROR: AddressSanitizer"));
    QVERIFY(!output.contains("runtime error:"));
}

// Under a file-size limit (`ulimit -f 30`), a save that writes past it is
// refused and the program goes on: the write fails, the signal it raises
// does not end the program with everything loaded.
void TestStartup::savePastTheFileSizeLimitIsRefused()
{
    fixtures::TiffSpec image;
    image.width = 64;
    image.height = 64;
    image.data = QByteArray(64 * 64 * 2, char(0x40));
    QVERIFY(fixtures::writeTiff(m_dir.filePath("a.tif"), image));
    // The view picture as an uncompressed TIFF takes far more than 30 KiB.
    write("save.txt", "load_I1_files NEW " + m_dir.filePath("a.tif").toUtf8() + "\nsave_image "
                          + m_dir.filePath("v.tif").toUtf8() + "\nsave_image " + m_dir.filePath("w.tif").toUtf8()
                          + "\n");
    const ProcessRun run = runUntilSeen(VK_APP_PATH, {"-e", "-c", "a.cfg", "-b", "save.txt", "-x"}, m_dir.path(),
                                        {"Can't save the view picture \"" + m_dir.filePath("w.tif") + '"'}, 30000, [] {
                                            defaultWriteSignals();
                                            rlimit limit{};
                                            getrlimit(RLIMIT_FSIZE, &limit);
                                            limit.rlim_cur = 30 * 1024;
                                            setrlimit(RLIMIT_FSIZE, &limit);
                                        });
    QVERIFY2(run.allSeen, qPrintable(run.output));
    QVERIFY(!QFile::exists(m_dir.filePath("v.tif")));
    QVERIFY(!run.output.contains("ERROR: AddressSanitizer"));
}

// The debug lines go to a pipe whose reader has gone (the program started
// as `vendrakola 2>&1 | head -1`, head long ended): each line fails to be
// written, and the program still serves its peers.
void TestStartup::debugLinesIntoAClosedPipeLeaveTheProgramRunning()
{
    const quint16 port = unusedLoopbackPort();
    write("closed.cfg",
          QStringLiteral("TcpServer_PORT %1\nSTARS_PORT %2\n").arg(port).arg(unusedLoopbackPort()).toLatin1());
    QProcess program;
    program.setWorkingDirectory(m_dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.setChildProcessModifier([] {
        defaultWriteSignals();
        int ends[2];
        if (pipe(ends) != 0)
            _exit(120);
        close(ends[0]);
        dup2(ends[1], STDOUT_FILENO);
        dup2(ends[1], STDERR_FILENO);
        close(ends[1]);
    });
    program.start(VK_APP_PATH, {"-e", "-c", "closed.cfg"});
    LinePeer peer;
    const bool connected = QTest::qWaitFor([&] { return peer.connectTo(port); }, 30000);
    bool answered = false;
    if (connected) {
        peer.send("load_I1_files NEW " + m_dir.filePath("none.tif").toUtf8() + "\n");
        answered = QTest::qWaitFor([&] { return peer.received.size() >= 2; }, 20000);
    }
    const bool running = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished(30000);
    QVERIFY(connected);
    QVERIFY(answered);
    QCOMPARE(peer.received, (QStringList{"IsBusy 1", "IsBusy 0 load_I1_files"}));
    QVERIFY(running);
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"

/*
 * Checks how start-up turns a command line and a configuration file into settings. The arguments
 * go into a Cfg through parseArgs, the file through readFile or readStartupConfig, and
 * applyStartupSettings then sets the globals dataRoot, batchRoot and showAnalyzer2Button. Because
 * those globals and the working folder are shared by every test, init resets them first. Other
 * tests check which configuration file is chosen, the flags read from the arguments, the network
 * store filled from the same reading, and how long the debug lines may grow.
 */
#include "core/globals.h"
#include "core/paramstore.h"
#include "core/startup.h"
#include "core/textitems.h"
#include "support/messagecapture.h"
#include "support/opencount.h"

#include <QTemporaryDir>
#include <QtTest>

class TestStartupSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void settings_data();
    void settings();
    void switchWordsAreRefused_data();
    void switchWordsAreRefused();
    void configFileName_data();
    void configFileName();
    void flags_data();
    void flags();
    void networkStoreReadsTheSameFile();
    void bothStoresFromOneReading();
    void debugLinesQuoteHeads_data();
    void debugLinesQuoteHeads();

private:
    // The store a start with these arguments and this configuration file reads.
    bool readStore(Cfg &c, const QStringList &args, const QByteArray &config);

    // One temporary folder for the whole test object. Files written into it stay for later tests,
    // so readStore overwrites s.cfg each time.
    QTemporaryDir m_dir;
};

bool TestStartupSettings::readStore(Cfg &c, const QStringList &args, const QByteArray &config)
{
    QFile f(m_dir.filePath("s.cfg"));
    // write returns the bytes taken, so a short write counts as a failure. An empty config writes
    // 0 of 0 and passes.
    if (!f.open(QIODevice::WriteOnly) || f.write(config) != config.size())
        return false;
    // Closed first so that readFile finds every byte on disk.
    f.close();
    // The list starts with a program name, as a command line does, and the arguments follow.
    c.parseArgs(QStringList{"prog"} + args);
    return c.readFile(f.fileName());
}

// Runs before each test, so no test sees globals that an earlier applyStartupSettings left behind.
void TestStartupSettings::init()
{
    QVERIFY(m_dir.isValid());
    // Relative paths then resolve inside the temporary folder, and "@cwd" in the expected data
    // folder becomes this folder.
    QDir::setCurrent(m_dir.path());
    dataRoot = defaultRoot();
    batchRoot = defaultRoot();
    showAnalyzer2Button = false;
}

void TestStartupSettings::settings_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("data"); // "@cwd" for the working folder
    QTest::addColumn<QString>("batch");
    QTest::addColumn<bool>("showA2B");

    // A drive path is relative here: the data folder, unlike the batch
    // folder, is made absolute.
    QTest::newRow("defaults") << QStringList{} << QByteArray() << "@cwd/C:/Data" << "C:/Data" << false;
    QTest::newRow("keys") << QStringList{} << QByteArray("DataRoot /d\nBatchRoot /b\nShowAnalyzer2Button 1\n")
                          << "/d" << "/b" << true;
    // Lower-case keys are not matched, so every default stays.
    QTest::newRow("keys are exact case") << QStringList{} << QByteArray("dataroot X\nshowanalyzer2button 1\n")
                                         << "@cwd/C:/Data" << "C:/Data" << false;
    QTest::newRow("options win") << QStringList{"-d", "D:/x", "-br", "B:/y"} << QByteArray("DataRoot E:/y\nBatchRoot E:/z\n")
                                 << "@cwd/D:/x" << "B:/y" << false;
    // The option given with no value turns the button off, even though the file says 1.
    QTest::newRow("-showA2B alone hides") << QStringList{"-showA2B"} << QByteArray("ShowAnalyzer2Button 1\n")
                                          << "@cwd/C:/Data" << "C:/Data" << false;
    QTest::newRow("-showA2B 1 shows") << QStringList{"-showA2B", "1"} << QByteArray() << "@cwd/C:/Data" << "C:/Data"
                                      << true;
    // Options are not key names with a dash: -DataRoot is ignored.
    QTest::newRow("option is not a key") << QStringList{"-DataRoot", "/z"} << QByteArray() << "@cwd/C:/Data"
                                         << "C:/Data" << false;
    // "-d" takes no value when the next word is an option, so the data folder is empty and the
    // file's DataRoot is not used either.
    QTest::newRow("empty -d") << QStringList{"-d", "-e"} << QByteArray("DataRoot /d\n") << "" << "C:/Data" << false;
    QTest::newRow("relative -d") << QStringList{"-d", "data", "-br", "scripts"} << QByteArray() << "@cwd/data"
                                 << "scripts" << false;
    // "./x/../data/" cleans to "data", which is then made absolute under the working folder.
    QTest::newRow("relative key, cleaned") << QStringList{} << QByteArray("DataRoot ./x/../data/\n") << "@cwd/data"
                                           << "C:/Data" << false;
    QTest::newRow("absolute, cleaned") << QStringList{"-d", "/d//e/./"} << QByteArray() << "/d/e" << "C:/Data"
                                       << false;
}

void TestStartupSettings::settings()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, config);
    QFETCH(QString, data);
    QFETCH(QString, batch);
    QFETCH(bool, showA2B);

    Cfg c;
    QVERIFY(readStore(c, args, config));
    // These must be set before the call. Each expected debug line is swallowed, and the test fails
    // if one does not come.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^show analyzer 2 (true|false)$"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Keys of Cfg:: QList\\("));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^ShowAnalyzer2Button (true|false) \""));
    applyStartupSettings(c);
    // The cwd is the one init set, so "@cwd/data" becomes that folder followed by "/data".
    QCOMPARE(dataRoot, data.replace("@cwd", QDir::currentPath()));
    QCOMPARE(batchRoot, batch);
    QCOMPARE(showAnalyzer2Button, showA2B);
}

void TestStartupSettings::switchWordsAreRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("refused");
    QTest::newRow("key") << QStringList{} << QByteArray("ShowAnalyzer2Button yes\n")
                         << "Config value refused: ShowAnalyzer2Button \"yes\" is neither 0 nor 1; off is used";
    // The option's word is refused even when the file's key says 1.
    QTest::newRow("option") << QStringList{"-showA2B", "yes"} << QByteArray("ShowAnalyzer2Button 1\n")
                            << "Config value refused: -showA2B \"yes\" is neither 0 nor 1; off is used";
}

// A word is no "0": it is refused, said so, and the button stays hidden.
void TestStartupSettings::switchWordsAreRefused()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, config);
    QFETCH(QString, refused);
    Cfg c;
    QVERIFY(readStore(c, args, config));
    // The messages are caught rather than ignored. The filter keeps only refusal lines, so the
    // usual debug lines do not count and exactly one refusal must appear.
    MessageCapture capture;
    applyStartupSettings(c);
    QVERIFY(!showAnalyzer2Button);
    QCOMPARE(capture.messages().filter("Config value refused"), QStringList{refused});
}

void TestStartupSettings::configFileName_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<QString>("expected");

    QTest::newRow("none") << QStringList{} << false << "";
    // config.cfg next to the program is used when no option names a file.
    QTest::newRow("beside program") << QStringList{} << true << "@app/config.cfg";
    QTest::newRow("-c") << QStringList{"-c", "a.cfg"} << true << "a.cfg";
    QTest::newRow("-config wins") << QStringList{"-c", "a.cfg", "-config", "b.cfg"} << false << "b.cfg";
    QTest::newRow("-config before -c still wins") << QStringList{"-config", "b.cfg", "-c", "a.cfg"} << false << "b.cfg";
    // A -c with no value gives no name, even though config.cfg sits beside the program.
    QTest::newRow("-c last") << QStringList{"-c"} << true << "";
}

void TestStartupSettings::configFileName()
{
    QFETCH(QStringList, args);
    QFETCH(bool, besideProgram);
    QFETCH(QString, expected);

    QTemporaryDir app;
    if (besideProgram) {
        QFile f(app.filePath("config.cfg"));
        // Opening for writing makes the file. An empty file is enough, and it closes as f leaves
        // scope.
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The expected path uses the folder's canonical form, with links resolved, as
    // startupConfigFileName is compared against.
    expected.replace("@app", QFileInfo(app.path()).canonicalFilePath());
    Cfg c;
    c.parseArgs(QStringList{"prog"} + args);
    QCOMPARE(startupConfigFileName(c, app.path()), expected);
}

void TestStartupSettings::flags_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("execute");
    QTest::addColumn<QString>("batchFile");

    QTest::newRow("none") << QStringList{} << false << false << "";
    QTest::newRow("all") << QStringList{"-e", "-b", "run.txt", "-x"} << true << true << "run.txt";
    // "-x" after "-b" is not taken as the batch file, and it still sets execute.
    QTest::newRow("-b without value") << QStringList{"-b", "-x"} << false << true << "";
    QTest::newRow("-dbg has no effect") << QStringList{"-dbg"} << false << false << "";
}

void TestStartupSettings::flags()
{
    QFETCH(QStringList, args);
    QFETCH(bool, english);
    QFETCH(bool, execute);
    QFETCH(QString, batchFile);
    Cfg c;
    c.parseArgs(QStringList{"prog"} + args);
    const StartupFlags f = startupFlags(c);
    QCOMPARE(f.english, english);
    QCOMPARE(f.execute, execute);
    QCOMPARE(f.batchFile, batchFile);
}

void TestStartupSettings::networkStoreReadsTheSameFile()
{
    QFile f(m_dir.filePath("net.cfg"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("USE_SERVER 0\nTcpServer_PORT 7000\n");
    f.close();
    Cfg c, net;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^cfg file \".*net.cfg\"$"));
    readStartupConfig(c, net, f.fileName());
    // The defaults passed to value() show whether the key was read. USE_TCP is not in the file, so
    // its default "1" comes back.
    QCOMPARE(net.value("USE_SERVER", "1"), QString("0"));
    QCOMPARE(net.value("TcpServer_PORT", "6078"), QString("7000"));
    QCOMPARE(net.value("USE_TCP", "1"), QString("1"));

    // A missing file is reported once, and every network key keeps its default.
    Cfg c2, net2;
    // With no name, exactly these two debug lines are expected, and no others are swallowed.
    QTest::ignoreMessage(QtDebugMsg, "cfg file \"\"");
    QTest::ignoreMessage(QtDebugMsg, "Can't open config file :  \"\"");
    readStartupConfig(c2, net2, QString());
    QCOMPARE(net2.value("TcpServer_PORT", "6078"), QString("6078"));
}

// The network store gets what the configuration gets, INCLUDE files too,
// without the files being read a second time.
void TestStartupSettings::bothStoresFromOneReading()
{
    QFile inc(m_dir.filePath("inc.cfg"));
    QVERIFY(inc.open(QIODevice::WriteOnly));
    inc.write("TcpServer_PORT 7000\nbatch seek_image 2\n");
    inc.close();
    QFile f(m_dir.filePath("both.cfg"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("USE_SERVER 0\nbatch seek_image 1\nINCLUDE inc.cfg\nbatch seek_image 3\n");
    f.close();
    // Counts opens by file name. The counts of 1 below show that both stores were filled from a
    // single pass.
    const OpenCount opens;
    Cfg c, net;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^cfg file \".*both.cfg\"$"));
    readStartupConfig(c, net, f.fileName());
    QCOMPARE(opens.of("both.cfg"), 1);
    QCOMPARE(opens.of("inc.cfg"), 1);
    for (const Cfg *store : {&c, &net}) {
        QCOMPARE(store->value("USE_SERVER", "1"), QString("0"));
        QCOMPARE(store->value("TcpServer_PORT", "6078"), QString("7000"));
        // A repeated key keeps every value in file order, with the INCLUDE file's lines placed
        // where the INCLUDE line stands (1, 2, 3). The space after the key stays part of each
        // value.
        QCOMPARE(store->allArgs("batch"), (QStringList{" seek_image 1", " seek_image 2", " seek_image 3"}));
        // Both stores name the top file, not the included one.
        QCOMPARE(store->fileName, f.fileName());
    }
}

// A name or keys of any length: every debug line quotes only their heads,
// and of the keys only the first.
void TestStartupSettings::debugLinesQuoteHeads_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("config");

    // No file by this name exists. Only the lines printed about it are measured.
    QTest::newRow("long file name") << QString(64900, u'x') << QByteArray();
    QTest::newRow("long name outside ASCII") << QString(20000, u'\u3042') << QByteArray();
    QByteArray keys;
    // 300 keys, each over 1000 characters long.
    for (int i = 0; i < 300; ++i)
        keys += QByteArray(1000, 'k') + QByteArray::number(i) + " 1\n";
    QTest::newRow("many long keys") << QString() << keys;
}

void TestStartupSettings::debugLinesQuoteHeads()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, config);
    // An empty name means the row's config is written to a real file. Other rows point at long
    // names that do not exist.
    if (fileName.isEmpty()) {
        QFile f(m_dir.filePath("keys.cfg"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(config);
        f.close();
        fileName = f.fileName();
    } else {
        fileName = m_dir.filePath(fileName);
    }
    const MessageCapture capture;
    Cfg c, net;
    readStartupConfig(c, net, fileName);
    applyStartupSettings(c);
    // At least one line must have been printed, or the size check below would pass with nothing to
    // check.
    QVERIFY(capture.count() > 0);
    for (const QString &message : capture.messages())
        QVERIFY2(message.size() <= (itemsHeadCount + 1) * (lineHeadLength + 4) + 200, qPrintable(message.left(300)));
}

QTEST_GUILESS_MAIN(TestStartupSettings)
#include "tst_startupsettings.moc"

#include "support/processrunner.h"

#include <QTemporaryDir>
#include <QtTest>

// Starts the real program offscreen and reads what it writes while starting up.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startupLines_data();
    void startupLines();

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
    // so seeing it proves the whole start-up ran.
    QTest::newRow("no config beside the program")
        << QStringList{"-e", "-x"}
        << QStringList{"cfg file \"\"", "Can't open config file :  \"\"", "show analyzer 2 false",
                       "Keys of Cfg:: QList(\"-e\", \"-x\")", "ShowAnalyzer2Button false \"\"",
                       "dispatch batch list 1 QList(\"\", \":end\")"}
        << QStringList{};
    QTest::newRow("missing file")
        << QStringList{"-e", "-c", "nope.cfg", "-x"}
        << QStringList{"cfg file \"nope.cfg\"", "Can't open config file :  \"nope.cfg\"", "dispatch batch list 1"}
        << QStringList{};
    QTest::newRow("-config wins over -c")
        << QStringList{"-e", "-c", "a.cfg", "-config", "b.cfg", "-x"}
        << QStringList{"cfg file \"b.cfg\"", "show analyzer 2 true", "\"OnlyInB\"", "\"FromInclude\"",
                       "ShowAnalyzer2Button true \"1\"", "dispatch batch list 1"}
        << QStringList{"OnlyInA", "Can't open config file"};
    QTest::newRow("-showA2B alone hides")
        << QStringList{"-e", "-config", "b.cfg", "-showA2B", "-x"}
        << QStringList{"show analyzer 2 false", "dispatch batch list 1"}
        << QStringList{};
    QTest::newRow("batch file run")
        << QStringList{"-e", "-c", "a.cfg", "-b", "run.txt", "-x"}
        << QStringList{"dispatch batch list 1 QList(\"first line\", \"second line\", \"\", \":end\")"}
        << QStringList{};
    QTest::newRow("missing batch file leaves the editor")
        << QStringList{"-e", "-c", "a.cfg", "-b", "gone.txt", "-x"}
        << QStringList{"dispatch batch list 1 QList(\"\", \":end\")"}
        << QStringList{};
    QTest::newRow("with the translation")
        << QStringList{"-c", "a.cfg", "-x"}
        << QStringList{"Keys of Cfg:: QList(\"-c\", \"-x\", \"OnlyInA\", \"ShowAnalyzer2Button\")",
                       "ShowAnalyzer2Button true \"0\"", "dispatch batch list 1"}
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

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"

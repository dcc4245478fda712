/*
 * Replays every stored regression input and every generated seed through the fuzz harness named by
 * the folder that holds it. initTestCase runs a separate seed-writing program into a temporary
 * folder, and it must finish before replay_data lists that folder's files. The other tests check
 * that the built-in harness list matches the build's harness names in order, and that each corpus
 * folder names a known harness.
 */
#include "fuzztargets.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Every input runs through the entry point its harness uses; a crash, a leak
// or undefined behaviour ends the test through the sanitizers.
class TestFuzzRegressions : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir seeds;

    static void addRows(const QString &root, const char *kind)
    {
        // There is one folder per harness; files are gathered from it and its subfolders, then
        // sorted so the rows come in a fixed order.
        const QStringList targets = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &target : targets) {
            QDirIterator it(QDir(root).filePath(target), QDir::Files, QDirIterator::Subdirectories);
            QStringList files;
            while (it.hasNext())
                files << it.next();
            files.sort();
            for (const QString &file : files)
                QTest::addRow("%s %s/%s", kind, qPrintable(target), qPrintable(QFileInfo(file).fileName()))
                    << target << file;
        }
    }

private slots:
    void initTestCase()
    {
        fuzztargets::silence();
        QVERIFY(seeds.isValid());
        QProcess writer;
        // The seed writer gets one minute and must exit normally with code 0; a failure here stops
        // the whole test case before any row runs.
        writer.start(QStringLiteral(SEEDS_PROGRAM), {seeds.path()});
        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), 0);
    }

    // The harnesses that the build makes are the entry points there are.
    void everyHarnessHasAnEntryPoint()
    {
        QStringList names;
        for (const fuzztargets::Target &t : fuzztargets::all())
            names << QString::fromLatin1(t.name);
        // Order matters: the list from HARNESSES must equal the names in the order all() gives
        // them.
        QCOMPARE(QStringLiteral(HARNESSES).split(u','), names);
    }

    void corpusFoldersNameHarnesses()
    {
        const QStringList folders = QDir(QStringLiteral(REGRESSIONS_DIR)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &folder : folders)
            QVERIFY2(fuzztargets::find(folder), qPrintable(folder));
        // Every harness is seeded.
        for (const fuzztargets::Target &t : fuzztargets::all())
            QVERIFY2(!QDir(seeds.filePath(QString::fromLatin1(t.name))).isEmpty(), t.name);
    }

    void replay_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("file");
        addRows(QStringLiteral(REGRESSIONS_DIR), "regression");
        addRows(seeds.path(), "seed");
    }

    void replay()
    {
        QFETCH(QString, target);
        QFETCH(QString, file);
        const fuzztargets::Target *entry = fuzztargets::find(target);
        QVERIFY(entry);
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        entry->run(bytes);
    }
};

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "tst_fuzzregressions.moc"

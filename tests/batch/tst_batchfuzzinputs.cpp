#include "batchscript.h"

#include <QDir>
#include <QtTest>

// Replays the script texts kept for the fuzz harness through its entry point:
// hostile ones that must end (doubling variables, endless loops, broken bytes)
// and any input that ever made the harness fail.
class TestBatchFuzzInputs : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

void TestBatchFuzzInputs::replay_data()
{
    QTest::addColumn<QString>("file");
    const QDir dir(QStringLiteral(VK_BATCH_TEST_DATA "/fuzz"));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    QVERIFY(!names.isEmpty());
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

void TestBatchFuzzInputs::replay()
{
    QFETCH(QString, file);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    fuzzBatchScript(f.readAll());
}

QTEST_GUILESS_MAIN(TestBatchFuzzInputs)
#include "tst_batchfuzzinputs.moc"

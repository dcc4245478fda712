#include "empfuzz.h"
#include "support/messagecapture.h"

#include <QDir>
#include <QtTest>

// Replays the map files kept for the fuzz harness through its entry point:
// hostile headers and grids, and any input that ever made the harness fail.
class TestEmpFuzzInputs : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

void TestEmpFuzzInputs::replay_data()
{
    QTest::addColumn<QString>("file");
    const QDir dir(QStringLiteral(VK_CALIB_TEST_DATA "/fuzz"));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    QVERIFY(!names.isEmpty());
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

void TestEmpFuzzInputs::replay()
{
    QFETCH(QString, file);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    MessageCapture quiet;
    fuzzEmpFile(f.readAll());
}

QTEST_GUILESS_MAIN(TestEmpFuzzInputs)
#include "tst_empfuzzinputs.moc"

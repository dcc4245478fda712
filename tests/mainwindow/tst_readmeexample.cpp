#include "bodyfixture.h"
#include "samplescan.h"

#include "core/globals.h"
#include "panels/batchctrl.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The README's first script, run on the sample scan as the README tells a
// newcomer to run it: it ends without an "Err:" line, with the files it
// names written.
class TestReadmeExample : public QObject
{
    Q_OBJECT

private slots:
    void firstScriptRunsClean();

private:
    QTemporaryDir m_dir;
};

void TestReadmeExample::firstScriptRunsClean()
{
    QFile readme(QStringLiteral(VK_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(readme.readAll());
    const QRegularExpressionMatch example =
        QRegularExpression(QStringLiteral("### Example: the bundled sample from a script\\n.*?```\\n(.*?)```"),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(text);
    QVERIFY(example.hasMatch());

    // As tools/run starts the program: the sample is the data folder, and
    // its bad-pixel list is configured.
    const QString sample = prepareSampleScan(m_dir);
    QVERIFY(!sample.isEmpty());
    const QString oldRoot = std::exchange(dataRoot, sample);
    BodyFixture fixture;
    Body &body = fixture.make();
    QVERIFY(startupScriptEnded(body));
    QFile script(m_dir.filePath(QStringLiteral("sample.txt")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(example.captured(1).toUtf8());
    script.close();

    const MessageCapture quiet;
    QSignalSpy ended(body.batchCtrl, &BatchCtrl::listEnded);
    body.batchCtrl->setBatchFile(script.fileName());
    body.batchCtrl->execCmdsSlot();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 600000);
    dataRoot = oldRoot;
    const QString log = body.batchCtrl->BatchLogs->toPlainText();
    QVERIFY2(!log.contains(QStringLiteral("Err:")), qPrintable(log));
    for (const char *file : {"x60.png", "maps/DEdge-Png/sample-edge.png", "maps/DEdge-Tiff/sample-edge.tiff",
                             "maps/DEdge-Text/sample-edge.dat"})
        QVERIFY2(QFile::exists(m_dir.filePath(QString::fromLatin1(file))), file);
}

QTEST_MAIN(TestReadmeExample)
#include "tst_readmeexample.moc"

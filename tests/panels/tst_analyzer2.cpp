#include "panels/analyzer2.h"
#include "support/messagecapture.h"

#include <QSignalSpy>
#include <QtTest>

// The auxiliary panel: its form, its fields read as numbers and its requests.
class TestAnalyzer2 : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void fields_data();
    void fields();
    void requests();
    void maskBox();
    void collectQInfoOnlyWrites();
};

void TestAnalyzer2::form()
{
    Analyzer2 a;
    QCOMPARE(a.objectName(), QStringLiteral("Analyzer2"));
    QCOMPARE(a.windowTitle(), QStringLiteral("Analyzer2"));
    QCOMPARE(a.CollectQInfo->text(), QStringLiteral("Collect Q Info"));
    QCOMPARE(a.DarkCheck->text(), QStringLiteral("Dark Check"));
    QCOMPARE(a.DarkTh->text(), QStringLiteral("20000"));
    QCOMPARE(a.HistgMax->text(), QStringLiteral("60000"));
    QCOMPARE(a.HistgBins->text(), QStringLiteral("100"));
    QVERIFY(a.HistgBins->alignment() & Qt::AlignRight);
    QVERIFY(a.UseErrPMask->isChecked());
    QVERIFY(a.ErrPMaskFileName->text().isEmpty());
    // The dark-check fields sit in frames inside "frame_2", below its button.
    QCOMPARE(a.DarkTh->parentWidget(), a.frame_3);
    QCOMPARE(a.HistgBins->parentWidget(), a.frame_4);
    QCOMPARE(a.frame_3->parentWidget(), a.frame_2);
    QCOMPARE(a.UseErrPMask->parentWidget(), a.Frame_5);
}

// A text typed and not yet taken counts once its field's gate could take it;
// else the value in force (20000, 60000, 100 bins) is used, never the 0 a
// word or a partial whole number reads as.
void TestAnalyzer2::fields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("th");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("bins");
    QTest::newRow("integer") << "100" << 100.0 << 100.0 << 100;
    QTest::newRow("fraction") << "12.5" << 12.5 << 12.5 << 100;
    QTest::newRow("with a dot") << "20." << 20.0 << 20.0 << 100;
    QTest::newRow("exponent form") << "1e2" << 100.0 << 100.0 << 100;
    QTest::newRow("word") << "abc" << 20000.0 << 60000.0 << 100;
    QTest::newRow("negative") << "-5" << -5.0 << 60000.0 << 100;
    QTest::newRow("beyond 32 bits") << "4294967296" << 4294967296.0 << 4294967296.0 << 100;
}

void TestAnalyzer2::fields()
{
    QFETCH(QString, text);
    Analyzer2 a;
    QCOMPARE(a.darkTh(), 20000.0);
    QCOMPARE(a.histgMax(), 60000.0);
    QCOMPARE(a.histgBins(), 100);
    a.DarkTh->setText(text);
    a.HistgMax->setText(text);
    a.HistgBins->setText(text);
    QTEST(a.darkTh(), "th");
    QTEST(a.histgMax(), "max");
    QTEST(a.histgBins(), "bins");
}

void TestAnalyzer2::requests()
{
    Analyzer2 a;
    QSignalSpy dark(&a, &Analyzer2::askedDarkCheck);
    QSignalSpy collect(&a, &Analyzer2::startCollectQInfo);
    QSignalSpy mask(&a, &Analyzer2::useErrPMaskToggled);
    a.DarkCheck->click();
    a.CollectQInfo->click();
    a.UseErrPMask->click();
    a.UseErrPMask->click();
    QCOMPARE(dark.count(), 1);
    QCOMPARE(collect.count(), 1);
    QCOMPARE(mask.count(), 2);
    QCOMPARE(mask.at(0).at(0).toBool(), false);
    QCOMPARE(mask.at(1).at(0).toBool(), true);
}

void TestAnalyzer2::maskBox()
{
    Analyzer2 a;
    QVERIFY(a.useErrPMask());
    // A list that did not load disables the box: not in use although checked.
    a.setUseErrPMaskEnabled(false);
    QVERIFY(a.UseErrPMask->isChecked());
    QVERIFY(!a.useErrPMask());
    a.setUseErrPMaskEnabled(true);
    a.setUseErrPMaskChecked(false);
    QVERIFY(!a.useErrPMask());
    a.setErrPMaskFileName(QStringLiteral("/data/bad.txt"));
    QCOMPARE(a.ErrPMaskFileName->text(), QStringLiteral("/data/bad.txt"));
}

void TestAnalyzer2::collectQInfoOnlyWrites()
{
    Analyzer2 a;
    const MessageCapture log;
    a.doCollectQInfo(AnalyzeCond());
    QVERIFY(log.messages().contains(QStringLiteral("do collect Q Info")));
}

QTEST_MAIN(TestAnalyzer2)
#include "tst_analyzer2.moc"

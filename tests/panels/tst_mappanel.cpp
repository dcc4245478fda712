#include "analysis/mapfixtures.h"
#include "panels/analyzer.h"
#include "panels/eshiftmapdialog.h"
#include "panels/fvview.h"
#include "support/failingwrites.h"
#include "support/messagecapture.h"
#include "widgets/valuegate.h"

#include <QButtonGroup>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The analysis panel's Process Maps section and its feature-value window.
class TestMapPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void construction();
    void processThroughTheButtons_data();
    void processThroughTheButtons();
    void processWithoutSlotDataAsksNothing();
    void processOverAnAreaWithoutWindowIsRefused();
    void capture();
    void loadKeepsTheNameOfAnInvalidFile();
    void fvWindowWritesBothPictures();
    void fvRefusedKernelKeepsTheDensity();
    void fvPicturesFailingHalfWayKeepTheOldFiles();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

AnalyzeCond gridOf(int width, int height, int hw, int hh)
{
    AnalyzeCond c;
    c.setArea(width, height, hw, hh, QRectF(0, 0, width, height), -1, -1);
    return c;
}

// Answers the panel's area requests as the main window does with images of
// width x height loaded and the windows' half sizes hw, hh.
void answerArea(Analyzer &a, int width, int height, int hw, int hh)
{
    QObject::connect(
        &a, &Analyzer::askAnalyzeCond, &a, [=](AnalyzeCond &ac) { ac = gridOf(width, height, hw, hh); },
        Qt::DirectConnection);
}

QByteArray fileBytes(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void TestMapPanel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir::setCurrent(m_dir->path());
}

void TestMapPanel::construction()
{
    Analyzer a;
    QVERIFY(a.ProcTypeSub->isChecked());
    QVERIFY(a.ShowProcessedMap->isChecked());
    QCOMPARE(a.mapOperation(), MapOperation::Sub);
    a.ProcTypeMask->click();
    QVERIFY(!a.ProcTypeSub->isChecked());
    QCOMPARE(a.mapOperation(), MapOperation::Mask);
    a.ProcTypeDiv->click();
    QCOMPARE(a.mapOperation(), MapOperation::Div);
    // With none of the three checked the operation is subtraction.
    a.ProcTypeDiv->group()->setExclusive(false);
    a.ProcTypeDiv->setChecked(false);
    QCOMPARE(a.mapOperation(), MapOperation::Sub);
    a.ProcTypeDiv->group()->setExclusive(true);
    QCOMPARE(a.map1Dialog()->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(a.map2Dialog()->acceptMode(), QFileDialog::AcceptOpen);
    QVERIFY(a.map1Dialog()->parent() == nullptr);
    QCOMPARE(a.fvView()->windowTitle(), QStringLiteral("Show FV"));

    // The display radios choose among the slots and tell the main window.
    QSignalSpy changed(&a, &Analyzer::changedSelection);
    a.SelZZImgProc2_ProcMaps->setChecked(true);
    a.ShowMap2->click();
    QVERIFY(!a.ShowProcessedMap->isChecked());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(a.currentResultMap(), &a.eShiftMap2);

    a.SelMap1->click();
    QVERIFY(a.map1Dialog()->isVisible());
    a.map1Dialog()->hide();
    a.showFVMap_->click();
    QVERIFY(a.fvView()->isVisible());
    a.fvView()->hide();
}

void TestMapPanel::processThroughTheButtons_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<double>("map2");
    QTest::addColumn<double>("expected"); // of every cell of the processed map
    // Windows of 3 x 3 cells: map 1 holds 2 in each, map 2 the value given.
    QTest::newRow("Sub") << "ProcTypeSub" << 1.0 << 9.0;
    QTest::newRow("Div") << "ProcTypeDiv" << 0.5 << 4.0;
    QTest::newRow("Div by 0") << "ProcTypeDiv" << 0.0 << 1.0;
    QTest::newRow("Mask, positive") << "ProcTypeMask" << 0.1 << 18.0;
    QTest::newRow("Mask, negative") << "ProcTypeMask" << -0.1 << 0.0;
}

void TestMapPanel::processThroughTheButtons()
{
    QFETCH(QString, radio);
    QFETCH(double, map2);
    QFETCH(double, expected);
    Analyzer a;
    answerArea(a, 6, 3, 1, 1);
    mapfixtures::pixelMap(a.eShiftMap1, 6, 3, [](int, int) { return 2; });
    mapfixtures::pixelMap(a.eShiftMap2, 6, 3, [=](int, int) { return map2; });
    a.findChild<QRadioButton *>(radio)->click();
    QSignalSpy changed(&a, &Analyzer::changedSelection);
    a.AskProcessMaps->click();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(a.processedMap.width(), 6);
    QVERIFY(a.processedMap.hasData());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            QCOMPARE(a.processedMap.valueAt(x, y), expected);
}

void TestMapPanel::processWithoutSlotDataAsksNothing()
{
    Analyzer a;
    QSignalSpy asked(&a, &Analyzer::askAnalyzeCond);
    mapfixtures::pixelMap(a.eShiftMap1, 2, 2, [](int, int) { return 1; });
    a.processMaps();
    QCOMPARE(asked.count(), 0);
    QVERIFY(!a.processedMap.hasData());
    // No I1 image: the main window leaves the area empty, and so is the result.
    mapfixtures::pixelMap(a.eShiftMap2, 2, 2, [](int, int) { return 1; });
    a.processMaps();
    QCOMPARE(asked.count(), 1);
    QCOMPARE(a.processedMap.width(), 0);
}

// A processed map over an area none of whose windows is centred in the images was
// one window of nothing, saved as a map: refused, the last one stays.
void TestMapPanel::processOverAnAreaWithoutWindowIsRefused()
{
    Analyzer a;
    QObject::connect(
        &a, &Analyzer::askAnalyzeCond, &a,
        [](AnalyzeCond &ac) { ac.setArea(6, 3, 1, 1, QRectF(5, 0, 1, 3), -1, -1); }, Qt::DirectConnection);
    mapfixtures::pixelMap(a.eShiftMap1, 6, 3, [](int, int) { return 2; });
    mapfixtures::pixelMap(a.eShiftMap2, 6, 3, [](int, int) { return 1; });
    QSignalSpy told(&a, &Analyzer::notice);
    const MessageCapture quiet;
    a.processMaps();
    QVERIFY(!a.processedMap.hasData());
    QCOMPARE(told.count(), 1);
    QCOMPARE(told.at(0).at(0).toString(),
             QStringLiteral("Maps not processed: no window of the area (5, 0)-(6, 3) has its centre in the images "
                            "(A. Step 1 x 1; at most 0 x 2 fits)"));
}

void TestMapPanel::capture()
{
    Analyzer a;
    mapfixtures::pixelMap(a.dEdgeMap, 3, 2, [](int, int) { return 4; });
    a.ShowDEdge->setChecked(true);
    a.CaptureAsMap1->click();
    QCOMPARE(a.eShiftMap1.name(), QStringLiteral("a2d dEdge"));
    QCOMPARE(a.Map1Name->text(), QStringLiteral("a2d dEdge"));
    QCOMPARE(a.eShiftMap1.valueAt(2, 1), 4.0);

    // Slot 1 shown: capturing it into itself leaves it; into slot 2 copies it.
    a.SelZZImgProc2_ProcMaps->setChecked(true);
    a.ShowMap1->setChecked(true);
    a.Map1Name->setText(QStringLiteral("typed"));
    a.CaptureAsMap1->click();
    QCOMPARE(a.Map1Name->text(), QStringLiteral("a2d dEdge"));
    QCOMPARE(a.eShiftMap1.valueAt(2, 1), 4.0);
    a.CaptureAsMap2->click();
    QCOMPARE(a.eShiftMap2.valueAt(2, 1), 4.0);
    QCOMPARE(a.Map2Name->text(), QStringLiteral("a2d dEdge"));

    // Nothing shown (a map without data): the slot stays, its name is rewritten.
    a.Sel2DA->setChecked(true);
    a.ShowDMuT->setChecked(true);
    QCOMPARE(a.currentResultMap(), nullptr);
    a.eShiftMap2.setName(QStringLiteral("kept"));
    a.CaptureAsMap2->click();
    QCOMPARE(a.Map2Name->text(), QStringLiteral("kept"));
    QCOMPARE(a.eShiftMap2.valueAt(2, 1), 4.0);
}

void TestMapPanel::loadKeepsTheNameOfAnInvalidFile()
{
    Analyzer a;
    QStringList loads;
    QObject::connect(
        &a, &Analyzer::loadMap, &a,
        [&](const QString &fname, Analyzed2DRes &map, EMPHeader &header) {
            loads << fname;
            QVERIFY(&map == (loads.size() == 1 ? &a.eShiftMap1 : &a.eShiftMap2));
            QVERIFY(!header.valid); // handed in all zero
            header.valid = fname.endsWith(u"good.emp");
        },
        Qt::DirectConnection);
    a.Map1Name->setText(QStringLiteral("old"));
    a.map1Dialog()->fileSelected(QStringLiteral("/data/good.emp"));
    QCOMPARE(a.Map1Name->text(), QStringLiteral("/data/good.emp"));
    a.Map2Name->setText(QStringLiteral("old"));
    a.map2Dialog()->fileSelected(QStringLiteral("/data/bad.emp"));
    QCOMPARE(a.Map2Name->text(), QStringLiteral("old"));
    QCOMPARE(loads.size(), 2);
}

void TestMapPanel::fvWindowWritesBothPictures()
{
    Analyzer a;
    a.fvStats.add(FeatureValue{0, 9000, 9008});
    a.fvStats.add(FeatureValue{1, 9000, 9004});
    a.fvStats.add(FeatureValue{2, 9000, 9000});
    FVView &v = *a.fvView();
    QSignalSpy written(&v, &FVView::written);
    a.updateFVMap();
    // Named whole, so that the one who reads of them finds them.
    QCOMPARE(written.count(), 1);
    QCOMPARE(written.at(0).at(0).toStringList(), QStringList({QDir::current().absoluteFilePath("fvMap.png"),
                                                              QDir::current().absoluteFilePath("fvHMap.png")}));
    QCOMPARE(v.scatterImage().pixel(255, 255), qRgba(0, 0, 255, 255));
    QCOMPARE(qGreen(v.densityImage().pixel(255, 255)), 255);
    const QImage scatter(QStringLiteral("fvMap.png"));
    const QImage density(QStringLiteral("fvHMap.png"));
    QCOMPARE(scatter.size(), QSize(512, 512));
    // The extremes land on the first and the last pixel.
    QCOMPARE(scatter.pixel(0, 0), qRgba(0, 0, 255, 255));
    QCOMPARE(scatter.pixel(511, 511), qRgba(0, 0, 255, 255));
    QCOMPARE(density.convertToFormat(QImage::Format_ARGB32), v.densityImage());

    // ReDraw after a wider kernel: the same points, a wider patch.
    QCOMPARE(qGreen(v.densityImage().pixel(255, 255 + 15)), 0);
    v.kernelHW_->setText(QStringLiteral("20"));
    v.reDraw_->click();
    QVERIFY(qGreen(v.densityImage().pixel(255, 255 + 15)) > 0);
    QCOMPARE(v.scatterImage().pixel(255, 255), qRgba(0, 0, 255, 255));
}

void TestMapPanel::fvRefusedKernelKeepsTheDensity()
{
    FVView v;
    FVStats stats;
    stats.add(FeatureValue{1, 9000, 9004});
    v.setStats(&stats);
    v.updateMap();
    const QImage before = v.densityImage();
    const QImage scatterBefore = v.scatterImage();
    const QByteArray file = fileBytes(QStringLiteral("fvHMap.png"));
    const QByteArray scatterFile = fileBytes(QStringLiteral("fvMap.png"));
    QVERIFY(!file.isEmpty());
    QVERIFY(!scatterFile.isEmpty());
    // Points of a later run, which the scatter picture alone would show.
    stats.add(FeatureValue{3, 9000, 9010});
    const MessageCapture log;
    QSignalSpy told(ValueGate::on(v.kernelHW_), &ValueGate::refused);
    QSignalSpy written(&v, &FVView::written);
    for (const char *hw : {"0", "-1", "abc", "100000"}) {
        v.kernelHW_->setText(QLatin1String(hw));
        v.updateMap();
    }
    v.kernelHW_->setText(QStringLiteral("10"));
    v.kernelBVal_->setText(QStringLiteral("0"));
    v.updateMap();
    v.kernelBVal_->setText(QStringLiteral("0.01"));
    v.cRange_->setText(QStringLiteral("0"));
    v.updateMap();
    // The pair stays a pair: neither picture nor file of it changes.
    QCOMPARE(v.densityImage(), before);
    QCOMPARE(v.scatterImage(), scatterBefore);
    QCOMPARE(fileBytes(QStringLiteral("fvHMap.png")), file);
    QCOMPARE(fileBytes(QStringLiteral("fvMap.png")), scatterFile);
    QCOMPARE(written.count(), 0);
    QCOMPARE(log.messages().filter(QStringLiteral("FV pictures kept")).size(), 6);
    // Each refusal is told where the user looks, with the fields as typed.
    QCOMPARE(told.size(), 6);
    QCOMPARE(told.at(3).at(0).toString(),
             "FV pictures kept: HW 100000, B 0.01, C 0.002 (HW 1 to 512, B between 0 and 1, C above 0)");
    QCOMPARE(told.at(5).at(0).toString(),
             "FV pictures kept: HW 10, B 0.01, C 0 (HW 1 to 512, B between 0 and 1, C above 0)");
    // Without statistics the view draws nothing.
    FVView empty;
    empty.updateMap();
    QCOMPARE(qAlpha(empty.scatterImage().pixel(256, 256)), 0);
    QCOMPARE(qAlpha(empty.densityImage().pixel(256, 256)), 0);
}

// A disk that fills up part way: both pictures of the last ReDraw stay, byte
// for byte, with nothing left beside them; each failure is noted.
void TestMapPanel::fvPicturesFailingHalfWayKeepTheOldFiles()
{
    FVView v;
    FVStats stats;
    stats.add(FeatureValue{1, 9000, 9004});
    v.setStats(&stats);
    const OldFiles old(m_dir->path(), {QStringLiteral("fvMap.png"), QStringLiteral("fvHMap.png")});
    QVERIFY(old.written());
    {
        const MessageCapture log;
        const FileSizeLimit limit(64);
        QVERIFY(limit.active());
        v.updateMap();
        QCOMPARE(log.messages().filter(QStringLiteral("Can't save")).size(), 2);
    }
    QCOMPARE(old.changed(), QStringList());
    QCOMPARE(old.strays(), QStringList());

    // With room, both are replaced.
    v.updateMap();
    QCOMPARE(old.unchanged(), QStringList());
    QCOMPARE(old.strays(), QStringList());
}

QTEST_MAIN(TestMapPanel)
#include "tst_mappanel.moc"

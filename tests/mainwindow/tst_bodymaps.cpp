#include "bodyfixture.h"
#include "stackfiles.h"

#include "analysis/mapfixtures.h"
#include "calibration/empfile.h"
#include "panels/analyzer.h"
#include "panels/analyzer2.h"
#include "support/imagefixtures.h"
#include "support/messagecapture.h"
#include "support/paintcounter.h"
#include "widgets/colorbar.h"
#include "widgets/imgdispa.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// The map processing, the auxiliary panel and their ends in the main window.
class TestBodyMaps : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void slotsLoadEnergyShiftMapFiles();
    void processOverTheAnalysisArea();
    void finishedMapShowsAtOnce_data();
    void finishedMapShowsAtOnce();
    void darkCheckFields_data();
    void darkCheckFields();
    void maskBoxSetsTheGlobalFlag();

private:
    std::unique_ptr<BodyInFolder> m_env;
    Body *m_body = nullptr;

    // n I1 records of 4 x 4 pixels, pixel (x, y) of record i holding f(i, x, y).
    void feed(int n, const std::function<double(int, int, int)> &f);
};

namespace {

QString writeMapFile(const QString &path, const std::function<double(int, int)> &f)
{
    Analyzed2DRes map;
    mapfixtures::pixelMap(map, 4, 4, f);
    EMPWriteInput in;
    in.header = empHeaderOf(map.cond(), 0, 0, 8979.0, 3.13553);
    const EMPSaveResult r = saveEMPFile(path, in, map);
    return r.saved() ? r.path : QString();
}

} // namespace

void TestBodyMaps::init()
{
    m_env = std::make_unique<BodyInFolder>();
    QVERIFY(m_env->enter());
    m_body = &m_env->fixture.make();
    energiesByFileNumber(m_body->SelectI1Files);
}

void TestBodyMaps::cleanup()
{
    m_env.reset();
}

void TestBodyMaps::feed(int n, const std::function<double(int, int, int)> &f)
{
    const quint64 serial = m_body->i1Requests.add(0);
    for (int i = 0; i < n; ++i)
        m_body->loadedI1(newRecord(4, 4, [&](int x, int y) { return f(i, x, y); }), i, n, i + 1 < n, serial);
}

void TestBodyMaps::slotsLoadEnergyShiftMapFiles()
{
    Analyzer &a = *m_body->analyzer;
    const QString good = writeMapFile(m_env->dir.filePath(QStringLiteral("shift.emp")), [](int x, int y) { return x - y; });
    QVERIFY(!good.isEmpty());
    a.map1FileSelected(good);
    QCOMPARE(a.Map1Name->text(), good);
    QVERIFY(a.eShiftMap1.hasData());
    QCOMPARE(a.eShiftMap1.width(), 4);
    // The file keeps the shifts to a few micro-eV.
    QVERIFY(qAbs(a.eShiftMap1.valueAt(3, 1) - 2.0) < 1e-4);
    // The main window's own energy-shift map is not touched.
    QCOMPARE(m_body->eShiftMap.width(), 0);

    // A file that is no map keeps the slot and the name field.
    QFile bad(m_env->dir.filePath(QStringLiteral("bad.emp")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a map\n");
    bad.close();
    const MessageCapture log;
    a.map1FileSelected(bad.fileName());
    QCOMPARE(a.Map1Name->text(), good);
    QVERIFY(qAbs(a.eShiftMap1.valueAt(3, 1) - 2.0) < 1e-4);
    a.map2FileSelected(m_env->dir.filePath(QStringLiteral("missing.emp")));
    QVERIFY(a.Map2Name->text().isEmpty());
}

void TestBodyMaps::processOverTheAnalysisArea()
{
    Analyzer &a = *m_body->analyzer;
    feed(2, [](int, int, int) { return 100; });
    m_body->aHWidth_->setText(QStringLiteral("2"));
    m_body->aVWidth_->setText(QStringLiteral("0"));
    mapfixtures::pixelMap(a.eShiftMap1, 4, 4, [](int x, int) { return x; });
    mapfixtures::pixelMap(a.eShiftMap2, 4, 4, [](int, int) { return 1; });
    a.SelZZImgProc2_ProcMaps->setChecked(true);
    a.AskProcessMaps->click();
    // Windows of 5 x 1 over the shown 4 x 4 image, one a row: each covers
    // x 0..4, of which x 0..3 lie in the maps.
    QCOMPARE(a.processedMap.width(), 4);
    QCOMPARE(a.processedMap.height(), 4);
    QCOMPARE(a.processedMap.valueAt(0, 2), 6.0 - 4);
    QCOMPARE(a.processedMap.valueAt(3, 2), 6.0 - 4);
    QCOMPARE(a.currentResultMap(), &a.processedMap);
}

void TestBodyMaps::finishedMapShowsAtOnce_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("sum up") << "sum up";
    QTest::newRow("process maps") << "process maps";
    QTest::newRow("map loaded into the slot shown") << "load";
}

// A map made while "Res. Analysis" shows it is drawn, with its range on the
// colour bar, as soon as it is made: no mouse move needed.
void TestBodyMaps::finishedMapShowsAtOnce()
{
    QFETCH(QString, action);
    Analyzer &a = *m_body->analyzer;
    feed(3, [](int i, int x, int) { return 10 * i + x; });
    m_body->aHWidth_->setText(QStringLiteral("0"));
    m_body->aVWidth_->setText(QStringLiteral("0"));
    m_body->ShowResAnalysis->click();
    Analyzed2DRes *map = nullptr;
    if (action == "sum up") {
        a.SelZZImgProc1_SumUp->click();
        a.SumUpC->ranges = {{0, 3}};
        map = &a.sumUpMap;
    } else {
        a.SelZZImgProc2_ProcMaps->click();
        mapfixtures::pixelMap(a.eShiftMap1, 4, 4, [](int x, int) { return 5 * x; });
        mapfixtures::pixelMap(a.eShiftMap2, 4, 4, [](int, int) { return 1; });
        if (action == "load")
            a.ShowMap1->click();
        map = a.currentResultMap();
    }
    QCOMPARE(m_body->dispA->overlayMap(), map);
    const PaintCounter counter(m_body->dispA);
    m_body->show();
    const auto hide = qScopeGuard([this] { m_body->close(); });
    QVERIFY(QTest::qWaitForWindowExposed(m_body));
    QTRY_VERIFY(counter.paints > 0);

    if (action == "sum up") {
        a.AskSumUp->click();
    } else if (action == "process maps") {
        a.AskProcessMaps->click();
    } else {
        const QString file = writeMapFile(m_env->dir.filePath(QStringLiteral("m.emp")), [](int x, int y) { return 100 + x + y; });
        QVERIFY(!file.isEmpty());
        a.map1FileSelected(file);
    }
    const int paintsAtEnd = counter.paints;
    QVERIFY(map->hasData());
    QCOMPARE(m_body->dispA->shownPicture(), map->img());
    // The bar shows the new map's range before any paint, and the view is
    // drawn without being prompted.
    const MapRange range = map->displayRange();
    QVERIFY(range.hi > range.lo);
    QCOMPARE(m_body->CBar->displayMin(), range.lo);
    QCOMPARE(m_body->CBar->displayMax(), range.hi);
    QTRY_VERIFY(counter.paints > paintsAtEnd);
}

void TestBodyMaps::darkCheckFields_data()
{
    QTest::addColumn<QString>("bins");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QList<QByteArray>>("histogram"); // the lines of "dark-hg-all.dat"
    // 16 pixels of 10 in the first image, 16 of 0 in the second.
    QTest::newRow("plain") << "2" << "20" << QList<QByteArray>{"# min, max = (0, 20)  bins = 2", "0\t0\t16", "1\t10\t16", "2\t20\t0", ""};
    // No count of bins: the check is not made (a histogram of one bin told
    // nothing), and no file is written.
    QTest::newRow("bins a word") << "abc" << "20" << QList<QByteArray>{""};
    QTest::newRow("bins negative") << "-4" << "20" << QList<QByteArray>{""};
    // A histogram up to 0, or a word: every count went into one counter. No
    // check is made, and no file is written.
    QTest::newRow("max 0") << "2" << "0" << QList<QByteArray>{""};
    QTest::newRow("max a word") << "2" << "x" << QList<QByteArray>{""};
}

void TestBodyMaps::darkCheckFields()
{
    QFETCH(QString, bins);
    QFETCH(QString, max);
    QFETCH(QList<QByteArray>, histogram);
    feed(2, [](int i, int, int) { return i == 0 ? 10 : 0; });
    Analyzer2 &a2 = *m_body->analyzer2;
    a2.HistgBins->setText(bins);
    a2.HistgMax->setText(max);
    a2.DarkTh->setText(QStringLiteral("0")); // the pixels are hot in the first image only
    const MessageCapture log;
    a2.DarkCheck->click();
    QCOMPARE(contents(QStringLiteral("dark-hg-all.dat")).split('\n'), histogram);
    QVERIFY(!QFile::exists(QStringLiteral("dark-allDarkPoints.dat")));
}

void TestBodyMaps::maskBoxSetsTheGlobalFlag()
{
    Analyzer2 &a2 = *m_body->analyzer2;
    globalErrPoints.use = true;
    a2.UseErrPMask->click();
    QVERIFY(!globalErrPoints.use);
    a2.UseErrPMask->click();
    QVERIFY(globalErrPoints.use);
    // Collect Q Info changes nothing.
    a2.CollectQInfo->click();
    QVERIFY(globalErrPoints.use);
    QVERIFY(QDir(m_env->dir.path()).entryList(QDir::Files).isEmpty());
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestBodyMaps)
#include "tst_bodymaps.moc"

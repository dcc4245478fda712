#include "bodyfixture.h"

#include "../stack/stackfixtures.h"
#include "analysis/mapfixtures.h"
#include "image/tiffdata.h"
#include "panels/analyzer.h"
#include "panels/analyzer2.h"
#include "panels/fvview.h"
#include "panels/lcfreference.h"
#include "panels/batchctrl.h"
#include "panels/calibctrl.h"
#include "panels/elemctrl.h"
#include "panels/eshiftmapdialog.h"
#include "panels/savedatacfg.h"
#include "panels/sumupctrl.h"
#include "support/failingwrites.h"
#include "support/imagefixtures.h"
#include "support/messagecapture.h"
#include "widgets/imgdispa.h"
#include "widgets/xafsfileselect.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QImageReader>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

// The main window's saves: the files they write and the events they send,
// only for files that were written, and the notice of a save that failed.
class TestBodySave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void viewPictureWithoutImage();
    void viewPictureWithImage();
    void viewPictureSize_data();
    void viewPictureSize();
    void viewPictureUnwritableFolder();
    void screenWithoutPicture();
    void mapAsTiff();
    void mapAsText();
    void mapWithoutCurrentMap();
    void dataWithoutResultMapIsRefused_data();
    void dataWithoutResultMapIsRefused();
    void partlyHeldMapSaysHowManyItHolds_data();
    void partlyHeldMapSaysHowManyItHolds();
    void dataSaveNamesWhatToSelect_data();
    void dataSaveNamesWhatToSelect();
    void spectrumBlockToPeers();
    void spectrumBlockWithoutStars();
    void savedXafsDataEvent();
    void flatDarkWithoutImage();
    void flatDark();
    void sumUpWithoutImages();
    void sumUp();
    void sumUpWithoutRangeIsRefused();
    void sumUpOfRangesWithoutImagesIsTold_data();
    void sumUpOfRangesWithoutImagesIsTold();
    void sumUpPass_data();
    void sumUpPass();
    void commandDuringSumUpCompletesOnce();
    void secondSumUpWhileOneRuns();
    void eachSpectrumFile_data();
    void eachSpectrumFile();
    void eachSpectrumWithoutImages();
    void eachSpectrumFileIsOneState_data();
    void eachSpectrumFileIsOneState();
    void noticeDuringLongSaveIsShownAtOnce();
    void failedSaveIsToldOnce_data();
    void failedSaveIsToldOnce();
    void spectrumWindowSaveIsTold_data();
    void spectrumWindowSaveIsTold();
    void spectrumWindowSetHoldsItsPicture_data();
    void spectrumWindowSetHoldsItsPicture();
    void dataBarTakesTheMapsSuffix_data();
    void dataBarTakesTheMapsSuffix();
    void dataIsNotSavedWithoutItsBar();
    void allImagesAreOneSet();
    void allImagesWithoutMapsAreTold_data();
    void allImagesWithoutMapsAreTold();
    void fixedNamesAreToldWithTheirFolder_data();
    void fixedNamesAreToldWithTheirFolder();
    void saveFailingHalfWayKeepsOldFiles_data();
    void saveFailingHalfWayKeepsOldFiles();
    void setFailingPartWayKeepsOldSet_data();
    void setFailingPartWayKeepsOldSet();
    void valuesOutsideFixedScaleAreTold_data();
    void valuesOutsideFixedScaleAreTold();
    void unusableFixedScaleIsRefused_data();
    void unusableFixedScaleIsRefused();
    void laterSuccessReplacesRefusal_data();
    void laterSuccessReplacesRefusal();
    void spectrumPastTheImagesIsNotSaved_data();
    void spectrumPastTheImagesIsNotSaved();
    void areaWithoutWindowInTheImagesWritesNothing_data();
    void areaWithoutWindowInTheImagesWritesNothing();
    void refusalTakenBackLeavesAnEarlierFailure();
    void numberThatIsNoPlainNameWritesNothing_data();
    void numberThatIsNoPlainNameWritesNothing();
    void nameWithoutFileBaseWritesNothing_data();
    void nameWithoutFileBaseWritesNothing();
    void dialogNameWithoutFileBaseWritesNothing_data();
    void dialogNameWithoutFileBaseWritesNothing();

private:
    // A spectrum in both spectrum views, as once the cursor stood on images.
    void showSpectra();
    QStringList events() const;
    void loadStacks();
    // The whole image selected, analysis windows and spectrum bins of these half sizes.
    void selectAllWith(int windowHalf, int binHalf);
    // Runs a line as the interpreter sends it.
    void exec(const QString &line);
    // Runs `during` from within the sum-up's pass, with its progress dialog.
    void sumUpWith(const std::function<void(QProgressDialog &)> &during);
    // What a save of `kind` needs: the stacks, the first image shown, a
    // selection, a map and a sum-up range; some kinds go without.
    void prepareSave(const QString &kind);
    // A save of `kind` as the user or a command asks for it, under `name`
    // where it takes one.
    void runSave(const QString &kind, bool byCommand, const QString &name);
    // One step of laterSuccessReplacesRefusal: an action that is refused or
    // fails, or the same action done.
    void act(const QString &step);
    // The result map shown: dMut holding f(x, y) over 20 x 12 one-pixel windows.
    void showDMutMap(const std::function<double(int, int)> &f);
    BodyFixture m_fixture;
    Body *m_body = nullptr;
    QTemporaryDir m_dir;
    QString m_oldCurrent;
};

QStringList TestBodySave::events() const
{
    QStringList e;
    for (const auto &[ch, text] : m_fixture.remote.stars->events) {
        if (ch.isEmpty())
            e << text;
    }
    return e;
}

void TestBodySave::initTestCase()
{
    m_body = &m_fixture.make();
    QVERIFY(startupScriptEnded(*m_body));
    m_oldCurrent = QDir::currentPath();
}

void TestBodySave::init()
{
    // Fixed-name files land in the working folder: a fresh one per test.
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    m_fixture.remote.stars->events.clear();
    m_fixture.remote.client->sent.clear();
    // The last test's clean-up made the cursor's spectrum again (of no
    // images): done before the spectra are put in the windows.
    m_body->settleCursorWork();
    showSpectra();
}

void TestBodySave::showSpectra()
{
    XafsSpectrum s;
    for (int k = 0; k < 8; ++k)
        s.append(8900 + 10 * k, 0.1 * k);
    m_body->spektrane->setTargetSpectrum(s);
    m_body->analyzer->spektrane()->setTargetSpectrum(s);
}

void TestBodySave::cleanup()
{
    m_body->dispA->setData(nullptr);
    // As the window clears them: the shown image must leave its view too.
    m_body->clearI1Files();
    m_body->clearI0Files();
    m_body->imageW = m_body->imageH = -1;
    m_body->analyzer->dMutMap.clear();
    m_body->analyzer->dEdgeMap.clear();
    m_body->clearShiftMap();
    m_body->analyzer->SumUpC->ranges.clear();
    m_body->saveDataCfg->setSaveAsTiff();
    m_body->saveDataCfg->setSaveTiffScaleFixed(true);
    m_body->saveDataCfg->setSaveTiffScaleMin(0);
    m_body->saveDataCfg->setSaveTiffScaleMax(10);
    m_body->imageW = m_body->imageH = -1;
    m_body->lastPaintSize = QSize();
    exec("select_disp_image_i1");
    m_body->batchCtrl->clearLog();
    m_body->statusBar()->clearMessage();
    QDir::setCurrent(m_oldCurrent);
}

void TestBodySave::exec(const QString &line)
{
    CmdLine cmd(line);
    cmd.token = 1;
    m_body->execCmdSlot(cmd, false);
}

// 100 x 60 stacks of 4 frames: I1 pixel (x, y) of frame k holds
// 100 + x + y + 10 k, every I0 pixel 1000.
void TestBodySave::loadStacks()
{
    for (int k = 0; k < 4; ++k) {
        TiffData *i1 = newImage(100, 60, 8900 + 50 * k, [k](int x, int y) { return 100 + x + y + 10 * k; });
        i1->fileName = QStringLiteral("/data/i1_%1.tif").arg(k);
        m_body->i1Images.append(i1);
        TiffData *i0 = newImage(100, 60, 8900 + 50 * k, [](int, int) { return 1000; });
        i0->fileName = QStringLiteral("/data/i0_%1.tif").arg(k);
        m_body->i0Images.append(i0);
    }
    m_body->imageW = 100;
    m_body->imageH = 60;
}

void TestBodySave::selectAllWith(int windowHalf, int binHalf)
{
    m_body->dispA->setSelectedArea(0, 0, 100, 60);
    m_body->aHWidth_->setText(QString::number(windowHalf));
    m_body->aVWidth_->setText(QString::number(windowHalf));
    m_body->vHWidth_->setText(QString::number(binHalf));
    m_body->vVWidth_->setText(QString::number(binHalf));
}

void TestBodySave::viewPictureWithoutImage()
{
    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    m_body->saveImage(m_dir.filePath("v"));
    QVERIFY(events().isEmpty());
    // The colour bar and the view window go with a picture: without one none
    // of the three is written, and all are told.
    QCOMPARE(filesUnder(m_dir.path()), QStringList());
    QCOMPARE(shownTexts(shown), QStringList{"Could not save 3 files (v.png could not be made): v.png, v-cBar.png, "
                                            "v.info in " + m_dir.path()});
}

void TestBodySave::viewPictureWithImage()
{
    loadStacks();
    m_body->dispA->setData(m_body->i1Images.first());
    m_body->saveImageWNum(m_dir.filePath("v.jpg"), "007");
    const QString name = m_dir.filePath("v-007.jpg");
    QVERIFY(QFile::exists(name));
    QCOMPARE(QImageReader(name).format(), "jpeg");
    QVERIFY(QFile::exists(m_dir.filePath("v-007-cBar.jpg")));
    QVERIFY(QFile::exists(m_dir.filePath("v-007.info")));
    QCOMPARE(events(), QStringList{"SavedImage " + name});
    QCOMPARE(QImage(m_dir.filePath("v-007-cBar.jpg")).size(), QSize(20, 600));
}

void TestBodySave::viewPictureSize_data()
{
    QTest::addColumn<QRectF>("view");
    QTest::addColumn<QSize>("size");
    // The pixels the view window shows, none past its far edge.
    QTest::newRow("the whole image") << QRectF(0, 0, 100, 60) << QSize(100, 60);
    QTest::newRow("beyond the image") << QRectF(-10, -20, 120, 100) << QSize(120, 100);
    QTest::newRow("pixels partly shown") << QRectF(10.5, 20.25, 30, 10) << QSize(31, 11);
}

void TestBodySave::viewPictureSize()
{
    QFETCH(QRectF, view);
    QFETCH(QSize, size);
    loadStacks();
    TiffData *shown = m_body->i1Images.first();
    m_body->dispA->setData(shown);
    m_body->dispA->setViewWindow(view);
    m_body->saveImage(m_dir.filePath("v.png"));
    const QImage saved(m_dir.filePath("v.png"));
    QCOMPARE(saved.size(), size);
    // Its last pixel is the last one the view shows.
    const QPoint last(int(std::ceil(view.right())) - 1, int(std::ceil(view.bottom())) - 1);
    if (QRect(0, 0, 100, 60).contains(last))
        QCOMPARE(saved.pixelColor(size.width() - 1, size.height() - 1), shown->displayImage->pixelColor(last));
}

void TestBodySave::viewPictureUnwritableFolder()
{
    loadStacks();
    m_body->dispA->setData(m_body->i1Images.first());
    m_body->saveImage(m_dir.filePath("no/such/folder/v.png"));
    QVERIFY(events().isEmpty());
}

void TestBodySave::screenWithoutPicture()
{
    m_body->saveScreenAs(m_dir.filePath("s.dat"));
    QVERIFY(!QFile::exists(m_dir.filePath("s.png")));
    QVERIFY(events().isEmpty());
}

void TestBodySave::mapAsTiff()
{
    mapfixtures::columnMap(m_body->analyzer->dMutMap, 100, 60);
    m_body->analyzer->ShowDMuT->setChecked(true);
    m_body->saveData(m_dir.filePath("map.tif"));
    TiffData back;
    QVERIFY(back.readTiff(m_dir.filePath("map-0.tif")));
    QCOMPARE(back.width, 20); // one pixel per window
    QCOMPARE(back.height, 12);
    QVERIFY(QFile::exists(m_dir.filePath("map-0--cBar.tif")));
    QVERIFY(!QFile::exists(m_dir.filePath("map-0.dat")));
    QVERIFY(events().isEmpty());
}

void TestBodySave::mapAsText()
{
    mapfixtures::columnMap(m_body->analyzer->dMutMap, 100, 60);
    m_body->analyzer->ShowDMuT->setChecked(true);
    m_body->saveDataCfg->setSaveAsText();
    m_body->saveDataCfg->setSaveTextAsSSV();
    m_body->saveData(m_dir.filePath("map.tif"));
    m_body->saveDataCfg->setSaveAsTiff();
    m_body->saveDataCfg->setSaveTextAsCSV();
    const QString name = m_dir.filePath("map-0.dat");
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QVERIFY(lines.first().startsWith("## 240301"));
    QVERIFY(lines.contains("7 2 1"));
    QVERIFY(!QFile::exists(m_dir.filePath("map-0--cBar.tif")));
    QCOMPARE(events(), QStringList{"SavedDataAsText " + name});
}

void TestBodySave::mapWithoutCurrentMap()
{
    m_body->saveDataCfg->setSaveAsText();
    m_body->saveData(m_dir.filePath("map.tif"));
    m_body->saveDataCfg->setSaveAsTiff();
    m_body->saveData(m_dir.filePath("map.tif"));
    QVERIFY(!QFile::exists(m_dir.filePath("map-0.dat")));
    QVERIFY(!QFile::exists(m_dir.filePath("map-0.tif")));
    QVERIFY(events().isEmpty());
}

void TestBodySave::dataWithoutResultMapIsRefused_data()
{
    QTest::addColumn<QString>("shown"); // the map chosen in the analysis panel
    QTest::addColumn<bool>("asTiff");
    QTest::addColumn<bool>("byCommand");
    QTest::addColumn<QString>("command");
    // The dMut map, and the edge map the panel shows at first (no analysis
    // run), also once drawn through the colour bar in the view.
    for (const char *shown : {"ShowDMuT", "ShowDEdge", "ShowDEdge drawn"}) {
        QTest::addRow("%s, TIFF by the user", shown) << shown << true << false << QString();
        QTest::addRow("%s, TIFF by command", shown) << shown << true << true << "save_data";
        QTest::addRow("%s, TIFF by its own command", shown) << shown << true << true << "save_data_as_tiff";
        QTest::addRow("%s, text by the user", shown) << shown << false << false << QString();
        QTest::addRow("%s, text by command", shown) << shown << false << true << "save_data";
    }
}

void TestBodySave::dataWithoutResultMapIsRefused()
{
    QFETCH(QString, shown);
    QFETCH(bool, asTiff);
    QFETCH(bool, byCommand);
    QFETCH(QString, command);
    // The map chosen has never been made.
    m_body->analyzer->findChild<QRadioButton *>(shown.section(u' ', 0, 0))->setChecked(true);
    if (shown.endsWith(u"drawn")) {
        exec("select_disp_image_analyzed");
        exec("cbar_set_all");
        m_body->batchCtrl->clearLog();
    }
    if (!asTiff)
        m_body->saveDataCfg->setSaveAsText();
    // A pair saved earlier, which must stay a pair.
    const OldFiles old(m_dir.path(), {"map-0.tif", "map-0--cBar.tif", "map-0.dat"});
    QVERIFY(old.written());
    const QString name = m_dir.filePath("map.tif");
    const MessageCapture quiet;
    QSignalSpy messages(m_body->statusBar(), &QStatusBar::messageChanged);
    if (byCommand)
        exec(command + " " + name);
    else
        emit m_body->dataSaveDialog->fileSelected(name);

    // Nothing written, the colour bar neither, and the reason told.
    QCOMPARE(old.changed(), QStringList());
    QCOMPARE(old.strays(), QStringList());
    const QString notice =
        "Could not save (there is no result map): " + m_dir.filePath(asTiff ? "map-0.tif" : "map-0.dat");
    QCOMPARE(shownTexts(messages), QStringList{notice});
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), byCommand ? "Err: " + notice + "\n" : QString());
    QVERIFY(events().isEmpty());
}

// The edge map over 100 x 60 in 20 x 12 windows of half size 2, holding
// (1 + its column) / 2 in the first `columns` columns of windows (within the
// fixed scale 0 to 10) and no value in the others, as a run stopped half way
// leaves it.
static void fillColumns(Analyzed2DRes &map, int columns)
{
    AnalyzeCond c;
    c.setArea(100, 60, 2, 2, QRectF(0, 0, 100, 60), 0, 0);
    map.setAnalyzeCond(c);
    c.start();
    do {
        const int column = (c.cx - 2) / 5;
        if (column < columns)
            map.setData(c.cx, c.cy, c.xw, c.yw, 0.5 * (1 + column));
    } while (c.next());
}

void TestBodySave::partlyHeldMapSaysHowManyItHolds_data()
{
    QTest::addColumn<int>("columns"); // of 20, holding values
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<bool>("asTiff");
    QTest::addColumn<QString>("command");
    QTest::newRow("half, text") << 10 << true << false << "save_data";
    QTest::newRow("half, TIFF") << 10 << true << true << "save_data";
    QTest::newRow("half, TIFF by its own command") << 10 << true << true << "save_data_as_tiff";
    // A run without "Disp. on Time" draws its maps only at its end: its
    // values were refused as "no result map" while the panel showed the map.
    QTest::newRow("half, not drawn, text") << 10 << false << false << "save_data";
    QTest::newRow("half, not drawn, TIFF") << 10 << false << true << "save_data";
    QTest::newRow("one column") << 1 << true << false << "save_data";
    QTest::newRow("whole") << 20 << true << false << "save_data";
    QTest::newRow("whole, not drawn") << 20 << false << true << "save_data";
}

void TestBodySave::partlyHeldMapSaysHowManyItHolds()
{
    QFETCH(int, columns);
    QFETCH(bool, drawn);
    QFETCH(bool, asTiff);
    QFETCH(QString, command);
    Analyzed2DRes &map = m_body->analyzer->dEdgeMap;
    fillColumns(map, columns);
    if (drawn)
        map.genImg();
    m_body->analyzer->ShowDEdge->setChecked(true);
    if (!asTiff) {
        m_body->saveDataCfg->setSaveAsText();
        m_body->saveDataCfg->setSaveTextAsValValVal();
        m_body->saveDataCfg->setSaveTextAsSSV();
    }
    const MessageCapture quiet;
    QSignalSpy messages(m_body->statusBar(), &QStatusBar::messageChanged);
    exec(command + " " + m_dir.filePath("map.tif"));
    m_body->saveDataCfg->setSaveTextAsXYVal();

    const QString file = m_dir.filePath(asTiff ? "map-0.tif" : "map-0.dat");
    QVERIFY(QFile::exists(file));
    const int held = columns * 12;
    QStringList told;
    if (held < 240)
        told << QStringLiteral("Saved %1 of 240 windows with values; the other %2 hold none (not computed, no "
                               "result, or off the images) and are written as 0: %3")
                    .arg(held)
                    .arg(240 - held)
                    .arg(file);
    QCOMPARE(shownTexts(messages), told);
    if (!asTiff) {
        // The values the map holds, and 0 for the others.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> rows = f.readAll().split('\n').mid(10, 12);
        QCOMPARE(rows.size(), 12);
        for (const QByteArray &row : rows) {
            const QList<QByteArray> values = row.split(' ');
            QCOMPARE(values.size(), 20);
            for (int k = 0; k < 20; ++k)
                QCOMPARE(values[k].toDouble(), k < columns ? 0.5 * (1 + k) : 0.0);
        }
    }
}

void TestBodySave::dataSaveNamesWhatToSelect_data()
{
    QTest::addColumn<QString>("made"); // the map that holds values
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("select"); // what the refusal names; empty: saved
    const QString resElems = QStringLiteral("\u201cShow Res. Elems A.\u201d (analyzer_select_image 6)");
    QTest::newRow("element maps") << "elements" << QStringList() << resElems;
    // The element shown is not the display of the element maps.
    QTest::newRow("element maps, an element shown")
        << "elements" << QStringList{"analyzer_elems_select_show Cu-K"} << resElems;
    QTest::newRow("element maps selected")
        << "elements" << QStringList{"analyzer_elems_select_show Cu-K", "analyzer_select_image 6"} << QString();
    // A word without effect of its own: the panel's display is still another.
    QTest::newRow("sum up") << "sum up" << QStringList{"analyzer_select_main_mode_sumUp"}
                            << QStringLiteral("\u201cSum Up\u201d (analyzer_select_image 10)");
    QTest::newRow("sum up selected") << "sum up" << QStringList{"analyzer_select_image 10"} << QString();
    QTest::newRow("edge map elsewhere")
        << "edge" << QStringList{"analyzer_select_image 7"}
        << QStringLiteral("\u201cShow dEge Map\u201d (analyzer_select_image 4)");
}

void TestBodySave::dataSaveNamesWhatToSelect()
{
    QFETCH(QString, made);
    QFETCH(QStringList, steps);
    QFETCH(QString, select);
    Analyzer &a = *m_body->analyzer;
    a.ShowDEdge->setChecked(true);
    QList<Analyzed2DRes *> filled;
    if (made == u"elements") {
        a.setTargetElements(QStringLiteral("Cu"));
        QCOMPARE(a.elems().size(), 1);
        filled = a.elems().first()->resMaps;
        filled << &a.elemsCorMap << &a.elemsCorThMap;
    } else if (made == u"sum up") {
        filled << &a.sumUpMap;
    } else {
        filled << &a.dEdgeMap;
    }
    for (Analyzed2DRes *map : filled)
        mapfixtures::columnMap(*map, 100, 60);
    m_body->saveDataCfg->setSaveAsText();
    for (const QString &step : steps)
        exec(step);
    m_body->batchCtrl->clearLog();
    const MessageCapture quiet;
    QSignalSpy messages(m_body->statusBar(), &QStatusBar::messageChanged);
    exec("save_data " + m_dir.filePath("map.dat"));

    const QString file = m_dir.filePath("map-0.dat");
    QCOMPARE(QFile::exists(file), select.isEmpty());
    QCOMPARE(shownTexts(messages),
             select.isEmpty() ? QStringList()
                              : QStringList{QStringLiteral("Could not save (there is no result map; select %1): %2")
                                                .arg(select, file)});
    for (Analyzed2DRes *map : filled)
        map->clear();
    a.setTargetElements(QString());
}

void TestBodySave::spectrumBlockToPeers()
{
    loadStacks();
    m_body->curX = 12;
    m_body->curY = 3;
    m_body->useStars = true;
    m_body->sendXafsDataToStars("8900 0.5\n");
    QCOMPARE(m_fixture.remote.client->sent.size(), 1);
    const QByteArray block = m_fixture.remote.client->sent.first();
    QVERIFY(block.startsWith("# I1      : /data/i1_0.tif\n# I0      : /data/i0_0.tif\n# Point x : 12\n"));
    QVERIFY(block.endsWith("\n8900 0.5\n---\n"));
    QCOMPARE(events(), QStringList{"SendXafsData " + QString::fromUtf8(block).replace('\n', '|')});
}

void TestBodySave::spectrumBlockWithoutStars()
{
    m_body->useStars = false;
    m_body->sendXafsDataToStars("x\n");
    m_body->useStars = true;
    QVERIFY(events().isEmpty());
    QCOMPARE(m_fixture.remote.client->sent.size(), 1);
    QVERIFY(m_fixture.remote.client->sent.first().startsWith("# I1      : --\n# I0      : --\n"));
}

void TestBodySave::savedXafsDataEvent()
{
    m_body->savedXafsData("/data/s");
    QCOMPARE(events(), QStringList{"SavedXafsData /data/s"});
}

void TestBodySave::flatDarkWithoutImage()
{
    m_body->saveFlatDark();
    QVERIFY(!QFile::exists(m_dir.filePath("flat.dat")));
    QVERIFY(!QFile::exists(m_dir.filePath("dark.dat")));
}

void TestBodySave::flatDark()
{
    m_body->imageW = 7;
    m_body->imageH = 5;
    m_body->saveFlatDark();
    for (auto [name, v] : {std::pair{"flat.dat", 1.0}, std::pair{"dark.dat", 0.0}}) {
        TiffData back;
        QVERIFY(back.readTiff(m_dir.filePath(name)));
        QCOMPARE(back.width, 7);
        QCOMPARE(back.height, 5);
        QCOMPARE(back.value(0, 0), v);
        QCOMPARE(back.value(6, 4), v);
    }
}

void TestBodySave::sumUpWithoutImages()
{
    m_body->doSumUp();
    QCOMPARE(m_body->analyzer->sumUpMap.width(), 0);
    QVERIFY(!QFile::exists(m_dir.filePath("sumUpImg.png")));
}

void TestBodySave::sumUp()
{
    loadStacks();
    m_body->dispA->setSelectedArea(0, 0, 100, 60);
    m_body->aHWidth_->setText("2");
    m_body->aVWidth_->setText("2");
    SumUpCtrl *ctrl = m_body->analyzer->SumUpC;
    ctrl->ranges = {{1, 3}, {-4, 1}};
    m_body->doSumUp();
    ctrl->ranges.clear();
    const Analyzed2DRes *map = &m_body->analyzer->sumUpMap;
    // Window (2, 2): 25 pixels of 104 + 10 k for frames 0, 1 and 2.
    QCOMPARE(map->valueAt(2, 2), 25.0 * (104 + 114 + 124));
    QCOMPARE(map->valueAt(0, 4), map->valueAt(2, 2));
    QVERIFY(QFile::exists(m_dir.filePath("sumUpImg.png")));
}

void TestBodySave::sumUpWithoutRangeIsRefused()
{
    loadStacks();
    selectAllWith(2, 0);
    SumUpCtrl *ctrl = m_body->analyzer->SumUpC;
    ctrl->ranges = {{0, 1}};
    m_body->doSumUp();
    const QString picture = m_dir.filePath("sumUpImg.png");
    const QByteArray summed = contents(picture);
    QVERIFY(!summed.isEmpty());

    // "From" and "To" typed, "Add" not pressed.
    ctrl->ranges.clear();
    ctrl->SumUpFrom->setText("0");
    ctrl->SumUpTo->setText("3");
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    m_body->analyzer->AskSumUp->click();
    QCOMPARE(shownTexts(shown), QStringList{"Sum up not made: no range has been added (From, To, then Add)"});
    // The last sum and its picture stay, still a pair.
    QCOMPARE(contents(picture), summed);
    QCOMPARE(m_body->analyzer->sumUpMap.valueAt(2, 2), 25.0 * 104);
    QVERIFY(!m_body->findChild<QProgressDialog *>());
}

void TestBodySave::sumUpOfRangesWithoutImagesIsTold_data()
{
    QTest::addColumn<QList<SumUpRange>>("ranges");
    QTest::addColumn<QStringList>("told"); // the notices, their order as shown
    QTest::addColumn<double>("sum");       // of window (2, 2) afterwards
    QTest::newRow("past the stack") << QList<SumUpRange>{{50, 60}}
                                    << QStringList{"Sum up not made: no range holds an image (50-60; the I1 images "
                                                   "are 0 to 3)"}
                                    << 25.0 * 104;
    QTest::newRow("of no image, and past it") << QList<SumUpRange>{{2, 2}, {-9, 0}}
                                              << QStringList{"Sum up not made: no range holds an image (2-2, -9-0; the "
                                                             "I1 images are 0 to 3)"}
                                              << 25.0 * 104;
    QTest::newRow("one of two past the stack")
        << QList<SumUpRange>{{1, 2}, {4, 8}}
        << QStringList{"Sum up: ranges that hold no image left out: 4-8; the I1 images are 0 to 3"} << 25.0 * 114;
}

// A range that holds no image adds nothing: a sum of such ranges alone is
// refused (the last sum and its picture stay), and one beside others is told.
void TestBodySave::sumUpOfRangesWithoutImagesIsTold()
{
    QFETCH(QList<SumUpRange>, ranges);
    QFETCH(QStringList, told);
    QFETCH(double, sum);
    loadStacks();
    selectAllWith(2, 0);
    SumUpCtrl *ctrl = m_body->analyzer->SumUpC;
    ctrl->ranges = {{0, 1}};
    m_body->doSumUp();
    const QString picture = m_dir.filePath("sumUpImg.png");
    const QByteArray summed = contents(picture);
    QVERIFY(!summed.isEmpty());

    ctrl->ranges = ranges;
    m_body->statusBar()->clearMessage();
    m_body->doSumUp();
    ctrl->ranges.clear();
    const QStringList shown = m_body->statusBar()->currentMessage().split(QStringLiteral(" | "));
    QCOMPARE(shown.mid(0, told.size()), told);
    QCOMPARE(m_body->analyzer->sumUpMap.valueAt(2, 2), sum);
    // Refused: the last picture stays, still the pair of the last map.
    if (sum == 25.0 * 104)
        QCOMPARE(contents(picture), summed);
}

void TestBodySave::sumUpWith(const std::function<void(QProgressDialog &)> &during)
{
    bool ran = false;
    QTimer::singleShot(0, m_body, [&] {
        auto *dialog = m_body->findChild<QProgressDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->labelText(), QStringLiteral("Sum up"));
        during(*dialog);
        ran = true;
    });
    m_body->doSumUp();
    QVERIFY(ran);
    // The dialog went with the pass.
    QVERIFY(!m_body->findChild<QProgressDialog *>());
}

void TestBodySave::sumUpPass_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("done") << false;
    QTest::newRow("cancelled") << true;
}

void TestBodySave::sumUpPass()
{
    QFETCH(bool, cancel);
    loadStacks();
    selectAllWith(2, 0);
    SumUpCtrl *ctrl = m_body->analyzer->SumUpC;
    ctrl->ranges = {{0, 1}};
    m_body->doSumUp();
    const QString picture = m_dir.filePath("sumUpImg.png");
    QVERIFY(fixtures::writeFile(picture, "earlier"));

    ctrl->ranges = {{0, 4}};
    sumUpWith([cancel](QProgressDialog &dialog) {
        if (cancel)
            dialog.cancel();
    });
    const Analyzed2DRes &map = m_body->analyzer->sumUpMap;
    // Window (2, 2): 25 pixels of 104 + 10 k for the frames summed.
    const double first = 25.0 * 104;
    const double all = 25.0 * (104 + 114 + 124 + 134);
    QCOMPARE(map.valueAt(2, 2), cancel ? first : all);
    // The picture is kept whole, or replaced whole.
    if (cancel)
        QCOMPARE(contents(picture), "earlier");
    else
        QCOMPARE(QImage(picture).size(), QSize(100, 60));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"sumUpImg.png"});
}

void TestBodySave::commandDuringSumUpCompletesOnce()
{
    loadStacks();
    selectAllWith(2, 0);
    m_body->analyzer->SumUpC->ranges = {{0, 2}};
    QSignalSpy done(m_body, &Body::finishBatchExec);
    // The images the pass reads are cleared under it.
    sumUpWith([this](QProgressDialog &) { exec("clear_I1_files"); });
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.at(0).at(0).toInt(), int(CLEAR_I1_FILES));
    QVERIFY(m_body->i1Images.isEmpty());
    // Summed over the images it started with.
    QCOMPARE(m_body->analyzer->sumUpMap.valueAt(2, 2), 25.0 * (104 + 114));
    QVERIFY(QFile::exists(m_dir.filePath("sumUpImg.png")));
}

void TestBodySave::secondSumUpWhileOneRuns()
{
    loadStacks();
    selectAllWith(2, 0);
    SumUpCtrl *ctrl = m_body->analyzer->SumUpC;
    ctrl->ranges = {{0, 1}};
    // The panel is a window of its own: the pass's dialog does not block it.
    sumUpWith([&](QProgressDialog &) {
        ctrl->ranges = {{0, 4}};
        m_body->analyzer->AskSumUp->click();
    });
    QVERIFY(m_body->statusBar()->currentMessage().contains(QStringLiteral("sum-up is already running")));
    // The one that ran is the one asked first.
    QCOMPARE(m_body->analyzer->sumUpMap.valueAt(2, 2), 25.0 * 104);
}

void TestBodySave::eachSpectrumFile_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<QByteArray>("firstLine");
    QTest::newRow("normalised") << "SaveAsNormalizedXAFS" << QByteArray("# Vendrakola Save Normalized Xafs Spectra 1.0")
                                << QByteArray("2 2 0 8900 ");
    QTest::newRow("raw absorption") << "SaveAsRawXAFS" << QByteArray("# Vendrakola Save Raw Xafs Spectra 1.0")
                                    << QByteArray("2 2 0 8900 2.26336 ");
    QTest::newRow("raw intensity") << "SaveAsRaw" << QByteArray("# Vendrakola Save Raw Spectra 1.0")
                                   << QByteArray("2 2 8900 104 8950 114 9000 124 9050 134");
}

void TestBodySave::eachSpectrumFile()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, title);
    QFETCH(QByteArray, firstLine);
    loadStacks();
    selectAllWith(2, 0);
    m_body->findChild<QRadioButton *>(button)->setChecked(true);
    m_body->saveEachSpectrum(m_dir.filePath("spectra.txt"));
    m_body->SaveAsNormalizedXAFS->setChecked(true);
    QVERIFY(!QFile::exists(m_dir.filePath("spectra.txt")));
    QFile f(m_dir.filePath("spectra.dat"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = f.readAll().split('\n');
    lines.removeLast();
    QCOMPARE(lines.size(), 7 + 240);
    QCOMPARE(lines[0], title);
    QCOMPARE(lines[1], "# X-Range (x0, x1), steps : 0 100 20");
    QCOMPARE(lines[2], "# Y-Range (y0, y1), steps : 0 60 12");
    QVERIFY2(lines[7].startsWith(firstLine), lines[7].constData());
    QVERIFY(lines[8].startsWith("7 2 "));
}

void TestBodySave::eachSpectrumWithoutImages()
{
    m_body->saveEachSpectrum(m_dir.filePath("spectra.dat"));
    QVERIFY(!QFile::exists(m_dir.filePath("spectra.dat")));
}

// What can reach the window while a long pass lets events run.
enum class Meanwhile { LoadArrives, StacksCleared, NewLoad, ShiftMapCleared };
Q_DECLARE_METATYPE(Meanwhile)

void TestBodySave::eachSpectrumFileIsOneState_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<Meanwhile>("meanwhile");
    for (const char *button : {"SaveAsNormalizedXAFS", "SaveAsRawXAFS", "SaveAsRaw"}) {
        QTest::addRow("%s, a load arrives", button) << button << Meanwhile::LoadArrives;
        QTest::addRow("%s, stacks cleared", button) << button << Meanwhile::StacksCleared;
        QTest::addRow("%s, a new load", button) << button << Meanwhile::NewLoad;
    }
    // The raw intensity file has no shifts.
    QTest::newRow("SaveAsNormalizedXAFS, shift map cleared") << "SaveAsNormalizedXAFS" << Meanwhile::ShiftMapCleared;
    QTest::newRow("SaveAsRawXAFS, shift map cleared") << "SaveAsRawXAFS" << Meanwhile::ShiftMapCleared;
}

void TestBodySave::eachSpectrumFileIsOneState()
{
    QFETCH(QString, button);
    QFETCH(Meanwhile, meanwhile);
    loadStacks();
    AnalyzeCond c;
    c.setArea(100, 60, 0, 0, QRectF(0, 0, 100, 60), -1, -1);
    m_body->eShiftMap.setAnalyzeCond(c);
    do {
        m_body->eShiftMap.setData(c.cx, c.cy, 0, 0, 0.25 + 0.01 * c.cx);
    } while (c.next());
    m_body->eShiftMap.genImg();
    // One spectrum per pixel: the file is written in several batches of rows,
    // with events let through between them.
    selectAllWith(0, 1);
    m_body->findChild<QRadioButton *>(button)->setChecked(true);
    m_body->saveEachSpectrum(m_dir.filePath("alone.dat"));

    bool happened = false;
    QTimer::singleShot(0, m_body, [&] {
        const auto arrive = [this](int frame, int frames) {
            const auto f = [frame](int x, int y) { return 200 + 3 * x + y + 7 * frame; };
            const quint64 s1 = m_body->i1Requests.add(0);
            const quint64 s0 = m_body->i0Requests.add(0);
            m_body->loadedI1(newImage(100, 60, 9100 + 50 * frame, f), frame, frames, false, s1);
            m_body->loadedI0(newImage(100, 60, 9100 + 50 * frame, [](int, int) { return 900; }), frame, frames, false,
                             s0);
            m_body->finishedLoadI1Files();
            m_body->finishedLoadI0Files();
        };
        switch (meanwhile) {
        case Meanwhile::LoadArrives:
            arrive(4, 5);
            break;
        case Meanwhile::StacksCleared:
            m_body->clearI1Files();
            m_body->clearI0Files();
            break;
        case Meanwhile::NewLoad:
            m_body->clearI1Files();
            m_body->clearI0Files();
            arrive(0, 1);
            break;
        case Meanwhile::ShiftMapCleared:
            m_body->clearShiftMap();
            break;
        }
        happened = true;
    });
    m_body->saveEachSpectrum(m_dir.filePath("spectra.dat"));
    m_body->SaveAsNormalizedXAFS->setChecked(true);
    QVERIFY(happened);

    const QByteArray alone = contents(m_dir.filePath("alone.dat"));
    QCOMPARE(alone.count('\n'), 7 + 6000);
    QCOMPARE(contents(m_dir.filePath("spectra.dat")).split('\n'), alone.split('\n'));
}

// A command refused while the per-pixel spectra are written is an action of
// its own: its notice is shown at once, not when the save ends.
void TestBodySave::noticeDuringLongSaveIsShownAtOnce()
{
    loadStacks();
    selectAllWith(0, 1);
    const MessageCapture quiet;
    QString shownMeanwhile;
    QTimer::singleShot(0, m_body, [&] {
        exec("analyzer_elems_roi Zz 1 2");
        shownMeanwhile = m_body->statusBar()->currentMessage();
    });
    m_body->saveEachSpectrum(m_dir.filePath("s.dat"));
    QVERIFY2(shownMeanwhile.startsWith(QStringLiteral("analyzer_elems_roi: no element row Zz")),
             qPrintable(shownMeanwhile));
    QVERIFY(QFile::exists(m_dir.filePath("s.dat")));
}

void TestBodySave::prepareSave(const QString &kind)
{
    if (kind != u"spectraNoImage") {
        loadStacks();
        m_body->dispA->setData(m_body->i1Images.first());
        m_body->dispA->setSelectedArea(0, 0, 100, 60);
        m_body->aHWidth_->setText("2");
        m_body->aVWidth_->setText("2");
        m_body->analyzer->SumUpC->ranges = {{0, 2}};
        // The view has painted once, so there is a screen picture to save.
        m_body->lastPaintSize = QSize(100, 60);
    }
    mapfixtures::columnMap(m_body->analyzer->dMutMap, 100, 60);
    m_body->analyzer->ShowDMuT->setChecked(true);
    // The columns 0 to 19 inside the TIFF's scale: nothing clipped to tell.
    m_body->saveDataCfg->setSaveTiffScaleMax(19);
    if (kind == u"dataText")
        m_body->saveDataCfg->setSaveAsText();
    if (kind == u"spectraFew") {
        m_body->aHWidth_->setText("20");
        m_body->aVWidth_->setText("20");
    }
}

void TestBodySave::runSave(const QString &kind, bool byCommand, const QString &name)
{
    if (byCommand) {
        const QHash<QString, QString> lines{{"image", "save_image %1"},     {"imageWNum", "save_image_w_num %1 7"},
                                            {"data", "save_data %1"},       {"dataText", "save_data %1"},
                                            {"dataTiff", "save_data_as_tiff %1"}};
        QVERIFY(lines.contains(kind));
        exec(lines.value(kind).arg(name));
    } else if (kind == u"image") {
        emit m_body->imageSaveDialog->fileSelected(name);
    } else if (kind == u"data" || kind == u"dataText") {
        emit m_body->dataSaveDialog->fileSelected(name);
    } else if (kind.startsWith(u"spectra")) {
        emit m_body->spectraSaveDialog->fileSelected(name);
    } else if (kind == u"spectrumWindow") {
        emit m_body->spektrane->saveDialog()->fileSelected(name);
    } else if (kind == u"screen") {
        m_body->saveScreenAs(name);
    } else if (kind == u"flatDark") {
        m_body->SaveFlatDark->click();
    } else if (kind == u"sumUp") {
        emit m_body->analyzer->askSumUp();
    } else if (kind == u"darkCheck") {
        emit m_body->analyzer2->askedDarkCheck();
    } else {
        QFAIL("no such save");
    }
}

void TestBodySave::failedSaveIsToldOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("byCommand");
    QTest::addColumn<QString>("given");       // the name chosen, under the test folder
    QTest::addColumn<QStringList>("blockers"); // folders standing where fixed-name files go
    QTest::addColumn<QStringList>("unsaved");  // the files the notice names
    // The notice, %1 the test folder: a set's files by their names, the
    // folder once, and its member in the way with what stood there.
    QTest::addColumn<QString>("notice");

    const QStringList none;
    const QStringList view{"missing/v.png", "missing/v-cBar.png", "missing/v.info"};
    const QStringList tiff{"missing/map-0.tif", "missing/map-0--cBar.tif"};
    const QString noFolder = QStringLiteral(" cannot be written: No such file or directory");
    for (const bool byCommand : {false, true}) {
        const char *by = byCommand ? "by command" : "by the user";
        const auto row = [&](const char *what, const QString &kind, const QString &given,
                             const QStringList &blockers, const QStringList &unsaved, const QString &notice) {
            QTest::addRow("%s %s", what, by) << kind << byCommand << given << blockers << unsaved << notice;
        };
        // A folder that does not exist.
        row("view picture", "image", "missing/v.png", none, view,
            "Could not save 3 files (v.png" + noFolder + "): v.png, v-cBar.png, v.info in %1/missing");
        row("map as TIFF", "data", "missing/map.tif", none, tiff,
            "Could not save 2 files (map-0.tif" + noFolder + "): map-0.tif, map-0--cBar.tif in %1/missing");
        row("map as text", "dataText", "missing/map.tif", none, {"missing/map-0.dat"},
            "Could not save (map-0.dat" + noFolder + "): %1/missing/map-0.dat");
        // Saved: nothing to tell.
        row("view picture saved", "image", "v.png", none, none, "");
        row("map saved", "data", "map.tif", none, none, "");
    }
    const auto command = [](const char *what, const QString &kind, const QString &given, const QStringList &unsaved,
                            const QString &notice) {
        QTest::addRow("%s by command", what) << kind << true << given << QStringList() << unsaved << notice;
    };
    command("view picture with number", "imageWNum", "missing/v.png",
            {"missing/v-7.png", "missing/v-7-cBar.png", "missing/v-7.info"},
            "Could not save 3 files (v-7.png" + noFolder + "): v-7.png, v-7-cBar.png, v-7.info in %1/missing");
    command("map TIFF alone", "dataTiff", "missing/map.tif", {"missing/map-0.tif"},
            "Could not save (map-0.tif" + noFolder + "): %1/missing/map-0.tif");
    const auto user = [](const char *what, const QString &kind, const QString &given, const QStringList &blockers,
                         const QStringList &unsaved, const QString &notice) {
        QTest::addRow("%s by the user", what) << kind << false << given << blockers << unsaved << notice;
    };
    user("per-pixel spectra", "spectra", "missing/s.txt", none, {"missing/s.dat"},
         "Could not save (s.dat" + noFolder + "): %1/missing/s.dat");
    user("per-pixel spectra without images", "spectraNoImage", "s.txt", none, {"s.dat"},
         "Could not save (no I1 image): %1/s.dat");
    user("flat and dark", "flatDark", QString(), {"flat.dat", "dark.dat"}, {"flat.dat", "dark.dat"},
         "Could not save 2 files (flat.dat is a folder): flat.dat, dark.dat in %1");
    user("flat and dark, the dark image in the way", "flatDark", QString(), {"dark.dat"}, {"flat.dat", "dark.dat"},
         "Could not save 2 files (dark.dat is a folder): flat.dat, dark.dat in %1");
    user("sum-up picture", "sumUp", QString(), {"sumUpImg.png"}, {"sumUpImg.png"},
         "Could not save (sumUpImg.png is a folder): %1/sumUpImg.png");
    user("screen picture", "screen", "s.png", {"s.png"}, {"s.png"}, "Could not save (s.png is a folder): %1/s.png");
    user("dark check", "darkCheck", QString(), {"dark-hg-all.dat"}, {"dark-hg-all.dat"},
         "Could not save (dark-hg-all.dat is a folder): %1/dark-hg-all.dat");
}

void TestBodySave::failedSaveIsToldOnce()
{
    QFETCH(QString, kind);
    QFETCH(bool, byCommand);
    QFETCH(QString, given);
    QFETCH(QStringList, blockers);
    QFETCH(QStringList, unsaved);
    QFETCH(QString, notice);
    prepareSave(kind);
    for (const QString &b : blockers)
        QVERIFY(QDir(m_dir.path()).mkdir(b));
    const QString name = m_dir.filePath(given);

    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    runSave(kind, byCommand, name);
    if (QTest::currentTestFailed())
        return;

    const QString log = m_body->batchCtrl->BatchLogs->toPlainText();
    if (unsaved.isEmpty()) {
        QCOMPARE(shownTexts(shown), QStringList());
        QCOMPARE(log, QString());
        return;
    }
    QStringList paths;
    for (const QString &f : unsaved)
        paths << m_dir.filePath(f);
    // One notice naming every file, where the one who asked looks.
    const QString expected = notice.arg(m_dir.path());
    QCOMPARE(shownTexts(shown), QStringList{expected});
    QCOMPARE(log, byCommand ? "Err: " + expected + "\n" : QString());
    for (const QString &path : std::as_const(paths)) {
        QVERIFY(QFileInfo(path).isDir() || !QFile::exists(path));
        for (const QString &e : events())
            QVERIFY2(!e.contains(path), qPrintable(e));
    }
}

void TestBodySave::spectrumWindowSaveIsTold_data()
{
    QTest::addColumn<bool>("ofAnalyzer"); // the analysis panel's spectrum view, else the spectrum window
    QTest::addColumn<bool>("byCommand");
    QTest::newRow("spectrum window by the user") << false << false;
    QTest::newRow("spectrum window by command") << false << true;
    QTest::newRow("analysis panel's view by the user") << true << false;
}

void TestBodySave::spectrumWindowSaveIsTold()
{
    QFETCH(bool, ofAnalyzer);
    QFETCH(bool, byCommand);
    Spektrane *view = ofAnalyzer ? m_body->analyzer->spektrane() : m_body->spektrane;
    // The view has painted once, so the screen picture is there to save.
    m_body->lastPaintSize = QSize(8, 8);
    view->currentPosition(1, 2, 3, 4);
    const QString name = m_dir.filePath("missing/sp.dat");
    const MessageCapture quiet;
    QSignalSpy screen(view, &Spektrane::saveScreenAs);
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    if (byCommand)
        exec("save_spectra " + name);
    else
        emit view->saveDialog()->fileSelected(name);
    const QString stem = QStringLiteral("sp-1-2-3x4");
    // The spectra and the screen picture of where they were taken are one
    // save, told once: by their names, the folder once, and why.
    QCOMPARE(screen.count(), 0);
    QStringList files{stem + "-T.dat", stem + "-std.dat"};
    for (qsizetype i = 2; i < view->allSpectra().size(); ++i)
        files << stem + QStringLiteral("-other%1.dat").arg(i - 2);
    files << stem + ".png";
    // Counted, and the first five named.
    const QString named = files.size() <= 5 ? files.join(", ") : files.first(5).join(", ") + ", …";
    const QString expected = QStringLiteral("Could not save %1 files (").arg(files.size()) + files.first()
                             + " cannot be written: No such file or directory): " + named + " in "
                             + m_dir.filePath("missing");
    QCOMPARE(shownTexts(shown), QStringList{expected});
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), byCommand ? "Err: " + expected + "\n" : QString());
    QVERIFY(events().isEmpty());
}

void TestBodySave::spectrumWindowSetHoldsItsPicture_data()
{
    QTest::addColumn<bool>("ofAnalyzer");  // the analysis panel's spectrum view, else the spectrum window
    QTest::addColumn<int>("nameLength");   // of the name chosen, before its ".dat"
    QTest::addColumn<QString>("blocked");  // the end of the file a folder stands at; empty: none
    QTest::addColumn<QString>("why");      // the end of the notice: the member in the way and why
    QTest::newRow("a folder where the standard goes") << false << 2 << "-std.dat" << "-std.dat is a folder";
    // A file name takes at most 255 bytes: the picture's fits, and the
    // target's, but not the standard's, or a reference's. The target is
    // written aside first under a name longer still, which the system
    // refuses: the notice names it.
    const QString tooLong = QStringLiteral(" cannot be written: File name too long");
    QTest::newRow("a name too long for the standard") << false << 240 << "" << "-T.dat" + tooLong;
    QTest::newRow("a name too long for a reference") << true << 237 << "" << "-T.dat" + tooLong;
}

// Save in a spectrum view that cannot write all its spectra: the picture of
// the view saved with them stays as the older save left it, with the
// spectra, and all are told in one notice.
void TestBodySave::spectrumWindowSetHoldsItsPicture()
{
    QFETCH(bool, ofAnalyzer);
    QFETCH(int, nameLength);
    QFETCH(QString, blocked);
    QFETCH(QString, why);
    Spektrane *view = ofAnalyzer ? m_body->analyzer->spektrane() : m_body->spektrane;
    m_body->lastPaintSize = QSize(8, 8);
    view->currentPosition(1, 2, 3, 4);
    const QString base = QString(nameLength, u'n') + "-1-2-3x4";
    QStringList set{base + "-T.dat", base + "-std.dat"};
    for (qsizetype i = 2; i < view->allSpectra().size(); ++i)
        set << base + QStringLiteral("-other%1.dat").arg(i - 2);
    set << base + ".png";
    // An earlier save's files, where their names fit.
    QStringList olds;
    for (const QString &f : std::as_const(set)) {
        if (f.toUtf8().size() <= 255 && (blocked.isEmpty() || !f.endsWith(blocked)))
            olds << f;
    }
    QVERIFY(olds.contains(base + ".png"));
    QVERIFY(olds.size() < set.size());
    const OldFiles old(m_dir.path(), olds);
    QVERIFY(old.written());
    if (!blocked.isEmpty())
        QVERIFY(QDir(m_dir.path()).mkdir(base + blocked));

    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    emit view->saveDialog()->fileSelected(m_dir.filePath(QString(nameLength, u'n') + ".dat"));
    QCOMPARE(old.changed(), QStringList());
    QCOMPARE(old.strays(), QStringList());
    const QStringList told = shownTexts(shown);
    QCOMPARE(told.size(), 1);
    // Their count, the member in the way and why, then the files: the
    // picture named last, where the names are short enough to be shown in
    // full.
    const QString start = QStringLiteral("Could not save %1 files (").arg(set.size()) + base + why + "): ";
    QVERIFY2(told.first().startsWith(start), qPrintable(told.first()));
    if (set.size() <= 5 && nameLength < 100)
        QVERIFY2(told.first().endsWith(base + ".png in " + m_dir.path()), qPrintable(told.first()));
    QVERIFY(events().isEmpty());

    // Where all fit, all are replaced, the picture with them, and announced.
    if (!blocked.isEmpty()) {
        QVERIFY(QDir(m_dir.path()).rmdir(base + blocked));
        emit view->saveDialog()->fileSelected(m_dir.filePath(QString(nameLength, u'n') + ".dat"));
        QCOMPARE(old.unchanged(), QStringList());
        QCOMPARE(events(), QStringList({"SavedXafsData " + m_dir.filePath(base + "-T.dat"),
                                        "SavedScreen " + m_dir.filePath(base + ".png")}));
    }
}

void TestBodySave::dataBarTakesTheMapsSuffix_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("bar"); // the colour bar beside the map data1-0.tif
    QTest::addColumn<bool>("byCommand");
    QTest::newRow("no suffix") << "data1" << "data1-0--cBar.tif" << false;
    QTest::newRow("no suffix by command") << "data1" << "data1-0--cBar.tif" << true;
    QTest::newRow("a suffix of no picture") << "data1.dat" << "data1-0--cBar.tif" << false;
    QTest::newRow("a picture's suffix") << "data1.png" << "data1-0--cBar.png" << false;
    QTest::newRow("the map's suffix") << "data1.tif" << "data1-0--cBar.tif" << false;
}

// Save Data as TIFF under a name whose suffix names no picture: the colour
// bar takes the map's suffix, so that both are written, and nothing is told.
void TestBodySave::dataBarTakesTheMapsSuffix()
{
    QFETCH(QString, given);
    QFETCH(QString, bar);
    QFETCH(bool, byCommand);
    showDMutMap([](int x, int) { return x / 2.0; });
    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    if (byCommand)
        exec("save_data " + m_dir.filePath(given));
    else
        emit m_body->dataSaveDialog->fileSelected(m_dir.filePath(given));
    TiffData back;
    QVERIFY(back.readTiff(m_dir.filePath("data1-0.tif")));
    QCOMPARE(back.width, 20);
    QCOMPARE(filesUnder(m_dir.path()), QStringList({bar, "data1-0.tif"}));
    QVERIFY(QFileInfo(m_dir.filePath(bar)).size() > 0);
    if (bar.endsWith(u".png"))
        QCOMPARE(QImage(m_dir.filePath(bar)).size(), QSize(20, 600));
    QCOMPARE(shownTexts(shown), QStringList());
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), QString());
}

// The map and its colour bar are written together or not at all: a folder
// where the bar goes keeps the older map.
void TestBodySave::dataIsNotSavedWithoutItsBar()
{
    showDMutMap([](int x, int) { return x / 2.0; });
    const OldFiles old(m_dir.path(), {"data1-0.tif"});
    QVERIFY(old.written());
    QVERIFY(QDir(m_dir.path()).mkdir("data1-0--cBar.tif"));
    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    exec("save_data " + m_dir.filePath("data1"));
    QCOMPARE(old.changed(), QStringList());
    QCOMPARE(old.strays(), QStringList());
    const QString notice =
        "Could not save 2 files (data1-0--cBar.tif is a folder): data1-0.tif, data1-0--cBar.tif in " + m_dir.path();
    QCOMPARE(shownTexts(shown), QStringList{notice});
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), "Err: " + notice + "\n");
}

// The pictures of the reference maps are one set: a folder where one goes
// keeps every older picture.
void TestBodySave::allImagesAreOneSet()
{
    QFile spectrum(m_dir.filePath("ref.dat"));
    QVERIFY(spectrum.open(QIODevice::WriteOnly));
    spectrum.write("8900 0.1\n8950 0.2\n9000 1.1\n9050 1.2\n");
    spectrum.close();
    Analyzer *a = m_body->analyzer;
    for (qsizetype row = 2; row < a->lcfRefs().size(); ++row)
        a->lcfRefs()[row]->XFS->setUse(false);
    exec("analyzer_set_LCF_std 0 1 0 " + spectrum.fileName());
    exec("analyzer_set_LCF_std 1 1 0 " + spectrum.fileName());
    QVERIFY(a->lcfRefs()[0]->takesPart() && a->lcfRefs()[1]->takesPart());
    for (int row = 0; row < 2; ++row)
        for (int type = 0; type < 2; ++type)
            mapfixtures::pixelMap(*a->refResultMap(row, type), 6, 4, [row](int x, int) { return x + row; });
    const OldFiles old(m_dir.path(), {"all-0-0.png", "all-1-0.png", "all-0-1.png"});
    QVERIFY(old.written());
    QVERIFY(QDir(m_dir.path()).mkdir("all-1-1.png"));
    const MessageCapture quiet;
    m_body->batchCtrl->clearLog();
    exec("save_all_images " + m_dir.filePath("all.png"));
    QCOMPARE(old.changed(), QStringList());
    QCOMPARE(errLines(*m_body),
             QStringList{"Err: Could not save 4 files (all-1-1.png is a folder): all-0-0.png, all-1-0.png, "
                         "all-0-1.png, all-1-1.png in " + m_dir.path()});

    QVERIFY(QDir(m_dir.path()).rmdir("all-1-1.png"));
    m_body->batchCtrl->clearLog();
    exec("save_all_images " + m_dir.filePath("all.png"));
    QCOMPARE(old.unchanged(), QStringList());
    QCOMPARE(QImage(m_dir.filePath("all-1-1.png")).size(), QSize(6, 4));
    QCOMPARE(errLines(*m_body), QStringList());
    for (int row = 0; row < 2; ++row)
        a->lcfRefs()[row]->XFS->clear();
    for (qsizetype row = 2; row < a->lcfRefs().size(); ++row)
        a->lcfRefs()[row]->XFS->setUse(true);
}

void TestBodySave::allImagesWithoutMapsAreTold_data()
{
    QTest::addColumn<bool>("byCommand");
    QTest::newRow("by command") << true;
    QTest::newRow("called") << false;
}

// No reference row takes part, so none has a map: nothing is written, and
// that is told.
void TestBodySave::allImagesWithoutMapsAreTold()
{
    QFETCH(bool, byCommand);
    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    if (byCommand)
        exec("save_all_images " + m_dir.filePath("all.png"));
    else
        m_body->saveAllImages(m_dir.filePath("all.png"));
    QCOMPARE(filesUnder(m_dir.path()), QStringList());
    const QString notice =
        "Could not save the LCF reference maps (no reference that takes part has a map): " + m_dir.filePath("all.png");
    QCOMPARE(shownTexts(shown), QStringList{notice});
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), byCommand ? "Err: " + notice + "\n" : QString());
}

void TestBodySave::fixedNamesAreToldWithTheirFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("notice"); // %1: the working folder
    QTest::newRow("flat and dark") << "flatDark" << "Save Flat Dark: flat.dat, dark.dat written in %1";
    QTest::newRow("sum-up picture") << "sumUp" << "Sum up: sumUpImg.png written in %1";
    QTest::newRow("dark check") << "darkCheck"
                                << "Dark check: dark-hg-all.dat, dark-allDarkPoints.dat, dark-allDarkPointNums.dat, "
                                   "dark-allDarkPoints-onlyInPs1.dat, dark-allDarkPoints-onlyInErrPs.dat written in %1";
    QTest::newRow("feature-value pictures") << "fvPictures" << "FV pictures: fvMap.png, fvHMap.png written in %1";
}

// What goes under fixed names into the working folder is named with the
// folder, where the user looks.
void TestBodySave::fixedNamesAreToldWithTheirFolder()
{
    QFETCH(QString, kind);
    QFETCH(QString, notice);
    prepareSave(QStringLiteral("image"));
    // Every pixel above it in every image: all the dark check's files.
    m_body->analyzer2->DarkTh->setText("50");
    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    if (kind == u"fvPictures") {
        m_body->analyzer->fvStats.add(FeatureValue{1, 9000, 9004});
        m_body->analyzer->fvView()->reDraw_->click();
        m_body->analyzer->fvStats.reset();
    } else {
        runSave(kind, false, QString());
    }
    m_body->analyzer2->DarkTh->setText("20000");
    const QString folder = QDir::current().absolutePath();
    QCOMPARE(shownTexts(shown), QStringList{notice.arg(folder)});
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), QString());
}

// Writes stop at this size, well inside every file of the saves below.
constexpr qint64 sizeLimit = 64;

void TestBodySave::saveFailingHalfWayKeepsOldFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("given"); // the name chosen, in the test folder
    QTest::newRow("view picture, colour bar and information") << "image" << "v.png";
    QTest::newRow("view picture as TIFF") << "image" << "v.tif";
    QTest::newRow("map as TIFF and colour bar") << "data" << "map.tif";
    QTest::newRow("map as text") << "dataText" << "map.tif";
    QTest::newRow("screen picture") << "screen" << "s.png";
    QTest::newRow("spectrum window's spectra and picture") << "spectrumWindow" << "sp.dat";
    QTest::newRow("per-pixel spectra") << "spectra" << "s.dat";
    // Small enough to stay in the file's buffer until it is put in place.
    QTest::newRow("per-pixel spectra of a few windows") << "spectraFew" << "s.dat";
    QTest::newRow("flat and dark") << "flatDark" << "";
    QTest::newRow("sum-up picture") << "sumUp" << "";
    QTest::newRow("dark check") << "darkCheck" << "";
}

// A disk that fills up during a save: each file that could not be written
// whole keeps the old one under its name, byte for byte, and leaves nothing
// else behind; the save is told as failed and announces nothing.
void TestBodySave::saveFailingHalfWayKeepsOldFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, given);
    prepareSave(kind);
    const QString name = given.isEmpty() ? QString() : m_dir.filePath(given);
    const MessageCapture quiet;

    // A first save with room shows which files the save writes.
    runSave(kind, false, name);
    const QStringList files = filesUnder(m_dir.path());
    QVERIFY(!files.isEmpty());
    for (const QString &f : files)
        QVERIFY2(QFileInfo(m_dir.filePath(f)).size() > sizeLimit, qPrintable(f));
    const OldFiles old(m_dir.path(), files);
    QVERIFY(old.written());
    m_fixture.remote.stars->events.clear();

    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    {
        const FileSizeLimit limit(sizeLimit);
        QVERIFY(limit.active());
        runSave(kind, false, name);
    }
    QCOMPARE(old.changed(), QStringList());
    QCOMPARE(old.strays(), QStringList());
    const QStringList told = shownTexts(shown);
    QVERIFY(!told.isEmpty());
    // The verdict and why first, whether of a file or a set.
    for (const QString &t : told)
        QVERIFY2(t.startsWith("Could not save ") && t.contains(" cannot be written: File too large)"), qPrintable(t));
    // Each file by its path, or by its name with the folder.
    for (const QString &f : files)
        QVERIFY2(told.join('\n').contains(m_dir.filePath(f))
                     || (told.join('\n').contains(f) && told.join('\n').contains(m_dir.path())),
                 qPrintable(f));
    for (const QString &e : events())
        QVERIFY2(!e.startsWith("Saved"), qPrintable(e));

    // With room again, every file is replaced.
    runSave(kind, false, name);
    QCOMPARE(old.unchanged(), QStringList());
    QCOMPARE(old.strays(), QStringList());
}

// A save that writes files which belong together (a picture, its colour bar
// and its information; a map and its colour bar; the spectra of one spot
// and the picture of the view; the flat and the dark image; the dark
// check's files) and fails at one of
// them, on a full disk or under a folder in the way: every file of the older
// set stays as it was, nothing is left aside, and every file is told.
void TestBodySave::setFailingPartWayKeepsOldSet_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("given");   // the name chosen, in the test folder
    QTest::addColumn<QString>("failing"); // the end of the name of the file that fails; empty: the largest
    QTest::newRow("view picture, disk full") << "image" << "v.png" << "";
    QTest::newRow("view picture as TIFF, disk full") << "image" << "v.tif" << "";
    QTest::newRow("view picture, its colour bar") << "image" << "v.png" << "v-cBar.png";
    QTest::newRow("view picture, its information") << "image" << "v.png" << "v.info";
    QTest::newRow("map as TIFF, disk full") << "data" << "map.tif" << "";
    QTest::newRow("map as TIFF, the map") << "data" << "map.tif" << "map-0.tif";
    QTest::newRow("spectrum window, disk full") << "spectrumWindow" << "sp.dat" << "";
    QTest::newRow("spectrum window, the standard") << "spectrumWindow" << "sp.dat" << "-std.dat";
    QTest::newRow("spectrum window, the picture") << "spectrumWindow" << "sp.dat" << ".png";
    QTest::newRow("flat and dark, the dark image") << "flatDark" << "" << "dark.dat";
}

void TestBodySave::setFailingPartWayKeepsOldSet()
{
    QFETCH(QString, kind);
    QFETCH(QString, given);
    QFETCH(QString, failing);
    prepareSave(kind);
    const QString name = given.isEmpty() ? QString() : m_dir.filePath(given);
    const MessageCapture quiet;

    // A first save with room shows the set.
    runSave(kind, false, name);
    QStringList set = filesUnder(m_dir.path());
    QVERIFY2(set.size() > 1, qPrintable(set.join(u' ')));
    const auto size = [this](const QString &f) { return QFileInfo(m_dir.filePath(f)).size(); };
    std::sort(set.begin(), set.end(), [&](const QString &a, const QString &b) { return size(a) > size(b); });
    qint64 limit = 0;
    QString failed;
    if (failing.isEmpty()) {
        // Only the largest outgrows what the disk has room for.
        failed = set.first();
        limit = size(failed) - 1;
        QVERIFY2(size(set.at(1)) < limit, qPrintable(set.at(1)));
    } else {
        for (const QString &f : std::as_const(set)) {
            if (f.endsWith(failing))
                failed = f;
        }
        QVERIFY(QFile::remove(m_dir.filePath(failed)));
        QVERIFY(QDir(m_dir.path()).mkdir(failed));
    }
    QStringList olds = set;
    if (!failing.isEmpty())
        olds.removeOne(failed);
    const OldFiles old(m_dir.path(), olds);
    QVERIFY(old.written());
    m_fixture.remote.stars->events.clear();

    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    {
        std::optional<FileSizeLimit> full;
        if (limit > 0) {
            full.emplace(limit);
            QVERIFY(full->active());
        }
        runSave(kind, false, name);
    }
    QCOMPARE(old.changed(), QStringList());
    QCOMPARE(old.strays(), QStringList());
    // One notice: every file of the set by its name, the folder once, and
    // the member that failed with what stood in its way.
    const QStringList told = shownTexts(shown);
    QCOMPARE(told.size(), 1);
    const QString why = failing.isEmpty() ? " cannot be written: File too large" : " is a folder";
    const QString head = QStringLiteral("Could not save %1 files (").arg(set.size()) + failed + why + "): ";
    QVERIFY2(told.first().startsWith(head), qPrintable(told.first()));
    QVERIFY2(told.first().endsWith(" in " + m_dir.path()), qPrintable(told.first()));
    for (const QString &f : std::as_const(set))
        QVERIFY2(told.first().contains(f), qPrintable(f));
    for (const QString &e : events())
        QVERIFY2(!e.startsWith("Saved"), qPrintable(e));
}

void TestBodySave::showDMutMap(const std::function<double(int, int)> &f)
{
    mapfixtures::pixelMap(m_body->analyzer->dMutMap, 20, 12, f);
    m_body->analyzer->ShowDMuT->setChecked(true);
}

// Where the save settings' scale is set, as the notices say it.
static const QString saveDataScale =
    "with Cfg. beside Save Data, or saveDataCfg_tiff_scale_min and saveDataCfg_tiff_scale_max";

void TestBodySave::valuesOutsideFixedScaleAreTold_data()
{
    QTest::addColumn<QString>("values"); // the map's values, by name
    QTest::addColumn<bool>("fixed");     // "Fixed Scale", over the default 0 to 10
    QTest::addColumn<bool>("byCommand");
    QTest::addColumn<QString>("clipped"); // "N of M" told; empty: nothing told
    for (const bool byCommand : {false, true}) {
        const char *by = byCommand ? "by command" : "by the user";
        QTest::addRow("edge positions below the scale %s", by) << "edge" << true << byCommand << "240 of 240";
        QTest::addRow("columns above the scale %s", by) << "columns" << true << byCommand << "108 of 240";
    }
    QTest::newRow("values that are no numbers") << "nan" << true << false << "12 of 240";
    QTest::newRow("inside the scale") << "halves" << true << false << "";
    QTest::newRow("over the map's own range") << "edge" << false << false << "";
}

void TestBodySave::valuesOutsideFixedScaleAreTold()
{
    QFETCH(QString, values);
    QFETCH(bool, fixed);
    QFETCH(bool, byCommand);
    QFETCH(QString, clipped);
    const QHash<QString, std::function<double(int, int)>> maps{
        {"edge", [](int x, int) { return -5.4 - 0.01 * x; }},
        {"columns", [](int x, int) { return double(x); }},
        {"nan", [](int x, int) { return x == 0 ? std::nan("") : 1.0; }},
        {"halves", [](int x, int) { return x / 2.0; }}};
    showDMutMap(maps.value(values));
    m_body->saveDataCfg->setSaveTiffScaleFixed(fixed);
    const QString name = m_dir.filePath("map.tif");
    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    if (byCommand)
        exec("save_data " + name);
    else
        emit m_body->dataSaveDialog->fileSelected(name);

    // Saved as before, the colour bar with it.
    const QString tiff = m_dir.filePath("map-0.tif");
    TiffData back;
    QVERIFY(back.readTiff(tiff));
    QCOMPARE(back.width, 20);
    QVERIFY(QFile::exists(m_dir.filePath("map-0--cBar.tif")));
    if (fixed && values == u"edge") {
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x)
                QCOMPARE(back.value(x, y), 0.0);
    }
    // ... and said how much of it the scale cut off, and where it is set.
    const QStringList notices =
        clipped.isEmpty() ? QStringList()
                          : QStringList{"Saved with " + clipped
                                        + " values clipped to the fixed scale 0 to 10, which is set " + saveDataScale
                                        + ": " + tiff};
    QCOMPARE(shownTexts(shown), notices);
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(),
             byCommand && !notices.isEmpty() ? "Err: " + notices.first() + "\n" : QString());
    QCOMPARE(events(), QStringList());
}

void TestBodySave::unusableFixedScaleIsRefused_data()
{
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("command"); // the save
    QTest::addColumn<bool>("fixed");
    QTest::newRow("empty") << "-5" << "-5" << "save_data" << true;
    QTest::newRow("reversed") << "-5" << "-6" << "save_data" << true;
    // Ends that are no finite numbers are refused where they are set (below).
    QTest::newRow("reversed, the TIFF alone") << "-5" << "-6" << "save_data_as_tiff" << true;
    // Over the map's own range the fields are not read.
    QTest::newRow("reversed, not in use") << "-5" << "-6" << "save_data" << false;
}

void TestBodySave::unusableFixedScaleIsRefused()
{
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, command);
    QFETCH(bool, fixed);
    showDMutMap([](int x, int) { return double(x); });
    const OldFiles old(m_dir.path(), {"map-0.tif", "map-0--cBar.tif"});
    QVERIFY(old.written());
    const MessageCapture quiet;
    exec(QStringLiteral("saveDataCfg_tiff_fix_scale %1").arg(fixed ? 1 : 0));
    // Min and max are set one after the other: neither setting is refused.
    exec("saveDataCfg_tiff_scale_min " + min);
    exec("saveDataCfg_tiff_scale_max " + max);
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), QString());
    // Ends that are no finite numbers are not taken: the ends in force stay.
    for (const char *end : {"min nan", "max inf", "max -inf"}) {
        exec(QStringLiteral("saveDataCfg_tiff_scale_%1").arg(QLatin1StringView(end)));
        QCOMPARE(m_body->saveDataCfg->TiffScaleMin->text(), min);
        QCOMPARE(m_body->saveDataCfg->TiffScaleMax->text(), max);
    }
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText().count(u"Err: Save Data Cfg.: "), 3);
    m_body->batchCtrl->clearLog();

    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    exec(command + " " + m_dir.filePath("map.tif"));
    if (!fixed) {
        QCOMPARE(old.unchanged(), QStringList());
        QCOMPARE(shownTexts(shown), QStringList());
        return;
    }
    // Nothing written, the colour bar neither, and why.
    QCOMPARE(old.changed(), QStringList());
    QCOMPARE(old.strays(), QStringList());
    const QString notice = "Could not save with the fixed scale " + min + " to " + max
                           + ", which is empty, reversed or not a number and is set " + saveDataScale + ": "
                           + m_dir.filePath("map-0.tif");
    QCOMPARE(shownTexts(shown), QStringList{notice});
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), "Err: " + notice + "\n");
}

void TestBodySave::act(const QString &step)
{
    const QString missing = m_dir.filePath("missing/");
    if (step == u"sumUpWithoutRange") {
        m_body->analyzer->SumUpC->ranges.clear();
        m_body->doSumUp();
    } else if (step == u"sumUp") {
        m_body->analyzer->SumUpC->ranges = {{0, 1}};
        m_body->doSumUp();
    } else if (step == u"dataWithoutMap") {
        m_body->analyzer->dMutMap.clear();
        m_body->analyzer->ShowDMuT->setChecked(true);
        m_body->saveData(m_dir.filePath("map.tif"));
    } else if (step == u"dataOverUnusableScale") {
        showDMutMap([](int x, int) { return x / 2.0; });
        m_body->saveDataCfg->setSaveTiffScaleMin(-5);
        m_body->saveDataCfg->setSaveTiffScaleMax(-5);
        m_body->saveData(m_dir.filePath("map.tif"));
    } else if (step == u"data") {
        showDMutMap([](int x, int) { return x / 2.0; });
        m_body->saveDataCfg->setSaveTiffScaleMin(0);
        m_body->saveDataCfg->setSaveTiffScaleMax(10);
        m_body->saveData(m_dir.filePath("map.tif"));
    } else if (step == u"imageIntoMissingFolder") {
        m_body->saveImage(missing + "v.png");
    } else if (step == u"image") {
        m_body->saveImage(m_dir.filePath("v.png"));
    } else if (step == u"flatDarkWithoutImage") {
        m_body->imageW = -1;
        m_body->saveFlatDark();
    } else if (step == u"flatDark") {
        m_body->imageW = 100;
        m_body->saveFlatDark();
    } else if (step == u"spectrumWindowIntoMissingFolder") {
        emit m_body->spektrane->saveDialog()->fileSelected(missing + "sp.dat");
    } else if (step == u"spectrumWindow") {
        emit m_body->spektrane->saveDialog()->fileSelected(m_dir.filePath("sp.dat"));
    } else {
        QFAIL("no such step");
    }
}

void TestBodySave::laterSuccessReplacesRefusal_data()
{
    QTest::addColumn<QString>("refused"); // a step refused, or one that could not save
    QTest::addColumn<QString>("done");    // the step after it
    QTest::addColumn<bool>("replaced");   // the first step's notice leaves the status bar
    QTest::addColumn<QString>("says");    // what the step after it tells, %1 the working folder; empty: nothing
    const QString sumUp = QStringLiteral("Sum up: sumUpImg.png written in %1");
    QTest::newRow("sum up") << "sumUpWithoutRange" << "sumUp" << true << sumUp;
    QTest::newRow("save data without a map") << "dataWithoutMap" << "data" << true << "";
    QTest::newRow("save data over an unusable scale") << "dataOverUnusableScale" << "data" << true << "";
    QTest::newRow("save image") << "imageIntoMissingFolder" << "image" << true << "";
    QTest::newRow("flat and dark") << "flatDarkWithoutImage" << "flatDark" << true
                                   << "Save Flat Dark: flat.dat, dark.dat written in %1";
    QTest::newRow("spectrum window") << "spectrumWindowIntoMissingFolder" << "spectrumWindow" << true << "";
    // Another action's success says nothing about it.
    QTest::newRow("sum up, then save data") << "sumUpWithoutRange" << "data" << false << "";
    QTest::newRow("save data, then the spectrum window") << "dataWithoutMap" << "spectrumWindow" << false << "";
    QTest::newRow("save image, then save data") << "imageIntoMissingFolder" << "data" << false << "";
    // ... unless it tells something of its own.
    QTest::newRow("save data, then sum up") << "dataWithoutMap" << "sumUp" << true << sumUp;
}

void TestBodySave::laterSuccessReplacesRefusal()
{
    QFETCH(QString, refused);
    QFETCH(QString, done);
    QFETCH(bool, replaced);
    QFETCH(QString, says);
    prepareSave(QStringLiteral("image"));
    const MessageCapture quiet;
    const NoticeAfter n = noticeAfter(*m_body, [&] { act(refused); }, [&] { act(done); });
    QVERIFY(!n.notice.isEmpty());
    const QString told = says.isEmpty() ? QString() : says.arg(QDir::current().absolutePath());
    QCOMPARE(n.shownMeanwhile, told.isEmpty() ? QStringList() : QStringList{told});
    QCOMPARE(n.shownAfter, !told.isEmpty() ? told : replaced ? QString() : n.notice);
}

void TestBodySave::spectrumPastTheImagesIsNotSaved_data()
{
    QTest::addColumn<QString>("position"); // move_position's arguments
    QTest::addColumn<bool>("byCommand");    // save_spectra, else the spectrum window's Save
    QTest::addColumn<bool>("written");
    QTest::newRow("far past the images, by command") << "99999 99999" << true << false;
    QTest::newRow("before the images, by command") << "-5 -5" << true << false;
    QTest::newRow("far past the images, by the user") << "99999 99999" << false << false;
    QTest::newRow("on the images") << "5 7" << true << true;
}

// The spectrum at a position whose bin holds no pixel of the images has no
// point: its files held a header alone and passed for a spectrum. The save
// is refused with the reason, and the files of an earlier save stay.
void TestBodySave::spectrumPastTheImagesIsNotSaved()
{
    QFETCH(QString, position);
    QFETCH(bool, byCommand);
    QFETCH(bool, written);
    loadStacks();
    m_body->dispA->setData(m_body->i1Images.first());
    selectAllWith(2, 2);
    m_body->lastPaintSize = QSize(8, 8);
    exec("move_position " + position);
    // The spectrum follows the cursor once the events of the move are done.
    QCoreApplication::processEvents();
    const QString stem = m_dir.filePath("sp-" + position.split(u' ').join(u'-') + "-2x2");
    const QByteArray old("old\n");
    for (const QString end : {"-T.dat", "-std.dat", ".png"}) {
        QFile f(stem + end);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    m_body->batchCtrl->clearLog();
    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    if (byCommand)
        exec("save_spectra " + m_dir.filePath("sp.dat"));
    else
        emit m_body->spektrane->saveDialog()->fileSelected(m_dir.filePath("sp.dat"));
    if (written) {
        QVERIFY(contents(stem + "-T.dat") != old);
        QVERIFY(errLines(*m_body).isEmpty());
        return;
    }
    const QString told = "Could not save (the spectrum at (" + position.split(u' ').join(", ")
                         + ") holds no point): " + stem + "-T.dat";
    QCOMPARE(shownTexts(shown), QStringList{told});
    QCOMPARE(errLines(*m_body), byCommand ? QStringList{"Err: " + told} : QStringList());
    for (const QString end : {"-T.dat", "-std.dat", ".png"})
        QCOMPARE(contents(stem + end), old);
    QVERIFY(events().isEmpty());
}

void TestBodySave::areaWithoutWindowInTheImagesWritesNothing_data()
{
    QTest::addColumn<QString>("kind");  // "sumUp", "spectra" (per-pixel), "calibration"
    QTest::addColumn<QString>("area");  // select_region's corners
    QTest::addColumn<QString>("told");  // %1 the area held to the images
    const QString why =
        QStringLiteral("no window of the area %1 has its centre in the images (A. Step 2 x 2; at most %2 fits)");
    // The images are 100 x 60; the windows' half size is 2. An area with no
    // pixel on the images is refused where it is set (select_region), so
    // these areas all reach into them.
    for (const auto &[name, area, held, fits] : {std::tuple{"thinner than a window at the right border", "98 0 100 60",
                                                            "(98, 0)-(100, 60)", "1 x 59"},
                                                 std::tuple{"thinner than a window at the bottom border", "0 58 100 60",
                                                            "(0, 58)-(100, 60)", "99 x 1"}}) {
        const QString w = why.arg(QLatin1StringView(held), QLatin1StringView(fits));
        QTest::addRow("sum-up, %s", name) << "sumUp" << area << "Sum up not made: " + w;
        QTest::addRow("per-pixel spectra, %s", name) << "spectra" << area << "Could not save (" + w + "): %1";
        QTest::addRow("calibration, %s", name) << "calibration" << area << "Calibration not started: " + w;
    }
}

// An area none of whose windows has its centre in the images gave a sum-up
// picture, a per-pixel spectra file or an energy-shift map of one window past
// the image, made of nothing. Each is refused, and what stood before stays.
void TestBodySave::areaWithoutWindowInTheImagesWritesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, area);
    QFETCH(QString, told);
    prepareSave(kind);
    exec("select_region " + area);
    const QString file = kind == u"sumUp" ? m_dir.filePath("sumUpImg.png") : m_dir.filePath("s.dat");
    const QByteArray old("old\n");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    const auto sums = [this] {
        const std::span<const double> d = m_body->analyzer->sumUpMap.data();
        return std::vector<double>(d.begin(), d.end());
    };
    const std::vector<double> sumsBefore = sums();
    m_body->batchCtrl->clearLog();
    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    if (kind == u"calibration")
        m_body->execCalibration();
    else
        runSave(kind, false, file);
    QCOMPARE(shownNotices(shown), QStringList{kind == u"spectra" ? told.arg(file) : told});
    QCOMPARE(contents(file), old);
    QVERIFY(sums() == sumsBefore);
    QVERIFY(!m_body->eShiftMap.hasData());
    QVERIFY(!m_body->calibrating);
}

// A field's refusal shown over a save's failure, then taken back when the
// field takes a value, left the status bar empty: the failure was lost. Only
// the refusal goes; the failure it covered comes back.
void TestBodySave::refusalTakenBackLeavesAnEarlierFailure()
{
    prepareSave(QStringLiteral("dataText"));
    exec(QStringLiteral("Suggesting_Edge_eV 8333"));
    const MessageCapture quiet;
    runSave(QStringLiteral("dataText"), true, m_dir.filePath("missing/map.tif"));
    const QString failed = m_body->statusBar()->currentMessage();
    QVERIFY2(failed.startsWith("Could not save (map-0.dat"), qPrintable(failed));
    exec(QStringLiteral("Suggesting_Edge_eV 0"));
    QCOMPARE(m_body->statusBar()->currentMessage(),
             QStringLiteral("Edge eV 0 not taken: an edge energy is above 0 eV; Edge eV stays 8333"));
    exec(QStringLiteral("Suggesting_Edge_eV 8979"));
    QCOMPARE(m_body->statusBar()->currentMessage(), failed);
    // Taken back again, nothing more goes.
    exec(QStringLiteral("Suggesting_Edge_eV 9000"));
    QCOMPARE(m_body->statusBar()->currentMessage(), failed);
}


void TestBodySave::nameWithoutFileBaseWritesNothing_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("told"); // the "Err:" line
    const auto row = [](const char *line, const char *command, const char *given) {
        QTest::newRow(line) << QString::fromUtf8(line)
                            << QStringLiteral("Err: %1: no file name in \"%2\": nothing saved").arg(command, given);
    };
    // These wrote "-0-0.png", ".png" and ".info", "-7.png", "-std.dat", ".emp".
    row("save_image \"\"", "save_image", "");
    row("save_image \" \"", "save_image", " ");
    row("save_image .png", "save_image", ".png");
    row("save_image sub/", "save_image", "sub/");
    row("save_image_w_num \"\" 7", "save_image_w_num", "");
    row("save_all_images \"\"", "save_all_images", "");
    row("save_all_images \" \"", "save_all_images", " ");
    row("save_data \"\"", "save_data", "");
    row("save_data_as_tiff \"\"", "save_data_as_tiff", "");
    row("save_spectra \"\"", "save_spectra", "");
    row("save_spectra \"  \"", "save_spectra", "  ");
    row("calib_save_map \"\"", "calib_save_map", "");
    row("calib_save_map", "calib_save_map", "");
    // "." and ".." name folders: these wrote "..png", ".-0.tif" (told as
    // saved), "..emp" and more in the folder above.
    row("save_image ..", "save_image", "..");
    row("save_image sub/..", "save_image", "sub/..");
    row("save_image sub/.", "save_image", "sub/.");
    row("save_image ..png", "save_image", "..png");
    row("save_image_w_num .. 7", "save_image_w_num", "..");
    row("save_all_images ..", "save_all_images", "..");
    row("save_data ..", "save_data", "..");
    row("save_data sub/..", "save_data", "sub/..");
    row("save_data_as_tiff ..", "save_data_as_tiff", "..");
    row("save_spectra ..", "save_spectra", "..");
    row("calib_save_map ..", "calib_save_map", "..");
    row("calib_save_map sub/..", "calib_save_map", "sub/..");
}

// A name without a file base is refused whole: the names built from it
// would be only tags and suffixes.
void TestBodySave::nameWithoutFileBaseWritesNothing()
{
    QFETCH(QString, line);
    QFETCH(QString, told);
    prepareSave(QStringLiteral("data"));
    // Run one folder down, so that the folder above is the test's own.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("work/sub")));
    QVERIFY(QDir::setCurrent(m_dir.filePath(QStringLiteral("work"))));
    const MessageCapture quiet;
    exec(line);
    QCOMPARE(errLines(*m_body), QStringList{told});
    const auto entries = [this](const char *folder) {
        return QDir(m_dir.filePath(QString::fromLatin1(folder)))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    QCOMPARE(entries("."), QStringList{"work"});
    QCOMPARE(entries("work"), QStringList{"sub"});
    QCOMPARE(entries("work/sub"), QStringList());
}

void TestBodySave::numberThatIsNoPlainNameWritesNothing_data()
{
    QTest::addColumn<QString>("number");
    // These wrote x.png, x-cBar.png and x.info beside "sub" or above it.
    QTest::newRow("up two folders") << "/../../x";
    QTest::newRow("up one") << "/../x";
    QTest::newRow("into a folder") << "/x";
    QTest::newRow("dot dot") << "..";
}

// The number of save_image_w_num names no other folder than the name given.
void TestBodySave::numberThatIsNoPlainNameWritesNothing()
{
    QFETCH(QString, number);
    prepareSave(QStringLiteral("data"));
    // A folder "v-" lets a name through it reach the folders around.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("work/sub/v-")));
    QVERIFY(QDir::setCurrent(m_dir.filePath(QStringLiteral("work"))));
    const MessageCapture quiet;
    exec(QStringLiteral("save_image_w_num sub/v.png %1").arg(number));
    QCOMPARE(errLines(*m_body),
             QStringList{QStringLiteral("Err: save_image_w_num: the number \"%1\" is not a plain file name: nothing "
                                        "saved")
                             .arg(number)});
    const auto entries = [this](const char *folder) {
        return QDir(m_dir.filePath(QString::fromLatin1(folder)))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    QCOMPARE(entries("."), QStringList{"work"});
    QCOMPARE(entries("work"), QStringList{"sub"});
    QCOMPARE(entries("work/sub"), QStringList{"v-"});
    QCOMPARE(entries("work/sub/v-"), QStringList());
    QVERIFY(events().isEmpty());
    // A plain number is saved as before.
    exec(QStringLiteral("save_image_w_num sub/v.png 007"));
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("work/sub/v-007.png"))));
}

void TestBodySave::dialogNameWithoutFileBaseWritesNothing_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("typed");
    // These wrote " .png", ".png" and "-cBar.png", "-0.tif", " .dat", " .emp"
    // and a batch file named " ".
    for (const char *dialog : {"Save Image", "Save Data", "Save Proc. Data", "spectrum window", "Save Map",
                               "batch window"}) {
        for (const char *typed : {" ", ".png", " .dat"})
            QTest::addRow("%s, \"%s\"", dialog, typed) << QString::fromLatin1(dialog) << QString::fromLatin1(typed);
    }
}

// Every save dialog refuses a name without a file base, as the commands do,
// and stays open for another; nothing is written.
void TestBodySave::dialogNameWithoutFileBaseWritesNothing()
{
    QFETCH(QString, dialog);
    QFETCH(QString, typed);
    // Each save has what it saves.
    prepareSave(QStringLiteral("data"));
    AnalyzeCond c;
    c.setArea(100, 60, 0, 0, QRectF(0, 0, 100, 60), -1, -1);
    m_body->eShiftMap.setAnalyzeCond(c);
    do {
        m_body->eShiftMap.setData(c.cx, c.cy, 0, 0, 0.25);
    } while (c.next());
    m_body->batchCtrl->BatchCmds->setPlainText(QStringLiteral("seek_image 0"));
    const QHash<QString, QFileDialog *> dialogs{{"Save Image", m_body->imageSaveDialog},
                                                {"Save Data", m_body->dataSaveDialog},
                                                {"Save Proc. Data", m_body->spectraSaveDialog},
                                                {"spectrum window", m_body->spektrane->saveDialog()},
                                                {"Save Map", m_body->calibCtrl->saveDialog()},
                                                {"batch window", m_body->batchCtrl->saveDialog()}};
    QFileDialog *d = dialogs.value(dialog);
    QVERIFY(d);
    d->setDirectory(m_dir.path());
    d->show();
    auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *buttons = d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(edit && buttons);
    edit->setText(typed);
    const MessageCapture quiet;
    buttons->button(QDialogButtonBox::Save)->click();

    auto *refusal = d->findChild<QMessageBox *>(QStringLiteral("nameRefusal"));
    const bool told = refusal && refusal->isVisible();
    const bool open = d->isVisible();
    if (refusal)
        refusal->close();
    d->hide();
    QVERIFY(told);
    QVERIFY(open);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

QTEST_MAIN(TestBodySave)
#include "tst_bodysave.moc"

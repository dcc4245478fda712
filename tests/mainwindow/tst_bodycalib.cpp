#include "bodyfixture.h"
#include "calibbody.h"
#include "support/failingwrites.h"
#include "support/messagecapture.h"
#include "support/rungate.h"

#include "calibration/calibfixtures.h"
#include "calibration/empfile.h"
#include "core/textitems.h"
#include "widgets/valuegate.h"
#include "core/translation.h"
#include "stackfiles.h"
#include "widgets/imgdispa.h"
#include "panels/analyzer.h"
#include "panels/batchctrl.h"
#include "panels/calibctrl.h"
#include "panels/eshiftmapdialog.h"

#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <optional>

// The main window's side of the energy calibration: its run as the panel's
// button and the "calib_exec" command reach it, the energy-shift map files as
// the panel's Save and Load reach them, and the map's clear and deglitch.
class TestBodyCalib : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commandWithoutImagesCompletesAtOnce();
    void commandLeavesUserRunAlone();
    void userIsToldWhyNothingStarts();
    void commandRefusalReachesTheLog_data();
    void commandRefusalReachesTheLog();
    void searchRefusalNamesTheField_data();
    void searchRefusalNamesTheField();
    void searchRefusalSpeaksThePanelsJapanese();
    void standardIsHandedOver();
    void unusableStandardIsReported_data();
    void unusableStandardIsReported();
    void saveWithoutStandardWritesNothing();
    void saveAndLoadRoundTrip();
    void failedMapSaveIsTold_data();
    void failedMapSaveIsTold();
    void loadIntoOtherMapLeavesShiftMap();
    void sizeCheckRefusesOtherSize();
    void clearShiftMap();
    void runRecoversShifts();
    void runWithoutSurfaceLooksUpItsShifts();
    void runTellsBinsWithoutEdge_data();
    void runTellsBinsWithoutEdge();
    void mapClearedDuringRunStaysCleared();
    void runOverTheIntRangeStaysOnTheImage();
    void refusedStartKeepsGridAndMap_data();
    void refusedStartKeepsGridAndMap();
    void reloadDuringRun();
    void savedMapNamesTheRunsStandard();
    void loadedMapKeepsItsStandard_data();
    void loadedMapKeepsItsStandard();
    void saveWithoutMapWritesNothing_data();
    void saveWithoutMapWritesNothing();
    void failedMapLoadIsTold_data();
    void failedMapLoadIsTold();
    void laterSuccessReplacesRefusal_data();
    void laterSuccessReplacesRefusal();

private:
    // Edge stacks of w x h whose right half has its edge 2 eV above the left
    // half's, shown in the view with all of the image selected.
    void fillStacks(int w, int h);
    // A 6 x 4 energy-shift map as a run over that grid leaves it.
    void fillShiftMap();
    // The panel's standard: the synthetic edge, moved by `shift` eV, read from a file.
    void loadStandard(const QString &file = QStringLiteral("std.dat"), double shift = 0);
    // Runs a line as the interpreter sends it.
    void exec(const QString &line);
    // One step of laterSuccessReplacesRefusal: refused, or done.
    void act(const QString &step);
    // Loads a map file as `how` says: "command" ("calib_load_map"), "panel"
    // (the calibration panel's Load) or "map1" (the analysis panel's map 1);
    // the texts the status bar showed meanwhile.
    QStringList loadMapAs(const QString &how, const QString &name);

    std::unique_ptr<BodyFixture> m_fixture;
    Body *m_body = nullptr;
    QTemporaryDir m_dir;
};

void TestBodyCalib::init()
{
    m_fixture = std::make_unique<BodyFixture>();
    m_body = &m_fixture->make();
    QVERIFY(startupScriptEnded(*m_body));
}

void TestBodyCalib::cleanup()
{
    m_fixture.reset();
    m_body = nullptr;
}

void TestBodyCalib::fillShiftMap()
{
    calibbody::fillShiftMap(*m_body);
}

void TestBodyCalib::exec(const QString &line)
{
    calibbody::exec(*m_body, line);
}

void TestBodyCalib::loadStandard(const QString &file, double shift)
{
    calibbody::loadStandard(*m_body, m_dir.filePath(file), shift);
}

void TestBodyCalib::commandWithoutImagesCompletesAtOnce()
{
    QSignalSpy done(m_body, &Body::finishBatchExec);
    m_body->execCalibrationFor(149, 31);
    QVERIFY(!m_body->calibrating);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toInt(), 149);
    QCOMPARE(done.at(0).at(1).value<quint64>(), quint64(31));
    QCoreApplication::processEvents();
    QCOMPARE(done.count(), 1);
}

void TestBodyCalib::userIsToldWhyNothingStarts()
{
    const MessageCapture quiet;
    emit m_body->calibCtrl->execCalibration();
    QTRY_VERIFY(m_body->statusBar()->currentMessage().contains(QStringLiteral("no I1 image")));

    fillStacks(12, 6);
    emit m_body->calibCtrl->execCalibration();
    QTRY_VERIFY(m_body->statusBar()->currentMessage().contains(QStringLiteral("no standard spectrum")));
    QVERIFY(!m_body->calibrating);
    // Clicks are no commands: the batch log stays as it was.
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), QString());
}

void TestBodyCalib::commandRefusalReachesTheLog_data()
{
    QTest::addColumn<bool>("images");
    QTest::addColumn<bool>("userRun"); // a calibration the user started goes on
    QTest::addColumn<QString>("notice");
    QTest::newRow("no image") << false << false << "Calibration not started: no I1 image";
    QTest::newRow("no standard") << true << false << "Calibration not started: no standard spectrum (Select Std.)";
    QTest::newRow("the user's run") << true << true
                                    << "Calibration not started: a calibration started by the user is running";
}

void TestBodyCalib::commandRefusalReachesTheLog()
{
    QFETCH(bool, images);
    QFETCH(bool, userRun);
    QFETCH(QString, notice);
    if (images)
        fillStacks(12, 6);
    m_body->calibrating = userRun; // as if the user's click had started a run
    const MessageCapture quiet;
    QSignalSpy done(m_body, &Body::finishBatchExec);
    CmdLine cmd(QStringLiteral("calib_exec"));
    cmd.token = 3;
    m_body->execCmdSlot(cmd, false);
    QTRY_COMPARE(done.count(), 1);
    // Someone running a script reads its log; the status bar says it too.
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), "Err: " + notice + "\n");
    QCOMPARE(m_body->statusBar()->currentMessage(), notice);
    QCOMPARE(m_body->calibrating, userRun);
    m_body->calibrating = false;
}

// An inner-product search the steps of the panel cannot make is refused,
// clicked or commanded, naming the field at fault as the panel labels it and
// the value it holds.
void TestBodyCalib::searchRefusalNamesTheField_data()
{
    QTest::addColumn<QString>("range"); // "DEw"
    QTest::addColumn<QString>("step");  // "DEs"
    QTest::addColumn<QString>("minStep"); // "MinDEs"
    QTest::addColumn<QString>("why");
    QTest::newRow("E-step 0") << "20" << "0" << "0.1" << "E-step is 0; inner P. needs it above 0";
    QTest::newRow("E-step below 0") << "20" << "-0.5" << "0.1" << "E-step is -0.5; inner P. needs it above 0";
    QTest::newRow("Min. E-step 0") << "20" << "1" << "0" << "Min. E-step is 0; inner P. needs it above 0";
    QTest::newRow("both steps 0") << "20" << "0" << "0" << "E-step is 0; inner P. needs it above 0";
    QTest::newRow("E-step below Min. E-step")
        << "20" << "0.05" << "0.1" << "E-step is 0.05, below Min. E-step 0.1; inner P. would try no shift";
    QTest::newRow("E-range of too many shifts")
        << "1e9" << "1" << "0.1"
        << "Initial E-range is 1e+09 with E-step 1 down to Min. E-step 0.1; inner P. would try more than 100000 "
           "shifts";
}

void TestBodyCalib::searchRefusalNamesTheField()
{
    QFETCH(QString, range);
    QFETCH(QString, step);
    QFETCH(QString, minStep);
    QFETCH(QString, why);
    const QString notice = "Calibration not started: " + why;
    loadStandard();
    fillStacks(12, 6);
    CalibCtrl *panel = m_body->calibCtrl;
    panel->CalibTypeInnerP->setChecked(true);
    QVERIFY(offerNumber(panel->DEw, range));
    QVERIFY(offerNumber(panel->DEs, step));
    QVERIFY(offerNumber(panel->MinDEs, minStep));
    const MessageCapture quiet;

    emit panel->execCalibration();
    QTRY_COMPARE(m_body->statusBar()->currentMessage(), notice);
    QVERIFY(!m_body->calibrating);

    m_body->statusBar()->clearMessage();
    QSignalSpy done(m_body, &Body::finishBatchExec);
    exec(QStringLiteral("calib_exec"));
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(m_body->statusBar()->currentMessage(), notice);
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), "Err: " + notice + "\n");
    QVERIFY(!m_body->calibrating);
}

// In Japanese the notice names the fields in the panel's own Japanese words,
// and calls calibration what the panel's title calls it.
void TestBodyCalib::searchRefusalSpeaksThePanelsJapanese()
{
    loadStandard();
    fillStacks(12, 6);
    QTranslator translator;
    QVERIFY(installJapaneseTranslation(*QCoreApplication::instance(), translator));
    CalibCtrl *panel = m_body->calibCtrl;
    panel->retranslateUi(panel);
    panel->CalibTypeInnerP->setChecked(true);
    QVERIFY(offerNumber(panel->DEs, QStringLiteral("0")));
    const MessageCapture quiet;
    emit panel->execCalibration();
    QTRY_VERIFY(!m_body->statusBar()->currentMessage().isEmpty());
    const QString notice = m_body->statusBar()->currentMessage();
    const QString title = panel->windowTitle();
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(title, QStringLiteral("エネルギー校正"));
    QCOMPARE(notice,
             QStringLiteral("校正を開始できません: 「エネルギー刻み」が 0 です。内積では 0 より大きい値が必要です"));
}

void TestBodyCalib::commandLeavesUserRunAlone()
{
    // As if the user's click had started a run.
    m_body->calibrating = true;
    QSignalSpy done(m_body, &Body::finishBatchExec);
    m_body->execCalibrationFor(149, 5);
    QVERIFY(m_body->calibrating);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(1).value<quint64>(), quint64(5));
    // The user's own second click stops it.
    emit m_body->calibCtrl->execCalibration();
    QTRY_VERIFY(!m_body->calibrating);
    QCOMPARE(done.count(), 1);
}

void TestBodyCalib::standardIsHandedOver()
{
    loadStandard();
    const XafsSpectrum *standard = m_body->calibCtrl->standard();
    QVERIFY(standard);
    const double midx = standard->midx;
    QCOMPARE(m_body->stdSpectrum.midx, midx);
    QCOMPARE(m_body->spektrane->standard.points, standard->points);
    // A failed read leaves the panel and the calibration with the standard they had.
    m_body->calibCtrl->loadStd(m_dir.filePath(QStringLiteral("missing.dat")));
    QCOMPARE(m_body->calibCtrl->standard(), standard);
    QCOMPARE(m_body->stdSpectrum.midx, midx);
}

void TestBodyCalib::unusableStandardIsReported_data()
{
    QTest::addColumn<bool>("earlierStandard");
    QTest::newRow("first standard") << false;
    QTest::newRow("after a standard") << true;
}

void TestBodyCalib::unusableStandardIsReported()
{
    QFETCH(bool, earlierStandard);
    if (earlierStandard)
        loadStandard();
    const XafsSpectrum before = m_body->stdSpectrum;
    // The spectrum window saves a standard that was never set as a header alone.
    const QString name = m_dir.filePath(QStringLiteral("spot-std.dat"));
    QVERIFY(XafsSpectrum().save(name, false));

    const MessageCapture log;
    m_body->calibCtrl->loadStd(name);
    QVERIFY(log.messages().contains("Standard spectrum not taken: no points read from " + name));
    const QString told = m_body->statusBar()->currentMessage();
    QVERIFY2(told.startsWith(QStringLiteral("Standard not taken: no spectrum points read from spot-std.dat")),
             qPrintable(told));
    QCOMPARE(told.contains(QStringLiteral("the previous standard stays in use")), earlierStandard);
    // The calibration goes on with the standard it had.
    QCOMPARE(m_body->stdSpectrum.points, before.points);
    QCOMPARE(m_body->stdSpectrum.midx, before.midx);
}

void TestBodyCalib::saveWithoutStandardWritesNothing()
{
    fillShiftMap();
    m_body->calibCtrl->EMPFileName->setText(QStringLiteral("before.emp"));
    const QString name = m_dir.filePath(QStringLiteral("nostd.emp"));
    m_body->saveEMap(name);
    QVERIFY(!QFile::exists(name));
    QCOMPARE(m_body->calibCtrl->EMPFileName->text(), "before.emp");
}

void TestBodyCalib::saveAndLoadRoundTrip()
{
    loadStandard();
    fillShiftMap();
    m_body->calibCtrl->SelCrystal->setCurrentIndex(3);
    const QString base = m_dir.filePath(QStringLiteral("round"));
    emit m_body->calibCtrl->saveEMap(base);
    QVERIFY(QFile::exists(base + ".emp"));
    QCOMPARE(m_body->calibCtrl->EMPFileName->text(), base);

    // Read back into an emptied map: values, grid, offsets and fields.
    const std::vector<double> saved(m_body->eShiftMap.data().begin(), m_body->eShiftMap.data().end());
    m_body->clearShiftMap();
    m_body->calibCond = AnalyzeCond();
    m_body->calibCtrl->EMPFileName->clear();
    m_body->calibCtrl->loadEShiftMap(base + ".emp");
    QCOMPARE(m_body->eShiftMap.width(), 6);
    QCOMPARE(m_body->eShiftMap.height(), 4);
    for (size_t i = 0; i < saved.size(); ++i)
        QVERIFY2(std::fabs(m_body->eShiftMap.data()[i] - saved[i]) < 1e-3, qPrintable(QString::number(i)));
    QCOMPARE(m_body->calibCond.width, 6);
    QCOMPARE(m_body->calibCond.x1, 6);
    QCOMPARE(m_body->mapXOffset, 12);
    QCOMPARE(m_body->mapYOffset, -7);
    QCOMPARE(m_body->calibCtrl->Width->text(), "6");
    QCOMPARE(m_body->calibCtrl->Height->text(), "4");
    QCOMPARE(m_body->calibCtrl->XOffset->text(), "12");
    QCOMPARE(m_body->calibCtrl->YOffset->text(), "-7");
    QCOMPARE(m_body->calibCtrl->EMPFileName->text(), base + ".emp");
}

void TestBodyCalib::failedMapSaveIsTold_data()
{
    QTest::addColumn<bool>("byCommand");
    QTest::addColumn<bool>("standard");
    QTest::addColumn<bool>("tooLarge"); // the grid is wider than a file may be
    QTest::addColumn<bool>("diskFull"); // writes stop part way, over an older file
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("reason"); // before the file name
    for (const bool byCommand : {false, true}) {
        const char *by = byCommand ? "by command" : "by the user";
        QTest::addRow("missing folder %s", by) << byCommand << true << false << false << "missing/m"
                                               << "m.emp cannot be written: No such file or directory";
        QTest::addRow("a folder in the way %s", by) << byCommand << true << false << false << "folder/m"
                                                    << "m.emp is a folder";
        QTest::addRow("no standard %s", by)
            << byCommand << false << false << false << "m"
            << "the edge energy, the crystal spacing or a shift gives no Bragg angle";
        QTest::addRow("too large %s", by) << byCommand << true << true << false << "m"
                                          << "the map is larger than 65536 pixels a side";
        QTest::addRow("disk full %s", by) << byCommand << true << false << true << "full/m"
                                          << "m.emp cannot be written: File too large";
    }
}

void TestBodyCalib::failedMapSaveIsTold()
{
    QFETCH(bool, byCommand);
    QFETCH(bool, standard);
    QFETCH(bool, tooLarge);
    QFETCH(bool, diskFull);
    QFETCH(QString, given);
    QFETCH(QString, reason);
    if (standard)
        loadStandard();
    fillShiftMap();
    if (tooLarge)
        m_body->calibCond.width = EMPHeader::maxSide + 1;
    m_body->calibCtrl->EMPFileName->setText(QStringLiteral("before.emp"));
    const QString name = m_dir.filePath(given);
    // The map of 24 values takes far more than the limit.
    std::optional<OldFiles> old;
    std::optional<FileSizeLimit> limit;
    const bool folderInTheWay = reason.endsWith(u" is a folder");
    if (folderInTheWay)
        QVERIFY(QDir().mkpath(name + ".emp"));
    if (diskFull) {
        old.emplace(QFileInfo(name).path(), QStringList{QFileInfo(name).fileName() + ".emp"});
        QVERIFY(old->written());
        limit.emplace(64);
        QVERIFY(limit->active());
    }
    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    if (byCommand) {
        CmdLine cmd("calib_save_map " + name);
        cmd.token = 4;
        m_body->execCmdSlot(cmd, false);
    } else {
        emit m_body->calibCtrl->saveEMap(name);
    }
    limit.reset();
    const QString notice = "Could not save (" + reason + "): " + name + ".emp";
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toString(), notice);
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), byCommand ? "Err: " + notice + "\n" : QString());
    if (old) {
        // The older file stays, byte for byte, and nothing is left beside it.
        QCOMPARE(old->changed(), QStringList());
        QCOMPARE(old->strays(), QStringList());
    } else if (folderInTheWay) {
        QCOMPARE(filesUnder(QFileInfo(name).path()), QStringList());
    } else {
        QVERIFY(!QFile::exists(name + ".emp"));
    }
    QCOMPARE(m_body->calibCtrl->EMPFileName->text(), "before.emp");
}

void TestBodyCalib::loadIntoOtherMapLeavesShiftMap()
{
    loadStandard();
    fillShiftMap();
    const QString name = m_dir.filePath(QStringLiteral("other.emp"));
    m_body->saveEMap(name);
    m_body->calibCtrl->EMPFileName->setText(QStringLiteral("kept"));
    m_body->clearShiftMap();

    Analyzed2DRes other;
    EMPHeader header;
    m_body->loadMap(name, other, header);
    QVERIFY(header.valid);
    QCOMPARE(other.width(), 6);
    QCOMPARE(m_body->eShiftMap.width(), 0);
    QCOMPARE(m_body->mapXOffset, 0);
    QCOMPARE(m_body->calibCtrl->XOffset->text(), "0");
    QCOMPARE(m_body->calibCtrl->EMPFileName->text(), "kept");

    // A file that cannot be opened leaves the caller's header as it was.
    EMPHeader untouched;
    untouched.width = 99;
    m_body->loadMap(m_dir.filePath(QStringLiteral("missing.emp")), other, untouched);
    QCOMPARE(untouched.width, 99);
    QCOMPARE(other.width(), 6);
}

void TestBodyCalib::sizeCheckRefusesOtherSize()
{
    loadStandard();
    fillShiftMap();
    const QString name = m_dir.filePath(QStringLiteral("sized.emp"));
    m_body->saveEMap(name);
    m_body->clearShiftMap();
    m_body->calibCtrl->CheckSize->setChecked(true);

    // No image size yet: the first load sets it.
    QCOMPARE(m_body->imageW, -1);
    m_body->loadEMap(name);
    QCOMPARE(m_body->eShiftMap.width(), 6);
    QCOMPARE(m_body->imageW, 6);
    QCOMPARE(m_body->imageH, 4);

    // A map of another size is then refused and nothing changes.
    m_body->imageW = 8;
    m_body->calibCtrl->EMPFileName->setText(QStringLiteral("kept"));
    EMPHeader header;
    m_body->loadMap(name, m_body->eShiftMap, header);
    QVERIFY(!header.valid);
    QCOMPARE(header.width, 6);
    QCOMPARE(m_body->eShiftMap.width(), 6);
    QCOMPARE(m_body->calibCtrl->EMPFileName->text(), "kept");
}

void TestBodyCalib::clearShiftMap()
{
    fillShiftMap();
    m_body->mapXOffset = 12;
    m_body->calibCtrl->Width->setText(QStringLiteral("6"));
    m_body->calibCtrl->DEAvr->setText(QStringLiteral("1.5"));
    emit m_body->calibCtrl->clearMap();
    QCOMPARE(m_body->eShiftMap.width(), 0);
    QCOMPARE(m_body->eShiftAt(1, 1), 0.0);
    QCOMPARE(m_body->mapXOffset, 0);
    for (QLineEdit *e : {m_body->calibCtrl->Width, m_body->calibCtrl->Height, m_body->calibCtrl->XOffset,
                         m_body->calibCtrl->YOffset})
        QCOMPARE(e->text(), "0");
    // The statistics stay; so does the scan record.
    QCOMPARE(m_body->calibCtrl->DEAvr->text(), "1.5");
    QCOMPARE(m_body->calibCond.width, 6);
    // Deglitching an empty map changes nothing.
    m_body->NormalizeEShift->click();
    QCOMPARE(m_body->eShiftMap.width(), 0);
}

void TestBodyCalib::fillStacks(int w, int h)
{
    calibbody::fillStacks(*m_body, w, h);
}

void TestBodyCalib::runRecoversShifts()
{
    loadStandard();
    fillStacks(12, 6);
    m_body->aHWidth_->setText(QStringLiteral("1"));
    m_body->aVWidth_->setText(QStringLiteral("1"));
    m_body->vHWidth_->setText(QStringLiteral("1"));
    m_body->vVWidth_->setText(QStringLiteral("1"));
    m_body->calibRunOptions.workers = 2;
    // Held until the test has seen it going.
    RunGate gate;
    m_body->calibRunOptions.beforeBatch = gate.hook();
    FakeStars *stars = m_fixture->remote.stars;

    // The panel's button, as a click reaches it.
    emit m_body->calibCtrl->execCalibration();
    QTRY_VERIFY(m_body->calibrating);
    QVERIFY(stars->isActive(Stars::Activity::Calibration));
    gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(!m_body->calibrating, 60000);
    QVERIFY(!stars->isActive(Stars::Activity::Calibration));

    QCOMPARE(m_body->eShiftMap.width(), 12);
    QCOMPARE(m_body->eShiftMap.height(), 6);
    for (const auto &[x, shift] : {std::pair{1, 0.0}, std::pair{4, 0.0}, std::pair{7, 2.0}, std::pair{10, 2.0}})
        QVERIFY2(std::fabs(m_body->eShiftAt(x, 1) - shift) < 0.3,
                 qPrintable(QStringLiteral("x %1: %2").arg(x).arg(m_body->eShiftAt(x, 1))));
    QVERIFY(m_body->calibCtrl->DEAvr->text().toDouble() > 0.5);
}

void TestBodyCalib::runTellsBinsWithoutEdge_data()
{
    QTest::addColumn<int>("edgeless"); // pixel columns from the left where the sample holds no edge
    QTest::addColumn<QString>("told");
    QTest::newRow("left half") << 6 << "Calibration: 4 of 8 bins showed no edge; they hold no shift";
    QTest::newRow("everywhere") << 12 << "Calibration: 8 of 8 bins showed no edge; they hold no shift";
}

void TestBodyCalib::runTellsBinsWithoutEdge()
{
    QFETCH(int, edgeless);
    QFETCH(QString, told);
    loadStandard();
    fillStacks(12, 6); // edges at 0 eV on the left half, 2 eV on the right
    for (TiffData *image : m_body->i1Images) {
        const double mu = 0.4 - 0.0004 * (image->energy - calibfixtures::edge);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < edgeless; ++x)
                image->setValue(x, y, 20000 * std::exp(-mu));
    }
    for (QLineEdit *field : {m_body->aHWidth_, m_body->aVWidth_, m_body->vHWidth_, m_body->vVWidth_})
        field->setText(QStringLiteral("1"));
    m_body->calibRunOptions.workers = 2;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    emit m_body->calibCtrl->execCalibration();
    QTRY_VERIFY(m_body->calibrating);
    QTRY_VERIFY_WITH_TIMEOUT(!m_body->calibrating, 60000);

    const QStringList notices = shownNotices(shown);
    QVERIFY2(notices.contains(told), qPrintable(notices.join(QStringLiteral(" / "))));
    QVERIFY(!notices.contains(QStringLiteral("Calibration: no bin of the area lies in the images")));
    // The bins without an edge hold no shift and are in no statistic.
    QVERIFY(!m_body->eShiftMap.holdsValueAt(1, 1));
    if (edgeless < 12) {
        QVERIFY(m_body->eShiftMap.holdsValueAt(10, 1));
        for (QLineEdit *field : {m_body->calibCtrl->DEMin, m_body->calibCtrl->DEMax, m_body->calibCtrl->DEAvr})
            QVERIFY2(std::fabs(field->text().toDouble() - 2.0) < 0.3, qPrintable(field->text()));
    }
}

void TestBodyCalib::runWithoutSurfaceLooksUpItsShifts()
{
    // 4 x 2 windows: two rows determine no quadratic surface.
    loadStandard();
    fillStacks(12, 6);
    for (QLineEdit *field : {m_body->aHWidth_, m_body->aVWidth_, m_body->vHWidth_, m_body->vVWidth_})
        field->setText(QStringLiteral("1"));
    m_body->QuadSurfFittedEShift->setChecked(true);
    m_body->calibRunOptions.workers = 2;
    emit m_body->calibCtrl->execCalibration();
    QTRY_VERIFY(m_body->calibrating);
    QTRY_VERIFY_WITH_TIMEOUT(!m_body->calibrating, 60000);

    QVERIFY(!m_body->eShiftMap.surfaceFitted());
    // The shifts found, not the zeros of a surface never fitted.
    for (const auto &[x, shift] : {std::pair{1, 0.0}, std::pair{10, 2.0}})
        QVERIFY2(std::fabs(m_body->eShiftAt(x, 1) - shift) < 0.3,
                 qPrintable(QStringLiteral("x %1: %2").arg(x).arg(m_body->eShiftAt(x, 1))));
    QCOMPARE(m_body->eShiftAt(10, 1), m_body->eShiftMap.valueAt(10, 1));
    QVERIFY(m_body->calibCtrl->DESigma->text().toDouble() > 0.5);
    QTRY_VERIFY(m_body->statusBar()->currentMessage().contains(
        QStringLiteral("No quadratic surface fits the energy-shift map")));
}

void TestBodyCalib::mapClearedDuringRunStaysCleared()
{
    loadStandard();
    fillStacks(12, 6);
    for (QLineEdit *field : {m_body->aHWidth_, m_body->aVWidth_, m_body->vHWidth_, m_body->vVWidth_})
        field->setText(QStringLiteral("1"));
    m_body->calibCtrl->DEAvr->setText(QStringLiteral("1.5"));
    m_body->calibRunOptions.workers = 2;
    m_body->calibRunOptions.batchWindows = 1;
    RunGate gate;
    gate.allow(2);
    m_body->calibRunOptions.beforeBatch = gate.hook();
    QSignalSpy done(m_body, &Body::finishBatchExec);
    m_body->execCalibrationFor(149, 8);
    QVERIFY(m_body->calibrating);
    QTRY_VERIFY(m_body->calibRun->stats().count() > 0);
    emit m_body->calibCtrl->clearMap();
    gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(!m_body->calibrating, 60000);
    QCOMPARE(done.count(), 1);

    // Nothing of the run comes back into the cleared map or its statistics.
    QCOMPARE(m_body->eShiftMap.width(), 0);
    QVERIFY(m_body->eShiftMap.data().empty());
    QVERIFY(m_body->calibRun->stats().count() < 8);
    QCOMPARE(m_body->calibCtrl->DEAvr->text(), "1.5");
    QCOMPARE(m_body->eShiftAt(10, 1), 0.0);
    QCOMPARE(m_body->statusBar()->currentMessage(),
             "Calibration: the energy-shift map was cleared or replaced during the run; its shifts are not kept");
}

// A command's area far past the image is walked only where it lies on the
// image: the calibration ends, with the image's windows alone.
void TestBodyCalib::runOverTheIntRangeStaysOnTheImage()
{
    loadStandard();
    fillStacks(12, 6);
    for (QLineEdit *field : {m_body->aHWidth_, m_body->aVWidth_, m_body->vHWidth_, m_body->vVWidth_})
        field->setText(QStringLiteral("1"));
    m_body->calibRunOptions.workers = 2;
    const MessageCapture quiet;
    m_body->batchCtrl->clearLog();
    exec(QStringLiteral("select_region 0 0 2147483647 2147483647"));
    QCOMPARE(m_body->dispA->selectedArea(), QRectF(0, 0, 12, 6));
    QCOMPARE(errLines(*m_body),
             QStringList{"Err: Area (0, 0)-(2147483647, 2147483647) reaches past the image: held to (0, 0)-(12, 6)"});
    QSignalSpy ended(m_body->calibRun.get(), &CalibrationRun::ended);
    exec(QStringLiteral("calib_exec"));
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 60000);
    QCOMPARE(ended.at(0).at(1).value<AreaScanRunner::End>(), AreaScanRunner::End::Completed);
    QCOMPARE(m_body->calibCond.windowCount(), qint64(4 * 2));
    QCOMPARE(m_body->eShiftMap.width(), 12);
    QVERIFY(std::fabs(m_body->eShiftAt(10, 1) - 2.0) < 0.3);
}

void TestBodyCalib::refusedStartKeepsGridAndMap_data()
{
    QTest::addColumn<bool>("withStandard");
    QTest::newRow("no standard") << false;
    QTest::newRow("inner P. steps that cannot be searched") << true;
}

void TestBodyCalib::refusedStartKeepsGridAndMap()
{
    QFETCH(bool, withStandard);
    const MessageCapture quiet;
    loadStandard();
    fillShiftMap();
    const QString before = m_dir.filePath(QStringLiteral("before.emp"));
    m_body->saveEMap(before);
    QVERIFY(QFile::exists(before));
    const std::vector<double> values(m_body->eShiftMap.data().begin(), m_body->eShiftMap.data().end());

    // Images of another size and windows of another size than the map's.
    fillStacks(12, 6);
    m_body->aHWidth_->setText(QStringLiteral("2"));
    m_body->aVWidth_->setText(QStringLiteral("1"));
    const XafsSpectrum standard = m_body->stdSpectrum;
    if (withStandard) {
        m_body->calibCtrl->CalibTypeInnerP->setChecked(true);
        m_body->calibCtrl->DEs->setText(QStringLiteral("0"));
    } else {
        m_body->stdSpectrum = XafsSpectrum();
    }
    emit m_body->calibCtrl->execCalibration();
    QTRY_VERIFY(m_body->statusBar()->currentMessage().startsWith(QStringLiteral("Calibration not started")));
    QVERIFY(!m_body->calibrating);

    QCOMPARE(m_body->calibCond.width, 6);
    QCOMPARE(m_body->calibCond.xw, 0);
    QCOMPARE(m_body->eShiftMap.width(), 6);
    QVERIFY(std::equal(values.begin(), values.end(), m_body->eShiftMap.data().begin(), m_body->eShiftMap.data().end()));
    // The next save writes the file the map had before.
    m_body->stdSpectrum = standard;
    const QString after = m_dir.filePath(QStringLiteral("after.emp"));
    m_body->saveEMap(after);
    // The same file but for its record date, the second line.
    QList<QByteArray> was = contents(before).split('\n');
    QList<QByteArray> is = contents(after).split('\n');
    QVERIFY(was.size() > 2 && is.size() > 2);
    was.removeAt(1);
    is.removeAt(1);
    QCOMPARE(is, was);
}

void TestBodyCalib::reloadDuringRun()
{
    // Under the address sanitizer: the run's workers go on reading the
    // images and the dark image that the main window drops meanwhile.
    loadStandard();
    fillStacks(48, 48);
    m_body->darkImage = newRecord(48, 48, [](int, int) { return 10.0; });
    m_body->DarkExpTime->setText(QStringLiteral("50"));
    m_body->aHWidth_->setText(QStringLiteral("0"));
    m_body->aVWidth_->setText(QStringLiteral("0"));
    m_body->calibRunOptions.workers = 4;
    // The workers are held until the images are gone: the run is still on
    // then, and every window is read afterwards.
    RunGate gate;
    m_body->calibRunOptions.beforeBatch = gate.hook();

    QSignalSpy done(m_body, &Body::finishBatchExec);
    m_body->execCalibrationFor(149, 8);
    QVERIFY(m_body->calibrating);
    QCoreApplication::processEvents();
    m_body->clearI1Files();
    m_body->clearI0Files();
    m_body->clearDark();
    QVERIFY(m_body->i1Images.isEmpty());
    QVERIFY(m_body->calibrating);
    // A new stack comes in while the run still reads the old one.
    QVERIFY(calibfixtures::fillEdgeStacks(m_body->i1Images, m_body->i0Images, 4, 4, [](int, int) { return 0.0; }));

    gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(!m_body->calibrating, 120000);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(1).value<quint64>(), quint64(8));
    QCOMPARE(m_body->eShiftMap.width(), 48);
    QVERIFY(std::fabs(m_body->eShiftAt(40, 20) - 2.0) < 0.3);
}

void TestBodyCalib::savedMapNamesTheRunsStandard()
{
    loadStandard();
    const double madeWith = m_body->stdSpectrum.midx;
    fillStacks(12, 6);
    m_body->calibRunOptions.workers = 2;
    const MessageCapture quiet;
    QSignalSpy done(m_body, &Body::finishBatchExec);
    m_body->execCalibrationFor(int(CALIB_EXEC), 9);
    QVERIFY(m_body->calibrating);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 60000);
    QVERIFY(!m_body->calibrating);

    // Another standard is chosen before the map is saved.
    loadStandard(QStringLiteral("other.dat"), 5);
    QVERIFY(std::fabs(m_body->stdSpectrum.midx - madeWith) > 4);
    const QString name = m_dir.filePath(QStringLiteral("made.emp"));
    exec("calib_save_map " + name);
    const EMPHeader h = parseEMPHeader(contents(name));
    QVERIFY(h.valid);
    QCOMPARE(h.stdFileName, m_dir.filePath(QStringLiteral("std.dat")));
    QCOMPARE(h.stdEdgeEnergy, QString::number(madeWith, 'g', 6).toDouble());
}

void TestBodyCalib::loadedMapKeepsItsStandard_data()
{
    QTest::addColumn<QString>("edgeField");   // "EdgeEeV" while the map is read
    QTest::addColumn<bool>("fileHasEdge");    // else the file records the edge energy 0
    QTest::addColumn<double>("savedEdge");    // 0: the file's
    QTest::newRow("read with its own edge energy") << "" << true << 0.0;
    // The shifts are those of the edge energy they were read with.
    QTest::newRow("read with another edge energy") << "8990.5" << true << 8990.5;
    QTest::newRow("file without an edge energy") << "8990.5" << false << 8990.5;
}

void TestBodyCalib::loadedMapKeepsItsStandard()
{
    QFETCH(QString, edgeField);
    QFETCH(bool, fileHasEdge);
    QFETCH(double, savedEdge);
    loadStandard();
    fillShiftMap();
    const QString first = m_dir.filePath(QStringLiteral("first.emp"));
    m_body->saveEMap(first);
    if (!fileHasEdge) {
        QByteArray bytes = contents(first);
        const qsizetype at = bytes.indexOf(emp::keyStdEdgeEnergy) + qsizetype(sizeof emp::keyStdEdgeEnergy) - 1;
        bytes.replace(at, bytes.indexOf('\n', at) - at, "0");
        QFile f(first);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    const EMPHeader written = parseEMPHeader(contents(first));
    QCOMPARE(written.stdFileName, m_dir.filePath(QStringLiteral("std.dat")));
    m_body->clearShiftMap();

    m_body->calibCtrl->setEdgeEV(edgeField);
    exec("calib_load_map " + first);
    QCOMPARE(m_body->eShiftMap.width(), 6);
    const std::vector<double> held(m_body->eShiftMap.data().begin(), m_body->eShiftMap.data().end());
    // Another standard is chosen before the map is saved again.
    loadStandard(QStringLiteral("other.dat"), 5);
    const QString again = m_dir.filePath(QStringLiteral("again.emp"));
    exec("calib_save_map " + again);
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), QString());

    const EMPHeader h = parseEMPHeader(contents(again));
    QVERIFY(h.valid);
    QCOMPARE(h.stdFileName, written.stdFileName);
    QCOMPARE(h.stdEdgeEnergy, savedEdge > 0 ? savedEdge : written.stdEdgeEnergy);
    // Read with what it records, the file gives the map that was saved.
    Analyzed2DRes back;
    QVERIFY(loadEMPFile(again, back, {}).loaded());
    QCOMPARE(back.width(), 6);
    for (size_t i = 0; i < held.size(); ++i)
        QVERIFY2(std::fabs(back.data()[i] - held[i]) < 1e-3, qPrintable(QString::number(i)));
}

void TestBodyCalib::saveWithoutMapWritesNothing_data()
{
    QTest::addColumn<bool>("cleared"); // else no map was ever made
    QTest::addColumn<bool>("byCommand");
    QTest::newRow("cleared, by command") << true << true;
    QTest::newRow("never made, by the user") << false << false;
}

void TestBodyCalib::saveWithoutMapWritesNothing()
{
    QFETCH(bool, cleared);
    QFETCH(bool, byCommand);
    loadStandard();
    if (cleared) {
        fillShiftMap();
        if (byCommand)
            exec(QStringLiteral("calib_clear_map"));
        else
            emit m_body->calibCtrl->clearMap();
    }
    m_body->calibCtrl->EMPFileName->setText(QStringLiteral("before.emp"));
    const QString name = m_dir.filePath(QStringLiteral("nomap"));
    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    if (byCommand)
        exec("calib_save_map " + name);
    else
        emit m_body->calibCtrl->saveEMap(name);

    const QString notice = "Could not save (there is no energy-shift map): " + name + ".emp";
    QCOMPARE(shownTexts(shown), QStringList{notice});
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), byCommand ? "Err: " + notice + "\n" : QString());
    QVERIFY(!QFile::exists(name + ".emp"));
    QCOMPARE(m_body->calibCtrl->EMPFileName->text(), "before.emp");
}

void TestBodyCalib::failedMapLoadIsTold_data()
{
    QTest::addColumn<QString>("file");   // "missing", "text" (not a map), "sized" (a 6 x 4 map), "long" (a name
                                         // too long to open, told by its head), "empty" (0 bytes), "image" (a
                                         // TIFF), "words" (a map header over a grid of words)
    QTest::addColumn<QString>("how");    // "command", "panel" (the calibration panel's Load), "map1"
    QTest::addColumn<QString>("reason"); // after the file name
    const QString missing = QStringLiteral(" not loaded: the file cannot be opened");
    const QString invalid = QStringLiteral(" not loaded: not a valid energy-shift map file");
    QTest::newRow("missing, command") << "missing" << "command" << missing;
    QTest::newRow("not a map, command") << "text" << "command" << invalid;
    QTest::newRow("missing, panel") << "missing" << "panel" << missing;
    QTest::newRow("long name, command") << "long" << "command" << missing;
    QTest::newRow("not a map, map 1") << "text" << "map1" << invalid;
    QTest::newRow("another size, command") << "sized" << "command"
                                           << " not loaded: the map is 6 x 4 pixels, the images 8 x 4 (Chk. Size)";
    QTest::newRow("0 bytes, command") << "empty" << "command" << " not loaded: the file is empty";
    QTest::newRow("an image, panel") << "image" << "panel" << " not loaded: the file is not a text file";
    // Taken, its words would read as shifts of 0 all over the map.
    const QString noValues = QStringLiteral(" not loaded: no map values read from the file");
    QTest::newRow("a grid of words, command") << "words" << "command" << noValues;
    QTest::newRow("a grid of words, map 1") << "words" << "map1" << noValues;
}

void TestBodyCalib::failedMapLoadIsTold()
{
    QFETCH(QString, file);
    QFETCH(QString, how);
    QFETCH(QString, reason);
    loadStandard();
    fillShiftMap();
    const QString name = m_dir.filePath((file == u"long" ? QString(3000, u'x') : file) + ".emp");
    if (file == u"sized") {
        m_body->saveEMap(name);
        m_body->calibCtrl->CheckSize->setChecked(true);
        m_body->imageW = 8;
        m_body->imageH = 4;
    } else if (file == u"text") {
        QVERIFY(fixtures::writeFile(name, "8900 0.1\n8950 0.2\n"));
    } else if (file == u"empty") {
        QVERIFY(fixtures::writeFile(name, QByteArray()));
    } else if (file == u"image") {
        QVERIFY(fixtures::writeFile(name, fixtures::tiffWithLines("0.001 0.002\n")));
    } else if (file == u"words") {
        QVERIFY(fixtures::writeFile(name, "###Vendrakola::VNDK\nStd Edge Energy [eV]    : 8979\n"
                                          "Spacing [nm]            : 3.13553\nWidth [pix]             : 2\n"
                                          "Height [pix]            : 2\n##-----------------\nno shift\nhere\n"));
    }
    m_body->calibCtrl->EMPFileName->setText(QStringLiteral("kept"));
    const std::vector<double> values(m_body->eShiftMap.data().begin(), m_body->eShiftMap.data().end());

    const QString notice = lineHead(name) + reason;
    QCOMPARE(loadMapAs(how, name), QStringList{notice});
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), how == u"command" ? "Err: " + notice + "\n" : QString());
    // Nothing was taken: the map and its fields stay.
    QVERIFY(std::equal(values.begin(), values.end(), m_body->eShiftMap.data().begin(), m_body->eShiftMap.data().end()));
    QCOMPARE(m_body->calibCtrl->EMPFileName->text(), "kept");
    QCOMPARE(m_body->analyzer->Map1Name->text(), QString());
}

void TestBodyCalib::act(const QString &step)
{
    const QString map = m_dir.filePath(QStringLiteral("later"));
    if (step == u"calibrationWithoutImages") {
        m_body->execCalibration();
    } else if (step == u"calibration") {
        fillStacks(12, 6);
        loadStandard();
        m_body->execCalibration();
        QVERIFY(m_body->calibrating);
    } else if (step == u"standardWithoutPoints") {
        QVERIFY(XafsSpectrum().save(m_dir.filePath(QStringLiteral("empty.dat")), false));
        m_body->calibCtrl->loadStd(m_dir.filePath(QStringLiteral("empty.dat")));
    } else if (step == u"standard") {
        loadStandard();
    } else if (step == u"mapSaveWithoutMap") {
        m_body->saveEMap(map);
    } else if (step == u"mapSave") {
        loadStandard();
        fillShiftMap();
        m_body->saveEMap(map);
        QVERIFY(QFile::exists(map + ".emp"));
    } else if (step == u"mapLoadOfMissingFile") {
        m_body->loadEMap(m_dir.filePath(QStringLiteral("missing.emp")));
    } else if (step == u"mapLoad") {
        // Written behind the window's back, so that only the load is done here.
        fillShiftMap();
        EMPWriteInput in;
        in.header = empHeaderOf(m_body->calibCond, 0, 0, 8979, m_body->calibCtrl->crystalD());
        QVERIFY(saveEMPFile(map, in, m_body->eShiftMap).saved());
        m_body->loadEMap(map + ".emp");
        QCOMPARE(m_body->eShiftMap.width(), 6);
    } else {
        QFAIL("no such step");
    }
}

void TestBodyCalib::laterSuccessReplacesRefusal_data()
{
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("done");
    QTest::addColumn<bool>("replaced"); // the refusal leaves the status bar
    QTest::newRow("calibration") << "calibrationWithoutImages" << "calibration" << true;
    QTest::newRow("standard") << "standardWithoutPoints" << "standard" << true;
    QTest::newRow("shift map save") << "mapSaveWithoutMap" << "mapSave" << true;
    QTest::newRow("shift map load") << "mapLoadOfMissingFile" << "mapLoad" << true;
    // Another action's success says nothing about it.
    QTest::newRow("calibration, then standard") << "calibrationWithoutImages" << "standard" << false;
    QTest::newRow("shift map load, then calibration") << "mapLoadOfMissingFile" << "calibration" << false;
    QTest::newRow("shift map load, then save") << "mapLoadOfMissingFile" << "mapSave" << false;
}

void TestBodyCalib::laterSuccessReplacesRefusal()
{
    QFETCH(QString, refused);
    QFETCH(QString, done);
    QFETCH(bool, replaced);
    const MessageCapture quiet;
    const NoticeAfter n = noticeAfter(*m_body, [&] { act(refused); }, [&] { act(done); });
    QVERIFY(!n.notice.isEmpty());
    QCOMPARE(n.shownMeanwhile, QStringList());
    QCOMPARE(n.shownAfter, replaced ? QString() : n.notice);
    QTRY_VERIFY_WITH_TIMEOUT(!m_body->calibrating, 60000);
}

QStringList TestBodyCalib::loadMapAs(const QString &how, const QString &name)
{
    return calibbody::loadMapAs(*m_body, how, name);
}

QTEST_MAIN(TestBodyCalib)
#include "tst_bodycalib.moc"

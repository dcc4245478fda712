#include "bodyfixture.h"
#include "stackfiles.h"

#include "batch/batchdispatcher.h"
#include "core/victoreen.h"
#include "panels/analyzer.h"
#include "panels/analyzer2.h"
#include "panels/batchctrl.h"
#include "panels/calibctrl.h"
#include "panels/savedatacfg.h"
#include "support/messagecapture.h"
#include "widgets/imgdispa.h"

#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

// The connections of the main window: which control reaches which window or
// slot, the kind of each connection, and the orders other code relies on.
class TestBodyWiring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadCompletionReachesBatchBeforeEndOfLoad_data();
    void loadCompletionReachesBatchBeforeEndOfLoad();
    void rightPressSendsBeforeRemembering();
    void calibrationStartWaitsForEventLoop();
    void commandsCrossFromBatchThread();
    void remoteRequestsRunAsListsOfTheLink();
    void analyzerShrinksOnNextTurn();
    void analyzer2OpensWithButtonHidden();
    void buttonsOpenTheirWindows_data();
    void buttonsOpenTheirWindows();
    void buttonsBringOpenWindowsForward_data();
    void buttonsBringOpenWindowsForward();
    void newDMutWritesOneLine();
    void suggestedElementFollowsEdits();
    void colourBarIsTheCurrentOne();

private:
    // The window of the main window's member of that name.
    QWidget *windowNamed(const QString &name) const;

    std::unique_ptr<BodyFixture> m_fixture;
    Body *m_body = nullptr;
};

// The rows (button, window) of the buttons beside the display choice and of "Batch Ctrl.".
void addShowButtonRows()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::newRow("spectrum") << "ShowSpektrane" << "spektrane";
    QTest::newRow("statistics") << "ShowStatistics" << "stats";
    QTest::newRow("image processor") << "ShowImgProc" << "imgProc";
    QTest::newRow("calibration") << "OpenCalibCtrl" << "calibCtrl";
    QTest::newRow("analyzer") << "ShowAnalyzer" << "analyzer";
    QTest::newRow("analyzer2") << "ShowAnalyzer2" << "analyzer2";
    QTest::newRow("batch") << "BatchCtrlB" << "batchCtrl";
}

QWidget *TestBodyWiring::windowNamed(const QString &name) const
{
    Body &b = *m_body;
    const QHash<QString, QWidget *> windows{
        {"spektrane", b.spektrane},       {"stats", &b.stats},
        {"imgProc", &b.imgProc},          {"calibCtrl", b.calibCtrl},
        {"analyzer", b.analyzer},         {"analyzer->spektrane", b.analyzer->spektrane()},
        {"analyzer2", b.analyzer2},       {"batchCtrl", b.batchCtrl},
        {"saveDataCfg", b.saveDataCfg},   {"bgFileSelect", &b.bgFileSelect},
        {"bgView", &b.bgView},            {"darkDialog", &b.darkDialog},
        {"imageSaveDialog", b.imageSaveDialog}, {"spectraSaveDialog", b.spectraSaveDialog}};
    return windows.value(name);
}

void TestBodyWiring::initTestCase()
{
    // One window for all: each test leaves it as it found it.
    loadVictoreenTable();
    m_fixture = std::make_unique<BodyFixture>();
    m_body = &m_fixture->make();
}

void TestBodyWiring::loadCompletionReachesBatchBeforeEndOfLoad_data()
{
    QTest::addColumn<bool>("i1");
    QTest::addColumn<int>("id");
    QTest::newRow("I1") << true << int(LOAD_I1_FILES);
    QTest::newRow("I0") << false << int(LOAD_I0_FILES);
}

void TestBodyWiring::loadCompletionReachesBatchBeforeEndOfLoad()
{
    QFETCH(bool, i1);
    QFETCH(int, id);
    Body &body = *m_body;

    // A load that took an image: its end-of-load work puts the current point
    // back to (0, 0) and, for I1, stops the spectrum windows fitting their
    // range to new spectra.
    const quint64 serial = (i1 ? body.i1Requests : body.i0Requests).add(0);
    std::invoke(i1 ? &Body::loadedI1 : &Body::loadedI0, body, newRecord(6, 4, [](int, int) { return 9; }), 0, 1,
                true, serial);
    body.curX = 5;
    body.spektrane->xRangeFlag = true;
    struct Seen
    {
        int id;
        int curX;
        bool xRangeFlag;
    };
    QList<Seen> seen;
    const QMetaObject::Connection watch = connect(&body, &Body::finishBatchExec, this, [&](int done) {
        seen.append({done, body.curX, body.spektrane->xRangeFlag});
    });

    LoadTiff *loader = i1 ? body.i1Loader : body.i0Loader;
    emit loader->finishLoadFiles(EX_CMD_ID(id), serial);
    QVERIFY(seen.isEmpty()); // queued from the loader's thread
    QTRY_COMPARE(body.curX, 0);

    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].id, id);
    QCOMPARE(seen[0].curX, 5);
    QCOMPARE(seen[0].xRangeFlag, true);
    QCOMPARE(body.spektrane->xRangeFlag, !i1);
    disconnect(watch);
}

void TestBodyWiring::rightPressSendsBeforeRemembering()
{
    Body &body = *m_body;
    body.show();
    QVERIFY(QTest::qWaitForWindowExposed(&body));
    body.PosSelect->clear();
    body.PosLbl->setText("A00");
    body.PosX->setText("12");
    body.PosY->setText("34");

    QList<int> remembered; // points remembered when the spectrum went out
    const QMetaObject::Connection watch = connect(body.spektrane, &Spektrane::sendXafsDataToStars, this,
                                                  [&] { remembered << body.PosSelect->count(); });
    QTest::mousePress(body.dispA, Qt::RightButton, Qt::NoModifier, QPoint(30, 30));

    QCOMPARE(remembered, QList<int>{0});
    QCOMPARE(body.PosSelect->count(), 1);
    QCOMPARE(body.PosSelect->itemText(0), "[A00] 12 34");
    QCOMPARE(body.PosLbl->text(), "A01");

    body.PosMem->click();
    QCOMPARE(body.PosSelect->itemText(1), "[A01] 12 34");
    QCOMPARE(remembered.size(), 1);
    disconnect(watch);
    body.hide();
}

void TestBodyWiring::calibrationStartWaitsForEventLoop()
{
    Body &body = *m_body;
    // A start request while a run goes stops it, but only on the next turn
    // of the event loop.
    body.calibrating = true;
    emit body.calibCtrl->execCalibration();
    QVERIFY(body.calibrating);
    QTRY_VERIFY(!body.calibrating);
}

void TestBodyWiring::commandsCrossFromBatchThread()
{
    Body &body = *m_body;
    QSignalSpy done(&body, &Body::finishBatchExec);
    CmdLine cmd;
    cmd.command = QStringLiteral("seek_image");
    cmd.token = 77;
    emit body.batchDispatcher->execCmdSig(cmd, false);
    QCOMPARE(done.count(), 0);
    // Run on the GUI thread, completed with its id and the token it came with.
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toInt(), int(SEEK_IMAGE));
    QCOMPARE(done.at(0).at(1).toULongLong(), 77u);
}

void TestBodyWiring::remoteRequestsRunAsListsOfTheLink()
{
    Body &body = *m_body;
    FakeCTLink *link = m_fixture->remote.ctLink;
    FakeStars *stars = m_fixture->remote.stars;
    QTRY_VERIFY(!stars->busy()); // the start-up script has ended
    link->dispatched.clear();
    link->ended.clear();
    QSignalSpy sent(body.batchCtrl, &BatchCtrl::doDispatchCmds);
    QSignalSpy ended(body.batchCtrl, &BatchCtrl::listEnded);

    const QStringList request = {"select_disp_image 0", "load_I1_files NEW /data/a.tif"};
    emit link->askBatchExecRaw(request);

    // Run as a list of its own, whose tag the link is handed at once.
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).toStringList(), request + QStringList{":end"});
    const quint64 tag = sent.at(0).at(1).toULongLong();
    QCOMPARE(link->dispatched, QList<quint64>{tag});
    // A script goes on until its list has ended.
    QVERIFY(stars->busy());
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(link->ended.size(), 1);
    QCOMPARE(link->ended[0].first, tag);
    QCOMPARE(link->ended[0].second, BatchListEnd::Finished);
    QVERIFY(!stars->busy());
}

void TestBodyWiring::analyzerShrinksOnNextTurn()
{
    Analyzer *a = m_body->analyzer;
    a->resize(700, 500);
    emit a->minimizeMe();
    QCOMPARE(a->size(), QSize(700, 500));
    // As high as its sections need, which this screen holds; across, the screen's width at most.
    QTRY_COMPARE(a->height(), a->Sections->minimumSizeHint().height());
    QVERIFY(a->width() <= a->screen()->availableGeometry().width());
}

void TestBodyWiring::analyzer2OpensWithButtonHidden()
{
    QVERIFY(m_body->ShowAnalyzer2->isHidden());
    QVERIFY(!m_body->analyzer2->isVisible());
    emit m_body->analyzer->showAnalyzer2();
    QVERIFY(m_body->analyzer2->isVisible());
    m_body->analyzer2->close();
}

void TestBodyWiring::buttonsOpenTheirWindows_data()
{
    addShowButtonRows();
    QTest::newRow("analyzer's spectrum") << "ShowAnalyzer" << "analyzer->spektrane";
    QTest::newRow("save settings") << "SaveDataCfgB" << "saveDataCfg";
    QTest::newRow("background file") << "SelectBG" << "bgFileSelect";
    QTest::newRow("background plot") << "ShowBG" << "bgView";
    QTest::newRow("dark dialog") << "SelectDark" << "darkDialog";
    QTest::newRow("image save dialog") << "SaveImage" << "imageSaveDialog";
    QTest::newRow("spectra save dialog") << "SaveEachSpectrum" << "spectraSaveDialog";
}

void TestBodyWiring::buttonsOpenTheirWindows()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    Body &b = *m_body;
    QWidget *w = windowNamed(window);
    QVERIFY(w);
    w->hide();
    b.findChild<QAbstractButton *>(button)->click();
    QVERIFY(w->isVisible());
    QVERIFY(w->isWindow());
    w->hide();
}

void TestBodyWiring::buttonsBringOpenWindowsForward_data()
{
    addShowButtonRows();
}

// A window already open behind the main window comes to the front and takes
// the keyboard, as a newly opened one does.
void TestBodyWiring::buttonsBringOpenWindowsForward()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    Body &b = *m_body;
    QWidget *w = windowNamed(window);
    QVERIFY(w);
    b.show();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    QVERIFY(QTest::qWaitForWindowExposed(w));
    b.activateWindow();
    QTRY_VERIFY(b.isActiveWindow());
    QVERIFY(!w->isActiveWindow());

    b.findChild<QAbstractButton *>(button)->click();
    QTRY_VERIFY(w->isActiveWindow());
    QVERIFY(w->isVisible());
    if (w == b.analyzer)
        QVERIFY(b.analyzer->spektrane()->isVisible());
    w->hide();
    b.analyzer->spektrane()->hide();
    b.hide();
}

void TestBodyWiring::newDMutWritesOneLine()
{
    MessageCapture capture;
    m_body->NewDMut->setChecked(true);
    m_body->NewDMut->setChecked(false);
    QCOMPARE(capture.messages(), (QStringList{"use vfit true", "use vfit false"}));
}

void TestBodyWiring::suggestedElementFollowsEdits()
{
    QCOMPARE(m_body->SuggestingEeV->text(), tableEdgeEV(29, 0));
    m_body->SuggestingElm->setText("Fe");
    emit m_body->SuggestingElm->editingFinished();
    QCOMPARE(m_body->SuggestingEeV->text(), tableEdgeEV(26, 0));
    m_body->SuggestingEdge->setCurrentIndex(1);
    QCOMPARE(m_body->SuggestingEeV->text(), tableEdgeEV(26, 1));
    m_body->SuggestingEdge->setCurrentIndex(0);
    m_body->SuggestingElm->setText("Cu");
    emit m_body->SuggestingElm->editingFinished();
}

void TestBodyWiring::colourBarIsTheCurrentOne()
{
    // Last: the window goes.
    QCOMPARE(currentColorBar, static_cast<ColorScale *>(m_body->CBar));
    m_fixture.reset();
    QCOMPARE(currentColorBar, nullptr);
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestBodyWiring)
#include "tst_bodywiring.moc"

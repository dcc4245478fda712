#include "bodyfixture.h"
#include "calibbody.h"
#include "stackfiles.h"

#include "calibration/empfile.h"
#include "panels/batchctrl.h"
#include "panels/imgproc.h"
#include "widgets/crosssview.h"
#include "widgets/imgdispa.h"
#include "widgets/xafsfileselect.h"

#include <QDirIterator>
#include <QtTest>

#include <initializer_list>

namespace {

constexpr int W = 24;
constexpr int H = 16;

// What the spectrum at the cursor comes to where a user or a peer sees it:
// the target file save_spectra writes, the window's readouts and the
// profile along the cursor's row.
struct Shown
{
    QByteArray target;
    QStringList readouts;
    QList<QPointF> row;
    bool operator==(const Shown &) const = default;
};

char *toString(const Shown &s)
{
    return QTest::toString(QStringLiteral("%1\n%2 row points\n%3")
                               .arg(s.readouts.join(u' '))
                               .arg(s.row.size())
                               .arg(QString::fromUtf8(s.target)));
}

} // namespace

// The spectrum at the cursor, its readouts and what save_spectra writes
// follow every setting the spectrum is made with, as soon as the setting
// changes: they equal what a fresh cursor move to the same place gives.
class TestBodySpectrumInputs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void settingChangeRemakesTheSpectrum_data();
    void settingChangeRemakesTheSpectrum();
    void changeDuringARunIsShownAfterIt_data();
    void changeDuringARunIsShownAfterIt();
    void clearedDarkImageLeavesNoValue();
    void rightPressSendsWhatTheSettingsGive();

private:
    void exec(const QString &line) { calibbody::exec(*m_body, line); }
    // Steps separated by ';': a batch command, or one of the window's own
    // actions named with '@'.
    void run(const QString &steps);
    void act(const QString &step);
    // The cursor moved away and back, each move's work done.
    void freshMove();
    // What save_spectra writes into a folder of its own, with the readouts.
    Shown shown();
    // What is shown and saved now is what a fresh move gives, which is not
    // `before`: the change mattered to the spectrum.
    void showsWhatAFreshMoveGives(const Shown &before);

    std::unique_ptr<BodyInFolder> m_env;
    Body *m_body = nullptr;
    int m_saves = 0;
};

void TestBodySpectrumInputs::init()
{
    m_env = std::make_unique<BodyInFolder>();
    m_body = m_env->makeForStacks();
    QVERIFY(m_body);
    Body &body = *m_body;
    // The edge moves up a quarter eV a column and a tenth a row: every bin
    // has a spectrum of its own.
    QVERIFY(calibfixtures::fillEdgeStacks(body.i1Images, body.i0Images, W, H,
                                          [](int x, int y) { return 0.25 * x + 0.1 * y; }));
    QVERIFY(body.i1Images.size() > 100);
    body.imageW = W;
    body.imageH = H;
    body.showData(0);
    body.lastPaintSize = QSize(8, 8);
    const MessageCapture quiet;
    exec(QStringLiteral("set_view_w 1"));
    exec(QStringLiteral("set_view_h 1"));
    m_saves = 0;
}

void TestBodySpectrumInputs::cleanup()
{
    m_env.reset();
}

void TestBodySpectrumInputs::run(const QString &steps)
{
    for (const QString &step : steps.split(u';', Qt::SkipEmptyParts)) {
        if (step.startsWith(u'@'))
            act(step.mid(1));
        else
            exec(step);
    }
}

void TestBodySpectrumInputs::act(const QString &step)
{
    Body &body = *m_body;
    const QDir dir(m_env->dir.path());
    const auto type = [](QLineEdit *field, const QString &text) {
        field->setText(text);
        emit field->editingFinished();
    };
    if (step == u"darkImage") {
        const QStringList dark = writeSeries(QStringLiteral("dark"), 1, W, H, flat(400), 50);
        QCOMPARE(dark.size(), 1);
        body.selectedDark(dark.first());
        QVERIFY(body.darkImage);
    } else if (step == u"clearDark") {
        body.ClearDark->click();
    } else if (step == u"darkExposure") {
        type(body.DarkExpTime, QStringLiteral("20"));
    } else if (step == u"i1Exposure") {
        type(body.SelectI1Files->ExpTime, QStringLiteral("37"));
    } else if (step == u"eBins") {
        type(body.EBins, QStringLiteral("3"));
    } else if (step == u"useI0Box") {
        body.UseI0->click();
    } else if (step == u"totals") {
        // The angle format: one row of I0 per I1 image.
        QByteArray text = "9809 scan\nOffset\n";
        for (int i = 0; i < body.i1Images.size(); ++i)
            text += "0 14 0 " + QByteArray::number(1500 + 7 * (i % 5)) + " 700\n";
        const QString name = dir.filePath(QStringLiteral("totals.dat"));
        QVERIFY(fixtures::writeFile(name, text));
        body.TotalI0ofI1XAFS->load(name);
        QVERIFY(!body.totalI0ofI1.points.isEmpty());
    } else if (step == u"clearTotals") {
        body.TotalI0ofI1XAFS->clear();
    } else if (step == u"writeMap") {
        // A map of shifts that vary over the images, written as a file.
        AnalyzeCond c;
        c.setArea(W, H, 0, 0, QRectF(0, 0, W, H), -1, -1);
        body.calibCond = c;
        body.eShiftMap.setAnalyzeCond(c);
        do
            body.eShiftMap.setData(c.cx, c.cy, 0, 0, 0.3 * ((c.cx * c.cy) % 5) - 0.4);
        while (c.next());
        body.eShiftMap.genImg();
        EMPWriteInput in;
        in.header = empHeaderOf(c, 0, 0, 8979, body.calibCtrl->crystalD());
        QVERIFY(saveEMPFile(dir.filePath(QStringLiteral("shifts")), in, body.eShiftMap).saved());
    } else if (step == u"standard") {
        calibbody::loadStandard(body, dir.filePath(QStringLiteral("std.dat")), 1.5);
    } else if (step == u"measureImage") {
        body.imgProc.EdgeDetect->click();
        body.imgProc.setImgData(body.i1Images.at(100));
        QCOMPARE(body.imgProc.measuredImage(), body.i1Images.at(100));
    } else if (step == u"imageShift") {
        emit body.imgProc.imgShift(3, 1);
    } else if (step == u"shiftedImage") {
        body.i1Images.at(100)->dx = 3;
    } else if (step == u"clearShifts") {
        emit body.imgProc.askClearAllShifts();
    } else if (step == u"victoreen") {
        CalibCtrl &c = *body.calibCtrl;
        (c.TargetBGVictreen->isChecked() ? c.TargetBGSimple : c.TargetBGVictreen)->setChecked(true);
    } else {
        QFAIL(qPrintable("no such step " + step));
    }
}

void TestBodySpectrumInputs::freshMove()
{
    exec(QStringLiteral("move_position 2 2"));
    QCoreApplication::processEvents();
    exec(QStringLiteral("move_position 11 7"));
    QCoreApplication::processEvents();
}

Shown TestBodySpectrumInputs::shown()
{
    const QString folder = QStringLiteral("save%1").arg(++m_saves);
    QDir(m_env->dir.path()).mkdir(folder);
    const QString base = QDir(m_env->dir.path()).filePath(folder);
    exec("save_spectra " + QDir(base).filePath(QStringLiteral("sp.dat")));
    Shown s;
    QDirIterator files(base, {QStringLiteral("*-T.dat")}, QDir::Files);
    if (files.hasNext())
        s.target = contents(files.next());
    for (const QWidget *field : std::initializer_list<const QWidget *>{
             m_body->DMut, m_body->SigmaPre, m_body->SigmaPost, m_body->EShiftOnTbl, m_body->EShiftFromStd,
             m_body->PosX, m_body->PosY, m_body->Value, m_body->DarkValue})
        s.readouts << field->property("text").toString();
    s.row = m_body->HCross->profile().points;
    return s;
}

void TestBodySpectrumInputs::showsWhatAFreshMoveGives(const Shown &before)
{
    const Shown now = shown();
    freshMove();
    const Shown fresh = shown();
    QVERIFY(fresh != before);
    QCOMPARE(now, fresh);
}

void TestBodySpectrumInputs::settingChangeRemakesTheSpectrum_data()
{
    QTest::addColumn<QString>("setup");  // steps before the cursor is moved to its place
    QTest::addColumn<QString>("change"); // steps after the first save
    const QString darkArea = QStringLiteral("select_region 16 10 22 14;");
    QTest::newRow("I1 dark area set") << "" << darkArea + "set_i1_dark_area";
    QTest::newRow("I0 dark area set") << "" << darkArea + "set_i0_dark_area";
    QTest::newRow("I1 dark area cleared") << darkArea + "set_i1_dark_area" << "clear_i1_dark_area";
    QTest::newRow("I0 dark area cleared") << darkArea + "set_i0_dark_area" << "clear_i0_dark_area";
    QTest::newRow("Use_I0 0") << "" << "Use_I0 0";
    QTest::newRow("I0 switched off in the window") << "" << "@useI0Box";
    QTest::newRow("fluorescence") << "" << "set_fluo_type 1";
    QTest::newRow("dark image chosen") << "" << "@darkImage";
    QTest::newRow("dark image cleared") << "@darkImage" << "@clearDark";
    QTest::newRow("dark exposure") << "@darkImage" << "@darkExposure";
    QTest::newRow("I1 exposure") << "@darkImage" << "@i1Exposure";
    QTest::newRow("I0 series cleared") << "" << "clear_I0_files";
    QTest::newRow("total I0 loaded") << "" << "@totals";
    QTest::newRow("total I0 cleared") << "@totals" << "@clearTotals";
    QTest::newRow("bin width") << "" << "set_view_w 3";
    QTest::newRow("bin height") << "" << "set_view_h 2";
    QTest::newRow("frames per point") << "" << "@eBins";
    QTest::newRow("shift map loaded") << "@writeMap;calib_clear_map"
                                      << "calib_load_map " + QStringLiteral("shifts.emp");
    QTest::newRow("shift map cleared") << "@writeMap" << "calib_clear_map";
    QTest::newRow("shift map surface") << "@writeMap" << "select_QS_fitted_eshift 1";
    QTest::newRow("image shift measured") << "@measureImage" << "@imageShift";
    QTest::newRow("image shifts cleared") << "@shiftedImage" << "@clearShifts";
    QTest::newRow("standard") << "" << "@standard";
    QTest::newRow("suggested edge switched on") << "" << "Suggest_Elm 1";
    QTest::newRow("edge energy") << "Suggest_Elm 1" << "Suggesting_Edge_eV 9040";
    QTest::newRow("pre-edge end") << "Suggest_Elm 1" << "Suggesting_Pre_End_eV -25";
    QTest::newRow("background line") << "" << "@victoreen";
}

// The dark area set by command left the saved spectrum byte for byte as it
// was, and Use_I0 0 did the same: only a cursor move made it again.
void TestBodySpectrumInputs::settingChangeRemakesTheSpectrum()
{
    QFETCH(QString, setup);
    QFETCH(QString, change);
    const MessageCapture quiet;
    run(setup);
    freshMove();
    const Shown before = shown();
    QVERIFY(!before.target.isEmpty());

    run(change);
    showsWhatAFreshMoveGives(before);
}

// A run's workers share what the cursor's spectrum is shown with: a change
// meanwhile is shown once the run is over.
void TestBodySpectrumInputs::changeDuringARunIsShownAfterIt_data()
{
    QTest::addColumn<QString>("change"); // made while a 2-D run goes on
    QTest::newRow("a setting") << "Use_I0 0";
    QTest::newRow("the position") << "move_position 18 7";
    QTest::newRow("both") << "Use_I0 0;move_position 18 7";
}

// While a 2-D run goes on the spectrum waits for its end. Saved or sent
// meanwhile, the one made before the change would pass for the one the
// settings and the position in force give: both are refused, and nothing is
// written or sent.
void TestBodySpectrumInputs::changeDuringARunIsShownAfterIt()
{
    QFETCH(QString, change);
    const MessageCapture quiet;
    freshMove();
    const Shown before = shown();
    m_body->analyzing = true;
    run(change);
    QCoreApplication::processEvents();
    m_body->batchCtrl->clearLog();
    const Shown during = shown();
    QVERIFY(during.target.isEmpty());
    QCOMPARE(QDir(m_env->dir.filePath(QStringLiteral("save%1").arg(m_saves))).entryList(QDir::Files), QStringList());
    const QStringList err = errLines(*m_body);
    QCOMPARE(err.size(), 1);
    QVERIFY2(err.first().startsWith(QStringLiteral("Err: Could not save (the spectrum for the cursor and the "
                                                   "settings in force is made when the running 2-D analysis ends): ")),
             qPrintable(err.first()));
    const QList<QByteArray> &sent = m_env->fixture.remote.client->sent;
    emit m_body->dispA->mouseRPressed();
    QVERIFY(sent.isEmpty());

    m_body->stop2DAnalysis();
    QCoreApplication::processEvents();
    const Shown after = shown();
    QVERIFY(after != before);
    // The position the change left, moved to afresh.
    const int x = m_body->curX;
    const int y = m_body->curY;
    exec(QStringLiteral("move_position 2 2"));
    QCoreApplication::processEvents();
    exec(QStringLiteral("move_position %1 %2").arg(x).arg(y));
    QCoreApplication::processEvents();
    QCOMPARE(shown(), after);
}

void TestBodySpectrumInputs::clearedDarkImageLeavesNoValue()
{
    const MessageCapture quiet;
    act(QStringLiteral("darkImage"));
    freshMove();
    QCOMPARE(m_body->DarkValue->text(), QStringLiteral("400"));
    m_body->ClearDark->click();
    QCoreApplication::processEvents();
    QCOMPARE(m_body->DarkValue->text(), QStringLiteral("0.0"));
}

// A right press sends the cursor's spectrum to the data target: the one the
// settings in force give, also right after a change.
void TestBodySpectrumInputs::rightPressSendsWhatTheSettingsGive()
{
    const MessageCapture quiet;
    const QList<QByteArray> &sent = m_env->fixture.remote.client->sent;
    freshMove();
    emit m_body->dispA->mouseRPressed();
    exec(QStringLiteral("Use_I0 0"));
    emit m_body->dispA->mouseRPressed();
    freshMove();
    emit m_body->dispA->mouseRPressed();
    QCOMPARE(sent.size(), 3);
    QVERIFY(sent.at(2) != sent.at(0));
    QCOMPARE(sent.at(1), sent.at(2));
}

QTEST_MAIN(TestBodySpectrumInputs)
#include "tst_bodyspectruminputs.moc"

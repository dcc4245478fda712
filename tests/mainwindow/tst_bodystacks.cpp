#include "bodyfixture.h"
#include "stackfiles.h"

#include "panels/analyzer.h"
#include "support/messagecapture.h"
#include "widgets/imgdispa.h"
#include "widgets/selectdatafiles.h"

#include <QFileInfo>
#include <QStatusBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <functional>

// The image stacks of the main window: loads through the real loader threads,
// what a stopped load may still deliver, the commands that wait for a load,
// the end-of-load work, and what the view shows while the stack is browsed.
class TestBodyStacks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadsThroughTheLoaderThread();
    void staleImagesNeverEnterTheStack_data();
    void staleImagesNeverEnterTheStack();
    void seriesStaysUntilTheNewOneTakesAnImage_data();
    void seriesStaysUntilTheNewOneTakesAnImage();
    void imageOfAnotherSizeIsLeftOut_data();
    void imageOfAnotherSizeIsLeftOut();
    void newSelectionWithoutFilesKeepsTheSeries_data();
    void newSelectionWithoutFilesKeepsTheSeries();
    void waitingCommandCompletesOnce_data();
    void waitingCommandCompletesOnce();
    void viewFollowsTheLastImage_data();
    void viewFollowsTheLastImage();
    void exposureCheck_data();
    void exposureCheck();
    void shownMapStaysWhileTheI1IndexMoves_data();
    void shownMapStaysWhileTheI1IndexMoves();
    void browsing();
    void viewFollowsTheSlider_data();
    void viewFollowsTheSlider();
    void clearingAStackKeepsWhatElseIsShown_data();
    void clearingAStackKeepsWhatElseIsShown();
    void setAllDrawsEachImageWithItsColours();

private:
    std::unique_ptr<BodyInFolder> m_env;
    Body *m_body = nullptr;

    // Feeds records to loadedI1 as a load of one request would.
    void feedI1(int n, double exposureMs = 50);
};

namespace {

// Completions of the main window as (id, token).
QList<QPair<int, quint64>> completions(const QSignalSpy &spy)
{
    QList<QPair<int, quint64>> out;
    for (const QList<QVariant> &args : spy)
        out.append({args.at(0).toInt(), args.at(1).value<quint64>()});
    return out;
}

QStringList listed(const SelectDataFiles *panel)
{
    QStringList names;
    for (int i = 0; i < panel->Selected->count(); ++i)
        names << panel->Selected->itemText(i);
    return names;
}


// Counts the images a loader hands on, in the loader's thread, so that the
// GUI thread can wait for them without taking them in.
class LoaderWatch
{
public:
    explicit LoaderWatch(LoadTiff *loader)
    {
        m_connection = QObject::connect(
            loader, &LoadTiff::loaded, loader,
            [this] {
                ++m_emitted;
                m_handedOn.release();
            },
            Qt::DirectConnection);
    }
    ~LoaderWatch() { QObject::disconnect(m_connection); }

    // Blocks the GUI thread, so that what the loader sends stays queued,
    // until the loader has handed on n images in all; false after a minute.
    bool waitWithoutEvents(int n) const
    {
        const int more = n - m_waitedFor;
        if (more > 0 && !m_handedOn.tryAcquire(more, 60000))
            return false;
        m_waitedFor = std::max(m_waitedFor, n);
        return true;
    }
    int emitted() const { return m_emitted.load(); }

private:
    std::atomic<int> m_emitted{0};
    mutable QSemaphore m_handedOn;
    mutable int m_waitedFor = 0;
    QMetaObject::Connection m_connection;
};

} // namespace

void TestBodyStacks::init()
{
    m_env = std::make_unique<BodyInFolder>();
    m_body = m_env->makeForStacks();
    QVERIFY(m_body);
}

void TestBodyStacks::cleanup()
{
    m_env.reset();
}

void TestBodyStacks::feedI1(int n, double exposureMs)
{
    const quint64 serial = m_body->i1Requests.add(0);
    for (int i = 0; i < n; ++i) {
        TiffData *img = newRecord(6, 4, [i](int x, int) { return 100 + 10 * i + x; }, exposureMs,
                                  QStringLiteral("f%1.tif").arg(i));
        m_body->loadedI1(img, i, n, i + 1 < n, serial);
    }
}

void TestBodyStacks::loadsThroughTheLoaderThread()
{
    Body &body = *m_body;
    const QStringList files = writeSeries(QStringLiteral("a"), 5, 7, 5, [](int i, int x, int) { return 100 + i + x; });
    QCOMPARE(files.size(), 5);
    QSignalSpy done(&body, &Body::finishBatchExec);
    body.curX = 3;
    body.readI1Files(files, true);
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(completions(done).first(), (QPair<int, quint64>(LOAD_I1_FILES, 0)));

    QCOMPARE(fileNames(body.i1Images), files);
    QCOMPARE(listed(body.SelectI1Files), files);
    for (qsizetype i = 0; i < body.i1Images.size(); ++i) {
        QCOMPARE(body.i1Images.at(i)->energy, 9000.0 + double(i));
        QCOMPARE(body.i1Images.at(i)->colorBar, static_cast<ColorScale *>(body.CBar));
    }
    QCOMPARE(body.imageW, 7);
    QCOMPARE(body.imageH, 5);
    QCOMPARE(body.SeekBar->maximum(), 4);
    QCOMPARE(body.SelectI1Files->Selected->currentIndex(), 4);
    QCOMPARE(body.curX, 0);
    // "Show Latest" is on in the form: the last image is shown.
    QCOMPARE(body.dispA->data(), body.i1Images.at(4));
    QCOMPARE(body.ImgNo->text(), "4");
    QCOMPARE(body.SelectI1Files->ExpTime->text(), "50");

    // Added files go behind; the first image still gives the size.
    const QStringList more = writeSeries(QStringLiteral("b"), 2, 7, 5, flat(7));
    body.SelectI1Files->AddFiles->setChecked(true);
    body.SelectI1Files->filesSelected(more, false);
    QTRY_COMPARE(done.count(), 2);
    QCOMPARE(fileNames(body.i1Images), files + more);
    QCOMPARE(body.imageW, 7);
    QCOMPARE(body.SeekBar->maximum(), 6);
}

void TestBodyStacks::staleImagesNeverEnterTheStack_data()
{
    QTest::addColumn<bool>("i1");
    QTest::addColumn<bool>("clear"); // else a new selection replaces the load
    QTest::newRow("I1, new selection") << true << false;
    QTest::newRow("I1, clear") << true << true;
    QTest::newRow("I0, new selection") << false << false;
    QTest::newRow("I0, clear") << false << true;
}

void TestBodyStacks::staleImagesNeverEnterTheStack()
{
    QFETCH(bool, i1);
    QFETCH(bool, clear);
    Body &body = *m_body;
    const MessageCapture quiet; // the loader's progress lines
    const QStringList old = writeSeries(QStringLiteral("old"), 40, 32, 32, flat(1000));
    const QStringList fresh = writeSeries(QStringLiteral("new"), 3, 16, 16, flat(2000));
    const ImageStack &stack = i1 ? body.i1Images : body.i0Images;
    SelectDataFiles *panel = i1 ? body.SelectI1Files : body.SelectI0Files;
    const auto read = i1 ? &Body::readI1Files : &Body::readI0Files;
    const LoaderWatch watch(i1 ? body.i1Loader : body.i0Loader);
    QSignalSpy done(&body, &Body::finishBatchExec);

    std::invoke(read, body, old, true);
    // Stopped with images of the load waiting in the queue.
    QVERIFY(watch.waitWithoutEvents(5));
    if (clear) {
        std::invoke(i1 ? &Body::clearI1Files : &Body::clearI0Files, body);
        QVERIFY(stack.isEmpty());
        // A later load shows when the loader has settled.
        std::invoke(read, body, QStringList(), false);
        QTRY_COMPARE(done.count(), 1);
        settleLoaders(body);
        QVERIFY(stack.isEmpty());
        QVERIFY(listed(panel).isEmpty());
    } else {
        std::invoke(read, body, fresh, true);
        QTRY_COMPARE(done.count(), 1);
        settleLoaders(body);
        QCOMPARE(fileNames(stack), fresh);
        QCOMPARE(listed(panel), fresh);
        for (qsizetype i = 0; i < stack.size(); ++i)
            QCOMPARE(stack.at(i)->energy, 9000.0 + double(i));
        if (i1)
            QCOMPARE(body.imageW, 16);
    }
    QCOMPARE(completions(done), (QList<QPair<int, quint64>>{{i1 ? LOAD_I1_FILES : LOAD_I0_FILES, 0}}));
}

void TestBodyStacks::seriesStaysUntilTheNewOneTakesAnImage_data()
{
    QTest::addColumn<bool>("i1");
    QTest::addColumn<QString>("then"); // what comes while the new series waits: "clear", "new" or nothing
    QTest::newRow("I1") << true << "";
    QTest::newRow("I0") << false << "";
    QTest::newRow("I1, cleared meanwhile") << true << "clear";
    QTest::newRow("I1, another new series meanwhile") << true << "new";
    QTest::newRow("I0, another new series meanwhile") << false << "new";
}

void TestBodyStacks::seriesStaysUntilTheNewOneTakesAnImage()
{
    QFETCH(bool, i1);
    QFETCH(QString, then);
    Body &body = *m_body;
    const MessageCapture quiet;
    body.imgProc.EdgeDetect->setChecked(true); // the alignment panel takes I1 images
    const QStringList old = writeSeries(QStringLiteral("old"), 3, 8, 8, flat(100));
    const QStringList first = writeSeries(QStringLiteral("first"), 4, 8, 8, flat(200));
    // I0 images must fit the I1 series; a new I1 series may be of another size.
    const int side = i1 ? 6 : 8;
    const QStringList second = writeSeries(QStringLiteral("second"), 2, side, side, flat(300));
    const ImageStack &stack = i1 ? body.i1Images : body.i0Images;
    SelectDataFiles *panel = i1 ? body.SelectI1Files : body.SelectI0Files;
    const auto read = i1 ? &Body::readI1Files : &Body::readI0Files;
    QSignalSpy done(&body, &Body::finishBatchExec);
    body.readI1Files(old, true);
    QTRY_COMPARE(done.count(), 1);
    if (!i1) {
        body.readI0Files(old, true);
        QTRY_COMPARE(done.count(), 2);
    }
    done.clear();
    const QList<TiffData *> before = stack.images();
    const TiffData *shown = body.dispA->data();
    const TiffData *aligned = body.imgProc.model().source();
    QVERIFY(shown && aligned);
    const LoaderWatch watch(i1 ? body.i1Loader : body.i0Loader);

    std::invoke(read, body, first, true);
    // An image of the new series waits to be taken: the series loaded is whole.
    QVERIFY(watch.waitWithoutEvents(1));
    QCOMPARE(stack.images(), before);
    QCOMPARE(listed(panel), old);
    QCOMPARE(body.dispA->data(), shown);
    QCOMPARE(body.imgProc.model().source(), aligned);
    QVERIFY(!body.spektrane->xRangeFlag);

    QStringList taken = first;
    if (then == "clear") {
        std::invoke(i1 ? &Body::clearI1Files : &Body::clearI0Files, body);
        QVERIFY(stack.isEmpty());
        // A later load shows when the loader has settled.
        std::invoke(read, body, QStringList(), false);
        taken.clear();
    } else if (then == "new") {
        std::invoke(read, body, second, true);
        QCOMPARE(stack.images(), before);
        taken = second;
    }
    QTRY_COMPARE(done.count(), 1);
    settleLoaders(body);
    QCOMPARE(done.count(), 1);
    QCOMPARE(fileNames(stack), taken);
    QCOMPARE(listed(panel), taken);
    if (i1 && !taken.isEmpty()) {
        QCOMPARE(body.dispA->data(), stack.images().last());
        QCOMPARE(body.imgProc.model().source(), stack.images().last());
    } else if (!i1) {
        // The I1 image on show stays.
        QCOMPARE(body.dispA->data(), shown);
    }
}

void TestBodyStacks::imageOfAnotherSizeIsLeftOut_data()
{
    QTest::addColumn<bool>("i1");
    QTest::addColumn<bool>("add"); // else a new load
    QTest::addColumn<quint64>("token"); // 0: the user's load
    for (bool i1 : {true, false}) {
        const char *side = i1 ? "I1" : "I0";
        QTest::addRow("%s, new, user", side) << i1 << false << quint64(0);
        QTest::addRow("%s, added, user", side) << i1 << true << quint64(0);
        QTest::addRow("%s, new, command", side) << i1 << false << quint64(55);
        QTest::addRow("%s, added, command", side) << i1 << true << quint64(55);
    }
}

void TestBodyStacks::imageOfAnotherSizeIsLeftOut()
{
    QFETCH(bool, i1);
    QFETCH(bool, add);
    QFETCH(quint64, token);
    Body &body = *m_body;
    const MessageCapture messages;
    const QStringList base = writeSeries(QStringLiteral("base"), 2, 7, 5, flat(100));
    const QStringList good = writeSeries(QStringLiteral("good"), 2, 7, 5, flat(200));
    const QStringList wider = writeSeries(QStringLiteral("wide"), 1, 9, 5, flat(300));
    const QStringList taller = writeSeries(QStringLiteral("tall"), 1, 7, 6, flat(400));
    const auto read = i1 ? &Body::readI1FilesFor : &Body::readI0FilesFor;
    const int id = i1 ? LOAD_I1_FILES : LOAD_I0_FILES;
    const ImageStack &stack = i1 ? body.i1Images : body.i0Images;
    SelectDataFiles *panel = i1 ? body.SelectI1Files : body.SelectI0Files;
    QVERIFY(startupScriptEnded(body));
    QSignalSpy done(&body, &Body::finishBatchExec);

    // The wrong files come first, last and between the right ones; an added
    // load's first image is the one already in the stack.
    QStringList files{good[0], wider[0], good[1], taller[0]};
    QStringList kept{good[0], good[1]};
    QList<double> energies{9000, 9002};
    if (add) {
        std::invoke(read, body, base, true, 0);
        QTRY_COMPARE(done.count(), 1);
        done.clear();
        files = QStringList{wider[0], good[0], taller[0]};
        kept = base + QStringList{good[0]};
        energies = QList<double>{9000, 9001, 9001};
    }
    std::invoke(read, body, files, !add, token);
    QTRY_COMPARE(done.count(), 1);
    settleLoaders(body);

    QCOMPARE(completions(done), (QList<QPair<int, quint64>>{{id, token}}));
    // The rest of the load is in, each at the energy of its place in the list.
    QCOMPARE(fileNames(stack), kept);
    QCOMPARE(listed(panel), kept);
    for (qsizetype i = 0; i < stack.size(); ++i)
        QCOMPARE(stack.at(i)->energy, energies[i]);
    if (i1) {
        QCOMPARE(body.imageW, 7);
        QCOMPARE(body.imageH, 5);
    }
    // Each wrong file is named with its size in the debug stream as it
    // comes; the end of the load names them all in one notice: in the status
    // bar, and for a command in one "Err:" line of the batch log.
    for (const QString &wrong : {wider[0], taller[0]}) {
        const QStringList lines = messages.messages().filter(wrong).filter("Not taken");
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(wrong == wider[0] ? "9 x 5 pixels" : "7 x 6 pixels"), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains("7 x 5"), qPrintable(lines[0]));
    }
    const QString series = i1 ? QStringLiteral("I1") : QStringLiteral("I0");
    const QString notice = QStringLiteral("%1 series: not loaded: %2 (9 x 5 pixels, the %1 images 7 x 5), "
                                          "%3 (7 x 6 pixels, the %1 images 7 x 5)")
                               .arg(series, QFileInfo(wider[0]).fileName(), QFileInfo(taller[0]).fileName());
    QCOMPARE(body.statusBar()->currentMessage(), notice);
    QCOMPARE(errLines(body), token == 0 ? QStringList() : QStringList{"Err: " + notice});
}

void TestBodyStacks::newSelectionWithoutFilesKeepsTheSeries_data()
{
    QTest::addColumn<bool>("i1");
    QTest::newRow("I1") << true;
    QTest::newRow("I0") << false;
}

void TestBodyStacks::newSelectionWithoutFilesKeepsTheSeries()
{
    QFETCH(bool, i1);
    Body &body = *m_body;
    const MessageCapture quiet;
    const QStringList files = writeSeries(QStringLiteral("s"), 3, 6, 4, flat(500));
    const auto read = i1 ? &Body::readI1Files : &Body::readI0Files;
    const int id = i1 ? LOAD_I1_FILES : LOAD_I0_FILES;
    const ImageStack &stack = i1 ? body.i1Images : body.i0Images;
    SelectDataFiles *panel = i1 ? body.SelectI1Files : body.SelectI0Files;
    QSignalSpy done(&body, &Body::finishBatchExec);
    std::invoke(read, body, files, true);
    QTRY_COMPARE(done.count(), 1);
    const QList<TiffData *> before = stack.images();
    const TiffData *shown = body.dispA->data();
    done.clear();

    // The files went away between the choice and the load.
    std::invoke(read, body, QStringList{QDir::current().absoluteFilePath(QStringLiteral("gone.tif"))}, true);
    // Completed at once: the loader never hears of it.
    QCOMPARE(completions(done), (QList<QPair<int, quint64>>{{id, 0}}));
    settleLoaders(body);
    QCOMPARE(done.count(), 1);
    QCOMPARE(stack.images(), before);
    QCOMPARE(listed(panel), files);
    QCOMPARE(body.dispA->data(), shown);
    QVERIFY(!(i1 ? body.i1Requests : body.i0Requests).loading());
    const QString message = body.statusBar()->currentMessage();
    QVERIFY2(message.contains(i1 ? "I1" : "I0") && message.contains("none of the selected files exists"),
             qPrintable(message));
}

void TestBodyStacks::waitingCommandCompletesOnce_data()
{
    QTest::addColumn<bool>("i1");
    QTest::addColumn<QString>("how");
    for (bool i1 : {true, false}) {
        const char *side = i1 ? "I1" : "I0";
        QTest::addRow("%s, load ends", side) << i1 << "ends";
        QTest::addRow("%s, new selection", side) << i1 << "new";
        QTest::addRow("%s, clear", side) << i1 << "clear";
        QTest::addRow("%s, files added behind", side) << i1 << "add";
    }
}

void TestBodyStacks::waitingCommandCompletesOnce()
{
    QFETCH(bool, i1);
    QFETCH(QString, how);
    Body &body = *m_body;
    const MessageCapture quiet;
    const QStringList files = writeSeries(QStringLiteral("f"), 30, 32, 32, flat(1000));
    const auto read = i1 ? &Body::readI1FilesFor : &Body::readI0FilesFor;
    const int id = i1 ? LOAD_I1_FILES : LOAD_I0_FILES;
    const LoaderWatch watch(i1 ? body.i1Loader : body.i0Loader);
    QSignalSpy done(&body, &Body::finishBatchExec);

    std::invoke(read, body, files, true, 77);
    QVERIFY(watch.waitWithoutEvents(1));
    if (how == "new")
        std::invoke(read, body, files.mid(0, 2), true, 0);
    else if (how == "clear")
        std::invoke(i1 ? &Body::clearI1Files : &Body::clearI0Files, body);
    else if (how == "add")
        std::invoke(read, body, files.mid(0, 2), false, 0);
    // A command behind it shows when the loader has settled.
    std::invoke(read, body, files.mid(0, 1), false, 88);
    QTRY_VERIFY(completions(done).contains(QPair<int, quint64>(id, 88)));
    settleLoaders(body);

    QCOMPARE(completions(done).count(QPair<int, quint64>(id, 77)), 1);
    QCOMPARE(completions(done).count(QPair<int, quint64>(id, 88)), 1);
    // The stopped command completed at the stop, before anything of the load behind it.
    if (how == "new" || how == "clear")
        QCOMPARE(completions(done).first(), (QPair<int, quint64>(id, 77)));
    QVERIFY(!(i1 ? body.i1Requests : body.i0Requests).loading());
}

void TestBodyStacks::viewFollowsTheLastImage_data()
{
    QTest::addColumn<bool>("lastArrives");
    QTest::newRow("last image arrives") << true;
    QTest::newRow("last announced image never comes") << false;
}

void TestBodyStacks::viewFollowsTheLastImage()
{
    QFETCH(bool, lastArrives);
    Body &body = *m_body;
    body.SelectI1Files->setShowLatest(false);
    const quint64 serial = body.i1Requests.add(0);
    const int n = 40;
    const int formMaximum = body.SeekBar->maximum();
    for (int i = 0; i < n - 1; ++i) {
        body.loadedI1(newRecord(3, 2, [](int, int) { return 1; }), i, n, true, serial);
        QCOMPARE(body.imageW, -1);
        QCOMPARE(body.SeekBar->maximum(), formMaximum);
    }
    QVERIFY(!body.dispA->data());
    if (lastArrives) {
        body.loadedI1(newRecord(3, 2, [](int, int) { return 1; }), n - 1, n, false, serial);
        QCOMPARE(body.SeekBar->maximum(), n - 1);
    } else {
        // The loader ends without the image it announced.
        emit body.i1Loader->finishLoadFiles(LOAD_I1_FILES, serial);
        QTRY_COMPARE(body.SeekBar->maximum(), n - 2);
    }
    QCOMPARE(body.imageW, 3);
    QCOMPARE(body.imageH, 2);
    // Without "Show Latest" the view is left to the user, and the choice
    // stays with the slider.
    QCOMPARE(body.SelectI1Files->Selected->currentIndex(), body.SeekBar->value());
    QVERIFY(!body.dispA->data());
    QVERIFY(formMaximum != n - 1 && formMaximum != n - 2);
}

void TestBodyStacks::exposureCheck_data()
{
    QTest::addColumn<bool>("i1");
    QTest::addColumn<QList<double>>("exposures");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("ok");
    QTest::newRow("I1 all equal") << true << QList<double>{50, 50, 50} << "50" << true;
    QTest::newRow("I1 one differs") << true << QList<double>{50, 50, 50.5} << "50" << false;
    QTest::newRow("I1 first differs") << true << QList<double>{12.5, 50, 50} << "12.5" << false;
    QTest::newRow("I1 one image") << true << QList<double>{20} << "20" << true;
    QTest::newRow("I0 all equal") << false << QList<double>{20, 20} << "20" << true;
    QTest::newRow("I0 one differs") << false << QList<double>{20, 21} << "20" << false;
}

void TestBodyStacks::exposureCheck()
{
    QFETCH(bool, i1);
    QFETCH(QList<double>, exposures);
    QFETCH(QString, shown);
    QFETCH(bool, ok);
    Body &body = *m_body;
    SelectDataFiles *panel = i1 ? body.SelectI1Files : body.SelectI0Files;
    panel->ExpTime->setText(QStringLiteral("999"));
    const quint64 serial = (i1 ? body.i1Requests : body.i0Requests).add(0);
    for (int i = 0; i < exposures.size(); ++i) {
        TiffData *img = newRecord(2, 2, [](int, int) { return 5; }, exposures[i]);
        std::invoke(i1 ? &Body::loadedI1 : &Body::loadedI0, body, img, i, int(exposures.size()),
                    i + 1 < exposures.size(), serial);
    }
    std::invoke(i1 ? &Body::finishedLoadI1Files : &Body::finishedLoadI0Files, body);
    QCOMPARE(panel->ExpTime->text(), shown);
    QCOMPARE(panel->ExpTime->styleSheet().contains("255, 192, 192"), !ok);
    QCOMPARE(panel->ExpTime->styleSheet().contains("255, 255, 255"), ok);
}

void TestBodyStacks::shownMapStaysWhileTheI1IndexMoves_data()
{
    QTest::addColumn<bool>("shiftMap"); // else the result map
    QTest::newRow("Eng. Shift") << true;
    QTest::newRow("Res. Analysis") << false;
}

void TestBodyStacks::shownMapStaysWhileTheI1IndexMoves()
{
    QFETCH(bool, shiftMap);
    Body &body = *m_body;
    body.imgProc.EdgeDetect->setChecked(true); // the panel takes images only while it detects edges
    feedI1(3);
    QCOMPARE(body.dispA->data(), body.i1Images.at(2));
    body.SelectI1Files->select(1);
    TiffData *aligned = body.i1Images.at(1);
    QCOMPARE(body.imgProc.model().source(), aligned);
    (shiftMap ? body.ShowShiftMap : body.ShowResAnalysis)->setChecked(true);
    QVERIFY(body.dispA->showsOverlay());
    Analyzed2DRes *map = body.dispA->overlayMap();
    QCOMPARE(map, shiftMap ? &body.eShiftMap : body.analyzer->currentResultMap());

    // The panel's choice, the slider and a new image of a load with "Show Latest".
    body.SelectI1Files->select(0);
    QCOMPARE(body.SeekBar->value(), 0);
    QCOMPARE(body.ImgNo->text(), "0");
    body.sliderMoved(2);
    QCOMPARE(body.SeekBar->value(), 2);
    body.loadedI1(newRecord(6, 4, [](int, int) { return 1; }), 3, 4, false, body.i1Requests.add(0));
    QCOMPARE(body.ImgNo->text(), "3");
    body.newImageNo();

    QVERIFY(body.dispA->showsOverlay());
    QCOMPARE(body.dispA->overlayMap(), map);
    QCOMPARE(body.dispA->data(), body.i1Images.at(1));
    QCOMPARE(body.imgProc.model().source(), aligned);

    // Back on the I1 stack, its chosen image is shown again.
    body.ShowData->setChecked(true);
    QVERIFY(!body.dispA->showsOverlay());
    QCOMPARE(body.dispA->data(), body.i1Images.at(3));
}

void TestBodyStacks::viewFollowsTheSlider_data()
{
    QTest::addColumn<QString>("move"); // how the slider is put at image 2
    QTest::addColumn<bool>("showLatest");
    QTest::newRow("seek_image") << "seek" << true;
    QTest::newRow("number typed") << "typed" << true;
    QTest::newRow("slider dragged") << "slider" << true;
    QTest::newRow("seek_image, without Show Latest") << "seek" << false;
    QTest::newRow("load without Show Latest") << "" << false;
}

// The view, a save of it and the panel's choice follow the slider. A choice
// left on the last image loaded showed that image, not the slider's, as soon
// as the view was switched (a map chosen in the analysis panel).
void TestBodyStacks::viewFollowsTheSlider()
{
    QFETCH(QString, move);
    QFETCH(bool, showLatest);
    Body &body = *m_body;
    body.SelectI1Files->setShowLatest(showLatest);
    feedI1(6);
    const int at = move.isEmpty() ? 0 : 2;
    if (move == u"seek") {
        CmdLine cmd(QStringLiteral("seek_image 2"));
        cmd.token = 1;
        body.execCmdSlot(cmd, false);
    } else if (move == u"typed") {
        body.ImgNo->setText(QStringLiteral("2"));
        body.newImageNo();
    } else if (move == u"slider") {
        body.sliderMoved(2);
    }
    QCOMPARE(body.SeekBar->value(), at);
    QCOMPARE(body.SelectI1Files->Selected->currentIndex(), at);
    // The analysis panel's choice of a map sets the view again.
    body.analyzer->selectImage(4);
    QCOMPARE(body.SeekBar->value(), at);
    QCOMPARE(body.dispA->data(), body.i1Images.at(at));
    body.ShowI0->setChecked(true);
    body.ShowData->setChecked(true);
    QCOMPARE(body.dispA->data(), body.i1Images.at(at));
    QCOMPARE(body.ImgNo->text(), QString::number(at));
}

void TestBodyStacks::clearingAStackKeepsWhatElseIsShown_data()
{
    QTest::addColumn<bool>("clearI1");
    QTest::addColumn<QString>("shown"); // "I1", "I0" or "map" (over the I1 record)
    QTest::addColumn<bool>("recordStays");
    QTest::newRow("I0 cleared, I1 shown") << false << "I1" << true;
    QTest::newRow("I0 cleared, map shown") << false << "map" << true;
    QTest::newRow("I1 cleared, I0 shown") << true << "I0" << true;
    QTest::newRow("I1 cleared, map shown") << true << "map" << false;
    QTest::newRow("I1 cleared, I1 shown") << true << "I1" << false;
    QTest::newRow("I0 cleared, I0 shown") << false << "I0" << false;
}

void TestBodyStacks::clearingAStackKeepsWhatElseIsShown()
{
    QFETCH(bool, clearI1);
    QFETCH(QString, shown);
    QFETCH(bool, recordStays);
    Body &body = *m_body;
    feedI1(3);
    body.loadedI0(newRecord(6, 4, [](int, int) { return 9; }), 0, 1, false, body.i0Requests.add(0));
    if (shown == "I0")
        body.ShowI0->setChecked(true);
    else if (shown == "map")
        body.ShowShiftMap->setChecked(true);
    const TiffData *record = body.dispA->data();
    QVERIFY(record);

    // A clear, or the first image of a new I0 series, drops the I0 stack:
    // the picture of the other stack, or a map, stays on the screen.
    std::invoke(clearI1 ? &Body::clearI1Files : &Body::clearI0Files, body);

    QCOMPARE(body.dispA->data(), recordStays ? record : nullptr);
    QCOMPARE(body.dispA->showsOverlay(), shown == "map");
    if (shown == "map")
        QCOMPARE(body.dispA->overlayMap(), &body.eShiftMap);
    else
        QCOMPARE(body.dispA->shownPicture() != nullptr, recordStays);
}

void TestBodyStacks::browsing()
{
    Body &body = *m_body;
    body.SelectI1Files->setShowLatest(false);
    body.imgProc.EdgeDetect->setChecked(true);
    feedI1(4);
    body.showData(2);
    QCOMPARE(body.dispA->data(), body.i1Images.at(2));
    QCOMPARE(body.ImgNo->toolTip(), "f2.tif");
    QCOMPARE(body.imgProc.model().source(), body.i1Images.at(2));

    // Outside the stack: the slider and the number move, the view stays.
    body.showData(7);
    QCOMPARE(body.ImgNo->text(), "7");
    QCOMPARE(body.dispA->data(), body.i1Images.at(2));
    body.showData(-1);
    QCOMPARE(body.dispA->data(), body.i1Images.at(2));

    // A number typed is taken; a word is refused, and the view and the number stay.
    body.ImgNo->setText(QStringLiteral("3"));
    body.newImageNo();
    QCOMPARE(body.dispA->data(), body.i1Images.at(3));
    body.ImgNo->setText(QStringLiteral("abc"));
    body.newImageNo();
    QCOMPARE(body.dispA->data(), body.i1Images.at(3));
    QCOMPARE(body.ImgNo->text(), "3");
    body.showData(0);

    body.sliderMoved(1);
    QCOMPARE(body.SelectI1Files->Selected->currentIndex(), 1);
    QCOMPARE(body.spektrane->energyMarker, 9001.0);
    QCOMPARE(body.dispA->data(), body.i1Images.at(1));

    body.next();
    QCOMPARE(body.SelectI1Files->Selected->currentIndex(), 2);
    body.prev();
    body.prev();
    QCOMPARE(body.SelectI1Files->Selected->currentIndex(), 0);

    // The I0 stack, shorter: an index beyond it selects and shows nothing,
    // and the alignment panel keeps its I1 image.
    const quint64 serial = body.i0Requests.add(0);
    body.loadedI0(newRecord(6, 4, [](int, int) { return 9; }), 0, 1, false, serial);
    body.ShowI0->setChecked(true);
    QCOMPARE(body.dispA->data(), body.i0Images.at(0));
    QCOMPARE(body.imgProc.model().source(), body.i1Images.at(1));
    body.spektrane->energyMarker = -1;
    body.sliderMoved(3);
    QCOMPARE(body.spektrane->energyMarker, -1.0);
    QCOMPARE(body.dispA->data(), body.i0Images.at(0));

    // Clearing a stack releases what the view and the alignment panel held.
    body.ShowData->setChecked(true);
    body.clearI1Files();
    QVERIFY(!body.dispA->data());
    QVERIFY(!body.imgProc.model().source());
    QVERIFY(body.i1Images.isEmpty());
    body.cBarUpdated(); // nothing to colour
}

void TestBodyStacks::setAllDrawsEachImageWithItsColours()
{
    Body &body = *m_body;
    feedI1(3);
    for (TiffData *img : body.i1Images) {
        img->minValue = 0;
        img->maxValue = 200;
    }
    const auto picture = [](const TiffData *img, const ColorWindow &w) {
        TiffData copy;
        copy.allocate(TiffData::Tiff16, 0, img->width, img->height);
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x)
                copy.setValue(x, y, img->value(x, y));
        copy.minValue = img->minValue;
        copy.maxValue = img->maxValue;
        copy.makeDisplayImage(w);
        return copy.displayImage->copy();
    };
    const auto holdingPictures = [&] {
        int n = 0;
        for (const TiffData *img : body.i1Images)
            n += img->displayImage ? 1 : 0;
        return n;
    };

    body.SelectI1Files->select(0);
    body.CBar->setMarkers(0.2, 0.8);
    const ColorWindow setAll = body.CBar->window();
    body.cBarUpdated();
    QCOMPARE(*body.i1Images.at(0)->displayImage, picture(body.i1Images.at(0), setAll));
    // A drag recolours the shown image only.
    body.CBar->setMarkers(0.4, 0.5);
    body.cBarUpdating();
    const ColorWindow dragged = body.CBar->window();
    QCOMPARE(*body.i1Images.at(0)->displayImage, picture(body.i1Images.at(0), dragged));

    // Each image comes up with the colours it was last given, and only the
    // shown one holds a picture.
    body.SelectI1Files->select(1);
    QCOMPARE(*body.i1Images.at(1)->displayImage, picture(body.i1Images.at(1), setAll));
    QCOMPARE(holdingPictures(), 1);
    body.SelectI1Files->select(0);
    QCOMPARE(*body.i1Images.at(0)->displayImage, picture(body.i1Images.at(0), dragged));
    body.SelectI1Files->select(2);
    QCOMPARE(*body.i1Images.at(2)->displayImage, picture(body.i1Images.at(2), setAll));
    QCOMPARE(holdingPictures(), 1);
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestBodyStacks)
#include "tst_bodystacks.moc"

/*
 * Tests of the main window's start and end: each test writes configuration and list files into a
 * fresh working folder, reads them with readStartupConfig into the global cfg and netCfg, and only
 * then builds the window over the network fakes with fixture.make. That order is needed because
 * the fixture's constructor, run in init, clears the configuration, and the window takes what is
 * in force when it is built. The checks read the debug lines captured while it was built, the
 * batch control's signals, the status bar, the global bad-pixel list and what the fakes recorded
 * at connect.
 */
#include "bodyfixture.h"

#include "batch/batchdispatcher.h"
#include "core/startup.h"
#include "image/loadtiff.h"
#include "panels/analyzer.h"
#include "panels/analyzer2.h"
#include "panels/batchctrl.h"
#include "panels/calibctrl.h"
#include "support/messagecapture.h"
#include "widgets/selectdatafiles.h"
#include "support/imagefixtures.h"

#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

// The main window starts from the configuration, starts its threads and the
// start-up script, and releases everything again; under the sanitizers a
// start and a close leave no leak behind.
class TestBody : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsFromConfiguration_data();
    void startsFromConfiguration();
    void badPixelListReadInPartIsTold_data();
    void badPixelListReadInPartIsTold();
    void configurationReadInPartIsTold();
    void starsSettingsBeforeConnecting_data();
    void starsSettingsBeforeConnecting();
    void startState();
    void closingClosesEveryWindow();
    void destroyedWhileLoading();
    void threadsRunUntilDestroyed();

private:
    // Made anew by init for every test function and every data row, so no test sees another's
    // files, configuration reading or window.
    std::unique_ptr<BodyInFolder> m_env;
};

void TestBody::init()
{
    m_env = std::make_unique<BodyInFolder>();
    // A failed check here fails the test before its body runs, so no file is written outside a
    // temporary folder.
    QVERIFY(m_env->enter());
}

void TestBody::cleanup()
{
    // Destroys the window, when a test made one, and then the temporary folder with all the files
    // written there.
    m_env.reset();
}

// withFile tells no reading at all apart from reading an empty file; script is the batch list the
// window should send, ending in ":end".
void TestBody::startsFromConfiguration_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("sendShown");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<bool>("maskEnabled");
    QTest::addColumn<bool>("maskInUse");

    // With no batch entry in the configuration the list holds only its end mark.
    const QStringList justEnd{":end"};
    const QByteArray badPixels = "ErrPoints bad.txt\n";

    QTest::newRow("no configuration file") << false << QByteArray() << false << justEnd << true << false;
    QTest::newRow("empty file") << true << QByteArray() << false << justEnd << true << false;
    // Only the exact value 1 shows the button: "1.0" and "yes" below leave it hidden, while the
    // key itself matches in any case.
    QTest::newRow("send button 1") << true << QByteArray("SHOW_SEND_TO_STARS_ON_SPEKTRANE 1\n") << true
                                   << justEnd << true << false;
    QTest::newRow("send button, key in any case")
        << true << QByteArray("show_send_to_stars_on_spektrane 1\n") << true << justEnd << true << false;
    QTest::newRow("send button 0") << true << QByteArray("SHOW_SEND_TO_STARS_ON_SPEKTRANE 0\n") << false
                                   << justEnd << true << false;
    QTest::newRow("send button 1.0") << true << QByteArray("SHOW_SEND_TO_STARS_ON_SPEKTRANE 1.0\n") << false
                                     << justEnd << true << false;
    QTest::newRow("send button word") << true << QByteArray("SHOW_SEND_TO_STARS_ON_SPEKTRANE yes\n") << false
                                      << justEnd << true << false;
    // Only lines keyed "batch", in any case, go into the list, in file order, each keeping the
    // text after the key with its leading blank; "Other 1" is not a batch line and is dropped.
    QTest::newRow("batch entries in order, any case")
        << true << QByteArray("batch Use_I0 0\nOther 1\nBATCH seek_image 3\nBatch set_fluo_type \"1\"\n") << false
        << QStringList{" Use_I0 0", " seek_image 3", " set_fluo_type \"1\"", ":end"} << true << false;
    QTest::newRow("bad-pixel list loads") << true << badPixels << false << justEnd << true << true;
    // A list that cannot be read leaves the mask switch disabled and nothing in use.
    QTest::newRow("bad-pixel list missing") << true << QByteArray("ErrPoints gone.txt\n") << false << justEnd
                                            << false << false;
    // A list that gives nothing is no mask to switch.
    QTest::newRow("bad-pixel list of 0 bytes") << true << QByteArray("ErrPoints empty.txt\n") << false << justEnd
                                               << false << false;
}

void TestBody::startsFromConfiguration()
{
    QFETCH(bool, withFile);
    QFETCH(QByteArray, config);
    QFETCH(bool, sendShown);
    QFETCH(QStringList, script);
    QFETCH(bool, maskEnabled);
    QFETCH(bool, maskInUse);

    // Two pixel lines under the size header, so a loaded list holds 2 points; the rows name these
    // files in their ErrPoints lines.
    QVERIFY(fixtures::writeFile("bad.txt", "# Size 8 8\n1 2\n3 4\n"));
    QVERIFY(fixtures::writeFile("empty.txt", QByteArray()));
    if (withFile) {
        QVERIFY(fixtures::writeFile("config.cfg", config));
        // The configuration is read after the fixture cleared it and before make, as start-up does
        // it.
        readStartupConfig(cfg, netCfg, QStringLiteral("config.cfg"));
    }
    QStringList lines;
    {
        // The capture collects only what building the window prints, the dispatch line among it;
        // it stops at the end of this block.
        MessageCapture capture;
        m_env->fixture.make();
        lines = capture.messages();
    }
    Body &body = *m_env->fixture.body;
    // The commands run on the event loop, after the window is built.
    QSignalSpy done(&body, &Body::finishBatchExec);
    QSignalSpy ended(body.batchCtrl, &BatchCtrl::listEnded);

    // isHidden rather than isVisible: the window is not shown yet, so isVisible would be false for
    // every row.
    QCOMPARE(!body.spektrane->toStars_->isHidden(), sendShown);
    // The script goes to the interpreter as the window's first list, whole.
    QString dispatched;
    // The expected line is formatted by QDebug itself so that the list's quoting matches the
    // window's output; trimmed drops the blank QDebug leaves after its last item.
    QDebug(&dispatched) << "dispatch batch list" << 1 << script;
    QVERIFY2(lines.contains(dispatched.trimmed()), qPrintable(dispatched + u'\n' + lines.join(u'\n')));
    // Polled, since the list runs on the event loop after the constructor returned.
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).toULongLong(), 1u);
    QCOMPARE(ended.at(0).at(1).value<BatchListEnd>(), BatchListEnd::Finished);
    // Each command ran once, in its turn.
    QCOMPARE(done.count(), script.size() - 1);
    // The tokens count up from 1 in list order: the row with three batch lines finishes tokens 1,
    // 2 and 3, and ":end" finishes none.
    for (qsizetype i = 0; i < done.count(); ++i)
        QCOMPARE(done.at(i).at(1).toULongLong(), quint64(i + 1));
    QCOMPARE(body.analyzer2->UseErrPMask->isEnabled(), maskEnabled);
    QCOMPARE(globalErrPoints.use, maskInUse);
    // The window shows the list's resolved path, so the expected name is resolved the same way.
    const QString maskName = maskInUse ? QFileInfo("bad.txt").canonicalFilePath() : QString();
    QCOMPARE(body.analyzer2->ErrPMaskFileName->text(), maskName);
    QCOMPARE(globalErrPoints.points().size(), maskInUse ? 2 : 0);

    // A window started from any of these configurations must also show and close.
    body.show();
    QVERIFY(QTest::qWaitForWindowExposed(&body));
    body.close();
}

void TestBody::badPixelListReadInPartIsTold_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("notice"); // empty: none
    // "x 4" and "5 6.5" are the 2 lines left out; only "1 2" marks a pixel, so 1 point stays.
    QTest::newRow("items that are no whole numbers")
        << QByteArray("# Size 8 8\n1 2\nx 4\n5 6.5\n")
        << "Bad-pixel list part.txt: lines with items that are not whole numbers, left out: 2";
    QTest::newRow("whole numbers") << QByteArray("# Size 8 8\n1 2\n5 6\n") << "";
}

void TestBody::badPixelListReadInPartIsTold()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, notice);
    QVERIFY(fixtures::writeFile("part.txt", list));
    QVERIFY(fixtures::writeFile("config.cfg", "ErrPoints part.txt\n"));
    readStartupConfig(cfg, netCfg, QStringLiteral("config.cfg"));
    const MessageCapture quiet;
    m_env->fixture.make();
    Body &body = *m_env->fixture.body;
    // The list is taken all the same, without the lines that mark no pixel.
    QVERIFY(globalErrPoints.use);
    // Whole numbers keep both points; the other row keeps the one line of whole numbers.
    QCOMPARE(globalErrPoints.points().size(), notice.isEmpty() ? 2 : 1);
    // An empty expected notice means the status bar shows nothing at all.
    QCOMPARE(body.statusBar()->currentMessage(), notice);
}

// A reading of the configuration that met a bound left out the lines after
// it, the main file's own too: the window says so at start, not only a
// debug line.
void TestBody::configurationReadInPartIsTold()
{
    QVERIFY(fixtures::writeFile("inc.cfg", "NAME_ON_STARS beam1\n"));
    // The first INCLUDE is read; the second meets the bound of 1, so the STARS_PORT line after it
    // is never read.
    QVERIFY(fixtures::writeFile("config.cfg", "INCLUDE inc.cfg\nINCLUDE inc.cfg\nSTARS_PORT 7000\n"));
    // Set after the fixture cleared the configuration, so the bound is in force for this reading.
    cfg.bounds.includeLines = 1;
    {
        const MessageCapture quiet;
        readStartupConfig(cfg, netCfg, QStringLiteral("config.cfg"));
        m_env->fixture.make();
    }
    Body &body = *m_env->fixture.body;
    // The port is still the default, which shows the main file's own line after the bound was left
    // out.
    QCOMPARE(m_env->fixture.remote.stars->settingsAtConnect.port, "6057");
    QCOMPARE(body.statusBar()->currentMessage(),
             "Configuration read in part: its reading stopped at its bound of 1 INCLUDE lines, in config.cfg; no line "
             "after that point was read, in that file or in those that INCLUDE it");
}

void TestBody::starsSettingsBeforeConnecting_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<bool>("useStars");

    // The values the window connects with when the configuration names none.
    QTest::newRow("defaults") << QByteArray() << QStringList{"Vendrakola", "Vendrakola.key", "localhost", "6057"}
                              << true;
    QTest::newRow("from the file")
        << QByteArray("NAME_ON_STARS beam1\nKEY_ON_STARS k.key\nSTARS_IP 10.0.0.5\nSTARS_PORT 7000\n")
        << QStringList{"beam1", "k.key", "10.0.0.5", "7000"} << true;
    // Events are then kept from STARS, but the connection is still made.
    QTest::newRow("USE_STARS off") << QByteArray("USE_STARS 0\n")
                                   << QStringList{"Vendrakola", "Vendrakola.key", "localhost", "6057"} << false;
    // Refused with a debug line: the port's default stands, a switch not 1 is off.
    QTest::newRow("no numbers") << QByteArray("STARS_PORT 60x57\nUSE_STARS no\n")
                                << QStringList{"Vendrakola", "Vendrakola.key", "localhost", "6057"} << false;
    // 70000 lies above the largest TCP port, 65535, so it is refused like a word and the default
    // stands; USE_STARS is untouched and stays on.
    QTest::newRow("port out of range") << QByteArray("STARS_PORT 70000\n")
                                       << QStringList{"Vendrakola", "Vendrakola.key", "localhost", "6057"} << true;
}

void TestBody::starsSettingsBeforeConnecting()
{
    QFETCH(QByteArray, config);
    QFETCH(QStringList, settings);
    QFETCH(bool, useStars);

    QVERIFY(fixtures::writeFile("config.cfg", config));
    readStartupConfig(cfg, netCfg, QStringLiteral("config.cfg"));
    Body &body = m_env->fixture.make();

    const StarsSettings &s = m_env->fixture.remote.stars->settingsAtConnect;
    // Building the window connects exactly once, with whatever the configuration left in force.
    QCOMPARE(m_env->fixture.remote.stars->connects, 1);
    QCOMPARE((QStringList{s.nodeName, s.keyFile, s.host, s.port}), settings);
    QCOMPARE(body.useStars, useStars);
    QCOMPARE(m_env->fixture.remote.ctLink->starts, 1);
}

void TestBody::startState()
{
    Body &body = m_env->fixture.make();
    QCOMPARE(body.spektrane->windowTitle(), "Spectrum at the position");
    QVERIFY(body.subWindows.contains(body.spektrane));
    QCOMPARE(body.bgFileSelect.windowTitle(), "BG File");
    QCOMPARE(body.bgView.windowTitle(), "BG Specturm");
    // The background plot shows the spectrum as read.
    QVERIFY(!body.bgView.Normalized->isChecked());
    QVERIFY(body.bgView.xRangeFlag);
    QCOMPARE(body.SelectI1Files->imgDialog()->windowTitle(), "I1 Data");
    QCOMPARE(body.SelectI0Files->imgDialog()->windowTitle(), "I0 Data");
    // Only the analysis panel's spectrum window opens with the main window.
    QVERIFY(body.analyzer->spektrane()->isVisible());
    QVERIFY(!body.analyzer->isVisible());
    // No image is loaded yet, so both sizes are -1.
    QCOMPARE(body.imageW, -1);
    QCOMPARE(body.imageH, -1);
    QCOMPARE(body.eShiftMap.name(), "a2d esm");
    QCOMPARE(body.eShiftMap.no(), 0);
    QCOMPARE(body.imageSaveDialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(body.imageSaveDialog->nameFilters(), (QStringList{"Image File (*.png *.jpg)", "Any Files (* *.*)"}));
    QCOMPARE(body.spectraSaveDialog->nameFilters(), (QStringList{"XAFS Spectra (*.dat)", "Any Files (* *.*)"}));
    QCOMPARE(body.spectraSaveDialog->fileMode(), QFileDialog::AnyFile);
    QCOMPARE(body.darkDialog.fileMode(), QFileDialog::ExistingFiles);
}

void TestBody::closingClosesEveryWindow()
{
    Body &body = m_env->fixture.make();
    // As start-up wires it.
    connect(&body, &Body::finishing, qApp, &QApplication::closeAllWindows);
    QSignalSpy finishing(&body, &Body::finishing);

    body.show();
    // Opens the calibration panel, the spectrum window and the analysis panel, so there are
    // windows other than the main one to close.
    body.OpenCalibCtrl->click();
    body.ShowSpektrane->click();
    body.ShowAnalyzer->click();
    QVERIFY(body.analyzer->spektrane()->isVisible());
    QVERIFY(body.calibCtrl->isVisible());

    QVERIFY(body.close());
    QCOMPARE(finishing.count(), 1);
    // Guards the loop below against checking an empty list and passing on nothing.
    QVERIFY(QApplication::topLevelWidgets().size() > 0);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName() + " " + w->windowTitle()));
}

void TestBody::destroyedWhileLoading()
{
    // Enough small images that the loader is still at work when the window
    // goes; what it already read must be released, not leaked.
    fixtures::TiffSpec spec;
    spec.width = 64;
    spec.height = 64;
    // 64 x 64 pixels of 2 bytes each, every byte the same.
    spec.data = QByteArray(64 * 64 * 2, '\x01');
    QStringList files;
    for (int i = 0; i < 60; ++i) {
        const QString name = QStringLiteral("i%1.tif").arg(i, 3, 10, QChar(u'0'));
        QVERIFY(fixtures::writeTiff(name, spec));
        files << QDir::current().absoluteFilePath(name);
    }
    Body &body = m_env->fixture.make();
    LoadJob job;
    job.files = files;
    // The same job goes to both loaders, so both threads are at work when the window is destroyed.
    job.loadCmdId = LOAD_I1_FILES;
    QSignalSpy loaded(body.i1Loader, &LoadTiff::loaded);
    emit body.loadI1Files(job);
    emit body.loadI0Files(job);
    // Waits for the first image, so that some images are already handed over when the window goes.
    QTRY_VERIFY(loaded.count() > 0);
    // Destroyed while the loaders still read: the sanitizers would report what is not released
    // here.
    m_env->fixture.body.reset();
}

void TestBody::threadsRunUntilDestroyed()
{
    Body &body = m_env->fixture.make();
    // A QPointer turns null once the thread object is deleted, which the check after reset relies
    // on.
    QPointer<QThread> batchThread = body.batchThread;
    QVERIFY(body.batchThread->isRunning());
    QVERIFY(body.i1LoaderThread->isRunning());
    QVERIFY(body.i0LoaderThread->isRunning());
    QCOMPARE(body.batchDispatcher->thread(), body.batchThread);
    QCOMPARE(body.i1Loader->thread(), body.i1LoaderThread);
    QCOMPARE(body.i0Loader->thread(), body.i0LoaderThread);
    // Each series has its own loader thread.
    QVERIFY(body.i1LoaderThread != body.i0LoaderThread);
    m_env->fixture.body.reset();
    // The batch thread was deleted with the window, not left behind.
    QVERIFY(batchThread.isNull());
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestBody)
#include "tst_body.moc"

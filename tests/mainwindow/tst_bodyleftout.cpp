/*
 * Drives the window's real loaders on image files written into a scratch folder per test, and
 * checks what each load keeps out of the I1 or I0 series and how it says so. Every test writes its
 * files with writeSeries, starts a load through readI1Files, readI0Files, their token-taking
 * ...For forms or a script line given to execCmdSlot, then waits until the spy on finishBatchExec
 * counts the completion. It then compares the series' file names, energies, the image size, the
 * status bar message and the "Err: " lines. init builds a fresh BodyInFolder and Body before each
 * test and cleanup drops it, so no series, dark image or cursor carries over. A MessageCapture is
 * held for the whole of each test.
 */
#include "bodyfixture.h"
#include "stackfiles.h"

#include "support/imagefixtures.h"
#include "support/messagecapture.h"
#include "widgets/imgdispa.h"
#include "widgets/selectdatafiles.h"
#include "widgets/selectdatafilesadditionalsetup.h"

#include <QFileInfo>
#include <QMap>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

#include <functional>

// What a load leaves out of the series and how it says so: images that do
// not fit the size of the series, files missing or unreadable, and files
// whose energy is their place in the series; a new series that takes no
// image, and one of another size; through the real loader threads.
class TestBodyLeftOut : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newLoadTakesTheSizeMostFilesShare_data();
    void newLoadTakesTheSizeMostFilesShare();
    void seriesMustFitTheSeriesLoaded_data();
    void seriesMustFitTheSeriesLoaded();
    void filesLeftOutAreNamedOnce_data();
    void filesLeftOutAreNamedOnce();
    void filesWithoutEnergyInTheirNameAreNamed_data();
    void filesWithoutEnergyInTheirNameAreNamed();
    void energiesOutOfOrderAreToldAndSpectraAscend_data();
    void energiesOutOfOrderAreToldAndSpectraAscend();
    void newSeriesTakingNoImageKeepsTheSeries_data();
    void newSeriesTakingNoImageKeepsTheSeries();
    void i1SeriesSetsTheSize_data();
    void i1SeriesSetsTheSize();
    void scanOfAnotherSizeGivesTheSpectraOfAFreshStart();

private:
    // m_body comes from m_env and is replaced together with it, in init and in the fresh-start
    // test.
    std::unique_ptr<BodyInFolder> m_env;
    Body *m_body = nullptr;
};

void TestBodyLeftOut::init()
{
    // The old environment is destroyed before the new one is built, not after, so the two never
    // exist at once.
    m_env.reset();
    m_env = std::make_unique<BodyInFolder>();
    // A null Body fails the test here, before any test body runs.
    m_body = m_env->makeForStacks();
    QVERIFY(m_body);
}

void TestBodyLeftOut::cleanup()
{
    // Drops the environment after every test, passed or failed.
    m_env.reset();
}

void TestBodyLeftOut::newLoadTakesTheSizeMostFilesShare_data()
{
    // The same layout serves both series; only the member-function pointer and the series checked
    // change with this flag.
    QTest::addColumn<bool>("i1");
    QTest::addColumn<int>("strayAt"); // place of the one file of another size
    QTest::addColumn<QString>("fit");  // what its size is told against
    // With five good files, strayAt 0 puts the stray ahead of them all and 5 puts it after all
    // five.
    QTest::newRow("I1, stray file first") << true << 0 << "most files of the load 6 x 4";
    QTest::newRow("I1, stray file last") << true << 5 << "the I1 images 6 x 4";
    QTest::newRow("I0, stray file first") << false << 0 << "most files of the load 6 x 4";
}

void TestBodyLeftOut::newLoadTakesTheSizeMostFilesShare()
{
    QFETCH(bool, i1);
    QFETCH(int, strayAt);
    QFETCH(QString, fit);
    Body &body = *m_body;
    const MessageCapture quiet;
    // Five 6 x 4 images against one 3 x 3, so 6 x 4 is the size most files share.
    QStringList files = writeSeries(QStringLiteral("good"), 5, 6, 4, flat(100));
    const QString stray = writeSeries(QStringLiteral("stray"), 1, 3, 3, flat(900)).first();
    files.insert(strayAt, stray);
    QStringList good = files;
    good.removeAll(stray);
    const ImageStack &stack = i1 ? body.i1Images : body.i0Images;
    QSignalSpy done(&body, &Body::finishBatchExec);

    // The last argument true asks for a new series, as the later tests pass !addLater for it.
    std::invoke(i1 ? &Body::readI1Files : &Body::readI0Files, body, files, true);
    // Polls with the event loop running, so the loader threads can finish and emit
    // finishBatchExec.
    QTRY_COMPARE(done.count(), 1);

    // The good images are in, each at the energy of its place in the list.
    QCOMPARE(fileNames(stack), good);
    for (qsizetype i = 0; i < stack.size(); ++i)
        QCOMPARE(stack.at(i)->energy, 9000.0 + double(files.indexOf(stack.at(i)->fileName)));
    // Only the I1 load is checked for the window's image size.
    if (i1) {
        QCOMPARE(body.imageW, 6);
        QCOMPARE(body.imageH, 4);
    }
    QCOMPARE(body.statusBar()->currentMessage(),
             QStringLiteral("%1 series: not loaded: %2 (3 x 3 pixels, %3)")
                 .arg(i1 ? "I1" : "I0", QFileInfo(stray).fileName(), fit));
}

void TestBodyLeftOut::seriesMustFitTheSeriesLoaded_data()
{
    QTest::addColumn<bool>("i1First");  // the series loaded first
    QTest::addColumn<bool>("addLater"); // the later load adds to its series, else is new
    QTest::addColumn<QList<int>>("widths"); // of the later load's files, all 5 high
    QTest::addColumn<QList<int>>("kept");   // places of the files it keeps
    // The loaded series is 7 x 5.
    QTest::newRow("I0 after I1") << true << false << QList<int>{9, 9, 9} << QList<int>{};
    QTest::newRow("I0 mostly of another size than I1") << true << false << QList<int>{9, 7, 9} << QList<int>{1};
    // Adds to an I0 series holding one 7 x 5 base file; only the 7-wide file joins it.
    QTest::newRow("I0 added after I1") << true << true << QList<int>{9, 7} << QList<int>{1};
}

void TestBodyLeftOut::seriesMustFitTheSeriesLoaded()
{
    QFETCH(bool, i1First);
    QFETCH(bool, addLater);
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, kept);
    Body &body = *m_body;
    const MessageCapture quiet;
    QSignalSpy done(&body, &Body::finishBatchExec);
    std::invoke(i1First ? &Body::readI1Files : &Body::readI0Files, body,
                writeSeries(QStringLiteral("first"), 2, 7, 5, flat(100)), true);
    QTRY_COMPARE(done.count(), 1);
    // An add needs a series to add to, so one 7 x 5 base file is loaded first, giving a second
    // completion.
    if (addLater) {
        std::invoke(i1First ? &Body::readI0Files : &Body::readI1Files, body,
                    writeSeries(QStringLiteral("base"), 1, 7, 5, flat(300)), true);
        QTRY_COMPARE(done.count(), 2);
    }
    QStringList files;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        // Each file gets its own prefix so that the names do not repeat; each holds one image, 5
        // high.
        files << writeSeries(QStringLiteral("later%1_").arg(i), 1, widths[i], 5, flat(200)).first();
    }
    const ImageStack &later = i1First ? body.i0Images : body.i1Images;
    const QStringList before = fileNames(later);
    // The completions so far, 1 or 2, so the wait below needs exactly one more.
    const int ends = int(done.count());

    // Not adding means a new series.
    std::invoke(i1First ? &Body::readI0Files : &Body::readI1Files, body, files, !addLater);
    QTRY_COMPARE(done.count(), ends + 1);

    // In the new-load rows the later series was never loaded, so before is empty and only the kept
    // files are expected.
    QStringList expected = before;
    QStringList named;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (kept.contains(int(i)))
            expected << files[i];
        else
            named << QStringLiteral("%1 (9 x 5 pixels, the %2 images 7 x 5)")
                         .arg(QFileInfo(files[i]).fileName(), i1First ? "I1" : "I0");
    }
    QCOMPARE(fileNames(later), expected);
    // The first series keeps both its images whatever the later load does.
    QCOMPARE((i1First ? body.i1Images : body.i0Images).size(), qsizetype(2));
    // A new series that took nothing says that the series stays.
    const QString series = !addLater && kept.isEmpty() ? QStringLiteral("series left as it was")
                                                       : QStringLiteral("series");
    QCOMPARE(body.statusBar()->currentMessage(),
             QStringLiteral("%1 %2: not loaded: %3")
                 .arg(i1First ? "I0" : "I1", series, named.join(QStringLiteral(", "))));
}

void TestBodyLeftOut::filesLeftOutAreNamedOnce_data()
{
    // %1: the folder of the files; good0, good1: images; bad: no image; cut:
    // a TIFF cut short.
    QTest::addColumn<QString>("line");   // empty: the user's load of `files`
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("add");       // the load adds to a series of good0
    QTest::addColumn<QStringList>("loaded"); // names, after good0 when added
    QTest::addColumn<QString>("notice");
    QTest::newRow("new, a missing file")
        << "load_I1_files NEW %1/good0.tif %1/gone.tif %1/good1.tif" << QStringList() << false
        << QStringList{"good0.tif", "good1.tif"} << "I1 series: not loaded: gone.tif (no such file)";
    QTest::newRow("added, a missing folder")
        << "load_I0_files add %1/scan2/a.tif %1/scan2/b.tif" << QStringList() << true << QStringList{"good0.tif"}
        << "I0 series: not loaded: a.tif (no folder %1/scan2), b.tif (no folder %1/scan2)";
    QTest::newRow("no image and one cut short")
        << "load_I1_files NEW %1/bad.tif %1/good0.tif %1/cut.tif" << QStringList() << false
        << QStringList{"good0.tif"} << "I1 series: not loaded: bad.tif (cannot be read), cut.tif (cannot be read)";
    // Seven missing files ahead of good1; the notice gives the count of 7 and names only gone0 to
    // gone4.
    QString many = QStringLiteral("load_I1_files add");
    for (int i = 0; i < 7; ++i)
        many += QStringLiteral(" %1/gone") + QString::number(i) + QStringLiteral(".tif");
    QTest::newRow("many: the first few and the count")
        << many + " %1/good1.tif" << QStringList() << true << QStringList{"good0.tif", "good1.tif"}
        << "I1 series: 7 files not loaded, the first 5: gone0.tif (no such file), gone1.tif (no such file), "
           "gone2.tif (no such file), gone3.tif (no such file), gone4.tif (no such file)";
    // A pattern in a missing folder gives a single reason instead of a list of files.
    QTest::newRow("added pattern in a missing folder")
        << "load_I1_files_of_pattern add %1/scan2 *.tif" << QStringList() << true << QStringList{"good0.tif"}
        << "I1 series left as it was: no folder %1/scan2";
    QTest::newRow("the user's load") << "" << QStringList{"good0.tif", "gone.tif"} << false
                                     << QStringList{"good0.tif"} << "I1 series: not loaded: gone.tif (no such file)";
    // An acquisition that stopped: the frames the file holds are the series.
    QTest::newRow("a multi-frame file cut short")
        << "load_I1_files NEW %1/cut.his" << QStringList() << false
        << QStringList{"cut.his", "cut.his", "cut.his"} << "I1 series: cut.his: 3 of 6000 frames present";
}

void TestBodyLeftOut::filesLeftOutAreNamedOnce()
{
    QFETCH(QString, line);
    QFETCH(QStringList, files);
    QFETCH(bool, add);
    QFETCH(QStringList, loaded);
    QFETCH(QString, notice);
    Body &body = *m_body;
    const MessageCapture quiet;
    // The files below are written by relative name into the current folder; this absolute path
    // goes into the script lines and the user's load.
    const QString folder = QDir::currentPath();
    // good0.tif and good1.tif are single 4 x 3 images renamed from writeSeries' output.
    for (int i = 0; i < 2; ++i) {
        const QString name = writeSeries(QStringLiteral("good%1_").arg(i), 1, 4, 3, flat(100)).first();
        QVERIFY(QFile::rename(name, QStringLiteral("good%1.tif").arg(i)));
    }
    QVERIFY(fixtures::writeFile(QStringLiteral("bad.tif"), "no image"));
    QVERIFY(QFile::copy(QStringLiteral("good0.tif"), QStringLiteral("cut.tif")));
    // cut.tif is good0.tif less its last 8 bytes.
    QVERIFY(QFile::resize(QStringLiteral("cut.tif"), QFileInfo(QStringLiteral("good0.tif")).size() - 8));
    fixtures::ItexSpec frames;
    frames.frames = 3;
    frames.frameCountField = 6000;
    QVERIFY(fixtures::writeFile(QStringLiteral("cut.his"), fixtures::itexFile(frames)));
    // The user's load goes to I1, as does any line that names I1; the others load I0.
    const bool i1 = line.isEmpty() || line.contains(QStringLiteral("I1"));
    const ImageStack &stack = i1 ? body.i1Images : body.i0Images;
    QSignalSpy done(&body, &Body::finishBatchExec);
    // The series to add to is a new load of good0 alone; the spy is cleared so the count below is
    // of the tested load only.
    if (add) {
        std::invoke(i1 ? &Body::readI1Files : &Body::readI0Files, body, QStringList{folder + "/good0.tif"}, true);
        QTRY_COMPARE(done.count(), 1);
        done.clear();
    }
    QVERIFY(startupScriptEnded(body));

    // Stays 0 for the user's load; a command gets 41, which finishBatchExec must carry back as its
    // second argument.
    quint64 token = 0;
    if (line.isEmpty()) {
        QStringList paths;
        for (const QString &f : files)
            paths << folder + u'/' + f;
        body.readI1Files(paths, true);
    } else {
        CmdLine cmd(line.arg(folder));
        cmd.token = token = 41;
        body.execCmdSlot(cmd, false);
    }
    QTRY_COMPARE(done.count(), 1);
    // The second argument of the single emission is the token of the load that finished.
    QCOMPARE(done.at(0).at(1).value<quint64>(), token);

    QStringList names;
    for (const TiffData *img : stack)
        names << QFileInfo(img->fileName).fileName();
    QCOMPARE(names, loaded);
    const QString expected = notice.arg(folder);
    QCOMPARE(body.statusBar()->currentMessage(), expected);
    // A command's notice is also written as an "Err: " line; the user's load writes none.
    QCOMPARE(errLines(body), token == 0 ? QStringList() : QStringList{"Err: " + expected});
}

void TestBodyLeftOut::filesWithoutEnergyInTheirNameAreNamed_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<quint64>("token"); // 0: the user's load
    QTest::addColumn<QString>("notice"); // empty: none
    const QStringList scan{"x_8900_00eV.tif", "x_9000_00eV.tif", "x_extra.tif", "x_9100_00eV.tif"};
    // Its place puts it below the energies before it.
    const QString extra = "I1 series: no energy in the file name, its place in the series taken: x_extra.tif (2 eV); "
                          "energies not ascending in load order, spectra take the images in ascending energy: "
                          "x_extra.tif (2 eV after 9000 eV)";
    QTest::newRow("command") << scan << quint64(12) << extra;
    QTest::newRow("the user's") << scan << quint64(0) << extra;
    QStringList odd;
    for (int i = 0; i < 6; ++i)
        odd << QStringLiteral("odd%1.tif").arg(i);
    // odd0 to odd5 take 0 to 5 eV by place; these ascend, so only the missing energies are told,
    // as a count of 6 and the first five.
    QTest::newRow("many") << odd << quint64(12)
                          << "I1 series: no energy in the names of 6 files, their places in the series taken; "
                             "the first 5: odd0.tif (0 eV), odd1.tif (1 eV), odd2.tif (2 eV), odd3.tif (3 eV), "
                             "odd4.tif (4 eV)";
    // An empty notice expects an empty status message and no Err line.
    QTest::newRow("every name gives one") << QStringList{"x_8900_00eV.tif", "x_9000_00eV.tif"} << quint64(12) << "";
}

void TestBodyLeftOut::filesWithoutEnergyInTheirNameAreNamed()
{
    QFETCH(QStringList, names);
    QFETCH(quint64, token);
    QFETCH(QString, notice);
    Body &body = *m_body;
    const MessageCapture quiet;
    body.SelectI1Files->setEngByName(true);
    // Matches names such as x_8900_00eV.tif; x_extra.tif gives no match.
    body.SelectI1Files->setEngByNameRegExp(QStringLiteral("\\d\\d\\d\\d_\\d\\deV"));
    QStringList files;
    for (const QString &name : names) {
        // One 4 x 3 image per name, renamed to that name.
        const QString written = writeSeries(QStringLiteral("w"), 1, 4, 3, flat(100)).first();
        QVERIFY(QFile::rename(written, name));
        files << QDir::current().absoluteFilePath(name);
    }
    QVERIFY(startupScriptEnded(body));
    // Cleared so that any message seen below comes from this load.
    body.statusBar()->clearMessage();
    QSignalSpy done(&body, &Body::finishBatchExec);
    body.readI1FilesFor(files, true, token);
    QTRY_COMPARE(done.count(), 1);

    // The position stays the energy of such a file.
    QCOMPARE(body.i1Images.size(), files.size());
    if (names.contains(QStringLiteral("x_extra.tif")))
        QCOMPARE(body.i1Images.at(2)->energy, 2.0);
    QCOMPARE(body.statusBar()->currentMessage(), notice);
    // Err lines come only from a command that has something to tell.
    QCOMPARE(errLines(body), token == 0 || notice.isEmpty() ? QStringList() : QStringList{"Err: " + notice});
}

void TestBodyLeftOut::energiesOutOfOrderAreToldAndSpectraAscend_data()
{
    QTest::addColumn<bool>("i1");
    QTest::addColumn<QStringList>("names"); // in load order
    QTest::addColumn<QString>("notice");    // empty: none
    // 10000, 10050, 10100, 9900, 9950: only 9900 falls below the energy before it; 9950 is above
    // 9900, so it is not named.
    const QStringList acrossTenKeV{"x_10000_00eV.tif", "x_10050_00eV.tif", "x_10100_00eV.tif", "x_9900_00eV.tif",
                                   "x_9950_00eV.tif"};
    QTest::newRow("I1 names across 10 keV")
        << true << acrossTenKeV
        << "I1 series: energies not ascending in load order, spectra take the images in ascending energy: "
           "x_9900_00eV.tif (9900 eV after 10100 eV)";
    QTest::newRow("I0 names across 10 keV")
        << false << acrossTenKeV
        << "I0 series: energies not ascending in load order, spectra take the images in ascending energy: "
           "x_9900_00eV.tif (9900 eV after 10100 eV)";
    QStringList downwards;
    // 9960 down to 9900 in steps of 10 is seven names and six drops; the notice gives the count
    // and the first five.
    for (int e = 9960; e >= 9900; e -= 10)
        downwards << QStringLiteral("d_%1_00eV.tif").arg(e);
    QTest::newRow("I1 scan downwards")
        << true << downwards
        << "I1 series: energies not ascending in load order at 6 images, spectra take the images in ascending "
           "energy; the first 5: d_9950_00eV.tif (9950 eV after 9960 eV), d_9940_00eV.tif (9940 eV after 9950 eV), "
           "d_9930_00eV.tif (9930 eV after 9940 eV), d_9920_00eV.tif (9920 eV after 9930 eV), d_9910_00eV.tif "
           "(9910 eV after 9920 eV)";
    // Five-digit names with a leading zero still read as ascending, so nothing is told.
    QTest::newRow("I1 ascending, zero-padded names")
        << true << QStringList{"x_09900_00eV.tif", "x_09950_00eV.tif", "x_10000_00eV.tif", "x_10050_00eV.tif"}
        << "";
}

// The images keep their load order and numbers; the spectrum at the cursor is
// that of the same files loaded in ascending energy.
void TestBodyLeftOut::energiesOutOfOrderAreToldAndSpectraAscend()
{
    QFETCH(bool, i1);
    QFETCH(QStringList, names);
    QFETCH(QString, notice);
    Body &body = *m_body;
    const MessageCapture quiet;
    SelectDataFiles *panel = i1 ? body.SelectI1Files : body.SelectI0Files;
    panel->setEngByName(true);
    // \d+ takes both the four- and five-digit energies.
    panel->setEngByNameRegExp(QStringLiteral("\\d+_\\d\\deV"));
    // Counts fall as energy rises, so that every image gives another point.
    QStringList files;
    QMap<double, QString> byEnergy;
    for (const QString &name : names) {
        // The field between the first two underscores: x_10050_00eV.tif gives 10050.
        const double e = name.section(u'_', 1, 1).toDouble();
        const QString written =
            writeSeries(QStringLiteral("w"), 1, 4, 3, [e](int, int x, int y) { return quint16(30000 - e + x + 7 * y); })
                .first();
        QVERIFY(QFile::rename(written, name));
        files << QDir::current().absoluteFilePath(name);
        // QMap keeps its keys sorted, so values() below lists the files in ascending energy.
        byEnergy.insert(e, files.last());
    }
    // The other series first, flat, with its energies by place.
    const QStringList other = writeSeries(QStringLiteral("flat"), 2, 4, 3, flat(i1 ? 500 : 40000));
    QVERIFY(startupScriptEnded(body));
    QSignalSpy done(&body, &Body::finishBatchExec);
    const auto load = [&](bool intoI1, const QStringList &list, quint64 token) {
        done.clear();
        intoI1 ? body.readI1FilesFor(list, true, token) : body.readI0FilesFor(list, true, token);
        QTRY_COMPARE(done.count(), 1);
    };
    // The other series is a user's load; the tested one uses token 12, so its notice also appears
    // as an Err line.
    load(!i1, other, 0);
    body.statusBar()->clearMessage();
    load(i1, files, 12);
    QCOMPARE(body.statusBar()->currentMessage(), notice);
    QCOMPARE(errLines(body), notice.isEmpty() ? QStringList() : QStringList{"Err: " + notice});
    // The series itself keeps the load order.
    QCOMPARE(fileNames(i1 ? body.i1Images : body.i0Images), files);
    const Spectrum asLoaded = body.xafsSpectrumAt(2, 1, 1, 1);

    // The same files in ascending energy.
    const QStringList ascending = byEnergy.values();
    load(i1, ascending, 0);
    QCOMPARE(fileNames(i1 ? body.i1Images : body.i0Images), ascending);
    const Spectrum want = body.xafsSpectrumAt(2, 1, 1, 1);
    // As many points as the I1 series has images: all the names when I1 is tested, 2 when I0 is.
    QCOMPARE(asLoaded.points.size(), i1 ? qsizetype(names.size()) : qsizetype(2));
    // The points' x values rise strictly, whatever the load order.
    for (qsizetype i = 1; i < asLoaded.points.size(); ++i)
        QVERIFY(asLoaded.points[i - 1].x() < asLoaded.points[i].x());
    // The out-of-order load gives the same points as the load in ascending energy.
    QCOMPARE(asLoaded.points, want.points);
}

void TestBodyLeftOut::newSeriesTakingNoImageKeepsTheSeries_data()
{
    QTest::addColumn<bool>("i1");      // the series of the new load
    // "live" files are named Live_000 and so on and hold a copy of the first I1 file.
    QTest::addColumn<QString>("files"); // "empty": 0-byte files; "wide": images of another size; "live"
    QTest::addColumn<int>("count");
    QTest::addColumn<quint64>("token"); // 0: the user's load
    QTest::addColumn<QString>("notice");
    const QString empty = QStringLiteral("I1 series left as it was: not loaded: x_000.tif (cannot be read), "
                                         "x_001.tif (cannot be read), x_002.tif (cannot be read)");
    QTest::newRow("I1, empty files") << true << "empty" << 3 << quint64(0) << empty;
    QTest::newRow("I1, empty files, command") << true << "empty" << 3 << quint64(21) << empty;
    // 120 images 9 x 5 against the 7 x 5 I1 series: the count is given and only the first five are
    // named.
    QTest::newRow("I0, every image of another size than I1")
        << false << "wide" << 120 << quint64(21)
        << "I0 series left as it was: 120 files not loaded, the first 5: x_000.tif (9 x 5 pixels, the I1 images "
           "7 x 5), x_001.tif (9 x 5 pixels, the I1 images 7 x 5), x_002.tif (9 x 5 pixels, the I1 images 7 x 5), "
           "x_003.tif (9 x 5 pixels, the I1 images 7 x 5), x_004.tif (9 x 5 pixels, the I1 images 7 x 5)";
    QTest::newRow("I0, empty files") << false << "empty" << 3 << quint64(0) << QString(empty).replace("I1", "I0");
    // With IgnoreLiveFiles on, both Live files are passed over, so no image is read.
    QTest::newRow("I1, live images passed over") << true << "live" << 2 << quint64(21)
                                                 << "I1 series left as it was: no image was read";
}

void TestBodyLeftOut::newSeriesTakingNoImageKeepsTheSeries()
{
    QFETCH(bool, i1);
    QFETCH(QString, files);
    QFETCH(int, count);
    QFETCH(quint64, token);
    QFETCH(QString, notice);
    Body &body = *m_body;
    const MessageCapture quiet;
    body.imgProc.EdgeDetect->setChecked(true); // the alignment panel takes I1 images
    QSignalSpy done(&body, &Body::finishBatchExec);
    // Three 7 x 5 images in each series, varying with the index and with x or y, so the spectrum
    // has three distinct points.
    const QStringList i1Files =
        writeSeries(QStringLiteral("i1_"), 3, 7, 5, [](int i, int x, int) { return 100 + 10 * i + x; });
    const QStringList i0Files =
        writeSeries(QStringLiteral("i0_"), 3, 7, 5, [](int i, int, int y) { return 900 + i + y; });
    body.readI1Files(i1Files, true);
    QTRY_COMPARE(done.count(), 1);
    body.readI0Files(i0Files, true);
    QTRY_COMPARE(done.count(), 2);
    QVERIFY(startupScriptEnded(body));
    body.statusBar()->clearMessage();
    // The cursor is set here so the test can show that the failed load leaves it at (3, 2).
    body.curX = 3;
    body.curY = 2;
    const ImageStack &stack = i1 ? body.i1Images : body.i0Images;
    SelectDataFiles *panel = i1 ? body.SelectI1Files : body.SelectI0Files;
    // A snapshot of the image pointers, the panel's list, the view, the alignment panel's image
    // and the spectrum, all compared after the load.
    const QList<TiffData *> before = stack.images();
    const QStringList listedBefore = fileNames(stack);
    const TiffData *shown = body.dispA->data();
    const TiffData *aligned = body.imgProc.model().source();
    QVERIFY(shown && aligned);
    const QList<QPointF> spectrum = body.xafsSpectrumAt(3, 2, 1, 1).points;
    QCOMPARE(spectrum.size(), 3);

    QStringList chosen;
    if (files == "wide") {
        chosen = writeSeries(QStringLiteral("x_"), count, 9, 5, flat(300));
    } else {
        for (int i = 0; i < count; ++i) {
            const QString name =
                QStringLiteral("%1_%2.tif").arg(files == "live" ? "Live" : "x").arg(i, 3, 10, QChar(u'0'));
            // An empty QByteArray gives a 0-byte file.
            QVERIFY(fixtures::writeFile(name, files == "live" ? contents(i1Files.first()) : QByteArray()));
            chosen << QDir::current().absoluteFilePath(name);
        }
        // Turned on only for the live row, so the empty files are still tried and rejected.
        panel->additionalSetup()->IgnoreLiveFiles->setChecked(files == "live");
    }
    // Cleared so that only the tested load is counted.
    done.clear();
    std::invoke(i1 ? &Body::readI1FilesFor : &Body::readI0FilesFor, body, chosen, true, token);
    QTRY_COMPARE(done.count(), 1);
    // The loaders are settled before checking that the count is still 1, so a second completion
    // would be caught.
    settleLoaders(body);

    // Completed once; the images, the panel's list, the view, the alignment
    // panel's image, the cursor and the spectrum are as they were.
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(1).value<quint64>(), token);
    // The same TiffData pointers, not only the same names.
    QCOMPARE(stack.images(), before);
    QStringList names;
    for (int i = 0; i < panel->Selected->count(); ++i)
        names << panel->Selected->itemText(i);
    QCOMPARE(names, listedBefore);
    QCOMPARE(body.dispA->data(), shown);
    QCOMPARE(body.imgProc.model().source(), aligned);
    QCOMPARE(body.curX, 3);
    QCOMPARE(body.curY, 2);
    QVERIFY(!body.spektrane->xRangeFlag);
    QCOMPARE(body.xafsSpectrumAt(3, 2, 1, 1).points, spectrum);
    QCOMPARE(body.statusBar()->currentMessage(), notice);
    QCOMPARE(errLines(body), token == 0 ? QStringList() : QStringList{"Err: " + notice});
}

void TestBodyLeftOut::i1SeriesSetsTheSize_data()
{
    QTest::addColumn<bool>("i1Before"); // an I1 series of I0's size is loaded
    QTest::addColumn<bool>("newFile");  // else the I1 files are added
    // Every row ends with two I1 files; the expected Err lines are empty when they are 7 wide.
    QTest::addColumn<int>("width");     // of the I1 files, 5 high; I0 and the dark image are 7 x 5
    QTest::addColumn<QStringList>("errs");
    const QStringList cleared{"Err: I0 series cleared: its images are 7 x 5 pixels, the I1 images 9 x 5",
                              "Err: Dark image dark000.tif cleared: it is 7 x 5 pixels, the I1 images 9 x 5"};
    QTest::newRow("new I1 of another size than I0") << false << true << 9 << cleared;
    QTest::newRow("I1 added to none, of another size than I0") << false << false << 9 << cleared;
    QTest::newRow("new I1 of another size than the I1 and I0 loaded") << true << true << 9 << cleared;
    QTest::newRow("new I1 of the size of I0") << false << true << 7 << QStringList();
    QTest::newRow("new I1 of the size of the I1 and I0 loaded") << true << true << 7 << QStringList();
}

void TestBodyLeftOut::i1SeriesSetsTheSize()
{
    QFETCH(bool, i1Before);
    QFETCH(bool, newFile);
    QFETCH(int, width);
    QFETCH(QStringList, errs);
    Body &body = *m_body;
    const MessageCapture quiet;
    QSignalSpy done(&body, &Body::finishBatchExec);
    if (i1Before) {
        // An earlier 7 x 5 I1 series adds one completion before the I0 load.
        body.readI1Files(writeSeries(QStringLiteral("old"), 2, 7, 5, flat(150)), true);
        QTRY_COMPARE(done.count(), 1);
    }
    const QStringList i0Files = writeSeries(QStringLiteral("i0_"), 2, 7, 5, flat(900));
    body.readI0Files(i0Files, true);
    QTRY_COMPARE(done.count(), i1Before ? 2 : 1);
    // A 7 x 5 dark image, which must be cleared when the I1 size becomes 9 x 5.
    body.selectedDark(writeSeries(QStringLiteral("dark"), 1, 7, 5, flat(20)).first());
    QVERIFY(body.darkImage);
    QVERIFY(startupScriptEnded(body));
    body.statusBar()->clearMessage();
    // Status and spy are cleared so that only the I1 load below is seen.
    done.clear();

    // Measured against none of the images loaded: the I1 files' own size.
    const QStringList files = writeSeries(QStringLiteral("x_"), 2, width, 5, flat(100));
    // newFile false adds the files; in the second row there is no I1 series to add them to.
    body.readI1FilesFor(files, newFile, 33);
    QTRY_COMPARE(done.count(), 1);
    settleLoaders(body);

    QCOMPARE(fileNames(body.i1Images), files);
    // The window takes the width of the new I1 files, in the add as in the new load.
    QCOMPARE(body.imageW, width);
    // An I0 series and a dark image that no longer fit go, each with a notice.
    QCOMPARE(fileNames(body.i0Images), errs.isEmpty() ? i0Files : QStringList());
    // The I0 panel's list empties together with the series.
    QCOMPARE(body.SelectI0Files->Selected->count(), errs.isEmpty() ? 2 : 0);
    QCOMPARE(body.darkImage != nullptr, errs.isEmpty());
    QCOMPARE(errLines(body), errs);
    // Both told by one step, shown together.
    QStringList told;
    for (const QString &e : std::as_const(errs))
        told << e.mid(5);
    QCOMPARE(body.statusBar()->currentMessage(), told.join(" | "));
}

void TestBodyLeftOut::scanOfAnotherSizeGivesTheSpectraOfAFreshStart()
{
    const MessageCapture quiet;
    // The scratch folder is the current folder while all sixteen series files are written into it.
    QTemporaryDir scans;
    QVERIFY(QDir::setCurrent(scans.path()));
    // The old scan has four 256 x 256 images per series and a dark image; the new scan has four
    // 128 x 128 images per series.
    const QStringList oldI1 = writeSeries(QStringLiteral("old_x_"), 4, 256, 256,
                                          [](int i, int x, int y) { return 400 + 30 * i + (x + 3 * y) % 50; });
    const QStringList oldI0 = writeSeries(QStringLiteral("old_i0_"), 4, 256, 256,
                                          [](int i, int x, int y) { return 2000 + 9 * i + (2 * x + y) % 17; });
    const QString oldDark = writeSeries(QStringLiteral("old_dark"), 1, 256, 256, flat(30)).first();
    const QStringList newI1 = writeSeries(QStringLiteral("x_"), 4, 128, 128,
                                          [](int i, int x, int y) { return 1000 + 40 * i + (x * 3 + y * 5) % 97; });
    const QStringList newI0 = writeSeries(QStringLiteral("i0_"), 4, 128, 128,
                                          [](int i, int x, int y) { return 3000 + 7 * i + (x + 2 * y) % 13; });
    QVERIFY(m_env->enter());
    // Points within 128 x 128, one at its last pixel.
    const QList<QPoint> points{{0, 0}, {64, 64}, {127, 127}, {100, 30}};
    // "I1 New, then I0 New" of the new scan, as a script loads it.
    const auto loadNewScan = [&](Body &body) {
        QSignalSpy done(&body, &Body::finishBatchExec);
        body.readI1FilesFor(newI1, true, 51);
        // A longer timeout, as these images are larger than those of the other tests.
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 30000);
        body.readI0FilesFor(newI0, true, 52);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 30000);
    };
    // Each point is taken with 0 and with 2 as the last two arguments, giving eight spectra.
    const auto spectra = [&points](Body &body) {
        QList<QList<QPointF>> all;
        for (const QPoint &p : points) {
            for (int half : {0, 2})
                all << body.xafsSpectrumAt(p.x(), p.y(), half, half).points;
        }
        return all;
    };

    Body &body = *m_body;
    QSignalSpy done(&body, &Body::finishBatchExec);
    body.readI1Files(oldI1, true);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 30000);
    body.readI0Files(oldI0, true);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 30000);
    body.selectedDark(oldDark);
    QVERIFY(body.darkImage);
    loadNewScan(body);
    // A failing QTRY inside the lambda returns only from the lambda, so the failure is checked
    // here.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(fileNames(body.i1Images), newI1);
    QCOMPARE(fileNames(body.i0Images), newI0);
    const QList<QList<QPointF>> switched = spectra(body);

    // A new environment and Body load only the new scan, for comparison.
    m_env.reset();
    m_env = std::make_unique<BodyInFolder>();
    m_body = m_env->makeForStacks();
    QVERIFY(m_body);
    loadNewScan(*m_body);
    if (QTest::currentTestFailed())
        return;
    const QList<QList<QPointF>> fresh = spectra(*m_body);
    QCOMPARE(fresh.size(), switched.size());
    for (const QList<QPointF> &s : fresh)
        QCOMPARE(s.size(), 4);
    // The new scan loaded over the old one, with its dark image, must give exactly the spectra of
    // the fresh start.
    QCOMPARE(switched, fresh);
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestBodyLeftOut)
#include "tst_bodyleftout.moc"

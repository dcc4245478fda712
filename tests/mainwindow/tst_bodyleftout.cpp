#include "bodyfixture.h"
#include "stackfiles.h"

#include "support/imagefixtures.h"
#include "support/messagecapture.h"
#include "widgets/selectdatafiles.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

#include <functional>

// What a load leaves out of the series and how it says so: images that do
// not fit the size of the series, files missing or unreadable, and files
// whose energy is their place in the series; through the real loader threads.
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

private:
    std::unique_ptr<BodyInFolder> m_env;
    Body *m_body = nullptr;
};

void TestBodyLeftOut::init()
{
    m_env = std::make_unique<BodyInFolder>();
    m_body = m_env->makeForStacks();
    QVERIFY(m_body);
}

void TestBodyLeftOut::cleanup()
{
    m_env.reset();
}

void TestBodyLeftOut::newLoadTakesTheSizeMostFilesShare_data()
{
    QTest::addColumn<bool>("i1");
    QTest::addColumn<int>("strayAt"); // place of the one file of another size
    QTest::addColumn<QString>("fit");  // what its size is told against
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
    QStringList files = writeSeries(QStringLiteral("good"), 5, 6, 4, flat(100));
    const QString stray = writeSeries(QStringLiteral("stray"), 1, 3, 3, flat(900)).first();
    files.insert(strayAt, stray);
    QStringList good = files;
    good.removeAll(stray);
    const ImageStack &stack = i1 ? body.i1Images : body.i0Images;
    QSignalSpy done(&body, &Body::finishBatchExec);

    std::invoke(i1 ? &Body::readI1Files : &Body::readI0Files, body, files, true);
    QTRY_COMPARE(done.count(), 1);

    // The good images are in, each at the energy of its place in the list.
    QCOMPARE(fileNames(stack), good);
    for (qsizetype i = 0; i < stack.size(); ++i)
        QCOMPARE(stack.at(i)->energy, 9000.0 + double(files.indexOf(stack.at(i)->fileName)));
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
    QTest::newRow("I1 after I0") << false << false << QList<int>{9, 9} << QList<int>{};
    QTest::newRow("I0 mostly of another size than I1") << true << false << QList<int>{9, 7, 9} << QList<int>{1};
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
    if (addLater) {
        std::invoke(i1First ? &Body::readI0Files : &Body::readI1Files, body,
                    writeSeries(QStringLiteral("base"), 1, 7, 5, flat(300)), true);
        QTRY_COMPARE(done.count(), 2);
    }
    QStringList files;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        files << writeSeries(QStringLiteral("later%1_").arg(i), 1, widths[i], 5, flat(200)).first();
    }
    const ImageStack &later = i1First ? body.i0Images : body.i1Images;
    const QStringList before = fileNames(later);
    const int ends = int(done.count());

    std::invoke(i1First ? &Body::readI0Files : &Body::readI1Files, body, files, !addLater);
    QTRY_COMPARE(done.count(), ends + 1);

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
    QCOMPARE((i1First ? body.i1Images : body.i0Images).size(), qsizetype(2));
    QCOMPARE(body.statusBar()->currentMessage(), QStringLiteral("%1 series: not loaded: %2")
                                                     .arg(i1First ? "I0" : "I1", named.join(QStringLiteral(", "))));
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
    QString many = QStringLiteral("load_I1_files add");
    for (int i = 0; i < 7; ++i)
        many += QStringLiteral(" %1/gone") + QString::number(i) + QStringLiteral(".tif");
    QTest::newRow("many: the first few and the count")
        << many + " %1/good1.tif" << QStringList() << true << QStringList{"good0.tif", "good1.tif"}
        << "I1 series: 7 files not loaded, the first 5: gone0.tif (no such file), gone1.tif (no such file), "
           "gone2.tif (no such file), gone3.tif (no such file), gone4.tif (no such file)";
    QTest::newRow("added pattern in a missing folder")
        << "load_I1_files_of_pattern add %1/scan2 *.tif" << QStringList() << true << QStringList{"good0.tif"}
        << "I1 series left as it was: no folder %1/scan2";
    QTest::newRow("the user's load") << "" << QStringList{"good0.tif", "gone.tif"} << false
                                     << QStringList{"good0.tif"} << "I1 series: not loaded: gone.tif (no such file)";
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
    const QString folder = QDir::currentPath();
    for (int i = 0; i < 2; ++i) {
        const QString name = writeSeries(QStringLiteral("good%1_").arg(i), 1, 4, 3, flat(100)).first();
        QVERIFY(QFile::rename(name, QStringLiteral("good%1.tif").arg(i)));
    }
    QVERIFY(fixtures::writeFile(QStringLiteral("bad.tif"), "no image"));
    QVERIFY(QFile::copy(QStringLiteral("good0.tif"), QStringLiteral("cut.tif")));
    QVERIFY(QFile::resize(QStringLiteral("cut.tif"), QFileInfo(QStringLiteral("good0.tif")).size() - 8));
    const bool i1 = line.isEmpty() || line.contains(QStringLiteral("I1"));
    const ImageStack &stack = i1 ? body.i1Images : body.i0Images;
    QSignalSpy done(&body, &Body::finishBatchExec);
    if (add) {
        std::invoke(i1 ? &Body::readI1Files : &Body::readI0Files, body, QStringList{folder + "/good0.tif"}, true);
        QTRY_COMPARE(done.count(), 1);
        done.clear();
    }
    QVERIFY(startupScriptEnded(body));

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
    QCOMPARE(done.at(0).at(1).value<quint64>(), token);

    QStringList names;
    for (const TiffData *img : stack)
        names << QFileInfo(img->fileName).fileName();
    QCOMPARE(names, loaded);
    const QString expected = notice.arg(folder);
    QCOMPARE(body.statusBar()->currentMessage(), expected);
    QCOMPARE(errLines(body), token == 0 ? QStringList() : QStringList{"Err: " + expected});
}

void TestBodyLeftOut::filesWithoutEnergyInTheirNameAreNamed_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<quint64>("token"); // 0: the user's load
    QTest::addColumn<QString>("notice"); // empty: none
    const QStringList scan{"x_8900_00eV.tif", "x_9000_00eV.tif", "x_extra.tif", "x_9100_00eV.tif"};
    QTest::newRow("command") << scan << quint64(12)
                             << "I1 series: no energy in the file name, its place in the series taken: "
                                "x_extra.tif (2 eV)";
    QTest::newRow("the user's") << scan << quint64(0)
                                << "I1 series: no energy in the file name, its place in the series taken: "
                                   "x_extra.tif (2 eV)";
    QStringList odd;
    for (int i = 0; i < 6; ++i)
        odd << QStringLiteral("odd%1.tif").arg(i);
    QTest::newRow("many") << odd << quint64(12)
                          << "I1 series: no energy in the names of 6 files, their places in the series taken; "
                             "the first 5: odd0.tif (0 eV), odd1.tif (1 eV), odd2.tif (2 eV), odd3.tif (3 eV), "
                             "odd4.tif (4 eV)";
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
    body.SelectI1Files->setEngByNameRegExp(QStringLiteral("\\d\\d\\d\\d_\\d\\deV"));
    QStringList files;
    for (const QString &name : names) {
        const QString written = writeSeries(QStringLiteral("w"), 1, 4, 3, flat(100)).first();
        QVERIFY(QFile::rename(written, name));
        files << QDir::current().absoluteFilePath(name);
    }
    QVERIFY(startupScriptEnded(body));
    body.statusBar()->clearMessage();
    QSignalSpy done(&body, &Body::finishBatchExec);
    body.readI1FilesFor(files, true, token);
    QTRY_COMPARE(done.count(), 1);

    // The position stays the energy of such a file.
    QCOMPARE(body.i1Images.size(), files.size());
    if (names.contains(QStringLiteral("x_extra.tif")))
        QCOMPARE(body.i1Images.at(2)->energy, 2.0);
    QCOMPARE(body.statusBar()->currentMessage(), notice);
    QCOMPARE(errLines(body), token == 0 || notice.isEmpty() ? QStringList() : QStringList{"Err: " + notice});
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestBodyLeftOut)
#include "tst_bodyleftout.moc"

#include "bodyfixture.h"
#include "stackfiles.h"

#include "panels/analyzer2.h"
#include "panels/batchctrl.h"
#include "panels/imgproc.h"
#include "support/imagefixtures.h"
#include "support/messagecapture.h"
#include "widgets/imgdispa.h"
#include "widgets/selectdatafiles.h"
#include "widgets/xafsfileselect.h"

#include <QProgressDialog>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <functional>

// The spectrum at a point as the form sets it up, the dark image, the dark
// areas, the per-image I0 totals and the dark check, through the main window.
class TestBodyDark : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void spectrumReadsTheForm_data();
    void spectrumReadsTheForm();
    void darkImage_data();
    void darkImage();
    void darkOfAnotherSizeGoesWithTheFirstImage_data();
    void darkOfAnotherSizeGoesWithTheFirstImage();
    void unusableTotalsOrBackgroundKeepWhatWasRead_data();
    void unusableTotalsOrBackgroundKeepWhatWasRead();
    void shortTotalsAreTold_data();
    void shortTotalsAreTold();
    void totalsOfADownwardScan_data();
    void totalsOfADownwardScan();
    void unscaledDarkToldOncePerChange();
    void darkAreas();
    void darkCheckWithThePanelFields();
    void cancelledDarkCheckWritesNothing();
    void darkCheckWithoutImages();
    void darkCheckRefusalIsTold_data();
    void darkCheckRefusalIsTold();
    void darkCheckWithoutHotPixelsSaysSo();
    void darkCheckValuesThatMeanNothingWriteNothing_data();
    void darkCheckValuesThatMeanNothingWriteNothing();

private:
    std::unique_ptr<BodyInFolder> m_env;
    Body *m_body = nullptr;

    // n records in each stack, pixel (x, y) of each holding i1(x, y) or i0(x, y).
    void feed(int n, const std::function<double(int, int, int)> &i1, const std::function<double(int, int, int)> &i0);
    QStringList filesHere() const;
};

void TestBodyDark::init()
{
    m_env = std::make_unique<BodyInFolder>();
    m_body = m_env->makeForStacks();
    QVERIFY(m_body);
}

void TestBodyDark::cleanup()
{
    m_env.reset();
}

void TestBodyDark::feed(int n, const std::function<double(int, int, int)> &i1,
                        const std::function<double(int, int, int)> &i0)
{
    const quint64 s1 = m_body->i1Requests.add(0);
    const quint64 s0 = m_body->i0Requests.add(0);
    for (int i = 0; i < n; ++i) {
        m_body->loadedI1(newRecord(4, 4, [&](int x, int y) { return i1(i, x, y); }), i, n, i + 1 < n, s1);
        m_body->loadedI0(newRecord(4, 4, [&](int x, int y) { return i0(i, x, y); }), i, n, i + 1 < n, s0);
    }
}

QStringList TestBodyDark::filesHere() const
{
    return QDir(m_env->dir.path()).entryList(QDir::Files, QDir::Name);
}

void TestBodyDark::spectrumReadsTheForm_data()
{
    QTest::addColumn<QString>("eBins");
    QTest::addColumn<bool>("useI0");
    QTest::addColumn<bool>("fluo");
    QTest::addColumn<bool>("dark");      // a dark image of 20 a pixel
    QTest::addColumn<QString>("darkExp"); // the field after the dark image was read
    QTest::addColumn<QString>("totals");  // per-image I0 totals file: "", "plain", "angle"
    QTest::addColumn<QList<QPointF>>("points");

    // I1 is 100 and I0 400 in every pixel; I1 exposure 50 ms, I0 25 ms.
    const double l4 = std::log(4.0);
    QTest::newRow("plain") << "1" << true << false << false << "" << ""
                           << QList<QPointF>{{9000, l4}, {9001, l4}, {9002, l4}};
    QTest::newRow("EBins 2, short last group")
        << "2" << true << false << false << "" << "" << QList<QPointF>{{9000.5, l4}, {9002, l4}};
    QTest::newRow("EBins word") << "abc" << true << false << false << "" << ""
                                << QList<QPointF>{{9000, l4}, {9001, l4}, {9002, l4}};
    const double noI0 = std::log(1.0 / 100);
    QTest::newRow("UseI0 off") << "1" << false << false << false << "" << ""
                               << QList<QPointF>{{9000, noI0}, {9001, noI0}, {9002, noI0}};
    QTest::newRow("FluoType") << "1" << true << true << false << "" << ""
                              << QList<QPointF>{{9000, 0.25}, {9001, 0.25}, {9002, 0.25}};
    // 20 x 50/100 from I1, 20 x 25/100 from I0.
    const double scaled = std::log(395.0 / 90);
    QTest::newRow("dark image, scaled") << "1" << true << false << true << "100" << ""
                                        << QList<QPointF>{{9000, scaled}, {9001, scaled}, {9002, scaled}};
    const double unscaled = std::log(380.0 / 80);
    QTest::newRow("dark image, exposure 0") << "1" << true << false << true << "0" << ""
                                            << QList<QPointF>{{9000, unscaled}, {9001, unscaled}, {9002, unscaled}};
    // A word is no exposure: the one in force (the dark file's, 100 ms) scales.
    QTest::newRow("dark image, exposure a word") << "1" << true << false << true << "abc" << ""
                                                 << QList<QPointF>{{9000, scaled}, {9001, scaled}, {9002, scaled}};
    // A plain file has no I0 column: it is not taken, and the I0 images count.
    QTest::newRow("totals, plain file") << "1" << true << false << false << "" << "plain"
                                        << QList<QPointF>{{9000, l4}, {9001, l4}, {9002, l4}};
    // Two rows of I0; the third frame finds none.
    QTest::newRow("totals, angle file") << "1" << false << false << false << "" << "angle"
                                        << QList<QPointF>{{9000, std::log(15.0)}, {9001, std::log(16.0)}, {9002, 1}};
}

void TestBodyDark::spectrumReadsTheForm()
{
    QFETCH(QString, eBins);
    QFETCH(bool, useI0);
    QFETCH(bool, fluo);
    QFETCH(bool, dark);
    QFETCH(QString, darkExp);
    QFETCH(QString, totals);
    QFETCH(QList<QPointF>, points);
    Body &body = *m_body;
    const MessageCapture log;
    feed(3, [](int, int, int) { return 100; }, [](int, int, int) { return 400; });
    body.EBins->setText(eBins);
    body.UseI0->setChecked(useI0);
    body.FluoType->setChecked(fluo);
    body.SelectI1Files->ExpTime->setText(QStringLiteral("50"));
    body.SelectI0Files->ExpTime->setText(QStringLiteral("25"));
    if (dark) {
        const QStringList file = writeSeries(QStringLiteral("dark"), 1, 4, 4, [](int, int, int) { return 20; }, 100);
        body.selectedDark(file.first());
        QVERIFY(body.darkImage);
        body.DarkExpTime->setText(darkExp);
    }
    if (!totals.isEmpty()) {
        const QByteArray text = totals == "plain" ? QByteArray("9000 1\n9001 2\n9002 3\n")
                                                  : QByteArray("9809 x\nOffset\n0 14 0 1500 700\n0 13.9 0 1600 800\n");
        QVERIFY(fixtures::writeFile(QStringLiteral("totals.dat"), text));
        emit body.TotalI0ofI1XAFS->newFile(QDir::current().absoluteFilePath(QStringLiteral("totals.dat")));
    }

    const Spectrum s = body.xafsSpectrumAt(1, 2, 0, 0);
    QCOMPARE(s.points.size(), points.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        QCOMPARE(s.points[i].x(), points[i].x());
        QVERIFY2(std::abs(s.points[i].y() - points[i].y()) < 1e-12,
                 qPrintable(QStringLiteral("%1: %2").arg(i).arg(s.points[i].y())));
    }
    // Outside the image: nothing.
    QVERIFY(body.xafsSpectrumAt(4, 0, 0, 0).points.isEmpty());
    QVERIFY(body.xafsSpectrumAt(0, -1, 0, 0).points.isEmpty());
}

void TestBodyDark::darkImage_data()
{
    QTest::addColumn<int>("width");      // of the chosen dark image, 2 high; 0: a file that is no image
    QTest::addColumn<QString>("series"); // "I1" or "I0": a series of 2 x 2 images is loaded
    QTest::addColumn<bool>("before");    // a 2 x 2 dark image was loaded before
    QTest::addColumn<QString>("notice"); // empty: the choice is taken
    QTest::newRow("image") << 3 << "" << true << "";
    QTest::newRow("image of the series' size") << 2 << "I1" << true << "";
    QTest::newRow("not an image")
        << 0 << "" << true << "Dark image dark.tif not loaded: it cannot be read; the dark image old000.tif stays";
    QTest::newRow("not an image, none before") << 0 << "I1" << false
                                               << "Dark image dark.tif not loaded: it cannot be read";
    QTest::newRow("another size than the I1 images")
        << 3 << "I1" << true
        << "Dark image dark000.tif not loaded: it is 3 x 2 pixels, the I1 images 2 x 2; "
           "the dark image old000.tif stays";
    QTest::newRow("another size than the I0 images")
        << 3 << "I0" << false << "Dark image dark000.tif not loaded: it is 3 x 2 pixels, the I0 images 2 x 2";
}

void TestBodyDark::darkImage()
{
    QFETCH(int, width);
    QFETCH(QString, series);
    QFETCH(bool, before);
    QFETCH(QString, notice);
    Body &body = *m_body;
    const MessageCapture log;
    if (!series.isEmpty()) {
        const bool i1 = series == u"I1";
        std::invoke(i1 ? &Body::loadedI1 : &Body::loadedI0, body, newRecord(2, 2, [](int, int) { return 5; }), 0, 1,
                    false, (i1 ? body.i1Requests : body.i0Requests).add(0));
    }
    if (before) {
        const QStringList old = writeSeries(QStringLiteral("old"), 1, 2, 2, [](int, int, int) { return 1; }, 40);
        body.selectedDark(old.first());
        QCOMPARE(body.DarkExpTime->text(), "40");
    }
    const TiffData *loaded = body.darkImage;
    const QString expTime = body.DarkExpTime->text();
    QString file;
    if (width > 0) {
        file = writeSeries(QStringLiteral("dark"), 1, width, 2, [](int, int, int) { return 20; }, 12.5).first();
    } else {
        file = QDir::current().absoluteFilePath(QStringLiteral("dark.tif"));
        QVERIFY(fixtures::writeFile(file, "not an image"));
    }
    body.statusBar()->clearMessage();
    emit body.darkDialog.fileSelected(file);
    if (notice.isEmpty()) {
        // A dark image loaded before stays only until the next choice.
        QVERIFY(body.darkImage);
        QCOMPARE(body.darkImage->width, width);
        QCOMPARE(body.DarkFileName->text(), "dark000.tif");
        QCOMPARE(body.DarkExpTime->text(), "12.5");
    } else {
        // A choice that cannot be used changes nothing, and says so.
        QCOMPARE(body.darkImage, loaded);
        QCOMPARE(body.DarkFileName->text(), before ? "old000.tif" : "");
        QCOMPARE(body.DarkExpTime->text(), expTime);
        QCOMPARE(body.statusBar()->currentMessage(), notice);
    }
    body.ClearDark->click();
    QVERIFY(!body.darkImage);
    QVERIFY(body.DarkFileName->text().isEmpty());
}

void TestBodyDark::darkOfAnotherSizeGoesWithTheFirstImage_data()
{
    QTest::addColumn<bool>("i1");
    QTest::addColumn<int>("width"); // of the series' images, 4 high; the dark image is 4 x 4
    QTest::addColumn<quint64>("token"); // 0: the user's load
    QTest::newRow("I1 of another size") << true << 3 << quint64(0);
    QTest::newRow("I1 of another size, command") << true << 3 << quint64(31);
    QTest::newRow("I0 of another size") << false << 5 << quint64(0);
    QTest::newRow("I1 of its size") << true << 4 << quint64(0);
}

void TestBodyDark::darkOfAnotherSizeGoesWithTheFirstImage()
{
    QFETCH(bool, i1);
    QFETCH(int, width);
    QFETCH(quint64, token);
    Body &body = *m_body;
    const MessageCapture log;
    body.selectedDark(writeSeries(QStringLiteral("dark"), 1, 4, 4, [](int, int, int) { return 20; }).first());
    QVERIFY(body.darkImage);
    const QStringList files = writeSeries(QStringLiteral("img"), 2, width, 4, [](int, int, int) { return 100; });
    QVERIFY(startupScriptEnded(body));
    QSignalSpy done(&body, &Body::finishBatchExec);
    std::invoke(i1 ? &Body::readI1FilesFor : &Body::readI0FilesFor, body, files, true, token);
    QTRY_COMPARE(done.count(), 1);

    QCOMPARE((i1 ? body.i1Images : body.i0Images).size(), qsizetype(2));
    const QString errs = body.batchCtrl->BatchLogs->toPlainText();
    if (width == 4) {
        QVERIFY(body.darkImage);
        QCOMPARE(body.DarkFileName->text(), "dark000.tif");
        QCOMPARE(body.statusBar()->currentMessage(), QString());
        QVERIFY2(!errs.contains("Err:"), qPrintable(errs));
        return;
    }
    // The series loaded decides; the dark image would be subtracted from the
    // wrong pixels.
    QVERIFY(!body.darkImage);
    QVERIFY(body.DarkFileName->text().isEmpty());
    const QString notice = QStringLiteral("Dark image dark000.tif cleared: it is 4 x 4 pixels, the %1 images %2 x 4")
                               .arg(i1 ? "I1" : "I0")
                               .arg(width);
    QCOMPARE(body.statusBar()->currentMessage(), notice);
    QCOMPARE(errs.contains(QStringLiteral("Err: %1\n").arg(notice)), token != 0);
}

void TestBodyDark::unusableTotalsOrBackgroundKeepWhatWasRead_data()
{
    QTest::addColumn<QString>("what"); // "I1", "I0": the totals of that series; "BG": the background
    QTest::addColumn<bool>("earlier"); // a file was read before
    QTest::addColumn<QByteArray>("bytes"); // of the file chosen, "chosen.dat"; "missing": none
    QTest::addColumn<QString>("notice");
    const QByteArray missing("missing");
    const QString cannotRead = QStringLiteral(" not taken: cannot read chosen.dat");
    const QString totalsKept = QStringLiteral("; the previous totals stay in use");
    const QString bgKept = QStringLiteral("; the previous background stays in use");
    QTest::newRow("I1 totals") << "I1" << true << missing << "Total I0 of I1" + cannotRead + totalsKept;
    QTest::newRow("I1 totals, none before") << "I1" << false << missing << "Total I0 of I1" + cannotRead;
    QTest::newRow("I0 totals") << "I0" << true << missing << "Total I0 of I0" + cannotRead + totalsKept;
    QTest::newRow("background") << "BG" << true << missing << "Background" + cannotRead + bgKept;
    QTest::newRow("background, none before") << "BG" << false << missing << "Background" + cannotRead;
    // Lines of numbers in an image, points at 0 from words: taken, they
    // would replace what is in use.
    const QByteArray image = fixtures::tiffWithLines("9809 scan\nOffset\n0 14 0 1500 700\n9000 5\n");
    QTest::newRow("I1 totals, an image") << "I1" << true << image
                                         << "Total I0 of I1 not taken: chosen.dat is not a text file" + totalsKept;
    QTest::newRow("I1 totals, words")
        << "I1" << true << QByteArray("I0 of\nevery image\n")
        << "Total I0 of I1 not taken: no I0 values read from chosen.dat" + totalsKept;
    // Points without I0 values would give every image an I0 of 0.
    QTest::newRow("I1 totals, plain text") << "I1" << true << QByteArray("9000 1\n9001 2\n9002 3\n")
                                           << "Total I0 of I1 not taken: no I0 values read from chosen.dat" + totalsKept;
    QTest::newRow("I0 totals, plain text, none before")
        << "I0" << false << QByteArray("9000 1\n9001 2\n9002 3\n")
        << "Total I0 of I0 not taken: no I0 values read from chosen.dat";
    QTest::newRow("background, 0 bytes") << "BG" << true << QByteArray()
                                         << "Background not taken: chosen.dat is empty" + bgKept;
    QTest::newRow("background, an image") << "BG" << true << image
                                          << "Background not taken: chosen.dat is not a text file" + bgKept;
}

void TestBodyDark::unusableTotalsOrBackgroundKeepWhatWasRead()
{
    QFETCH(QString, what);
    QFETCH(bool, earlier);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, notice);
    Body &body = *m_body;
    const MessageCapture log;
    feed(3, [](int, int, int) { return 100; }, [](int, int, int) { return 400; });
    XafsFileSelect *chooser = what == "I1" ? body.TotalI0ofI1XAFS
                              : what == "I0" ? body.TotalI0ofI0XAFS
                                             : &body.bgFileSelect;
    const XafsSpectrum &read = what == "I1" ? body.totalI0ofI1 : what == "I0" ? body.totalI0ofI0 : body.bgSpectrum;
    const QString good = QDir::current().absoluteFilePath(QStringLiteral("totals.dat"));
    QVERIFY(fixtures::writeFile(good, "9809 x\nOffset\n0 14 0 1500 700\n0 13.9 0 1600 800\n0 13.8 0 1700 900\n"));
    if (earlier)
        chooser->load(good);
    QCOMPARE(read.points.size(), earlier ? 3 : 0);
    const QList<QPointF> before = read.points;
    const QList<QPointF> spectrum = body.xafsSpectrumAt(1, 2, 0, 0).points;
    const QString style = chooser->Selected->styleSheet();
    body.statusBar()->clearMessage();

    const QString none = QDir::current().absoluteFilePath(QStringLiteral("chosen.dat"));
    if (bytes != "missing")
        QVERIFY(fixtures::writeFile(none, bytes));
    chooser->load(none);

    // What was read before stays in use, under its own name.
    QCOMPARE(read.points, before);
    QCOMPARE(body.xafsSpectrumAt(1, 2, 0, 0).points, spectrum);
    QCOMPARE(chooser->Selected->text(), earlier ? good : none);
    QCOMPARE(chooser->Selected->styleSheet(), style);
    if (what == "BG")
        QCOMPARE(body.bgLoaded, earlier);
    QCOMPARE(body.statusBar()->currentMessage(), notice);

    // A file taken there ends the refusal; what its reading tells may stand.
    chooser->load(good);
    QCOMPARE(read.points.size(), 3);
    QVERIFY2(!body.statusBar()->currentMessage().contains(notice), qPrintable(body.statusBar()->currentMessage()));
}

void TestBodyDark::shortTotalsAreTold_data()
{
    QTest::addColumn<QString>("eBins");
    QTest::addColumn<QByteArray>("totals");
    QTest::addColumn<QString>("notice"); // empty: none
    const QByteArray twoRows("9809 x\nOffset\n0 14 0 1500 700\n0 13.9 0 1600 800\n");
    const QString past = QStringLiteral(" I0 values for 3 images; the images past them take an I0 of 0");
    QTest::newRow("two rows for three images") << "1" << twoRows << "Total I0 of I1 lists 2" + past;
    QTest::newRow("three rows") << "1" << QByteArray(twoRows + "0 13.8 0 1700 900\n") << "";
    // Rows 0 and 2 start the groups of two images.
    QTest::newRow("two rows for groups of two") << "2" << twoRows << "Total I0 of I1 lists 2" + past;
    QTest::newRow("three rows for groups of two") << "2" << QByteArray(twoRows + "0 13.8 0 1700 900\n") << "";
}

void TestBodyDark::shortTotalsAreTold()
{
    QFETCH(QString, eBins);
    QFETCH(QByteArray, totals);
    QFETCH(QString, notice);
    Body &body = *m_body;
    const MessageCapture log;
    feed(3, [](int, int, int) { return 100; }, [](int, int, int) { return 400; });
    body.EBins->setText(eBins);
    QVERIFY(fixtures::writeFile(QStringLiteral("totals.dat"), totals));
    body.statusBar()->clearMessage();
    body.TotalI0ofI1XAFS->load(QDir::current().absoluteFilePath(QStringLiteral("totals.dat")));
    QCOMPARE(body.totalI0ofI1.points.size(), totals.count('\n') - (totals.startsWith("9809") ? 2 : 0));
    QCOMPARE(body.statusBar()->currentMessage(), notice);
}

void TestBodyDark::totalsOfADownwardScan_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("notice"); // empty: none
    QTest::newRow("five rows") << 5 << "";
    // The group of the three lowest energies lacks row 4.
    QTest::newRow("four rows")
        << 4 << "Total I0 of I1 lists 4 I0 values for 5 images; the images past them take an I0 of 0";
}

// Five images scanned downwards, in groups of three: each group takes the
// mean of its images' rows, and the notice counts a row for every image.
void TestBodyDark::totalsOfADownwardScan()
{
    QFETCH(int, rows);
    QFETCH(QString, notice);
    Body &body = *m_body;
    const MessageCapture log;
    energiesByFileNumber(body.SelectI1Files);
    body.SelectI1Files->setEngCalcDelta(-1);
    feed(5, [](int, int, int) { return 100; }, [](int, int, int) { return 400; });
    QCOMPARE(body.i1Images.at(0)->energy, 9000.0);
    QCOMPARE(body.i1Images.at(4)->energy, 8996.0);
    body.EBins->setText(QStringLiteral("3"));
    QByteArray totals("9809 x\nOffset\n");
    for (int r = 0; r < rows; ++r)
        totals += "0 " + QByteArray::number(14 - 0.1 * r) + " 0 " + QByteArray::number(1500 + 100 * r) + " 700\n";
    QVERIFY(fixtures::writeFile(QStringLiteral("totals.dat"), totals));
    body.statusBar()->clearMessage();
    body.TotalI0ofI1XAFS->load(QDir::current().absoluteFilePath(QStringLiteral("totals.dat")));
    QCOMPARE(body.statusBar()->currentMessage(), notice);
    // Images 4, 3, 2 (8996 to 8998 eV), then 1 and 0; a missing row is left
    // out of its group's mean.
    const Spectrum s = body.xafsSpectrumAt(1, 2, 0, 0);
    QCOMPARE(s.points.size(), qsizetype(2));
    QCOMPARE(s.points[0].x(), 8997.0);
    QCOMPARE(s.points[0].y(), rows == 5 ? std::log(1800.0 / 100) : std::log(1750.0 / 100));
    QCOMPARE(s.points[1].x(), 8999.5);
    QCOMPARE(s.points[1].y(), std::log(1550.0 / 100));
}

void TestBodyDark::unscaledDarkToldOncePerChange()
{
    Body &body = *m_body;
    feed(3, [](int, int, int) { return 100; }, [](int, int, int) { return 400; });
    const MessageCapture log;
    const auto told = [&log] {
        return log.messages().filter(QStringLiteral("cannot scale the dark image")).size();
    };
    // Cursor moves over the view, each handled before the next.
    const auto move = [&body] {
        for (int x = 0; x < 4; ++x) {
            body.showXafsSpectrum(x, 1);
            body.onMouseMovedInDispA();
            QCoreApplication::processEvents();
        }
    };
    const QStringList darks = writeSeries(QStringLiteral("dark"), 2, 4, 4, [](int, int, int) { return 20; }, 40);
    body.selectedDark(darks.first());
    move();
    QCOMPARE(told(), 0);

    // Each change of the exposure that leaves the image unscalable is told
    // once, whatever the moves after it.
    body.DarkExpTime->setText(QStringLiteral("0"));
    move();
    QCOMPARE(told(), 1);
    body.DarkExpTime->setText(QStringLiteral("-5"));
    move();
    move();
    QCOMPARE(told(), 2);
    body.DarkExpTime->setText(QStringLiteral("100"));
    move();
    QCOMPARE(told(), 2);
    body.DarkExpTime->setText(QStringLiteral("0"));
    move();
    QCOMPARE(told(), 3);
    // So is another dark image, with the same exposure.
    body.selectedDark(darks.last());
    body.DarkExpTime->setText(QStringLiteral("0"));
    move();
    QCOMPARE(told(), 4);
    body.ClearDark->click();
    move();
    QCOMPARE(told(), 4);
}

void TestBodyDark::darkAreas()
{
    Body &body = *m_body;
    // Column 3 lies in the beam's shadow: 30 in I1, 50 in I0.
    feed(3, [](int i, int x, int) { return x == 3 ? 30 + i : 100; }, [](int, int x, int) { return x == 3 ? 50 : 400; });
    body.dispA->setSelectedArea(3, 0, 3, 3); // the area covers w + 1 by h + 1 pixels
    const QRectF analysisArea = body.dispA->previousArea();

    body.SelectI1Files->setDarkArea();
    QVERIFY(body.useI1DarkArea);
    QCOMPARE(body.i1DarkArea, QRectF(3, 0, 0, 3));
    QCOMPARE(body.i1DarkAreaVals, (QList<double>{30, 31, 32}));
    QCOMPARE(body.dispA->selectedArea(), analysisArea);
    QCOMPARE(body.SelectI1Files->additionalSetup()->DarkArea->text(), "(3,0)-(3,3)");

    body.dispA->setSelectedArea(3, 0, 3, 3);
    body.SelectI0Files->setDarkArea();
    QCOMPARE(body.i0DarkAreaVals, (QList<double>{50, 50, 50}));
    const Spectrum s = body.xafsSpectrumAt(1, 1, 0, 0);
    QCOMPARE(s.points.size(), qsizetype(3));
    QCOMPARE(s.points[1].y(), std::log(350.0 / 69));

    // A dark image given, replaced or cleared changes both series at once:
    // each value is the area's mean less the dark image's.
    const QStringList dark = writeSeries(QStringLiteral("dark"), 1, 4, 4, [](int, int, int) { return 10; }, 100);
    const QStringList other = writeSeries(QStringLiteral("other"), 1, 4, 4, [](int, int, int) { return 15; }, 100);
    body.selectedDark(dark.first());
    QCOMPARE(body.i1DarkAreaVals, (QList<double>{20, 21, 22}));
    QCOMPARE(body.i0DarkAreaVals, (QList<double>{40, 40, 40}));
    body.selectedDark(other.first());
    QCOMPARE(body.i1DarkAreaVals, (QList<double>{15, 16, 17}));
    QCOMPARE(body.i0DarkAreaVals, (QList<double>{35, 35, 35}));
    body.clearDark();
    QCOMPARE(body.i1DarkAreaVals, (QList<double>{30, 31, 32}));
    QCOMPARE(body.i0DarkAreaVals, (QList<double>{50, 50, 50}));
    QCOMPARE(body.xafsSpectrumAt(1, 1, 0, 0).points, s.points);

    // An image's shift moves the area over it: its value follows.
    body.SelectI1Files->Selected->setCurrentIndex(1);
    body.giveProcData();
    body.imgProc.EdgeDetect->click();
    QCOMPARE(body.imgProc.measuredImage(), body.i1Images.at(1));
    body.setImgShift(1, 0);
    QCOMPARE(body.i1DarkAreaVals, (QList<double>{30, 100, 32}));
    body.imgProc.ClearAllShifts->click();
    QCOMPARE(body.i1DarkAreaVals, (QList<double>{30, 31, 32}));

    // Images loaded later join the series at the next spectrum.
    body.loadedI1(newRecord(4, 4, [](int x, int) { return x == 3 ? 40 : 100; }), 3, 4, false,
                  body.i1Requests.add(0));
    body.xafsSpectrumAt(1, 1, 0, 0);
    QCOMPARE(body.i1DarkAreaVals.size(), qsizetype(4));
    QCOMPARE(body.i1DarkAreaVals.last(), 40.0);

    // A new series in place of the loaded one takes values of its own from
    // its first image on, before its load ends.
    const quint64 next = body.i1Requests.add(0, true);
    body.loadedI1(newRecord(4, 4, [](int x, int) { return x == 3 ? 60 : 100; }), 0, 2, true, next);
    body.xafsSpectrumAt(1, 1, 0, 0);
    QCOMPARE(body.i1DarkAreaVals, (QList<double>{60}));

    body.SelectI1Files->clearDarkArea();
    QVERIFY(!body.useI1DarkArea);
    QVERIFY(body.i1DarkAreaVals.isEmpty());
    // Off: a rebuild leaves it empty.
    body.clearUpdateI1DarkArea();
    QVERIFY(body.i1DarkAreaVals.isEmpty());
}

void TestBodyDark::darkCheckWithThePanelFields()
{
    Body &body = *m_body;
    const MessageCapture log;
    QSignalSpy shown(body.statusBar(), &QStatusBar::messageChanged);
    // (1, 1) is hot in every image; (2, 2) cools down in image 1.
    feed(
        3,
        [](int i, int x, int y) {
            if (x == 1 && y == 1)
                return 500;
            if (x == 2 && y == 2)
                return i == 1 ? 50 : 600;
            return 10;
        },
        [](int, int, int) { return 0; });
    body.analyzer2->DarkTh->setText(QStringLiteral("100"));
    body.analyzer2->HistgMax->setText(QStringLiteral("1000"));
    body.analyzer2->HistgBins->setText(QStringLiteral("10"));
    globalErrPoints.addPoint(QPoint(1, 1));
    globalErrPoints.addPoint(QPoint(3, 0));

    body.analyzer2->DarkCheck->click();

    QCOMPARE(filesHere(), (QStringList{"dark-allDarkPointNums.dat", "dark-allDarkPoints-onlyInErrPs.dat",
                                       "dark-allDarkPoints-onlyInPs1.dat", "dark-allDarkPoints.dat",
                                       "dark-hg-all.dat"}));
    const QList<QByteArray> hg = contents(QStringLiteral("dark-hg-all.dat")).split('\n');
    QCOMPARE(hg.size(), 13); // header, 11 counters, the empty piece after the last line feed
    QCOMPARE(hg[0], "# min, max = (0, 1000)  bins = 10");
    QCOMPARE(hg[1], "0\t0\t43"); // 14 + 14 + 14 pixels of 10, and the 50
    QCOMPARE(hg[6], "5\t500\t3");
    QCOMPARE(hg[7], "6\t600\t2");
    QCOMPARE(contents(QStringLiteral("dark-allDarkPoints.dat")), "# Size 4\t4\n1\t1\t1500\n");
    QCOMPARE(contents(QStringLiteral("dark-allDarkPointNums.dat")), "0\t2\n1\t1\n2\t1\n");
    QCOMPARE(contents(QStringLiteral("dark-allDarkPoints-onlyInPs1.dat")), "");
    QCOMPARE(contents(QStringLiteral("dark-allDarkPoints-onlyInErrPs.dat")), "3\t0\n");
    // All five written under their fixed names: where they went is told.
    QCOMPARE(shownTexts(shown),
             QStringList{"Dark check: dark-hg-all.dat, dark-allDarkPoints.dat, dark-allDarkPointNums.dat, "
                         "dark-allDarkPoints-onlyInPs1.dat, dark-allDarkPoints-onlyInErrPs.dat written in "
                         + QDir::currentPath()});
    QVERIFY(log.messages().filter(QStringLiteral("files written")).size() == 1);
}

void TestBodyDark::cancelledDarkCheckWritesNothing()
{
    Body &body = *m_body;
    const MessageCapture log;
    feed(4, [](int, int, int) { return 30000; }, [](int, int, int) { return 0; });
    // Files of an earlier check stay as they were.
    QVERIFY(fixtures::writeFile(QStringLiteral("dark-hg-all.dat"), "earlier"));
    bool cancelled = false;
    QTimer::singleShot(0, &body, [&] {
        auto *dialog = body.findChild<QProgressDialog *>();
        QVERIFY(dialog);
        dialog->cancel();
        cancelled = true;
    });
    body.darkCheck();
    QVERIFY(cancelled);
    QCOMPARE(filesHere(), QStringList{"dark-hg-all.dat"});
    QCOMPARE(contents(QStringLiteral("dark-hg-all.dat")), "earlier");
    QVERIFY(log.messages().contains("dark check cancelled: no file written"));
    // The dialog went with the check.
    QVERIFY(!body.findChild<QProgressDialog *>());
}

void TestBodyDark::darkCheckWithoutImages()
{
    Body &body = *m_body;
    body.analyzer2->DarkCheck->click();
    QVERIFY(filesHere().isEmpty());
}

// A check that is not made says why in the status bar and writes nothing.
void TestBodyDark::darkCheckRefusalIsTold_data()
{
    QTest::addColumn<bool>("images");
    QTest::addColumn<QString>("bins");
    QTest::addColumn<QString>("notice");
    QTest::newRow("no image") << false << "100" << "Dark check not made: no I1 image";
    QTest::newRow("too many bins") << true << "1000001"
                                   << "Dark check not made: 1000001 histogram bins are more than 1000000";
    // Read as a 32-bit count this would be 0: one counter, in silence.
    QTest::newRow("a stray digit") << true << " 10000000000 "
                                   << "Dark check not made: 10000000000 histogram bins are more than 1000000";
}

void TestBodyDark::darkCheckRefusalIsTold()
{
    QFETCH(bool, images);
    QFETCH(QString, bins);
    QFETCH(QString, notice);
    Body &body = *m_body;
    if (images)
        feed(2, [](int, int, int) { return 30000; }, [](int, int, int) { return 0; });
    body.analyzer2->HistgBins->setText(bins);
    const MessageCapture quiet;
    QSignalSpy shown(body.statusBar(), &QStatusBar::messageChanged);
    body.analyzer2->DarkCheck->click();
    QCOMPARE(shownTexts(shown), QStringList{notice});
    QVERIFY(filesHere().isEmpty());
    QVERIFY(!body.findChild<QProgressDialog *>());
}

// No pixel hot in every image: the histogram alone is written, and the status
// bar says so; no debug line claims the files.
void TestBodyDark::darkCheckWithoutHotPixelsSaysSo()
{
    Body &body = *m_body;
    feed(3, [](int, int, int) { return 30000; }, [](int, int, int) { return 0; });
    const MessageCapture log;
    QSignalSpy shown(body.statusBar(), &QStatusBar::messageChanged);
    for (const QString th : {"1e300", "40000"}) {
        body.analyzer2->DarkTh->setText(th);
        body.analyzer2->DarkCheck->click();
        QCOMPARE(filesHere(), QStringList{"dark-hg-all.dat"});
        QCOMPARE(shownTexts(shown).last(), QStringLiteral("Dark check: only %1 written; no pixel is above DarkTh %2 in "
                                                          "every image")
                                               .arg(QDir::current().filePath("dark-hg-all.dat"), th));
    }
    QCOMPARE(shownTexts(shown).size(), 2);
    QVERIFY(log.messages().filter(QStringLiteral("files written")).isEmpty());
}

void TestBodyDark::darkCheckValuesThatMeanNothingWriteNothing_data()
{
    QTest::addColumn<QString>("field"); // "DarkTh" or "HistgMax"
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    const QString th = QStringLiteral("Dark check: Th %1 not taken: %2; Th stays 20000");
    const QString max = QStringLiteral("Dark check: Histg. Max. %1 not taken: %2; Histg. Max. stays 60000");
    // Read as 0, a word listed every pixel as hot.
    QTest::newRow("threshold a word") << "DarkTh" << "abc" << th.arg("abc", "not a number");
    QTest::newRow("threshold not finite") << "DarkTh" << "inf" << th.arg("inf", "not a finite number");
    // A histogram up to 0 or below put every count into one counter.
    QTest::newRow("histogram up to 0")
        << "HistgMax" << "0" << max.arg("0", "a histogram from 0 needs an upper end above 0");
    QTest::newRow("histogram up to below 0")
        << "HistgMax" << "-5" << max.arg("-5", "a histogram from 0 needs an upper end above 0");
    QTest::newRow("histogram end a word") << "HistgMax" << "x" << max.arg("x", "not a number");
}

// A threshold or a histogram end that means nothing makes no check: the
// files of an earlier check stay, the field shows the value in force, and the
// status bar says why.
void TestBodyDark::darkCheckValuesThatMeanNothingWriteNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    Body &body = *m_body;
    feed(2, [](int, int x, int) { return x == 1 ? 30000 : 10; }, [](int, int, int) { return 0; });
    QVERIFY(fixtures::writeFile(QStringLiteral("dark-hg-all.dat"), "earlier"));
    auto *edit = body.analyzer2->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    const QString kept = edit->text();
    edit->setText(text);
    const MessageCapture quiet;
    QSignalSpy shown(body.statusBar(), &QStatusBar::messageChanged);
    body.analyzer2->DarkCheck->click();
    QCOMPARE(shownTexts(shown), QStringList{refusal + " | Dark check not made: no file written"});
    QCOMPARE(filesHere(), QStringList{"dark-hg-all.dat"});
    QCOMPARE(contents(QStringLiteral("dark-hg-all.dat")), "earlier");
    QCOMPARE(edit->text(), kept);
    QVERIFY(!body.findChild<QProgressDialog *>());
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestBodyDark)
#include "tst_bodydark.moc"

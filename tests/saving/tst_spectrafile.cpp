/*
 * Checks the writing of spectra files from a synthetic I1/I0 image stack. Each test builds a
 * Scene, wraps it in StackSpectra, and then either calls writeSpectraFile for a whole file or
 * calls spectraFileHeader and appendSpectraLine for single pieces. A SpectraFileSpec pairs the
 * file kind with an AnalyzeCond window grid, and the file holds a seven-line header and then one
 * line per window, in the grid's walking order. Output is compared with golden files, with values
 * recomputed by the same formulas, and with a plain serial walk of the grid. The failure tests
 * check that cancelling, an unopenable path or a disk-size limit leave an earlier file untouched
 * and no other files behind.
 */
#include "../stack/stackfixtures.h"
#include "golden.h"
#include "saving/spectrafile.h"
#include "stack/imagestack.h"
#include "stack/stackspectra.h"
#include "support/failingwrites.h"
#include "support/messagecapture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// With the default half sizes of 2, windows are 5 pixels wide and tall, so 100 by 60 gives 20 × 12
// = 240 windows.
constexpr int W = 100;
constexpr int H = 60;
// Four frames, so each data line carries four energy and value pairs.
constexpr int frames = 4;

double energy(int k)
{
    // Gives 8900, 8950, 9000 and 9050 for k = 0 to 3, the energies every data line lists.
    return 8900 + 50 * k;
}

// I1 pixel (x, y) of frame k holds 100 + x + y + 10 k; every I0 pixel 1000.
struct Scene {
    ImageStack i1;
    ImageStack i0;
    SpectrumSettings settings;

    explicit Scene(int count = frames)
    {
        for (int k = 0; k < count; ++k) {
            // I1 rises with x, y and the frame, so neighbouring windows and frames give different
            // values. I0 stays constant at 1000, so ln(I0 / I1) depends on I1 alone.
            i1.append(newImage(W, H, energy(k), [k](int x, int y) { return 100 + x + y + 10 * k; }));
            i0.append(newImage(W, H, energy(k), [](int, int) { return 1000; }));
        }
        // Only the image size is set here. Every other spectrum setting keeps its default.
        settings.imageW = W;
        settings.imageH = H;
    }
};

// The window grid over the whole image with windows of half sizes xw, yw.
SpectraFileSpec spec(SpectraKind kind, int xw = 2, int yw = 2)
{
    SpectraFileSpec s;
    s.kind = kind;
    // For xw = 2, windows are 5 pixels wide, so 100 / 5 = 20 windows per row, with centres 2, 7,
    // ..., 97.
    s.grid.setArea(W, H, xw, yw, QRectF(0, 0, W, H), 0, 0);
    return s;
}

QList<QByteArray> lines(const QByteArray &bytes)
{
    // A trailing newline leaves an empty last element, and dropping it makes the count equal the
    // lines written, 247 rather than 248.
    QList<QByteArray> l = bytes.split('\n');
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

} // namespace

class TestSpectraFile : public QObject
{
    Q_OBJECT

private slots:
    void rawXafsGolden();
    void rawIntensityGolden();
    void headerOfOtherWindows();
    void normalizedLine();
    void shiftOnAbsorptionLines();
    void binIsTheViewBin();
    void manyWindowsInOrder();
    void windowCentredPastTheImagesWritesNoLine();
    void cancelKeepsNoFile();
    void cancelKeepsEarlierFile();
    void cantOpen();
    void cutPieceKeepsEarlierFile_data();
    void cutPieceKeepsEarlierFile();

private:
    // One temporary directory serves every slot, and each test uses its own file name so that the
    // tests don't collide.
    QTemporaryDir dir;
};

void TestSpectraFile::rawXafsGolden()
{
    Scene scene;
    const StackSpectra spectra(scene.i1, scene.i0, scene.settings);
    const QString name = dir.filePath("rawxafs.dat");
    QCOMPARE(writeSpectraFile(name, spec(SpectraKind::RawXafs), spectra, {}), SpectraFileResult::Written);
    const QByteArray bytes = fileBytes(name);
    QVERIFY(matchesGolden(bytes, "rawxafs-100x60.dat"));

    const QList<QByteArray> l = lines(bytes);
    // Seven header lines, plus one line for each of the 240 windows.
    QCOMPARE(l.size(), 7 + 240);
    QCOMPARE(l[0], "# Vendrakola Save Raw Xafs Spectra 1.0");
    // x runs from 0 to 100 in 20 steps of 5, and y from 0 to 60 in 12 steps.
    QCOMPARE(l[1], "# X-Range (x0, x1), steps : 0 100 20");
    QCOMPARE(l[2], "# Y-Range (y0, y1), steps : 0 60 12");
    QCOMPARE(l[3], "# Full Width, Height      : 100 60");
    QCOMPARE(l[4], "# Bin Half Width, Height  : 2 2");
    QCOMPARE(l[5], "# Step dX, dY             : 5 5");
    QCOMPARE(l[6], "# End of Header");
    // Centres (2, 2), then (7, 2); values ln(I0 / I1) as printf's %g writes them.
    QString first = QStringLiteral("2 2 0");
    for (int k = 0; k < frames; ++k)
        first += QString::asprintf(" %g %g", energy(k), std::log(1000.0 / (104 + 10 * k)));
    QCOMPARE(QString::fromLatin1(l[7]), first);
    // The second window, centred at (7, 2), with shift 0 and the first energy.
    QVERIFY(l[8].startsWith("7 2 0 8900 "));
    QVERIFY(l.last().startsWith("97 57 0 8900 "));
}

void TestSpectraFile::rawIntensityGolden()
{
    Scene scene;
    const StackSpectra spectra(scene.i1, scene.i0, scene.settings);
    const QString name = dir.filePath("raw.dat");
    // With half sizes 3 and 1, the first centre is (3, 1), where frame 0's I1 is 100 + 3 + 1 =
    // 104.
    QCOMPARE(writeSpectraFile(name, spec(SpectraKind::Raw, 3, 1), spectra, {}), SpectraFileResult::Written);
    const QByteArray bytes = fileBytes(name);
    QVERIFY(matchesGolden(bytes, "raw-100x60.dat"));
    const QList<QByteArray> l = lines(bytes);
    QCOMPARE(l[0], "# Vendrakola Save Raw Spectra 1.0");
    // No shift on intensity lines: the centre, then one pair per I1 image.
    QCOMPARE(l[7], "3 1 8900 104 8950 114 9000 124 9050 134");
}

void TestSpectraFile::headerOfOtherWindows()
{
    // With half sizes 3 and 1, windows are 7 by 3 pixels, so 100 / 7 gives 14 steps and 60 / 3
    // gives 20, with steps of 7 and 3.
    const std::string h = spectraFileHeader(spec(SpectraKind::Normalized, 3, 1));
    QCOMPARE(QByteArray::fromStdString(h),
             "# Vendrakola Save Normalized Xafs Spectra 1.0\n"
             "# X-Range (x0, x1), steps : 0 100 14\n"
             "# Y-Range (y0, y1), steps : 0 60 20\n"
             "# Full Width, Height      : 100 60\n"
             "# Bin Half Width, Height  : 3 1\n"
             "# Step dX, dY             : 7 3\n"
             "# End of Header\n");
}

void TestSpectraFile::normalizedLine()
{
    Scene scene;
    const StackSpectra spectra(scene.i1, scene.i0, scene.settings);
    const SpectraFileSpec s = spec(SpectraKind::Normalized);
    std::string out;
    // Appends the line for centre (12, 7) with no shift function, so the third field is 0, and the
    // energy and value pairs follow.
    appendSpectraLine(out, s, spectra, {}, 12, 7);
    const QList<QByteArray> f = QByteArray::fromStdString(out).trimmed().split(' ');
    QCOMPARE(f.size(), 3 + 2 * frames);
    QCOMPARE(f[0], "12");
    QCOMPARE(f[1], "7");
    QCOMPARE(f[2], "0");
    // The expected values are recomputed from the spectrum at the same centre and printed with %g,
    // as the line itself is.
    const XafsSpectrum xs(spectra.spectrumAt(12, 7, 0, 0), "x", VictLine::Straight, VictLine::Straight, 0, {});
    QCOMPARE(xs.postLocal.points.size(), frames);
    for (int k = 0; k < frames; ++k) {
        QCOMPARE(f[3 + 2 * k].toDouble(), energy(k));
        QCOMPARE(f[4 + 2 * k], QString::asprintf("%g", xs.postLocal.points.at(k).y()).toLatin1());
    }
}

void TestSpectraFile::shiftOnAbsorptionLines()
{
    Scene scene;
    const StackSpectra spectra(scene.i1, scene.i0, scene.settings);
    // The shift differs on the two sides of x = 50, which shows that each line takes the shift at
    // its own centre: 1.25 at x = 2 and -0.3 at x = 97.
    const ShiftAt shift = [](int x, int) { return x < 50 ? 1.25 : -0.3; };
    for (SpectraKind kind : {SpectraKind::RawXafs, SpectraKind::Normalized}) {
        std::string out;
        appendSpectraLine(out, spec(kind), spectra, shift, 2, 2);
        appendSpectraLine(out, spec(kind), spectra, shift, 97, 2);
        const QList<QByteArray> l = lines(QByteArray::fromStdString(out));
        QVERIFY(l[0].startsWith("2 2 1.25 8900 "));
        QVERIFY(l[1].startsWith("97 2 -0.3 8900 "));
    }
}

void TestSpectraFile::binIsTheViewBin()
{
    Scene scene;
    const StackSpectra spectra(scene.i1, scene.i0, scene.settings);
    SpectraFileSpec s = spec(SpectraKind::Raw);
    // binHW 1 and binVW 0 sum a row of three pixels, x = 1 to 3 at y = 2, instead of the 5 by 5
    // grid window. Frame 1 gives 113 + 114 + 115 = 342.
    s.binHW = 1;
    s.binVW = 0;
    std::string out;
    appendSpectraLine(out, s, spectra, {}, 2, 2);
    // Three pixels of frame 0: 103 + 104 + 105.
    QVERIFY(QByteArray::fromStdString(out).startsWith("2 2 8900 312 8950 342 "));
}

void TestSpectraFile::manyWindowsInOrder()
{
    // 6000 windows of one pixel: several batches, each shared among threads,
    // give the bytes of a plain walk one line after the other.
    Scene scene;
    const StackSpectra spectra(scene.i1, scene.i0, scene.settings);
    // Half sizes of 0 give one-pixel windows, so 100 × 60 = 6000 lines.
    const SpectraFileSpec s = spec(SpectraKind::RawXafs, 0, 0);
    const ShiftAt shift = [](int x, int y) { return 0.01 * x - 0.02 * y; };
    std::string want = spectraFileHeader(s);
    AnalyzeCond g = s.grid;
    // A copy of the grid is walked with start and next, one appendSpectraLine at a time, which
    // gives the expected bytes for comparison with the file.
    g.start();
    do
        appendSpectraLine(want, s, spectra, shift, g.cx, g.cy);
    while (g.next());
    const QString name = dir.filePath("many.dat");
    QList<qint64> seen;
    // Records each done count and returns true so the write continues.
    const SpectraProgress record = [&seen](qint64 done, qint64) {
        seen.append(done);
        return true;
    };
    QCOMPARE(writeSpectraFile(name, s, spectra, shift, record), SpectraFileResult::Written);
    QVERIFY(fileBytes(name) == QByteArray::fromStdString(want));
    // More than one call shows that progress is reported along the way, and the final count equals
    // the 6000 windows.
    QVERIFY(seen.size() > 1);
    QCOMPARE(seen.last(), 6000);
}

// A grid over the right border whose second window of each row is centred
// past the images: that window has no spectrum, and writes no line of a bare
// position.
void TestSpectraFile::windowCentredPastTheImagesWritesNoLine()
{
    Scene scene;
    const StackSpectra spectra(scene.i1, scene.i0, scene.settings);
    SpectraFileSpec s;
    s.kind = SpectraKind::RawXafs;
    // Centres at W - 3 and W + 2 in each row, rows at 2, 7, ..., 57.
    s.grid.setArea(W, H, 2, 2, QRectF(W - 5, 0, 9, H), 0, 0);
    QCOMPARE(s.grid.windowsPerRow(), 2);
    const QString name = dir.filePath("border.dat");
    QCOMPARE(writeSpectraFile(name, s, spectra, {}), SpectraFileResult::Written);
    const QList<QByteArray> l = lines(fileBytes(name));
    const QList<QByteArray> data = l.mid(l.indexOf("# End of Header") + 1);
    // Exactly one line per row, which means only the window at 97 wrote anything.
    QCOMPARE(data.size(), s.grid.windowRows());
    for (const QByteArray &line : data) {
        QVERIFY2(line.startsWith(QByteArray::number(W - 3) + ' '), line.constData());
        // More than the two position fields, so the line carries spectrum data and not a bare
        // position.
        QVERIFY2(line.split(' ').size() > 2, line.constData());
    }
}

void TestSpectraFile::cancelKeepsNoFile()
{
    Scene scene;
    const StackSpectra spectra(scene.i1, scene.i0, scene.settings);
    const QString name = dir.filePath("cancelled.dat");
    QList<qint64> seen;
    const SpectraProgress stop = [&seen](qint64 done, qint64 total) {
        seen.append(done);
        // The total is the 240 windows of the default grid, so the first call returns false and
        // cancels the write.
        return total != 240;
    };
    QCOMPARE(writeSpectraFile(name, spec(SpectraKind::RawXafs), spectra, {}, stop), SpectraFileResult::Cancelled);
    QCOMPARE(seen.size(), 1);
    QVERIFY(!QFile::exists(name));
    // Besides the target, no other file whose name begins with cancelled is left in the directory.
    QCOMPARE(QDir(dir.path()).entryList({"cancelled*"}, QDir::Files), QStringList());
}

void TestSpectraFile::cancelKeepsEarlierFile()
{
    Scene scene;
    const StackSpectra spectra(scene.i1, scene.i0, scene.settings);
    const QString name = dir.filePath("earlier.dat");
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier\n");
    }
    // Returns true until done reaches total, so the cancel comes at the final call, after every
    // line is produced, and the earlier content must still survive.
    const SpectraProgress stopAtEnd = [](qint64 done, qint64 total) { return done < total; };
    QCOMPARE(writeSpectraFile(name, spec(SpectraKind::Raw), spectra, {}, stopAtEnd), SpectraFileResult::Cancelled);
    QCOMPARE(fileBytes(name), "earlier\n");
}

void TestSpectraFile::cantOpen()
{
    Scene scene;
    const StackSpectra spectra(scene.i1, scene.i0, scene.settings);
    MessageCapture capture;
    // The parent folders don't exist, so opening the file fails.
    const QString name = dir.filePath("no/such/folder/s.dat");
    QCOMPARE(writeSpectraFile(name, spec(SpectraKind::Raw), spectra, {}), SpectraFileResult::CantOpen);
    QVERIFY(capture.messages().contains(QStringLiteral("Can't open \"%1\"").arg(name)));
}

void TestSpectraFile::cutPieceKeepsEarlierFile_data()
{
    QTest::addColumn<qint64>("limit"); // the bytes a file may take
    // 30 KiB falls inside the first piece of about 1 MiB, and 1.5 MiB falls inside the second.
    QTest::newRow("the first piece cut") << qint64(30 * 1024);
    QTest::newRow("a later piece cut") << qint64(1536 * 1024);
}

// The disk fills part way through a file written in pieces of about 1 MiB
// (here: a size limit): the earlier file stays byte for byte, nothing is left
// aside, and the failure says why.
void TestSpectraFile::cutPieceKeepsEarlierFile()
{
    QFETCH(qint64, limit);
    // 6000 windows of 40 points: some 3 MiB, several pieces.
    Scene scene(40);
    const StackSpectra spectra(scene.i1, scene.i0, scene.settings);
    QTemporaryDir folder;
    // Writes an earlier cut.dat so that later checks can show it is unchanged and that no stray
    // files appeared beside it.
    const OldFiles old(folder.path(), {"cut.dat"}, 100);
    QVERIFY(old.written());
    const QString name = folder.filePath("cut.dat");
    const MessageCapture quiet;
    QString why;
    SpectraFileResult result = SpectraFileResult::Written;
    {
        // The limit holds only inside this block, so the write after it runs without a cap.
        const FileSizeLimit cap(limit);
        QVERIFY(cap.active());
        result = writeSpectraFile(name, spec(SpectraKind::RawXafs, 0, 0), spectra, {}, {}, &why);
    }
    QCOMPARE(result, SpectraFileResult::WriteFailed);
    // The message is the file name followed by the system's error text for the oversized write.
    QCOMPARE(why, QStringLiteral("cut.dat cannot be written: File too large"));
    QCOMPARE(old.changed(), QStringList());
    QCOMPARE(old.strays(), QStringList());
    // With room, the file is written: more than two pieces.
    QCOMPARE(writeSpectraFile(name, spec(SpectraKind::RawXafs, 0, 0), spectra, {}), SpectraFileResult::Written);
    // More than 2 MiB, so the write spanned more than two pieces of about 1 MiB each.
    QVERIFY(QFileInfo(name).size() > 2 * (qint64(1) << 20));
}

QTEST_GUILESS_MAIN(TestSpectraFile)
#include "tst_spectrafile.moc"

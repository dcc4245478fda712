/*
 * Exercises darkCheck, which scans a list of dark frames against a bad-pixel list and settings and
 * returns a status with an ordered list of (file name, contents) pairs. It also exercises
 * writeDarkCheckFiles, which puts those pairs into a folder and reports the paths it could not
 * write and why. imageOf builds each frame from literal rows, and an Images holder owns the frames
 * for the length of a test. The checks cover golden output, which files come back and which stay
 * empty, detector coordinates under origins and shifts, and the histogram counters on their own
 * through pixelHistogram. They also cover progress and cancelling, refusal, and failed writes.
 */
#include "image/errpoints.h"
#include "image/sampleimages.h"
#include "stack/darkcheck.h"
#include "stackfixtures.h"
#include "support/failingwrites.h"
#include "support/messagecapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using Rows = QList<QList<double>>;

// Rows are indexed [y][x]: the image is as wide as the first row and as tall as the list, so the
// list must not be empty and no row may be shorter than the first.
TiffData *imageOf(const Rows &rows, TiffData::StorageKind kind = TiffData::Tiff16, int format = 0)
{
    return newImage(int(rows.first().size()), int(rows.size()), 0, [&](int x, int y) { return rows[y][x]; }, kind,
                    format);
}

// Three dark frames: (1, 1) is hot in frames 0 and 2 but not in 1, (3, 3)
// drops to exactly DarkTh in frame 2, (0, 1) is DarkTh throughout.
QList<TiffData *> threeFrames()
{
    // With rows as [y][x], (3, 0) holds 60000, 59999, 60000 and (0, 2) holds 65535, 60000, 60001
    // across the frames, while (1, 1) reads 25000, 100, 25000.
    return {
        imageOf({{0, 100, 20001, 60000}, {20000, 25000, 30000, 5}, {65535, 70, 20001, 0}, {1, 2, 3, 21000}}),
        imageOf({{10, 100, 20001, 59999}, {20000, 100, 30001, 5}, {60000, 70, 20002, 0}, {1, 2, 3, 21000}}),
        imageOf({{10, 100, 20001, 60000}, {20000, 25000, 30002, 5}, {60001, 70, 20003, 0}, {1, 2, 3, 20000}}),
    };
}

// A list in use that mixes cases: (3, 0) and (0, 2) stay at 59999 or more in all three frames, (1,
// 1) falls to 100 in frame 1, and (9, 9) lies outside the 4 x 4 frames.
ErrPoints smallList()
{
    ErrPoints list;
    for (const QPoint &p : {QPoint(3, 0), QPoint(1, 1), QPoint(9, 9), QPoint(0, 2)})
        list.addPoint(p);
    return list;
}

// Owns the frames of one test: QCOMPARE and QVERIFY return from the test on failure, and the
// destructor still deletes every image.
struct Images {
    QList<TiffData *> list;
    ~Images() { qDeleteAll(list); }
};

// A file that cannot be opened reads as the text "(missing)", so a failed comparison shows that
// marker rather than an empty array.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace

class TestDarkCheck : public QObject
{
    Q_OBJECT

private slots:
    // Default settings and the four-point list give all five files; they are written to a
    // temporary folder and compared byte for byte with the copies under DATA_DIR, in the fixed
    // order the names list.
    void goldenFiles()
    {
        const Images images{threeFrames()};
        const DarkCheckResult result = darkCheck(images.list, DarkCheckSettings{}, smallList());
        QCOMPARE(result.status, DarkCheckResult::Done);
        QTemporaryDir dir;
        // An empty unwritten list means every file reached the folder.
        QVERIFY(writeDarkCheckFiles(result, dir.path()).unwritten.isEmpty());
        const QDir golden(QStringLiteral(DATA_DIR "/tst_darkcheck/basic"));
        const QStringList names{"dark-hg-all.dat", "dark-allDarkPoints.dat", "dark-allDarkPointNums.dat",
                                "dark-allDarkPoints-onlyInPs1.dat", "dark-allDarkPoints-onlyInErrPs.dat"};
        // Checked first so that the loop below indexes result.files only within its size.
        QCOMPARE(result.files.size(), names.size());
        for (qsizetype i = 0; i < names.size(); ++i) {
            QCOMPARE(result.files[i].first, names[i]);
            QCOMPARE(readAll(dir.filePath(names[i])), readAll(golden.filePath(names[i])));
        }
    }

    // No pixel hot in every frame: the histogram alone.
    void nothingHotThroughout()
    {
        const Images images{threeFrames()};
        DarkCheckSettings s;
        // 65535 is the largest value any of the three frames holds, so nothing passes the
        // threshold and, with an empty list in use, only the histogram comes back; with hot pixels
        // an empty list still gives all five files, as the next test shows.
        s.darkTh = 65535;
        const DarkCheckResult result = darkCheck(images.list, s, ErrPoints());
        QCOMPARE(result.status, DarkCheckResult::Done);
        QCOMPARE(result.files.size(), qsizetype(1));
        QCOMPARE(result.files[0].first, QStringLiteral("dark-hg-all.dat"));
    }

    void oneImageListsEveryHotPixel()
    {
        // One 2 x 2 frame, so each hot pixel is hot in every frame; with no list in use, file 3
        // (only in the check) lists them all and file 4 (only in the list) is empty.
        const Images images{{imageOf({{5, 30000}, {20001, 7}})}};
        const DarkCheckResult result = darkCheck(images.list, DarkCheckSettings{}, ErrPoints());
        QCOMPARE(result.files.size(), qsizetype(5));
        // A size header of width and height, then x, tab, y, tab, value per point in row order:
        // (1, 0) before (0, 1).
        QCOMPARE(result.files[1].second, QByteArray("# Size 2\t2\n1\t0\t30000\n0\t1\t20001\n"));
        QCOMPARE(result.files[2].second, QByteArray("0\t2\n"));
        QCOMPARE(result.files[3].second, QByteArray("1\t0\n0\t1\n"));
        QCOMPARE(result.files[4].second, QByteArray());
    }

    // The list of hot pixels names detector pixels: loaded as a bad-pixel
    // list it marks the pixels that were hot, whatever the images' origin
    // (ITEX) and alignment shifts, and it is compared with the list in use in
    // the same coordinates.
    void hotPixelsLoadBackAsTheBadPixelList_data()
    {
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<QPoint>("shift"); // alignment shift of the second frame
        QTest::newRow("plain") << QPoint(0, 0) << QPoint(0, 0);
        QTest::newRow("an origin") << QPoint(5, 2) << QPoint(0, 0);
        QTest::newRow("second frame shifted") << QPoint(0, 0) << QPoint(1, -1);
        QTest::newRow("an origin and a shift") << QPoint(5, 2) << QPoint(-2, 1);
    }

    void hotPixelsLoadBackAsTheBadPixelList()
    {
        QFETCH(QPoint, origin);
        QFETCH(QPoint, shift);
        // Stored pixels (1, 0) and (2, 2) are hot in both frames, (0, 1) in the first only.
        const Rows first{{0, 30000, 0}, {25000, 0, 0}, {0, 0, 21000}};
        const Rows second{{0, 30001, 0}, {0, 0, 0}, {0, 0, 21001}};
        const Images images{{imageOf(first), imageOf(second)}};
        for (TiffData *img : images.list) {
            img->originX = origin.x();
            img->originY = origin.y();
        }
        images.list[1]->dx = shift.x();
        images.list[1]->dy = shift.y();
        // The expected points add only the origin to the stored pixel; the second frame's shift
        // leaves them where they are.
        const QPoint hotA = QPoint(1, 0) + origin;
        const QPoint hotB = QPoint(2, 2) + origin;
        ErrPoints inUse;
        inUse.addPoint(hotA);
        inUse.addPoint(origin); // stored (0, 0), not hot

        const DarkCheckResult result = darkCheck(images.list, DarkCheckSettings{}, inUse);
        QCOMPARE(result.files.size(), qsizetype(5));
        // Formats a point the way the point files write it: x, tab, y, newline.
        const auto xy = [](const QPoint &p) {
            return QByteArray::number(p.x()) + '\t' + QByteArray::number(p.y()) + '\n';
        };
        QCOMPARE(result.files[3].second, xy(hotB)); // hot, not in the list in use
        QCOMPARE(result.files[4].second, xy(origin)); // in the list, not hot

        QTemporaryDir dir;
        QVERIFY(writeDarkCheckFiles(result, dir.path()).unwritten.isEmpty());
        ErrPoints back;
        QVERIFY(back.load(dir.filePath(QStringLiteral("dark-allDarkPoints.dat")), false));
        // In file order, hotA (stored row 0) comes before hotB (stored row 2).
        QCOMPARE(back.points(), (QList<QPoint>{hotA, hotB}));
        // Over the 3 x 3 stored area moved by the origin, the loaded list marks exactly the two
        // pixels hot in both frames; stored (0, 1), hot in the first frame only, stays unmarked.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                QCOMPARE(back.contains(x + origin.x(), y + origin.y()),
                         QPoint(x, y) == QPoint(1, 0) || QPoint(x, y) == QPoint(2, 2));
    }

    void noImages()
    {
        // An empty frame list gives the NoImages status.
        QCOMPARE(darkCheck({}, DarkCheckSettings{}, ErrPoints()).status, DarkCheckResult::NoImages);
    }

    // Every value lands in a counter of the histogram, whatever the settings.
    void histogramSettings_data()
    {
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("bins");
        // pixelHistogram returns bins + 1 counters, the last for values at or above max. For 60 in
        // 6 bins, value v goes to int(6 v / 60): 30 to 3 and 59.9 to 5; 60, 1000 and inf reach the
        // top counter 6; 0, -3, NaN and -inf all fall in 0.
        QTest::addColumn<QList<qint64>>("counts");
        // Values 0, 30, 59.9, 60, 1000 and -3, NaN, inf, -inf (float image).
        QTest::newRow("60 in 6 bins") << 60.0 << 6 << QList<qint64>{4, 0, 0, 1, 0, 1, 3};
        // A bin count of 0 or less leaves a single counter that takes all nine values.
        QTest::newRow("bins 0 (not a number)") << 60.0 << 0 << QList<qint64>{9};
        QTest::newRow("bins -5") << 60.0 << -5 << QList<qint64>{9};
        // With max 0 the ratio is infinite for positive values, which go to the top counter (30,
        // 59.9, 60, 1000, inf: 5), while 0, -3, NaN and -inf go to counter 0 (4).
        QTest::newRow("max 0") << 0.0 << 2 << QList<qint64>{4, 0, 5};
        // A negative max flips the signs: -3 and -inf reach the top (2), and the other seven, NaN
        // among them, fall in counter 0.
        QTest::newRow("max -1") << -1.0 << 2 << QList<qint64>{7, 0, 2};
    }

    void histogramSettings()
    {
        QFETCH(double, max);
        QFETCH(int, bins);
        QFETCH(QList<qint64>, counts);
        const double inf = std::numeric_limits<double>::infinity();
        // A 9 x 1 float image, one pixel per listed value.
        const Images images{{imageOf({{0, 30, 59.9, 60, 1000, -3, std::nan(""), inf, -inf}}, TiffData::Tiff32, 2)}};
        QCOMPARE(pixelHistogram(images.list, 0, max, bins), counts);
        DarkCheckSettings s;
        s.histgMax = max;
        s.histgBins = bins;
        // The histogram file has one more line than counters; value(0) gives an empty file, and so
        // no line, if darkCheck returned none.
        const QByteArray hg = darkCheck(images.list, s, ErrPoints()).files.value(0).second;
        QCOMPARE(hg.count('\n'), counts.size() + 1);
    }

    // The typed passes count what value() reads, shifted or not.
    void histogramOfEveryKind_data() { addSampleKindRows(); }

    void histogramOfEveryKind()
    {
        QFETCH(int, kind);
        QFETCH(int, format);
        // Before any shift, values (x 977 + y 131) mod 3000 - 1000 run from -1000 to 1999 over the
        // 37 x 23 image, so counter 0 and counters up to 39 fill while the top one at 2500 stays
        // empty.
        const Images images{{newImage(
            37, 23, 0, [](int x, int y) { return (x * 977 + y * 131) % 3000 - 1000; }, TiffData::StorageKind(kind),
            format)}};
        TiffData &img = *images.list[0];
        const int bins = 50;
        const double max = 2500;
        // The last shift, 40, is wider than the 37-pixel image.
        for (const QPoint &shift : {QPoint(0, 0), QPoint(3, -2), QPoint(-4, 1), QPoint(40, 0)}) {
            img.dx = shift.x();
            img.dy = shift.y();
            QList<qint64> plain(bins + 1, 0);
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x) {
                    // The reference bins each pixel as the counters do: t below 0 to counter 0, t
                    // at or above bins to the top, the rest to int(t).
                    const double t = bins * img.value(x, y) / max;
                    ++plain[t < 0 ? 0 : t >= bins ? bins : int(t)];
                }
            QCOMPARE(pixelHistogram(images.list, 0, max, bins), plain);
        }
    }

    void cancelWritesNothing()
    {
        const Images images{threeFrames()};
        QList<qsizetype> seen;
        // The callback gets (done, total) and returns whether to go on; it answers true for done 1
        // to 3 and false at 4, and only while total is 6 for these three frames.
        const DarkCheckResult result = darkCheck(images.list, DarkCheckSettings{}, ErrPoints(),
                                                 [&](qsizetype done, qsizetype total) {
                                                     seen << done;
                                                     return total == 6 && done < 4;
                                                 });
        QCOMPARE(result.status, DarkCheckResult::Cancelled);
        QVERIFY(result.files.isEmpty());
        // It is called once per step and never again after the first false, which leaves the
        // status Cancelled and no files.
        QCOMPARE(seen, (QList<qsizetype>{1, 2, 3, 4}));
        // Run to the end, the progress reaches the whole.
        seen.clear();
        darkCheck(images.list, DarkCheckSettings{}, ErrPoints(), [&](qsizetype done, qsizetype) {
            seen << done;
            return true;
        });
        // The last report equals the total, 6.
        QCOMPARE(seen.last(), qsizetype(6));
    }

    void tooManyBinsAreRefused()
    {
        const Images images{threeFrames()};
        DarkCheckSettings s;
        // One bin past maxHistogramBins is refused before any file is made, with exactly one
        // message.
        s.histgBins = maxHistogramBins + 1;
        MessageCapture capture;
        const DarkCheckResult result = darkCheck(images.list, s, ErrPoints());
        QCOMPARE(result.status, DarkCheckResult::Refused);
        QVERIFY(result.files.isEmpty());
        QCOMPARE(capture.messages().size(), qsizetype(1));
    }

    void unwritableFolderIsNamed()
    {
        const Images images{threeFrames()};
        const DarkCheckResult result = darkCheck(images.list, DarkCheckSettings{}, smallList());
        QTemporaryDir dir;
        // A path two levels under the temporary folder, neither of which exists.
        const QString missing = dir.filePath(QStringLiteral("no/such/folder"));
        MessageCapture capture;
        const QStringList unwritten = writeDarkCheckFiles(result, missing).unwritten;
        // Every file is named as unwritten, with its full path in the missing folder, in the order
        // of result.files, and each gets its own message.
        QCOMPARE(unwritten.size(), result.files.size());
        QCOMPARE(unwritten.first(), QDir(missing).filePath(QStringLiteral("dark-hg-all.dat")));
        QCOMPARE(capture.messages().size(), result.files.size());
        QVERIFY(capture.messages().first().contains(QStringLiteral("dark-hg-all.dat")));
    }

    // The files of one check describe the same pixels: when one of them
    // cannot be written (a folder stands under its name), those of the
    // earlier check all stay.
    void oneUnwritableFileKeepsTheEarlierSet_data()
    {
        QTest::addColumn<int>("failing");
        for (int i = 0; i < 5; ++i)
            QTest::addRow("file %d", i) << i;
    }

    // Each row blocks one of the five files by making a folder of its name, after the other four
    // are written as an earlier set.
    void oneUnwritableFileKeepsTheEarlierSet()
    {
        QFETCH(int, failing);
        const Images images{threeFrames()};
        const DarkCheckResult result = darkCheck(images.list, DarkCheckSettings{}, smallList());
        QCOMPARE(result.files.size(), qsizetype(5));
        QTemporaryDir dir;
        QStringList olds;
        for (const auto &file : result.files)
            olds << file.first;
        const QString blocked = olds.takeAt(failing);
        QVERIFY(QDir(dir.path()).mkdir(blocked));
        // OldFiles writes the other four names into the folder as the earlier set; written()
        // confirms they are there.
        const OldFiles old(dir.path(), olds);
        QVERIFY(old.written());
        // Swallows the messages of the failed write.
        const MessageCapture quiet;
        const SetWritten written = writeDarkCheckFiles(result, dir.path());
        // One blocked file leaves all five unwritten, with why naming the folder that stands in
        // the way.
        QCOMPARE(written.unwritten.size(), result.files.size());
        QCOMPARE(written.why, blocked + " is a folder");
        // old reports no changed files and no strays: the new set was written in none of the
        // places.
        QCOMPARE(old.changed(), QStringList());
        QCOMPARE(old.strays(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestDarkCheck)
#include "tst_darkcheck.moc"

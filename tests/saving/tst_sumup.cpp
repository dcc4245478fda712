#include "../stack/stackfixtures.h"
#include "analysis/analyzecond.h"
#include "analysis/analyzed2dres.h"
#include "saving/sumup.h"

#include <QtTest>

namespace {

constexpr int W = 20;
constexpr int H = 10;

// Image j holds j + 1 at every pixel, so a window's sum tells which images
// were added and how often.
struct Images {
    QList<TiffData *> list;
    explicit Images(int n)
    {
        for (int j = 0; j < n; ++j)
            list.append(newImage(W, H, 9000 + j, [j](int, int) { return j + 1; }));
    }
    ~Images() { qDeleteAll(list); }
};

AnalyzeCond grid(int xw = 2, int yw = 2)
{
    AnalyzeCond c;
    c.setArea(W, H, xw, yw, QRectF(0, 0, W, H), 0, 0);
    return c;
}

// The per-pixel count of the sum in the window centred on (2, 2): the sum of
// (j + 1) over the images taken, times the 25 pixels of a window.
double sumOf(const QList<int> &images)
{
    double s = 0;
    for (int j : images)
        s += (j + 1) * 25;
    return s;
}

QList<int> span(int from, int to)
{
    QList<int> l;
    for (int j = from; j < to; ++j)
        l.append(j);
    return l;
}

} // namespace

Q_DECLARE_METATYPE(SumUpRange)

class TestSumUp : public QObject
{
    Q_OBJECT

private slots:
    void ranges_data();
    void ranges();
    void rangeFields_data();
    void rangeFields();
    void windowsAreTiled();
    void windowCentredPastTheImagesAddsNothing();
    void hugeRangeIsClamped();
    void noImages();
    void progressCountsTheWindows();
    void stoppedSumUpLeavesTheMap_data();
    void stoppedSumUpLeavesTheMap();
};

void TestSumUp::ranges_data()
{
    QTest::addColumn<int>("stack");
    QTest::addColumn<QList<SumUpRange>>("ranges");
    QTest::addColumn<QList<int>>("taken");
    QTest::newRow("default range over 81 images") << 81 << QList<SumUpRange>{{0, 1000}} << span(0, 81);
    QTest::newRow("overlap counts twice") << 30 << QList<SumUpRange>{{10, 20}, {15, 16}}
                                          << span(10, 20) + QList<int>{15};
    QTest::newRow("empty range") << 10 << QList<SumUpRange>{{5, 5}} << QList<int>{};
    QTest::newRow("reversed range") << 10 << QList<SumUpRange>{{7, 3}} << QList<int>{};
    QTest::newRow("below zero") << 10 << QList<SumUpRange>{{-5, 2}} << span(0, 2);
    QTest::newRow("beyond the stack") << 10 << QList<SumUpRange>{{8, 12}, {40, 50}} << span(8, 10);
    QTest::newRow("two apart") << 60 << QList<SumUpRange>{{0, 10}, {40, 50}} << span(0, 10) + span(40, 50);
}

void TestSumUp::ranges()
{
    QFETCH(int, stack);
    QFETCH(QList<SumUpRange>, ranges);
    QFETCH(QList<int>, taken);
    Images images(stack);
    Analyzed2DRes map;
    sumUp(grid(), images.list, ranges, map);
    QCOMPARE(map.width(), W);
    QCOMPARE(map.valueAt(2, 2), sumOf(taken));
}

// Image numbers are whole numbers: a word or a partial number gives no
// range, never one from 0.
void TestSumUp::rangeFields_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("text"); // empty: no range
    QTest::newRow("defaults") << "0" << "1000" << "0-1000";
    // The two in order, whichever field holds which.
    QTest::newRow("the wrong way round") << "60" << "20" << "20-60";
    QTest::newRow("blanks") << " 7" << "9 " << "7-9";
    QTest::newRow("negative") << "-3" << "2" << "-3-2";
    QTest::newRow("a word") << "abc" << "20" << "";
    QTest::newRow("with a dot") << "10." << "20" << "";
    QTest::newRow("exponent form") << "0" << "1e2" << "";
    QTest::newRow("a fraction") << "0" << "60.5" << "";
    QTest::newRow("empty") << "" << "20" << "";
    QTest::newRow("beyond int") << "99999999999" << "3" << "";
}

void TestSumUp::rangeFields()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, text);
    const std::optional<SumUpRange> r = sumUpRangeOf(from, to);
    QCOMPARE(r.has_value(), !text.isEmpty());
    if (r)
        QCOMPARE(sumUpRangeText(*r), text);
}

void TestSumUp::windowsAreTiled()
{
    // Images whose pixels differ, so each window's sum is its own.
    QList<TiffData *> list;
    for (int j = 0; j < 3; ++j)
        list.append(newImage(W, H, 9000 + j, [j](int x, int y) { return x + 10 * y + j; }));
    Analyzed2DRes map;
    sumUp(grid(), list, {{0, 3}}, map);
    for (int cx : {2, 7, 12, 17}) {
        const double sum = list[0]->boxSum(cx, 7, 2, 2) + list[1]->boxSum(cx, 7, 2, 2) + list[2]->boxSum(cx, 7, 2, 2);
        for (int y = 5; y < 10; ++y)
            for (int x = cx - 2; x <= cx + 2; ++x)
                QCOMPARE(map.valueAt(x, y), sum);
    }
    QVERIFY(map.valueAt(2, 2) != map.valueAt(7, 2));
    qDeleteAll(list);
}

// A grid over the right border whose second window of each row is centred
// past the images: that window has no sum of its own, and the column of the
// images it reaches keeps none.
void TestSumUp::windowCentredPastTheImagesAddsNothing()
{
    QList<TiffData *> list;
    for (int j = 0; j < 2; ++j)
        list.append(newImage(W, H, 9000 + j, [j](int x, int y) { return x + 10 * y + j + 1; }));
    AnalyzeCond c;
    // Centres at 16 and 21 in each row: the second reaches column 19 alone.
    c.setArea(W, H, 2, 2, QRectF(14, 0, 9, H), 0, 0);
    QCOMPARE(c.windowsPerRow(), 2);
    Analyzed2DRes map;
    QVERIFY(sumUp(c, list, {{0, 2}}, map));
    for (int cy : {2, 7}) {
        const double sum = list[0]->boxSum(16, cy, 2, 2) + list[1]->boxSum(16, cy, 2, 2);
        for (int y = cy - 2; y <= cy + 2; ++y) {
            QCOMPARE(map.valueAt(14, y), sum);
            QCOMPARE(map.valueAt(18, y), sum);
            QCOMPARE(map.valueAt(19, y), 0.0);
        }
    }
    qDeleteAll(list);
}

void TestSumUp::hugeRangeIsClamped()
{
    Images images(3);
    Analyzed2DRes map;
    // Walking two billion numbers for each of the 200 windows would not end
    // within the test's time.
    sumUp(grid(0, 0), images.list, {{0, 2000000000}, {-2000000000, 1}}, map);
    QCOMPARE(map.valueAt(5, 5), 1.0 + 2.0 + 3.0 + 1.0);
}

void TestSumUp::noImages()
{
    Analyzed2DRes map;
    AnalyzeCond none; // as the grid stays while no I1 image is loaded
    sumUp(none, {}, {{0, 1000}}, map);
    QCOMPARE(map.width(), 0);
    QVERIFY(map.data().empty());
    map.genImg();
    QVERIFY(!map.img());
}

void TestSumUp::progressCountsTheWindows()
{
    Images images(2);
    Analyzed2DRes map;
    const AnalyzeCond c = grid();
    QList<qint64> seen;
    QVERIFY(sumUp(c, images.list, {{0, 2}}, map, [&](qint64 done, qint64 total) {
        if (total != c.windowCount())
            return false;
        seen << done;
        return true;
    }));
    // After each row of 4 windows but the first, then once at the end.
    QCOMPARE(seen, (QList<qint64>{4, 8}));
    QCOMPARE(map.valueAt(2, 2), sumOf({0, 1}));
}

void TestSumUp::stoppedSumUpLeavesTheMap_data()
{
    QTest::addColumn<int>("stopAt");
    QTest::newRow("first call") << 1;
    QTest::newRow("last call") << 2;
}

void TestSumUp::stoppedSumUpLeavesTheMap()
{
    QFETCH(int, stopAt);
    Images images(3);
    Analyzed2DRes map;
    sumUp(grid(), images.list, {{0, 1}}, map);
    int calls = 0;
    QVERIFY(!sumUp(grid(1, 1), images.list, {{0, 3}}, map, [&](qint64, qint64) { return ++calls < stopAt; }));
    QCOMPARE(calls, stopAt);
    // Values and grid of the sum-up before.
    QCOMPARE(map.valueAt(2, 2), sumOf({0}));
    QCOMPARE(map.cond().xw, 2);
}

QTEST_GUILESS_MAIN(TestSumUp)
#include "tst_sumup.moc"

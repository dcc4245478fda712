#include "mapfixtures.h"

#include "analysis/analyzed2dres.h"
#include "analysis/elementrows.h"
#include "analysis/mapprocessing.h"
#include "analysis/mapstatistics.h"
#include "core/textitems.h"
#include "support/messagecapture.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

// Combining two map slots window by window, capturing into a slot, and the
// per-window element correlation recomputed from the rows' maps.
class TestMapProcessing : public QObject
{
    Q_OBJECT

private slots:
    void sharedSums_data();
    void sharedSums();
    void combine_data();
    void combine();
    void windowsHoldSumsOfEveryCell();
    void windowsCentredPastTheMapAreLeftOut();
    void tallMapTellsItsFirstRows();
    void operationsOverWindows_data();
    void operationsOverWindows();
    void slotsOfDifferentGrids();
    void windowsEitherMapLacksHoldNoValue_data();
    void windowsEitherMapLacksHoldNoValue();
    void windowsHeldInPartCountSharedCells_data();
    void windowsHeldInPartCountSharedCells();
    void slotWithoutDataDoesNothing();
    void emptyAreaLeavesNoCells();
    void capture();
    void correlationAsARunRecordsIt();
    void correlationWithoutRowsInUse();
    void correlationOnlyWhereTheRowsHoldValues();
};

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

AnalyzeCond gridOf(int width, int height, int hw, int hh, const QRectF &area)
{
    AnalyzeCond c;
    c.setArea(width, height, hw, hh, area, -1, -1);
    return c;
}

QList<double> values(const Analyzed2DRes &map)
{
    return QList<double>(map.data().begin(), map.data().end());
}

// A map of one-pixel windows, row by row; NaN leaves a pixel without a value.
void heldMap(Analyzed2DRes &map, int width, const QList<double> &cells)
{
    const int height = int(cells.size()) / width;
    map.setAnalyzeCond(gridOf(width, height, 0, 0, QRectF(0, 0, width, height)));
    for (int i = 0; i < cells.size(); ++i)
        if (!std::isnan(cells[i]))
            map.setData(i % width, i / width, 0, 0, cells[i]);
    map.genImg();
}

} // namespace

void TestMapProcessing::sharedSums_data()
{
    QTest::addColumn<int>("width1");
    QTest::addColumn<QList<double>>("map1");
    QTest::addColumn<int>("width2");
    QTest::addColumn<QList<double>>("map2");
    QTest::addColumn<QList<int>>("window"); // cx, cy, xw, yw
    QTest::addColumn<QList<double>>("expected"); // s1, s2, cells; empty: none
    const QList<double> six{1, 2, 3, 4, 5, 6};
    QTest::newRow("whole window") << 3 << six << 3 << six << QList<int>{1, 0, 1, 1} << QList<double>{21, 21, 6};
    QTest::newRow("cut at the corner, negative halves")
        << 3 << six << 3 << six << QList<int>{0, 0, -1, -1} << QList<double>{12, 12, 4};
    QTest::newRow("one pixel") << 3 << six << 3 << six << QList<int>{2, 1, 0, 0} << QList<double>{6, 6, 1};
    QTest::newRow("beside the maps") << 3 << six << 3 << six << QList<int>{-5, 0, 1, 1} << QList<double>{};
    // Map 1 holds the window's right column only: map 2 counts the same cells.
    QTest::newRow("map 1 holds part") << 3 << QList<double>{NaN, NaN, 3, NaN, NaN, 6} << 3 << six
                                      << QList<int>{1, 0, 1, 1} << QList<double>{9, 9, 2};
    QTest::newRow("map 2 holds part") << 3 << six << 3 << QList<double>{10, NaN, NaN, 40, NaN, NaN}
                                      << QList<int>{1, 0, 1, 1} << QList<double>{5, 50, 2};
    QTest::newRow("parts that do not meet") << 3 << QList<double>{1, NaN, NaN, 4, NaN, NaN} << 3
                                            << QList<double>{NaN, NaN, 3, NaN, NaN, 6} << QList<int>{1, 0, 1, 1}
                                            << QList<double>{};
    // Map 2 is 2 x 2: the third column lies in map 1 alone.
    QTest::newRow("maps of different sizes") << 3 << six << 2 << QList<double>{10, 20, 40, 50}
                                             << QList<int>{1, 0, 1, 1} << QList<double>{12, 120, 4};
    QTest::newRow("map without values") << 3 << six << 3 << QList<double>(6, NaN) << QList<int>{1, 0, 1, 1}
                                        << QList<double>{};
}

void TestMapProcessing::sharedSums()
{
    QFETCH(int, width1);
    QFETCH(QList<double>, map1);
    QFETCH(int, width2);
    QFETCH(QList<double>, map2);
    QFETCH(QList<int>, window);
    QFETCH(QList<double>, expected);
    Analyzed2DRes m1, m2;
    heldMap(m1, width1, map1);
    heldMap(m2, width2, map2);
    const std::optional<SharedWindowSums> sums = sharedWindowSums(m1, m2, window[0], window[1], window[2], window[3]);
    QCOMPARE(sums.has_value(), !expected.isEmpty());
    if (!sums)
        return;
    QCOMPARE(QList<double>({sums->s1, sums->s2, double(sums->cells)}), expected);
}

void TestMapProcessing::combine_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<double>("s1");
    QTest::addColumn<double>("s2");
    QTest::addColumn<double>("expected");
    const int sub = int(MapOperation::Sub), div = int(MapOperation::Div), mask = int(MapOperation::Mask);
    QTest::newRow("sub") << sub << 5.0 << 7.0 << -2.0;
    QTest::newRow("div") << div << 6.0 << 3.0 << 2.0;
    QTest::newRow("div by 0 gives 1") << div << 6.0 << 0.0 << 1.0;
    QTest::newRow("div 0 by 0 gives 1") << div << 0.0 << 0.0 << 1.0;
    QTest::newRow("div by -0 gives 1") << div << 6.0 << -0.0 << 1.0;
    QTest::newRow("div by NaN divides") << div << 6.0 << NaN << NaN;
    QTest::newRow("mask positive passes") << mask << 6.0 << 0.5 << 6.0;
    QTest::newRow("mask zero") << mask << 6.0 << 0.0 << 0.0;
    QTest::newRow("mask negative") << mask << 6.0 << -1.0 << 0.0;
    QTest::newRow("mask NaN") << mask << 6.0 << NaN << 0.0;
}

void TestMapProcessing::combine()
{
    QFETCH(int, op);
    QFETCH(double, s1);
    QFETCH(double, s2);
    QFETCH(double, expected);
    const double v = combineWindowSums(s1, s2, MapOperation(op));
    if (std::isnan(expected))
        QVERIFY(std::isnan(v));
    else
        QCOMPARE(v, expected);
}

void TestMapProcessing::windowsHoldSumsOfEveryCell()
{
    Analyzed2DRes m1, m2, out;
    mapfixtures::pixelMap(m1, 10, 14, [](int x, int y) { return x + 10 * y; });
    mapfixtures::pixelMap(m2, 10, 14, [](int, int) { return 1; });
    // Half sizes 2 and 3: windows of 5 x 7 cells tiling the 10 x 14 map.
    QVERIFY(processMaps(m1, m2, gridOf(10, 14, 2, 3, QRectF(0, 0, 10, 14)), MapOperation::Sub, out));
    QCOMPARE(out.width(), 10);
    QCOMPARE(out.height(), 14);
    QVERIFY(out.hasData());
    // The window centred on (2, 3) covers x 0..4, y 0..6: sum of x + 10 y is
    // 7 * 10 + 5 * 10 * 21 = 1120, less 35 ones.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x)
            QCOMPARE(out.valueAt(x, y), 1120.0 - 35);
    // The window centred on (7, 10) covers x 5..9, y 7..13.
    double s = 0;
    for (int y = 7; y < 14; ++y)
        for (int x = 5; x < 10; ++x)
            s += x + 10 * y;
    QCOMPARE(out.valueAt(9, 13), s - 35);
    QCOMPARE(out.dataMax(), s - 35);
}

// A grid over the right border whose second window of each row is centred
// past the map, though it covers the map's last column: that column keeps no
// value of a window of its own.
void TestMapProcessing::windowsCentredPastTheMapAreLeftOut()
{
    Analyzed2DRes m1, m2, out;
    mapfixtures::pixelMap(m1, 6, 3, [](int x, int y) { return x + 10 * y; });
    mapfixtures::pixelMap(m2, 6, 3, [](int, int) { return 1; });
    // Windows of 3 x 3 centred at (3, 1) and (6, 1).
    QVERIFY(processMaps(m1, m2, gridOf(6, 3, 1, 1, QRectF(2, 0, 5, 3)), MapOperation::Sub, out));
    QCOMPARE(out.cond().windowsPerRow(), 2);
    for (int y = 0; y < 3; ++y) {
        QCOMPARE(out.valueAt(3, y), 3 * (2.0 + 3 + 4) + 3 * (0 + 10 + 20) - 9);
        QCOMPARE(out.valueAt(5, y), 0.0);
    }
}

// One debug line a row for the first rows, then how many more there were.
void TestMapProcessing::tallMapTellsItsFirstRows()
{
    Analyzed2DRes m1, m2, out;
    mapfixtures::pixelMap(m1, 2, 500, [](int x, int y) { return x + y; });
    mapfixtures::pixelMap(m2, 2, 500, [](int, int) { return 1; });
    const MessageCapture capture;
    QVERIFY(processMaps(m1, m2, gridOf(2, 500, 0, 0, QRectF(0, 0, 2, 500)), MapOperation::Sub, out));
    QCOMPARE(out.valueAt(1, 499), 499.0);
    const QStringList messages = capture.messages();
    QCOMPARE(messages.size(), itemsHeadCount + 1);
    QVERIFY(messages.first().startsWith(QStringLiteral("process maps: row at (")));
    QCOMPARE(messages.last(), QStringLiteral("and %1 more rows").arg(500 - itemsHeadCount));
}

void TestMapProcessing::operationsOverWindows_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QList<double>>("expected"); // the four windows, row by row
    // Map 1 holds 8 in each window, map 2 4, 0, -4 and 8.
    QTest::newRow("sub") << int(MapOperation::Sub) << QList<double>{4, 8, 12, 0};
    QTest::newRow("div") << int(MapOperation::Div) << QList<double>{2, 1, -2, 1};
    QTest::newRow("mask") << int(MapOperation::Mask) << QList<double>{8, 0, 0, 8};
}

void TestMapProcessing::operationsOverWindows()
{
    QFETCH(int, op);
    QFETCH(QList<double>, expected);
    Analyzed2DRes m1, m2, out;
    mapfixtures::pixelMap(m1, 2, 2, [](int, int) { return 8; });
    const QList<double> m2Values{4, 0, -4, 8};
    mapfixtures::pixelMap(m2, 2, 2, [&](int x, int y) { return m2Values[y * 2 + x]; });
    QVERIFY(processMaps(m1, m2, gridOf(2, 2, 0, 0, QRectF(0, 0, 2, 2)), MapOperation(op), out));
    QList<double> got;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            got << out.valueAt(x, y);
    QCOMPARE(got, expected);
}

void TestMapProcessing::slotsOfDifferentGrids()
{
    Analyzed2DRes big, small, out;
    mapfixtures::pixelMap(big, 6, 6, [](int, int) { return 1; });
    mapfixtures::pixelMap(small, 2, 2, [](int, int) { return 10; });
    // 3 x 3 windows over a 6 x 8 area: map 2 reaches only into the first
    // window; windows of the last row reach past both maps.
    QVERIFY(processMaps(big, small, gridOf(6, 8, 1, 1, QRectF(0, 0, 6, 8)), MapOperation::Sub, out));
    QCOMPARE(out.width(), 6);
    QCOMPARE(out.height(), 8);
    // Of the window's 9 cells of map 1 the 4 map 2 holds count.
    QCOMPARE(out.valueAt(0, 0), 4.0 - 40);
    QVERIFY(out.holdsValueAt(0, 0));
    // Windows that map 2 does not reach hold no value (they held 9, map 1's
    // sum, as a difference): the one centred on (4, 0), and the one centred
    // on (1, 4), which covers rows 3..5.
    for (const QPoint p : {QPoint(4, 0), QPoint(5, 0), QPoint(1, 4)})
        QVERIFY2(!out.holdsValueAt(p.x(), p.y()), qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
    // The window centred on (1, 7) covers rows 6..8: rows 6 and 7 exist in
    // the processed map, but neither map reaches them.
    QVERIFY(!out.holdsValueAt(1, 7));
}

void TestMapProcessing::windowsEitherMapLacksHoldNoValue_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QList<double>>("expected"); // the four windows, row by row; NaN: no value
    QTest::newRow("Sub") << int(MapOperation::Sub) << QList<double>{4 - 1, NaN, NaN, NaN};
    QTest::newRow("Div") << int(MapOperation::Div) << QList<double>{4.0 / 1, NaN, NaN, NaN};
    QTest::newRow("Mask") << int(MapOperation::Mask) << QList<double>{4, NaN, NaN, NaN};
}

// Maps of runs stopped part way: map 1 scanned its first row only, map 2 its
// first column only. Windows either map lacks held 0 or 1 (Div), or map 1's
// value (Sub, Mask), counted by statistics as results.
void TestMapProcessing::windowsEitherMapLacksHoldNoValue()
{
    QFETCH(int, op);
    QFETCH(QList<double>, expected);
    Analyzed2DRes m1, m2, out;
    const AnalyzeCond grid = gridOf(2, 2, 0, 0, QRectF(0, 0, 2, 2));
    m1.setAnalyzeCond(grid);
    m1.setData(0, 0, 0, 0, 4);
    m1.setData(1, 0, 0, 0, 5);
    m1.genImg();
    m2.setAnalyzeCond(grid);
    m2.setData(0, 0, 0, 0, 1);
    m2.setData(0, 1, 0, 0, 2);
    m2.genImg();
    QVERIFY(processMaps(m1, m2, grid, MapOperation(op), out));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            const double want = expected[2 * y + x];
            QCOMPARE(out.holdsValueAt(x, y), !std::isnan(want));
            if (!std::isnan(want))
                QCOMPARE(out.valueAt(x, y), want);
        }
    }
}

void TestMapProcessing::windowsHeldInPartCountSharedCells_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QList<double>>("expected"); // the four windows, row by row
    // Over the cells both hold, map 1 holds 3 and map 2 2 in each.
    QTest::newRow("Sub") << int(MapOperation::Sub) << QList<double>{3 - 2, 9 - 6, 9 - 6, 27 - 18};
    QTest::newRow("Div") << int(MapOperation::Div) << QList<double>{1.5, 1.5, 1.5, 1.5};
    QTest::newRow("Mask") << int(MapOperation::Mask) << QList<double>{3, 9, 9, 27};
}

// Map 1 was taken over an area that covers the processed windows in part
// (cells 2..5 of each side), map 2 over the whole image. A window map 1
// holds in part summed its few cells against all of map 2's: Sub gave 3 - 18
// where both maps agree cell by cell.
void TestMapProcessing::windowsHeldInPartCountSharedCells()
{
    QFETCH(int, op);
    QFETCH(QList<double>, expected);
    Analyzed2DRes m1, m2, out;
    QList<double> part(36, NaN);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            part[6 * y + x] = 3;
    heldMap(m1, 6, part);
    heldMap(m2, 6, QList<double>(36, 2));
    // 3 x 3 windows centred on (1, 1), (4, 1), (1, 4) and (4, 4).
    QVERIFY(processMaps(m1, m2, gridOf(6, 6, 1, 1, QRectF(0, 0, 6, 6)), MapOperation(op), out));
    QList<double> got;
    for (const QPoint p : {QPoint(1, 1), QPoint(4, 1), QPoint(1, 4), QPoint(4, 4)}) {
        QVERIFY(out.holdsValueAt(p.x(), p.y()));
        got << out.valueAt(p.x(), p.y());
    }
    QCOMPARE(got, expected);
    // Every cell of a window holds its value, as in a run's map.
    QCOMPARE(out.valueAt(0, 0), expected[0]);
    QCOMPARE(out.valueAt(5, 5), expected[3]);
}

void TestMapProcessing::slotWithoutDataDoesNothing()
{
    Analyzed2DRes full, empty, out;
    mapfixtures::pixelMap(full, 3, 3, [](int, int) { return 1; });
    mapfixtures::pixelMap(out, 2, 2, [](int, int) { return 7; });
    QVERIFY(!processMaps(full, empty, gridOf(3, 3, 0, 0, QRectF(0, 0, 3, 3)), MapOperation::Sub, out));
    QVERIFY(!processMaps(empty, full, gridOf(3, 3, 0, 0, QRectF(0, 0, 3, 3)), MapOperation::Sub, out));
    QCOMPARE(out.width(), 2);
    QCOMPARE(out.valueAt(1, 1), 7.0);
}

void TestMapProcessing::emptyAreaLeavesNoCells()
{
    Analyzed2DRes m1, m2, out;
    mapfixtures::pixelMap(m1, 3, 3, [](int, int) { return 1; });
    mapfixtures::pixelMap(m2, 3, 3, [](int, int) { return 1; });
    mapfixtures::pixelMap(out, 2, 2, [](int, int) { return 7; });
    // What the main window leaves in the record without an I1 image.
    QVERIFY(processMaps(m1, m2, AnalyzeCond(), MapOperation::Div, out));
    QCOMPARE(out.width(), 0);
    QCOMPARE(out.height(), 0);
    QVERIFY(out.data().empty());
}

void TestMapProcessing::capture()
{
    Analyzed2DRes shown(QStringLiteral("a2d dEdge")), slot(QStringLiteral("E-Shift Map 1"));
    mapfixtures::pixelMap(shown, 3, 2, [](int x, int y) { return x - y; });
    QVERIFY(!captureMap(slot, nullptr));
    QCOMPARE(slot.name(), QStringLiteral("E-Shift Map 1"));
    QVERIFY(captureMap(slot, &shown));
    QCOMPARE(slot.name(), QStringLiteral("a2d dEdge"));
    QVERIFY(slot.hasData());
    QCOMPARE(slot.valueAt(2, 0), 2.0);
    QCOMPARE(slot.valueAt(0, 1), -1.0);
    // The slot itself: unchanged.
    QVERIFY(!captureMap(slot, &slot));
    QCOMPARE(slot.valueAt(2, 0), 2.0);
    // A map with a grid but no picture yet arrives with cells of its size
    // holding no value, that later writes and sums can use.
    Analyzed2DRes pending;
    pending.setAnalyzeCond(gridOf(4, 4, 0, 0, QRectF(0, 0, 4, 4)));
    QVERIFY(captureMap(slot, &pending));
    QVERIFY(!sharedWindowSums(slot, slot, 1, 1, 1, 1));
    slot.setData(3, 3, 0, 0, 5);
    QCOMPARE(slot.valueAt(3, 3), 5.0);
    const std::optional<SharedWindowSums> sums = sharedWindowSums(slot, slot, 2, 2, 1, 1);
    QVERIFY(sums);
    QCOMPARE(sums->s1, 5.0);
}

void TestMapProcessing::correlationAsARunRecordsIt()
{
    // Three element rows over a 6 x 4 area in 3 x 1 windows; each window
    // records its own normalised jumps.
    const AnalyzeCond grid = gridOf(6, 4, 1, 0, QRectF(0, 0, 6, 4));
    const QList<double> stds{1.0, 0.5, 0.25};
    const QList<bool> use{true, true, false};
    Analyzed2DRes n0, n1, n2, runCor, runCorTh, cor, corTh;
    QList<Analyzed2DRes *> maps{&n0, &n1, &n2};
    for (Analyzed2DRes *m : maps)
        m->setAnalyzeCond(grid);
    for (Analyzed2DRes *m : {&runCor, &runCorTh, &cor, &corTh})
        m->setAnalyzeCond(grid);
    const double th = 0.99;
    AnalyzeCond c = grid;
    c.start();
    int k = 0;
    do {
        // The window's spectrum gives these jumps; the run records the
        // window's own cosine against the standards over the rows in use.
        const QList<double> jumps{1.0 + k, 0.5 + 0.2 * (k % 3), double(k)};
        CorrelationSums sums;
        for (int r = 0; r < 3; ++r) {
            maps[r]->setData(c.cx, c.cy, c.xw, c.yw, jumps[r]);
            if (use[r])
                sums.add(jumps[r], stds[r]);
        }
        const double v = sums.cosine().value_or(0);
        runCor.setData(c.cx, c.cy, c.xw, c.yw, v);
        runCorTh.setData(c.cx, c.cy, c.xw, c.yw, v < th ? 0 : v);
        ++k;
    } while (c.next());

    QList<CorrelationRow> rows;
    for (int r = 0; r < 3; ++r)
        rows << CorrelationRow{maps[r], stds[r], use[r]};
    QList<double> progress;
    recalcCorrelationMaps(rows, th, cor, corTh, [&](double p) { progress << p; });
    QCOMPARE(values(cor), values(runCor));
    QCOMPARE(values(corTh), values(runCorTh));
    QCOMPARE(progress, (QList<double>{0, 25, 50, 75, 100}));
    // Window 0 matches the standards exactly (1, 0.5): cosine 1 kept by the threshold.
    QCOMPARE(cor.valueAt(0, 0), 1.0);
    QCOMPARE(corTh.valueAt(0, 0), 1.0);
    // A threshold equal to a value keeps it.
    recalcCorrelationMaps(rows, cor.valueAt(3, 1), cor, corTh);
    QCOMPARE(corTh.valueAt(3, 1), cor.valueAt(3, 1));
}

void TestMapProcessing::correlationWithoutRowsInUse()
{
    const AnalyzeCond grid = gridOf(3, 3, 0, 0, QRectF(0, 0, 3, 3));
    Analyzed2DRes n0, cor, corTh;
    for (Analyzed2DRes *m : {&n0, &cor, &corTh})
        m->setAnalyzeCond(grid);
    n0.setData(1, 1, 0, 0, 2);
    cor.setData(1, 1, 0, 0, 0.5);
    recalcCorrelationMaps({CorrelationRow{&n0, 1.0, false}}, 0.5, cor, corTh);
    QCOMPARE(cor.valueAt(1, 1), 0.0);
    QCOMPARE(windowCorrelation({CorrelationRow{&n0, 1.0, true}}, 1, 1), 1.0);
    // No rows at all: nothing recorded, but both maps are rendered.
    cor.setData(1, 1, 0, 0, 0.5);
    recalcCorrelationMaps({}, 0.5, cor, corTh);
    QCOMPARE(cor.valueAt(1, 1), 0.5);
    QVERIFY(corTh.hasData());
}

// Rows recorded over the top row of windows only (a run stopped there): the
// windows below have no correlation, where a 0 was recorded.
void TestMapProcessing::correlationOnlyWhereTheRowsHoldValues()
{
    const AnalyzeCond grid = gridOf(3, 2, 0, 0, QRectF(0, 0, 3, 2));
    Analyzed2DRes n0, cor, corTh;
    for (Analyzed2DRes *m : {&n0, &cor, &corTh})
        m->setAnalyzeCond(grid);
    for (int x = 0; x < 3; ++x)
        n0.setData(x, 0, 0, 0, 1 + x);
    recalcCorrelationMaps({CorrelationRow{&n0, 1.0, true}}, 0.5, cor, corTh);
    for (int x = 0; x < 3; ++x) {
        QVERIFY(cor.holdsValueAt(x, 0) && corTh.holdsValueAt(x, 0));
        QCOMPARE(cor.valueAt(x, 0), 1.0);
        QVERIFY(!cor.holdsValueAt(x, 1) && !corTh.holdsValueAt(x, 1));
    }
    MapStatistics stats;
    stats.calculate(cor, grid, 10, {});
    QCOMPARE(stats.count, 3);
    QCOMPARE(stats.mean, 1.0);

    // A second row in use holds the first window only (a row whose map
    // holds less, such as one added after the run): the others have no
    // correlation, where its 0 was counted as a jump (giving 1 / sqrt 2).
    Analyzed2DRes n1;
    n1.setAnalyzeCond(grid);
    n1.setData(0, 0, 0, 0, 1);
    const QList<CorrelationRow> rows{CorrelationRow{&n0, 1.0, true}, CorrelationRow{&n1, 1.0, true}};
    recalcCorrelationMaps(rows, 0.5, cor, corTh);
    QVERIFY(cor.holdsValueAt(0, 0));
    QCOMPARE(cor.valueAt(0, 0), 1.0);
    for (int x = 1; x < 3; ++x)
        QVERIFY(!cor.holdsValueAt(x, 0) && !corTh.holdsValueAt(x, 0));
    // Not in use, it takes no part.
    recalcCorrelationMaps({rows[0], CorrelationRow{&n1, 1.0, false}}, 0.5, cor, corTh);
    for (int x = 0; x < 3; ++x)
        QVERIFY(cor.holdsValueAt(x, 0));
}

QTEST_MAIN(TestMapProcessing)
#include "tst_mapprocessing.moc"

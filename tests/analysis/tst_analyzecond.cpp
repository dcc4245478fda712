#include "analysis/analyzecond.h"
#include "analysis/metatypes.h"
#include "support/trybounds.h"

#include <QRandomGenerator>
#include <QtTest>

#include <limits>
#include <vector>

namespace {

struct Window
{
    int cx;
    int cy;
    bool newRow;
    friend bool operator==(const Window&, const Window&) = default;
};

// Walks a copy from its first window; stops after `cap` windows so that a walk
// that never ends fails the test instead of hanging it.
std::vector<Window> walk(AnalyzeCond c, qint64 cap = 100000)
{
    std::vector<Window> windows;
    c.start();
    do
        windows.push_back({c.cx, c.cy, c.newRow});
    while (c.next() && qint64(windows.size()) < cap);
    return windows;
}

std::vector<Window> grid(const QList<int>& xs, const QList<int>& ys)
{
    std::vector<Window> windows;
    for (int y : ys)
        for (int i = 0; i < xs.size(); ++i)
            windows.push_back({xs[i], y, i == 0});
    return windows;
}

QByteArray describe(const std::vector<Window>& ws)
{
    QByteArray text;
    for (const Window& w : ws)
        text += QByteArray::number(w.cx) + ',' + QByteArray::number(w.cy) + (w.newRow ? "n " : " ");
    return text;
}

class Receiver : public QObject
{
    Q_OBJECT

public:
    AnalyzeCond received;
    int calls = 0;

public slots:
    void take(const AnalyzeCond& c)
    {
        received = c;
        ++calls;
    }
};

} // namespace

class TestAnalyzeCond : public QObject
{
    Q_OBJECT

private slots:
    void defaultsAndReset();
    void setArea_data();
    void setArea();
    void walkEndsAndReplays();
    void windowCountsMatchTheWalk();
    void centreInMapMatchesTheWalk();
    void areaWalkRefusal_data();
    void areaWalkRefusal();
    void hugeAndBrokenInputsStayBounded();
    void areaHeldToImage_data();
    void areaHeldToImage();
    void fillWindow_data();
    void fillWindow();
    void fillWindowIgnoresShortMaps();
    void crossesQueuedConnections();
};

void TestAnalyzeCond::defaultsAndReset()
{
    AnalyzeCond c;
    QCOMPARE(c.width, 0);
    QCOMPARE(c.xStep, 1);
    QCOMPARE(c.yStep, 1);
    QVERIFY(c.newRow);
    QCOMPARE(c.area, QRectF());
    QCOMPARE(c.iArea, QRect(0, 0, 0, 0));
    QCOMPARE(c.windowCount(), 1);

    c.setArea(20, 10, 2, 1, QRectF(1.5, 2, 8, 4), -1, -1);
    c.next();
    c.reset();
    QCOMPARE(c.width, 0);
    QCOMPARE(c.height, 0);
    QCOMPARE(c.xw, 0);
    QCOMPARE(c.x1, 0);
    QCOMPARE(c.y1, 0);
    QCOMPARE(c.cx, 0);
    QCOMPARE(c.cy, 0);
    QCOMPARE(c.xStep, 1);
    QCOMPARE(c.yStep, 1);
    QVERIFY(c.newRow);
    // The area as given survives a reset.
    QCOMPARE(c.area, QRectF(1.5, 2, 8, 4));
    QCOMPARE(c.iArea, QRect(1, 2, 8, 4));
}

void TestAnalyzeCond::setArea_data()
{
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<int>("xw");
    QTest::addColumn<int>("yw");
    QTest::addColumn<int>("xStep");
    QTest::addColumn<int>("yStep");
    QTest::addColumn<QList<int>>("bounds"); // x0, x1, y0, y1, xStep, yStep
    QTest::addColumn<QRect>("iArea");
    QTest::addColumn<QList<int>>("xs"); // centres of a row
    QTest::addColumn<QList<int>>("ys"); // rows

    QTest::newRow("tiled 10 x 10") << QRectF(0, 0, 10, 10) << 1 << 1 << -1 << -1 << QList<int>{0, 10, 0, 10, 3, 3}
                                   << QRect(0, 0, 10, 10) << QList<int>{1, 4, 7} << QList<int>{1, 4, 7};
    QTest::newRow("tiled 11 x 11") << QRectF(0, 0, 11, 11) << 1 << 1 << -1 << -1 << QList<int>{0, 11, 0, 11, 3, 3}
                                   << QRect(0, 0, 11, 11) << QList<int>{1, 4, 7, 10} << QList<int>{1, 4, 7, 10};
    QTest::newRow("negative width") << QRectF(10, 0, -10, 3) << 0 << 0 << -1 << -1 << QList<int>{0, 10, 0, 3, 1, 1}
                                    << QRect(10, 0, -10, 3) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}
                                    << QList<int>{0, 1, 2};
    QTest::newRow("negative height") << QRectF(0, 6, 4, -6) << 1 << 1 << -1 << -1 << QList<int>{0, 4, 0, 6, 3, 3}
                                     << QRect(0, 6, 4, -6) << QList<int>{1} << QList<int>{1, 4};
    QTest::newRow("fractional") << QRectF(2.7, 3.9, 4.6, 0.5) << 0 << 0 << -1 << -1 << QList<int>{2, 7, 3, 4, 1, 1}
                                << QRect(2, 3, 4, 0) << QList<int>{2, 3, 4, 5, 6} << QList<int>{3};
    QTest::newRow("narrower than the window") << QRectF(5, 0, 1, 2) << 3 << 0 << -1 << -1
                                              << QList<int>{5, 6, 0, 2, 7, 1} << QRect(5, 0, 1, 2) << QList<int>{8}
                                              << QList<int>{0, 1};
    QTest::newRow("reaching past the image") << QRectF(-4, -4, 12, 8) << 1 << 1 << -1 << -1
                                             << QList<int>{-4, 8, -4, 4, 3, 3} << QRect(-4, -4, 12, 8)
                                             << QList<int>{-3, 0, 3, 6} << QList<int>{-3, 0, 3};
    QTest::newRow("steps given") << QRectF(0, 0, 10, 12) << 1 << 1 << 2 << 5 << QList<int>{0, 10, 0, 12, 2, 5}
                                 << QRect(0, 0, 10, 12) << QList<int>{1, 3, 5, 7, 9} << QList<int>{1, 6, 11};
    QTest::newRow("empty area") << QRectF(3, 3, 0, 0) << 0 << 0 << -1 << -1 << QList<int>{3, 3, 3, 3, 1, 1}
                                << QRect(3, 3, 0, 0) << QList<int>{3} << QList<int>{3};
    // A step of 0 would never leave its row: it tiles like a negative one.
    QTest::newRow("zero steps") << QRectF(0, 0, 7, 2) << 1 << 0 << 0 << 0 << QList<int>{0, 7, 0, 2, 3, 1}
                                << QRect(0, 0, 7, 2) << QList<int>{1, 4} << QList<int>{0, 1};
    // Negative half sizes count by their size, as the map writers take them.
    QTest::newRow("negative half sizes") << QRectF(0, 0, 10, 10) << -1 << -1 << -1 << -1
                                         << QList<int>{0, 10, 0, 10, 3, 3} << QRect(0, 0, 10, 10)
                                         << QList<int>{1, 4, 7} << QList<int>{1, 4, 7};
    QTest::newRow("negative half sizes, steps 1") << QRectF(0, 0, 3, 2) << -2 << -3 << 1 << 1
                                                  << QList<int>{0, 3, 0, 2, 1, 1} << QRect(0, 0, 3, 2)
                                                  << QList<int>{2} << QList<int>{3};
}

void TestAnalyzeCond::setArea()
{
    QFETCH(QRectF, area);
    QFETCH(int, xw);
    QFETCH(int, yw);
    QFETCH(int, xStep);
    QFETCH(int, yStep);
    QFETCH(QList<int>, bounds);
    QFETCH(QRect, iArea);
    QFETCH(QList<int>, xs);
    QFETCH(QList<int>, ys);

    AnalyzeCond c;
    c.setArea(12, 9, xw, yw, area, xStep, yStep);
    QCOMPARE(c.width, 12);
    QCOMPARE(c.height, 9);
    QCOMPARE(c.xw, std::abs(xw));
    QCOMPARE(c.yw, std::abs(yw));
    QCOMPARE((QList<int>{c.x0, c.x1, c.y0, c.y1, c.xStep, c.yStep}), bounds);
    QCOMPARE(c.area, area);
    QCOMPARE(c.iArea, iArea);
    // Fresh from setArea the record stands on its first window.
    QCOMPARE(c.cx, xs.first());
    QCOMPARE(c.cy, ys.first());
    QVERIFY(c.newRow);

    QCOMPARE(describe(walk(c)), describe(grid(xs, ys)));
    QCOMPARE(c.windowsPerRow(), xs.size());
    QCOMPARE(c.windowRows(), ys.size());
}

void TestAnalyzeCond::walkEndsAndReplays()
{
    AnalyzeCond c;
    c.setArea(10, 10, 1, 1, QRectF(0, 0, 10, 7), -1, -1);
    const std::vector<Window> first = walk(c);
    for (size_t i = 1; i < first.size(); ++i)
        QVERIFY(c.next());
    QVERIFY(!c.next());
    // Past the end: first column of the row after the last, a new row.
    QCOMPARE(c.cx, 1);
    QCOMPARE(c.cy, 7);
    QVERIFY(c.newRow);

    c.start();
    std::vector<Window> again;
    do
        again.push_back({c.cx, c.cy, c.newRow});
    while (c.next());
    QVERIFY(again == first);
}

void TestAnalyzeCond::windowCountsMatchTheWalk()
{
    QRandomGenerator gen(7);
    for (int i = 0; i < 2000; ++i) {
        const QRectF area(gen.bounded(-20, 20) + gen.bounded(1.0), gen.bounded(-20, 20) + gen.bounded(1.0),
                          gen.bounded(-30, 30) + gen.bounded(1.0), gen.bounded(-30, 30) + gen.bounded(1.0));
        AnalyzeCond c;
        c.setArea(16, 16, gen.bounded(-4, 5), gen.bounded(-4, 5), area, gen.bounded(-2, 6), gen.bounded(-2, 6));
        const std::vector<Window> ws = walk(c);
        QCOMPARE(qint64(ws.size()), c.windowCount());
        // Rows begin where the counts say they do.
        for (size_t k = 0; k < ws.size(); ++k)
            QCOMPARE(ws[k].newRow, k % c.windowsPerRow() == 0);
    }
}

// Whether some window's centre lies in the map is what the walk finds, for
// areas beside, across and past the map, with steps of every kind. Over an
// area held to the map, as every walk of the program is, either every window
// counts or none does: a walk the start check lets through computes all its
// windows.
void TestAnalyzeCond::centreInMapMatchesTheWalk()
{
    QRandomGenerator gen(11);
    int without = 0;
    int heldWithout = 0;
    for (int i = 0; i < 4000; ++i) {
        const QRectF area(gen.bounded(-30, 30), gen.bounded(-30, 30), gen.bounded(-30, 30), gen.bounded(-30, 30));
        const int hw = gen.bounded(-4, 5);
        const int vw = gen.bounded(-4, 5);
        const int xs = gen.bounded(-2, 6);
        const int ys = gen.bounded(-2, 6);
        AnalyzeCond c;
        c.setArea(16, 12, hw, vw, area, xs, ys);
        bool found = false;
        c.start();
        do
            found = found || c.centreInMap();
        while (c.next());
        QCOMPARE(c.anyCentreInMap(), found);
        // An area with no pixel on the images is refused even where a window
        // reaching in from beside them would be centred on them.
        QCOMPARE(::areaWalkRefusal(c).isEmpty(), found && ::areaMeetsImage(area, 16, 12));
        without += found ? 0 : 1;

        AnalyzeCond held;
        held.setArea(16, 12, hw, vw, ::areaHeldToImage(area, 16, 12), xs, ys);
        qint64 counted = 0;
        held.start();
        do
            counted += held.centreInMap() ? 1 : 0;
        while (held.next());
        QCOMPARE(counted, held.anyCentreInMap() ? held.windowCount() : 0);
        heldWithout += counted == 0 ? 1 : 0;
    }
    // Both answers were met.
    QVERIFY(without > 100 && without < 3900);
    QVERIFY(heldWithout > 100 && heldWithout < 3900);
}

void TestAnalyzeCond::areaWalkRefusal_data()
{
    QTest::addColumn<int>("size"); // of the square images
    QTest::addColumn<int>("half"); // of the windows, both ways
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QString>("why"); // empty: the walk may start
    // The half sizes in force by the field's label, and the largest that
    // keep the first window of a row and of a column on the images.
    const auto none = [](const char *area, int half, int fitX, int fitY) {
        return QStringLiteral("no window of the area %1 has its centre in the images (A. Step %2 x %2; at most "
                              "%3 x %4 fits)")
            .arg(QLatin1String(area))
            .arg(half)
            .arg(fitX)
            .arg(fitY);
    };
    const auto noPixel = [](const char *area) {
        return QStringLiteral("the area %1 has no pixel on the images").arg(QLatin1String(area));
    };
    // Narrower than a window at a far border: the first centre of each row
    // (column) stands past the images.
    QTest::newRow("strip at the right border") << 256 << 10 << QRectF(246, 100, 10, 40)
                                               << none("(246, 100)-(256, 140)", 10, 9, 155);
    QTest::newRow("strip at the bottom border") << 256 << 10 << QRectF(100, 246, 40, 10)
                                                << none("(100, 246)-(140, 256)", 10, 155, 9);
    QTest::newRow("same strip, smaller windows") << 256 << 4 << QRectF(246, 100, 10, 40) << QString();
    QTest::newRow("small image, right corner") << 64 << 10 << QRectF(58, 0, 5, 5) << none("(58, 0)-(63, 5)", 10, 5, 63);
    QTest::newRow("small image, bottom corner") << 64 << 10 << QRectF(0, 58, 5, 5)
                                                << none("(0, 58)-(5, 63)", 10, 63, 5);
    QTest::newRow("small image, far corner") << 64 << 10 << QRectF(58, 58, 5, 5)
                                             << none("(58, 58)-(63, 63)", 10, 5, 5);
    QTest::newRow("small image, top-left corner") << 64 << 10 << QRectF(0, 0, 5, 5) << QString();
    QTest::newRow("image smaller than a window") << 8 << 10 << QRectF(0, 0, 8, 8) << none("(0, 0)-(8, 8)", 10, 7, 7);
    QTest::newRow("image larger than a window") << 8 << 3 << QRectF(0, 0, 8, 8) << QString();
    // Wholly beside the images the area is held to a line or a point on
    // their border, which holds pixels of the top and left borders: refused
    // on every side alike, as given.
    QTest::newRow("past the images") << 64 << 0 << QRectF(70, 70, 5, 5) << noPixel("(70, 70)-(75, 75)");
    QTest::newRow("left of and above the images") << 256 << 10 << QRectF(-50, -50, 40, 40)
                                                  << noPixel("(-50, -50)-(-10, -10)");
    QTest::newRow("above the images") << 256 << 10 << QRectF(40, -30, 60, 20) << noPixel("(40, -30)-(100, -10)");
    QTest::newRow("left of the images, a column short") << 256 << 0 << QRectF(-20, 40, 19, 60)
                                                        << noPixel("(-20, 40)-(-1, 100)");
    QTest::newRow("right of the images") << 256 << 0 << QRectF(300, 40, 20, 60) << noPixel("(300, 40)-(320, 100)");
    QTest::newRow("a line on the far border") << 256 << 0 << QRectF(256, 40, 0, 60)
                                              << noPixel("(256, 40)-(256, 100)");
    // A box includes both corners: up to the border it holds the first
    // column or row.
    QTest::newRow("left of the images, up to the border") << 256 << 0 << QRectF(-20, 40, 20, 60) << QString();
    QTest::newRow("above the images, up to the border") << 256 << 0 << QRectF(40, -30, 60, 30) << QString();
    QTest::newRow("a corner on the first pixel") << 256 << 0 << QRectF(-10, -10, 10, 10) << QString();
    QTest::newRow("the first column") << 256 << 0 << QRectF(0, 0, 0, 50) << QString();
    QTest::newRow("reaching one column in from the left") << 256 << 0 << QRectF(-20, 40, 21, 60) << QString();
}

// The check every walk over an area passes at its start, on areas held to
// the images as the walks take them.
void TestAnalyzeCond::areaWalkRefusal()
{
    QFETCH(int, size);
    QFETCH(int, half);
    QFETCH(QRectF, area);
    QFETCH(QString, why);
    AnalyzeCond c;
    c.setAreaOnImage(size, size, half, half, area);
    QCOMPARE(::areaWalkRefusal(c), why);
    // The walk itself stays on the images.
    QVERIFY(c.x0 >= 0 && c.x1 <= size && c.y0 >= 0 && c.y1 <= size);
}

void TestAnalyzeCond::hugeAndBrokenInputsStayBounded()
{
    constexpr int limit = AnalyzeCond::coordLimit;
    constexpr int intMin = std::numeric_limits<int>::min();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    AnalyzeCond c;
    c.setArea(10, 10, intMin, std::numeric_limits<int>::max(), QRectF(1e12, -1e12, 10, 10), intMin, -1);
    QCOMPARE(c.xw, limit);
    QCOMPARE(c.yw, limit);
    QCOMPARE(c.xStep, 2 * limit + 1);
    QCOMPARE(c.x0, limit);
    QCOMPARE(c.y1, -limit);
    QCOMPARE(walk(c).size(), size_t(1));

    c.setArea(10, 10, 0, 0, QRectF(nan, 2, nan, 3), -1, -1);
    QCOMPARE(c.x0, 0);
    QCOMPARE(c.x1, 0);
    QCOMPARE(c.iArea, QRect(0, 2, 0, 3));
    QCOMPARE(walk(c).size(), size_t(3));

    // Fields written directly with a step below 1 still advance.
    c.setArea(10, 10, 0, 0, QRectF(0, 0, 4, 2), 1, 1);
    c.xStep = 0;
    c.yStep = -5;
    QCOMPARE(walk(c).size(), size_t(8));
}

void TestAnalyzeCond::areaHeldToImage_data()
{
    constexpr double intMax = std::numeric_limits<int>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QRectF>("held"); // on a 12 x 9 image
    QTest::addColumn<qint64>("windows"); // of a walk with half sizes 0, steps 1

    QTest::newRow("inside") << QRectF(1, 2, 6, 3) << QRectF(1, 2, 6, 3) << qint64(18);
    QTest::newRow("the whole image") << QRectF(0, 0, 12, 9) << QRectF(0, 0, 12, 9) << qint64(108);
    QTest::newRow("reversed") << QRectF(7, 5, -6, -3) << QRectF(1, 2, 6, 3) << qint64(18);
    QTest::newRow("past the far corner") << QRectF(4, 3, 1e6, 1e6) << QRectF(4, 3, 8, 6) << qint64(48);
    QTest::newRow("the int range") << QRectF(0, 0, intMax, intMax) << QRectF(0, 0, 12, 9) << qint64(108);
    QTest::newRow("around the image") << QRectF(-1e9, -5, 3e9, 20) << QRectF(0, 0, 12, 9) << qint64(108);
    QTest::newRow("fractional, reaching out") << QRectF(10.5, 8.25, 3, 3) << QRectF(10.5, 8.25, 1.5, 0.75)
                                              << qint64(2);
    // Beside the image: a line on its border, whose one window lies outside.
    QTest::newRow("beside") << QRectF(40, 20, 8, 6) << QRectF(12, 9, 0, 0) << qint64(1);
    QTest::newRow("not numbers") << QRectF(nan, 2, nan, inf) << QRectF(0, 2, 0, 7) << qint64(7);
}

void TestAnalyzeCond::areaHeldToImage()
{
    QFETCH(QRectF, area);
    QFETCH(QRectF, held);
    QFETCH(qint64, windows);
    const QRectF got = ::areaHeldToImage(area, 12, 9);
    QCOMPARE(got, held);
    AnalyzeCond c;
    c.setArea(12, 9, 0, 0, got, 1, 1);
    QCOMPARE(c.windowCount(), windows);
    // Every centre but that of an area without size lies on the image.
    for (const Window& w : walk(c))
        QVERIFY(windows == 1 || (w.cx >= 0 && w.cx < 12 && w.cy >= 0 && w.cy < 9));
}

void TestAnalyzeCond::fillWindow_data()
{
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<int>("xw");
    QTest::addColumn<int>("yw");
    QTest::addColumn<QList<double>>("expected"); // 5 x 3 map

    QTest::newRow("inside") << QPoint(2, 1) << 1 << 0 << QList<double>{0, 0, 0, 0, 0, 0, 7, 7, 7, 0, 0, 0, 0, 0, 0};
    QTest::newRow("past the right edge")
        << QPoint(4, 1) << 1 << 1 << QList<double>{0, 0, 0, 7, 7, 0, 0, 0, 7, 7, 0, 0, 0, 7, 7};
    QTest::newRow("past the top-left corner")
        << QPoint(-1, -1) << 2 << 2 << QList<double>{7, 7, 0, 0, 0, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("wholly outside") << QPoint(9, 1) << 2 << 2 << QList<double>(15, 0);
    QTest::newRow("covering the map") << QPoint(2, 1) << 5 << 5 << QList<double>(15, 7);
}

void TestAnalyzeCond::fillWindow()
{
    QFETCH(QPoint, centre);
    QFETCH(int, xw);
    QFETCH(int, yw);
    QFETCH(QList<double>, expected);

    AnalyzeCond c;
    c.setArea(5, 3, xw, yw, QRectF(0, 0, 5, 3), -1, -1);
    c.cx = centre.x();
    c.cy = centre.y();
    std::vector<double> map(15, 0.0);
    c.fillWindow(map, 7);
    QCOMPARE(QList<double>(map.begin(), map.end()), expected);
}

void TestAnalyzeCond::fillWindowIgnoresShortMaps()
{
    AnalyzeCond c;
    c.setArea(5, 3, 1, 1, QRectF(0, 0, 5, 3), -1, -1);
    std::vector<double> shortMap(14, 0.0);
    c.fillWindow(shortMap, 7);
    QCOMPARE(std::count(shortMap.begin(), shortMap.end(), 0.0), 14);
}

void TestAnalyzeCond::crossesQueuedConnections()
{
    registerAnalysisMetaTypes();
    QCOMPARE(QMetaType::fromName("AnalyzeCond"), QMetaType::fromType<AnalyzeCond>());

    Receiver receiver;
    AnalyzeCond c;
    c.setArea(64, 32, 2, 3, QRectF(1, 2, 30, 20), -1, -1);
    c.next();
    QVERIFY(QMetaObject::invokeMethod(&receiver, "take", Qt::QueuedConnection, Q_ARG(AnalyzeCond, c)));
    c.next();
    QCOMPARE(receiver.calls, 0);
    QTRY_COMPARE(receiver.calls, 1);
    // A copy taken when the call was queued.
    QCOMPARE(receiver.received.cx, 1 + 2 + 5);
    QCOMPARE(receiver.received.width, 64);
    QCOMPARE(receiver.received.area, QRectF(1, 2, 30, 20));
}

QTEST_GUILESS_MAIN(TestAnalyzeCond)
#include "tst_analyzecond.moc"

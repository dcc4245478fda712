/*
 * Checks the pictures CrossSView paints for a profile of positions and values: positions spread
 * over the width and values over the height, or the other way when vertical, with a marker line at
 * the chosen position. Each test gets a 100 × 50 view from init that is grabbed without being
 * shown. The degenerate rows feed spans of zero width, values that are not finite and a far-off
 * position, and check only the marker and one row the curve crosses.
 */
#include "canvastesting.h"
#include "widgets/crosssview.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

const QColor marker(192, 192, 0);
const QColor black(Qt::black);

// Positions 0..9 with the values f(position).
Spectrum profileOf(double (*f)(double))
{
    // Takes a plain function pointer, so only lambdas without captures fit.
    Spectrum s;
    for (int i = 0; i < 10; ++i)
        s.append(i, f(i));
    return s;
}

Spectrum squares()
{
    return profileOf([](double x) { return x * x; });
}

} // namespace

class TestCrossSView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithFlagsOff();
    void emptyProfilePaintsWhite();
    void horizontal();
    void vertical();
    void offsetIsTakenOffThePositions();
    void degenerate_data();
    void degenerate();
    void wheelDoesNothing();

private:
    QImage grab() { return m_view->grab().toImage(); }

    CrossSView* m_view = nullptr;
};

void TestCrossSView::init()
{
    m_view = new CrossSView;
    m_view->resize(100, 50);
}

void TestCrossSView::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

void TestCrossSView::startsWithFlagsOff()
{
    QVERIFY(!m_view->wheelZoom);
    QVERIFY(!m_view->panEnabled);
    QVERIFY(!m_view->isVertical());
    QCOMPARE(m_view->position(), 0);
    QVERIFY(m_view->profile().points.isEmpty());
}

void TestCrossSView::emptyProfilePaintsWhite()
{
    m_view->setPosition(4);
    // All 100 × 50 pixels are white: with no points a set position draws no marker.
    QCOMPARE(countColor(grab(), Qt::white), 100 * 50);
}

void TestCrossSView::horizontal()
{
    // Positions 0..9 over x 0..100, values 0..81 over y 50..0.
    m_view->setProfile(squares());
    m_view->setPosition(4);
    const QImage img = grab();
    QCOMPARE(countInColumn(img, 44, 0, 49, marker), 50); // trunc(4 * 100 / 9)
    QCOMPARE(img.pixelColor(33, 44), black);              // (3, 9)
    QCOMPARE(img.pixelColor(66, 27), black);              // (6, 36): trunc(66.7), trunc(27.8)
    // The marker column holds every marker pixel, so the curve never uses that colour.
    QCOMPARE(countColor(img, marker), 50);
}

void TestCrossSView::vertical()
{
    // Positions upward over y 50..0, values over x 0..100.
    m_view->setVertical(true);
    m_view->setProfile(squares());
    m_view->setPosition(1);
    QImage img = grab();
    QCOMPARE(countInRow(img, 44, 0, 99, marker), 100); // trunc(50 - 50 / 9)
    QCOMPARE(img.pixelColor(4, 38), black);            // (2, 4): low positions at the bottom
    QCOMPARE(img.pixelColor(60, 11), black);           // (7, 49)

    // Position 8 gives 50 − 8 × 50 / 9 = 5.6, row 5, and row 44 must be clear, so the marker moves
    // rather than being added.
    m_view->setPosition(8);
    img = grab();
    QCOMPARE(countInRow(img, 5, 0, 99, marker), 100);
    QCOMPARE(countInRow(img, 44, 0, 99, marker), 0);
}

void TestCrossSView::offsetIsTakenOffThePositions()
{
    Spectrum s;
    for (int i = 0; i < 10; ++i)
        s.append(100 + i, i * i);
    s.useOffset = true;
    s.offset = 100;
    m_view->setProfile(s);
    m_view->setPosition(4);
    const QImage img = grab();
    // Positions 100..109 less the offset 100 are 0..9, so the same pixels as for squares() are
    // expected.
    QCOMPARE(img.pixelColor(33, 44), black);
    QCOMPARE(countInColumn(img, 44, 0, 49, marker), 50);
}

void TestCrossSView::degenerate_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("markerColumn"); // -1: no marker on the widget
    QTest::addColumn<int>("lineRow");      // a row the curve crosses; -1: no check

    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    QList<QPointF> flat;
    for (int i = 0; i < 10; ++i)
        flat << QPointF(i, 5);
    // Values all equal to 5 have no spread; the row expects the line on the middle row 25.
    QTest::newRow("flat: drawn across the middle") << flat << 4 << 44 << 25;
    // A single position spans nothing; the marker is expected on the middle column 50.
    QTest::newRow("single point") << QList<QPointF>{{5, 3}} << 5 << 50 << -1;
    QTest::newRow("two points at one position") << QList<QPointF>{{5, 3}, {5, 7}} << 5 << 50 << -1;
    QTest::newRow("a value that is no number")
        << QList<QPointF>{{0, 0}, {1, notANumber}, {2, 2}, {9, 9}} << 4 << 44 << -1;
    QTest::newRow("infinite value") << QList<QPointF>{{0, 0}, {1, inf}, {9, 9}} << 4 << 44 << -1;
    // The span 1e308 − (−1e308) exceeds the largest double, so only the marker column is checked.
    QTest::newRow("widest values") << QList<QPointF>{{0, -1e308}, {9, 1e308}} << 4 << 44 << -1;
    // Position 2e9 is far past 9; the whole picture must then hold no marker pixel.
    QTest::newRow("position far off") << squares().points << 2000000000 << -1 << -1;
}

void TestCrossSView::degenerate()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(int, position);
    QFETCH(int, markerColumn);
    QFETCH(int, lineRow);

    Spectrum s;
    for (const QPointF& p : points)
        s.append(p.x(), p.y());
    m_view->setProfile(s);
    m_view->setPosition(position);
    const QImage img = grab();
    if (markerColumn >= 0)
        QCOMPARE(countInColumn(img, markerColumn, 0, 49, marker), 50);
    else
        QCOMPARE(countColor(img, marker), 0);
    // More than 90 of 100 black pixels in the row show a line across, with room for ends that miss
    // it.
    if (lineRow >= 0)
        QVERIFY(countInRow(img, lineRow, 0, 99, black) > 90);
}

void TestCrossSView::wheelDoesNothing()
{
    m_view->setProfile(squares());
    m_view->setPosition(4);
    // Shown so the move and wheel events are delivered as a user's would be; with wheelZoom and
    // panEnabled off the picture must come out pixel for pixel the same.
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    const QImage before = grab();
    moveMouse(m_view, QPoint(50, 25));
    sendWheel(m_view, QPoint(50, 25), 120);
    sendWheel(m_view, QPoint(50, 25), -360);
    QCOMPARE(grab(), before);
}

QTEST_MAIN(TestCrossSView)
#include "tst_crosssview.moc"

/*
 * Table-driven QtTest cases for the view window functions, where a view window is the rectangle of
 * image coordinates mapped across the whole widget. The rows check fitting a window to a widget,
 * zooming about the cursor and panning by a drag. They also check mapping points both ways,
 * building a window from a dragged area and clamping to ViewLimits. The last rows cover finding
 * the part of the image to draw and the pixels a window covers. Results that may be absent are
 * std::optional<QRectF> and are compared with COMPARE_WINDOW, which allows a relative rounding
 * error of 1e-9 per coordinate.
 */
#include "render/viewwindow.h"

#include <QtTest>

#include <cmath>
#include <limits>

// Registers the optional rectangle so it can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(std::optional<QRectF>)

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// Stands for an expected absent window in the rows.
const std::optional<QRectF> none;

// Within a rounding error of each coordinate.
bool near(const QRectF& a, const QRectF& b)
{
    // The tolerance is 1e-9 of the expected value but never below 1e-9 absolute, so coordinates at
    // or near zero are not held to a relative bound they cannot meet.
    const auto eq = [](double x, double y) { return std::abs(x - y) <= 1e-9 * std::max(1.0, std::abs(y)); };
    return eq(a.x(), b.x()) && eq(a.y(), b.y()) && eq(a.width(), b.width()) && eq(a.height(), b.height());
}

QByteArray text(const std::optional<QRectF>& r)
{
    if (!r)
        return "none";
    return QByteArray::number(r->x(), 'g', 12) + ", " + QByteArray::number(r->y(), 'g', 12) + ", "
        + QByteArray::number(r->width(), 'g', 12) + ", " + QByteArray::number(r->height(), 'g', 12);
}

// The do/while makes the macro one statement after an if. Both arguments are copied into optionals
// once, so a plain QRectF expected value compares as a present window. Presence must match, and
// present windows must be near.
#define COMPARE_WINDOW(actual, expected)                                                                           \
    do {                                                                                                           \
        const std::optional<QRectF> a_ = (actual);                                                                 \
        const std::optional<QRectF> e_ = (expected);                                                               \
        if (a_.has_value() != e_.has_value() || (a_ && !near(*a_, *e_)))                                           \
            QFAIL(("window " + text(a_) + ", expected " + text(e_)).constData());                                  \
    } while (false)

} // namespace

class TestViewWindow : public QObject
{
    Q_OBJECT

private slots:
    void fitted_data();
    void fitted();
    void zoomed_data();
    void zoomed();
    void zoomStopsAtTheLimits();
    void panned_data();
    void panned();
    void mapping_data();
    void mapping();
    void fromArea_data();
    void fromArea();
    void usable_data();
    void usable();
    void visiblePart_data();
    void visiblePart();
    void pixelRect_data();
    void pixelRect();
};

void TestViewWindow::fitted_data()
{
    QTest::addColumn<QSizeF>("widget");
    QTest::addColumn<QSizeF>("image");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<std::optional<QRectF>>("view");

    // The 400 px widget shows 200 image units across, 2 px per unit, so the window is 200 units
    // tall and is centred on the 100-unit image: y = (100 - 200) / 2 = -50.
    QTest::newRow("wide image, bands above and below") << QSizeF(400, 400) << QSizeF(200, 100) << false
                                                       << std::optional(QRectF(0, -50, 200, 200));
    // Filling scales by the other side: 100 units fill 400 px, and the 100-unit-wide window is
    // centred on the 200-unit image at x = 50.
    QTest::newRow("wide image filling") << QSizeF(400, 400) << QSizeF(200, 100) << true
                                        << std::optional(QRectF(50, 0, 100, 100));
    // 500 / 300 > 500 / 400 only in floating point (integer division gives 1 and 1).
    QTest::newRow("tall image, bands left and right") << QSizeF(500, 500) << QSizeF(300, 400) << false
                                                      << std::optional(QRectF(-50, 0, 400, 400));
    // The 300-unit square is centred on the 400-unit height: y = (400 - 300) / 2 = 50.
    QTest::newRow("tall image filling") << QSizeF(500, 500) << QSizeF(300, 400) << true
                                        << std::optional(QRectF(0, 50, 300, 300));
    QTest::newRow("same aspect") << QSizeF(400, 300) << QSizeF(4, 3) << false << std::optional(QRectF(0, 0, 4, 3));
    // A zero side of the widget or of the image gives no window.
    QTest::newRow("no widget width") << QSizeF(0, 400) << QSizeF(200, 100) << false << none;
    QTest::newRow("no widget height") << QSizeF(400, 0) << QSizeF(200, 100) << true << none;
    QTest::newRow("no image") << QSizeF(400, 400) << QSizeF(0, 100) << false << none;
    // A 600 x 300 widget shows the 1 x 1 image 2 units wide, centred at x = -0.5.
    QTest::newRow("one pixel") << QSizeF(600, 300) << QSizeF(1, 1) << false << std::optional(QRectF(-0.5, 0, 2, 1));
}

void TestViewWindow::fitted()
{
    QFETCH(QSizeF, widget);
    QFETCH(QSizeF, image);
    QFETCH(bool, fill);
    QFETCH(std::optional<QRectF>, view);
    COMPARE_WINDOW(fittedViewWindow(widget, image, fill), view);
}

void TestViewWindow::zoomed_data()
{
    QTest::addColumn<QRectF>("view");
    QTest::addColumn<QPointF>("cursor");
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("bands");
    QTest::addColumn<QRectF>("expected");

    // The rows using v map it onto a 500 x 500 widget, 5 px per unit. d is what one zoom in by 1 /
    // 1.1 takes off a side.
    const QRectF v(0, 0, 100, 100);
    const double in = 1 / 1.1;
    const double d = 100 - 100 * in; // 9.0909...
    // The cursor at 250 px is image point 50, which stays put: x = 50 - 50 / 1.1 = d / 2.
    QTest::newRow("centre in") << v << QPointF(250, 250) << in << true << QRectF(d / 2, d / 2, 100 * in, 100 * in);
    QTest::newRow("centre out") << v << QPointF(250, 250) << 1.1 << true << QRectF(-5, -5, 110, 110);
    // With bands on, a cursor near the left or right edge zooms y only, near the top x only, and
    // in a corner y only. So x keeps 0 and width 100 here.
    QTest::newRow("left band: y only") << v << QPointF(30, 250) << in << true << QRectF(0, d / 2, 100, 100 * in);
    // Cursor y 100 px is image y 20, so y = 20 - 20 / 1.1 = d / 5.
    QTest::newRow("right band: y only") << v << QPointF(460, 100) << in << true
                                        << QRectF(0, d / 5, 100, 100 * in);
    QTest::newRow("top band: x only") << v << QPointF(250, 20) << in << true << QRectF(d / 2, 0, 100 * in, 100);
    // Cursor (10, 10) is image (2, 2): y = 2 - 2 / 1.1 = d / 50.
    QTest::newRow("corner: y only") << v << QPointF(10, 10) << in << true << QRectF(0, d / 50, 100, 100 * in);
    // With bands off the same cursor zooms both axes. Image x 6 gives x = 6 * (1 - 1 / 1.1) = d *
    // 30 / 500.
    QTest::newRow("no bands") << v << QPointF(30, 250) << in << false
                              << QRectF(d * 30 / 500, d / 2, 100 * in, 100 * in);
    // Cursor (100, 400) is image (-20 + 0.2 * 40, 10 + 0.8 * 80) = (-12, 74). Halving the size
    // gives x = -12 - 0.2 * 20 = -16 and y = 74 - 0.8 * 40 = 42.
    QTest::newRow("point under the cursor stays")
        << QRectF(-20, 10, 40, 80) << QPointF(100, 400) << 0.5 << true << QRectF(-16, 42, 20, 40);
    // An empty window, a NaN factor or a zero factor leaves the window as given.
    QTest::newRow("no size: unchanged") << QRectF() << QPointF(250, 250) << in << true << QRectF();
    QTest::newRow("factor not a number: unchanged") << v << QPointF(250, 250) << notANumber << true << v;
    QTest::newRow("factor 0: unchanged") << v << QPointF(250, 250) << 0.0 << true << v;
}

void TestViewWindow::zoomed()
{
    QFETCH(QRectF, view);
    QFETCH(QPointF, cursor);
    QFETCH(double, factor);
    QFETCH(bool, bands);
    QFETCH(QRectF, expected);
    COMPARE_WINDOW(zoomedViewWindow(view, QSizeF(500, 500), cursor, factor, bands), expected);
}

void TestViewWindow::zoomStopsAtTheLimits()
{
    // 5000 steps of 1 / 1.1 from 2048 units would shrink far below ViewLimits::minSize, so width
    // and height must settle exactly on it.
    QRectF v(0, 0, 2048, 2048);
    const QSizeF widget(600, 600);
    for (int i = 0; i < 5000; ++i)
        v = zoomedViewWindow(v, widget, QPointF(123, 456), 1 / 1.1, false);
    QCOMPARE(v.width(), ViewLimits::minSize);
    QCOMPARE(v.height(), ViewLimits::minSize);
    QVERIFY(isUsableViewWindow(v));

    // Zooming out must stop at ViewLimits::maxSize and still leave a non-empty pixel rectangle.
    for (int i = 0; i < 5000; ++i)
        v = zoomedViewWindow(v, widget, QPointF(0, 0), 1.1, false);
    QCOMPARE(v.width(), ViewLimits::maxSize);
    QVERIFY(isUsableViewWindow(v));
    QVERIFY(!viewPixelRect(v).isEmpty());

    // Zooming out about the right edge pushes the origin to its bound.
    v = QRectF(-1e7, 0, 1e7, 10);
    // Widget x 600 is the window's right edge, image x 0. Each step therefore moves the left edge
    // further negative until it stops at -ViewLimits::maxSize.
    for (int i = 0; i < 100; ++i)
        v = zoomedViewWindow(v, widget, QPointF(600, 0), 1.1, false);
    QVERIFY(isUsableViewWindow(v));
    QCOMPARE(v.x(), -ViewLimits::maxSize);
}

void TestViewWindow::panned_data()
{
    QTest::addColumn<QRectF>("view");
    QTest::addColumn<QSizeF>("widget");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QRectF>("expected");

    // At 5 px per unit both ways, a drag of (50, 25) px moves the window back by (10, 5) units, so
    // the image follows the mouse.
    QTest::newRow("image follows the mouse") << QRectF(10, 20, 100, 50) << QSizeF(500, 250) << QPointF(100, 100)
                                             << QPointF(150, 125) << QRectF(0, 15, 100, 50);
    QTest::newRow("back the other way") << QRectF(10, 20, 100, 50) << QSizeF(500, 250) << QPointF(150, 125)
                                        << QPointF(100, 100) << QRectF(20, 25, 100, 50);
    QTest::newRow("no widget: unchanged") << QRectF(10, 20, 100, 50) << QSizeF(0, 0) << QPointF(150, 125)
                                          << QPointF(100, 100) << QRectF(10, 20, 100, 50);
    // A drag of -500 px would move x by +100 units to maxSize + 90; the origin is held at maxSize.
    QTest::newRow("stops at the bound") << QRectF(ViewLimits::maxSize - 10, 0, 100, 50) << QSizeF(500, 250)
                                        << QPointF(500, 0) << QPointF(0, 0)
                                        << QRectF(ViewLimits::maxSize, 0, 100, 50);
}

void TestViewWindow::panned()
{
    QFETCH(QRectF, view);
    QFETCH(QSizeF, widget);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(QRectF, expected);
    COMPARE_WINDOW(pannedViewWindow(view, widget, from, to), expected);
}

void TestViewWindow::mapping_data()
{
    QTest::addColumn<QRectF>("view");
    QTest::addColumn<QSizeF>("widget");
    QTest::addColumn<QPointF>("screen");
    QTest::addColumn<QPointF>("image");

    // At 2 px per unit, image y 0 lies at widget y 100.
    const QRectF letterbox(0, -50, 200, 200);
    QTest::newRow("origin") << letterbox << QSizeF(400, 400) << QPointF(0, 0) << QPointF(0, -50);
    QTest::newRow("image corner") << letterbox << QSizeF(400, 400) << QPointF(0, 100) << QPointF(0, 0);
    QTest::newRow("middle") << letterbox << QSizeF(400, 400) << QPointF(200, 200) << QPointF(100, 50);
    // 400 px span 2 units and 300 px span 1: (4.5 + 300 / 200, 10.25 + 150 / 300) = (6, 10.75).
    QTest::newRow("zoomed, fractional origin") << QRectF(4.5, 10.25, 2, 1) << QSizeF(400, 300)
                                               << QPointF(300, 150) << QPointF(6, 10.75);
    // Points outside the widget map linearly too. Both directions are checked, so every row must
    // be an exact round trip.
    QTest::newRow("outside the widget") << letterbox << QSizeF(400, 400) << QPointF(-40, 440) << QPointF(-20, 170);
}

void TestViewWindow::mapping()
{
    QFETCH(QRectF, view);
    QFETCH(QSizeF, widget);
    QFETCH(QPointF, screen);
    QFETCH(QPointF, image);
    QCOMPARE(viewToImage(view, widget, screen), image);
    QCOMPARE(imageToView(view, widget, image), screen);
}

void TestViewWindow::fromArea_data()
{
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<std::optional<QRectF>>("view");

    QTest::newRow("in order") << QRectF(1, 2, 30, 40) << std::optional(QRectF(1, 2, 30, 40));
    // A negative width or height is normalised: x 10 with width -5 becomes x 5 with width 5.
    QTest::newRow("reversed") << QRectF(10, 10, -5, -4) << std::optional(QRectF(5, 6, 5, 4));
    QTest::newRow("reversed in x only") << QRectF(10, 10, -5, 4) << std::optional(QRectF(5, 10, 5, 4));
    // A zero, NaN or infinite extent gives no window.
    QTest::newRow("zero width") << QRectF(3, 3, 0, 6) << none;
    QTest::newRow("zero height") << QRectF(3, 3, 6, 0) << none;
    QTest::newRow("not a number") << QRectF(notANumber, 3, 6, 6) << none;
    QTest::newRow("infinite") << QRectF(0, 0, inf, 6) << none;
    const double m = ViewLimits::minSize;
    // An area smaller than ViewLimits::minSize is grown to minSize each way about its centre. The
    // centre here is 1e-9 off (10, 20), which near tolerates.
    QTest::newRow("tiny: grown about its centre")
        << QRectF(10, 20, 1e-9, -1e-9) << std::optional(QRectF(10 - m / 2, 20 - m / 2, m, m));
}

void TestViewWindow::fromArea()
{
    QFETCH(QRectF, area);
    QFETCH(std::optional<QRectF>, view);
    COMPARE_WINDOW(viewWindowFromArea(area), view);
}

void TestViewWindow::usable_data()
{
    QTest::addColumn<QRectF>("view");
    QTest::addColumn<std::optional<QRectF>>("usable");

    const double big = ViewLimits::maxSize;
    // Origins and sizes beyond ViewLimits::maxSize come back clamped to ±maxSize. A window with no
    // size or a negative size gives no window.
    QTest::newRow("ordinary") << QRectF(-5, -5, 10, 10) << std::optional(QRectF(-5, -5, 10, 10));
    QTest::newRow("no size") << QRectF() << none;
    QTest::newRow("negative size") << QRectF(0, 0, -1, 5) << none;
    QTest::newRow("huge size") << QRectF(0, 0, 1e30, 10) << std::optional(QRectF(big, 0, big, 10));
    QTest::newRow("far origin") << QRectF(-1e300, 1e300, 10, 10) << std::optional(QRectF(-big, big, 10, 10));
    // 1.7e308 + 1.7e308 would overflow to infinity, yet the row expects clamped finite values.
    QTest::newRow("largest doubles") << QRectF(1.7e308, 0, 1.7e308, 1) << std::optional(QRectF(big, 0, big, 1));
}

void TestViewWindow::usable()
{
    QFETCH(QRectF, view);
    QFETCH(std::optional<QRectF>, usable);
    const std::optional<QRectF> made = usableViewWindow(view);
    COMPARE_WINDOW(made, usable);
    // Whatever usableViewWindow returns must itself pass isUsableViewWindow.
    if (made)
        QVERIFY(isUsableViewWindow(*made));
}

void TestViewWindow::visiblePart_data()
{
    QTest::addColumn<QRectF>("view");
    QTest::addColumn<QSizeF>("widget");
    QTest::addColumn<QSizeF>("image");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QRectF>("source");
    QTest::addColumn<QRectF>("target");

    // Source is in image units and target in widget pixels. At 2 px per unit, image y 0 lands at
    // widget y 100 and the 200 x 100 image fills 400 x 200.
    QTest::newRow("letterbox") << QRectF(0, -50, 200, 200) << QSizeF(400, 400) << QSizeF(200, 100) << true
                               << QRectF(0, 0, 200, 100) << QRectF(0, 100, 400, 200);
    // At 10 px per unit, the image starts 10 units in, at 100 px, and is 200 px wide.
    QTest::newRow("view around the image") << QRectF(-10, -10, 30, 30) << QSizeF(300, 300) << QSizeF(20, 20)
                                           << true << QRectF(0, 0, 20, 20) << QRectF(100, 100, 200, 200);
    QTest::newRow("zoomed inside") << QRectF(512, 256, 100, 50) << QSizeF(400, 400) << QSizeF(2048, 2048) << true
                                   << QRectF(512, 256, 100, 50) << QRectF(0, 0, 400, 400);
    // The window runs to x 5 but the image ends at 4, so the source is cut to width 3 and the
    // target to 300 px. y 0.5 to 2.5 lies within the image's height of 3.
    QTest::newRow("across the right edge") << QRectF(1, 0.5, 4, 2) << QSizeF(400, 200) << QSizeF(4, 3) << true
                                           << QRectF(1, 0.5, 3, 2) << QRectF(0, 0, 300, 200);
    QTest::newRow("beside the image") << QRectF(300, 300, 10, 10) << QSizeF(400, 400) << QSizeF(200, 100) << false
                                      << QRectF() << QRectF();
    // A window starting exactly at the image's right edge shares no area with it, so nothing is
    // drawn.
    QTest::newRow("touching the image") << QRectF(200, 0, 10, 10) << QSizeF(400, 400) << QSizeF(200, 100)
                                        << false << QRectF() << QRectF();
    QTest::newRow("no widget") << QRectF(0, 0, 10, 10) << QSizeF(0, 400) << QSizeF(200, 100) << false << QRectF()
                               << QRectF();
    QTest::newRow("no view yet") << QRectF() << QSizeF(400, 400) << QSizeF(200, 100) << false << QRectF()
                                 << QRectF();
}

void TestViewWindow::visiblePart()
{
    QFETCH(QRectF, view);
    QFETCH(QSizeF, widget);
    QFETCH(QSizeF, image);
    QFETCH(bool, visible);
    QFETCH(QRectF, source);
    QFETCH(QRectF, target);
    // The leading :: reaches the free function, which the slot of the same name hides inside the
    // class.
    const std::optional<ViewDrawRects> part = ::visiblePart(view, widget, image);
    QCOMPARE(part.has_value(), visible);
    if (part) {
        COMPARE_WINDOW(part->source, source);
        COMPARE_WINDOW(part->target, target);
    }
}

void TestViewWindow::pixelRect_data()
{
    QTest::addColumn<QRectF>("view");
    QTest::addColumn<QRect>("pixels");

    // A window of whole pixels holds just them: none past its far edge.
    QTest::newRow("a 256 x 256 image") << QRectF(0, 0, 256, 256) << QRect(0, 0, 256, 256);
    QTest::newRow("around a 20 x 20 image") << QRectF(-10, -10, 30, 30) << QRect(-10, -10, 30, 30);
    // The pixels run from the floor of the window's start to the ceiling of its end. x 0.5 to 2.7
    // covers pixels 0 to 2, and y 0.7 to 3.6 covers 0 to 3.
    QTest::newRow("fractional") << QRectF(0.5, 0.7, 2.2, 2.9) << QRect(0, 0, 3, 4);
    // Pixels partly shown count at both ends, below zero too.
    QTest::newRow("partly shown ends") << QRectF(-0.5, -1.5, 3, 3) << QRect(-1, -2, 4, 4);
    // A window inside one pixel still yields that pixel.
    QTest::newRow("smaller than a pixel") << QRectF(2.25, 3.25, 0.5, 0.5) << QRect(2, 3, 1, 1);
    QTest::newRow("no view") << QRectF() << QRect();
}

void TestViewWindow::pixelRect()
{
    QFETCH(QRectF, view);
    QFETCH(QRect, pixels);
    QCOMPARE(viewPixelRect(view), pixels);
}

QTEST_APPLESS_MAIN(TestViewWindow)
#include "tst_viewwindow.moc"

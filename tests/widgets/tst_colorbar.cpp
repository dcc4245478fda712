/*
 * Drives a ColorBar of barWidth by barHeight through its ramp, labels, marker drags and colour
 * lookups, checking pixels of its grabbed picture and bar image against values worked out for a
 * 600-row bar. Each test gets a fresh shown bar from init and loses it in cleanup. A mouse y
 * becomes the fraction (600 − y) / 600, so y 300 is 0.5. The drags check which marker a press
 * picks and what cBarUpdating and cBarUpdated report, and the last test follows the global
 * currentColorBar pointer through the deletion of the bar.
 */
#include "widgets/colorbar.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The colour of a marker line in the picture.
const QColor markerColor(0, 192, 255);

// The ramp and the marker lines are uniform across a row: a row with more than
// one colour holds label ink.
bool hasLabelInk(const QImage& img, int fromRow, int toRow)
{
    // Column 0 gives each row its reference colour; rows fromRow through toRow are checked, and
    // the first differing pixel answers.
    for (int y = fromRow; y <= toRow; ++y)
        for (int x = 1; x < img.width(); ++x)
            if (img.pixel(x, y) != img.pixel(0, y))
                return true;
    return false;
}

} // namespace

class TestColorBar : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsFullGray();
    void rampShowsTheWindow_data();
    void rampShowsTheWindow();
    void labelsShowTheDisplayRange();
    void sameRangeLeavesTheBarAlone();
    void rampFollowsAResize();
    void dragMovesTheNearerMarker();
    void pressHalfWayMovesNothing();
    void equalMarkersPullApart_data();
    void equalMarkersPullApart();
    void movesWithoutButtonAreIgnored();
    void everyReleaseReportsUpdated();
    void collapsedBarDividesByNothing();
    void coloursThroughItsWindow();
    void colorOfH();
    void refusesUnknownMode();
    void currentColorWindowFallsBackToDefault();

private:
    ColorBar* m_bar = nullptr;
};

void TestColorBar::init()
{
    m_bar = new ColorBar;
    m_bar->resize(ColorBar::barWidth, ColorBar::barHeight);
    m_bar->show();
    // Waiting for exposure lets grab and the QTest mouse events reach a laid-out, visible bar.
    QVERIFY(QTest::qWaitForWindowExposed(m_bar));
}

void TestColorBar::cleanup()
{
    // After currentColorWindowFallsBackToDefault has deleted the bar itself, m_bar is null here
    // and the delete does nothing.
    delete m_bar;
    m_bar = nullptr;
}

void TestColorBar::startsFullGray()
{
    QCOMPARE(m_bar->colorMode(), GrayMode);
    QCOMPARE(m_bar->lowMarker(), 0.0);
    QCOMPARE(m_bar->highMarker(), 1.0);
    QCOMPARE(m_bar->displayMin(), 0.0);
    QCOMPARE(m_bar->displayMax(), 1.0);
    QVERIFY(!m_bar->isDragging());

    const QImage img = m_bar->grab().toImage();
    // Black at the bottom, the high marker's line on the top row.
    QCOMPARE(img.pixelColor(0, 599), QColor(0, 0, 0));
    QCOMPARE(img.pixelColor(10, 0), markerColor);
    // 399 / 600 × 255 = 169.6, rounded to 170.
    QCOMPARE(img.pixelColor(5, 200), QColor(170, 170, 170)); // fraction 399 / 600
}

void TestColorBar::rampShowsTheWindow_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QColor>("bottom");
    QTest::addColumn<QColor>("middle");
    QTest::addColumn<QColor>("top");

    QTest::newRow("gray") << GrayMode << QColor(0, 0, 0) << QColor(128, 128, 128)
                          << QColor(255, 255, 255);
    QTest::newRow("heat") << HeatMode << QColor(0, 0, 0) << QColor(255, 128, 0)
                          << QColor(255, 255, 255);
}

void TestColorBar::rampShowsTheWindow()
{
    QFETCH(int, mode);
    QFETCH(QColor, bottom);
    QFETCH(QColor, middle);
    QFETCH(QColor, top);

    m_bar->setColorMode(mode);
    m_bar->setMarkers(0.25, 0.75);
    const QImage img = m_bar->grab().toImage();

    // Flat below the low marker and above the high one, the table in between.
    QCOMPARE(img.pixelColor(3, 460), bottom); // fraction 139 / 600
    // Between the markers 0.25 and 0.75 the table runs over half the height: fraction 0.5 is (0.5
    // − 0.25) / 0.5 = half way through the table, grey 128 or the heat table's orange.
    QCOMPARE(img.pixelColor(3, 299), middle); // fraction 300 / 600
    QCOMPARE(img.pixelColor(3, 140), top);    // fraction 459 / 600
    // 0.75 of 600 rows up from the bottom is row 150, and 0.25 is row 450; there the marker lines
    // cover the ramp.
    QCOMPARE(img.pixelColor(3, 150), markerColor);
    QCOMPARE(img.pixelColor(3, 450), markerColor);
}

void TestColorBar::labelsShowTheDisplayRange()
{
    // Rows 2..98 and 502..598 hold the top and bottom labels; rows 100..500 are ramp only and must
    // be uniform across each row.
    QVERIFY(hasLabelInk(m_bar->barImage(), 2, 98));
    QVERIFY(hasLabelInk(m_bar->barImage(), 502, 598));
    QVERIFY(!hasLabelInk(m_bar->barImage(), 100, 500));

    // Only the top label strip is compared; the new maximum 43210.5 must change its ink.
    const QImage before = m_bar->barImage().copy(0, 0, 20, 100);
    m_bar->setDisplayRange(-12.5, 43210.5);
    QCOMPARE(m_bar->displayMax(), 43210.5);
    QVERIFY(m_bar->barImage().copy(0, 0, 20, 100) != before);
}

void TestColorBar::sameRangeLeavesTheBarAlone()
{
    m_bar->setDisplayRange(3, 700);
    // cacheKey changes whenever the image is redrawn or detached, so an equal key shows the
    // repeated call drew nothing.
    const qint64 drawn = m_bar->barImage().cacheKey();
    // As the image view does on every paint.
    m_bar->setDisplayRange(3, 700);
    QCOMPARE(m_bar->barImage().cacheKey(), drawn);
    m_bar->setDisplayRange(3, 701);
    QVERIFY(m_bar->barImage().cacheKey() != drawn);
}

void TestColorBar::rampFollowsAResize()
{
    // At half the height picture row 200 shows widget height 199 of 300.
    m_bar->resize(ColorBar::barWidth, ColorBar::barHeight / 2);
    // 199 / 300 × 255 = 169.15, rounded to 169, one below the full-height value.
    QCOMPARE(m_bar->barImage().pixelColor(5, 200), QColor(169, 169, 169));
}

void TestColorBar::dragMovesTheNearerMarker()
{
    QSignalSpy updating(m_bar, &ColorBar::cBarUpdating);
    QSignalSpy updated(m_bar, &ColorBar::cBarUpdated);

    // A press at y 590 lies nearer the low marker at the bottom than the high one at the top, so
    // the low marker is picked; each move emits cBarUpdating, and y 300 gives (600 − 300) / 600 =
    // 0.5.
    QTest::mousePress(m_bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, 590));
    QVERIFY(m_bar->isDragging());
    QTest::mouseMove(m_bar, QPoint(10, 400));
    QTest::mouseMove(m_bar, QPoint(10, 300));
    QCOMPARE(updating.count(), 2);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(m_bar->lowMarker(), 0.5);
    QCOMPARE(m_bar->highMarker(), 1.0);
    // The value under the dragged marker is shown mid-bar while dragging.
    QVERIFY(hasLabelInk(m_bar->barImage(), 253, 347));

    // The release ends the drag with exactly one cBarUpdated and clears the mid-bar label.
    QTest::mouseRelease(m_bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, 300));
    QCOMPARE(updated.count(), 1);
    QVERIFY(!m_bar->isDragging());
    QVERIFY(!hasLabelInk(m_bar->barImage(), 100, 500));

    // Dragging past the top end is not clamped.
    QTest::mousePress(m_bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    // The press at y 20 picks the high marker; y −60 gives (600 + 60) / 600 = 1.1.
    QTest::mouseMove(m_bar, QPoint(10, -60));
    QTest::mouseRelease(m_bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, -60));
    QCOMPARE(m_bar->highMarker(), 1.1);
    QCOMPARE(m_bar->lowMarker(), 0.5);
}

void TestColorBar::pressHalfWayMovesNothing()
{
    QSignalSpy updating(m_bar, &ColorBar::cBarUpdating);
    // Y 300 is 0.5, equally far from markers 0 and 1, so no marker is picked; the moves still emit
    // cBarUpdating but shift nothing.
    QTest::mousePress(m_bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, 300));
    QVERIFY(!m_bar->isDragging());
    QTest::mouseMove(m_bar, QPoint(10, 100));
    QTest::mouseMove(m_bar, QPoint(10, 500));
    QCOMPARE(updating.count(), 2);
    QCOMPARE(m_bar->lowMarker(), 0.0);
    QCOMPARE(m_bar->highMarker(), 1.0);
}

void TestColorBar::equalMarkersPullApart_data()
{
    QTest::addColumn<int>("pressY");
    QTest::addColumn<int>("moveY");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");

    // Press 200 is fraction 0.67, above the joined markers at 0.5, and move 120 gives 0.8; press
    // 400 is 0.33 and move 480 gives 0.2; a press right on them at 300 picks the high one.
    QTest::newRow("press above pulls high up") << 200 << 120 << 0.5 << 0.8;
    QTest::newRow("press below pulls low down") << 400 << 480 << 0.2 << 0.5;
    QTest::newRow("press on them pulls high") << 300 << 120 << 0.5 << 0.8;
}

void TestColorBar::equalMarkersPullApart()
{
    QFETCH(int, pressY);
    QFETCH(int, moveY);
    QFETCH(double, low);
    QFETCH(double, high);

    // Drag the low marker onto the high one first, as a user would.
    m_bar->setMarkers(0.2, 0.5);
    // Press 480 is fraction 0.2, the low marker; move 300 puts it at 0.5, on the high marker.
    QTest::mousePress(m_bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, 480));
    QTest::mouseMove(m_bar, QPoint(10, 300));
    QTest::mouseRelease(m_bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, 300));
    QCOMPARE(m_bar->lowMarker(), m_bar->highMarker());

    QTest::mousePress(m_bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, pressY));
    QVERIFY(m_bar->isDragging());
    QTest::mouseMove(m_bar, QPoint(10, moveY));
    QTest::mouseRelease(m_bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, moveY));
    QCOMPARE(m_bar->lowMarker(), low);
    QCOMPARE(m_bar->highMarker(), high);
}

void TestColorBar::movesWithoutButtonAreIgnored()
{
    QSignalSpy updating(m_bar, &ColorBar::cBarUpdating);
    QTest::mouseMove(m_bar, QPoint(10, 590));
    QTest::mouseMove(m_bar, QPoint(10, 300));
    QCOMPARE(updating.count(), 0);
    QCOMPARE(m_bar->lowMarker(), 0.0);
}

void TestColorBar::everyReleaseReportsUpdated()
{
    QSignalSpy updated(m_bar, &ColorBar::cBarUpdated);
    // Neither click moves between press and release, yet each release reports cBarUpdated, the
    // right button's included.
    QTest::mouseClick(m_bar, Qt::RightButton, Qt::NoModifier, QPoint(10, 300));
    QTest::mouseClick(m_bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(updated.count(), 2);
    // A click on a marker without a move leaves it where it was.
    QCOMPARE(m_bar->highMarker(), 1.0);
}

void TestColorBar::collapsedBarDividesByNothing()
{
    // A local bar, never shown, resized to zero height so that any division by the height would be
    // by zero.
    ColorBar bar;
    bar.resize(20, 0);
    QCOMPARE(bar.height(), 0);
    bar.paintCBar();
    // The ramp then shows the fraction of each picture row.
    QCOMPARE(bar.barImage().pixelColor(0, 299), QColor(128, 128, 128));
    // At zero height colorOfH gives black for heights 0 and 50 alike.
    QCOMPARE(bar.colorOfH(0), QColor(0, 0, 0));
    QCOMPARE(bar.colorOfH(50), QColor(0, 0, 0));

    // Events go straight to the bar as it is not shown; the press at y 0 picks no marker, and the
    // move then changes neither.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 0), QPointF(5, 0), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &press);
    QVERIFY(!bar.isDragging());
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 0), QPointF(5, 0), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&bar, &move);
    QCOMPARE(bar.lowMarker(), 0.0);
    QCOMPARE(bar.highMarker(), 1.0);
    // grab paints the collapsed bar once more; the test needs only that it returns.
    bar.grab();
}

void TestColorBar::coloursThroughItsWindow()
{
    m_bar->setMarkers(0.25, 0.75);
    uchar buf[3] = {};
    // In grey mode putColorOfV writes one byte and returns the pointer just past it; 0.5 is half
    // way through the window 0.25..0.75, 127.5 rounded to 128.
    QCOMPARE(m_bar->putColorOfV(0.5, buf), buf + 1);
    QCOMPARE(buf[0], uchar(128));
    // 0.8 lies above the high marker and gets the top of the table; a NaN value gets black.
    QCOMPARE(m_bar->colorOfV(0.8), QColor(255, 255, 255));
    QCOMPARE(m_bar->colorOfV(std::numeric_limits<double>::quiet_NaN()), QColor(0, 0, 0));

    m_bar->setColorMode(HeatMode);
    // The heat table writes three bytes, so the return is buf + 3.
    QCOMPARE(m_bar->putColorOfV(0.5, buf), buf + 3);
    QCOMPARE(QColor(buf[0], buf[1], buf[2]), QColor(255, 128, 0));
    QCOMPARE(m_bar->colorOfV(0.1), QColor(0, 0, 0));
}

void TestColorBar::colorOfH()
{
    // Heights are widget heights of 600: 300 is half way, while −10 and 700 lie outside and get
    // the two ends of the table.
    QCOMPARE(m_bar->colorOfH(300), QColor(128, 128, 128));
    QCOMPARE(m_bar->colorOfH(-10), QColor(0, 0, 0));
    QCOMPARE(m_bar->colorOfH(700), QColor(255, 255, 255));
}

void TestColorBar::refusesUnknownMode()
{
    // A QImage format constant is no colour mode, and the bar keeps GrayMode.
    m_bar->setColorMode(QImage::Format_ARGB32);
    QCOMPARE(m_bar->colorMode(), GrayMode);
}

void TestColorBar::currentColorWindowFallsBackToDefault()
{
    // Without a registered bar, currentColorWindow gives grey over 0..1.
    QVERIFY(currentColorBar == nullptr);
    QCOMPARE(currentColorWindow(), (ColorWindow{GrayMode, 0, 1}));

    m_bar->setColorMode(HeatMode);
    m_bar->setMarkers(0.1, 0.4);
    // The test sets the global pointer by hand; while it names this bar, currentColorWindow
    // reports the bar's mode and markers.
    currentColorBar = m_bar;
    QCOMPARE(currentColorWindow(), (ColorWindow{HeatMode, 0.1, 0.4}));

    // A bar that goes away takes the global pointer with it.
    delete m_bar;
    m_bar = nullptr;
    QVERIFY(currentColorBar == nullptr);
    QCOMPARE(currentColorWindow(), (ColorWindow{GrayMode, 0, 1}));
}

QTEST_MAIN(TestColorBar)
#include "tst_colorbar.moc"

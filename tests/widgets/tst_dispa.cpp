/*
 * Checks DispA, a canvas that turns mouse and wheel events into its mouse record, its signals and
 * repaints, and that paints white before emitting drawImage1 and then drawImage2. Each test gets a
 * shown 200 × 100 canvas, and paintsAfter counts repaints as drawImage1 emissions around an
 * action. MouseC::buttonCode gives the code a gesture is known by, and the mapper coord links
 * screen and real positions for setRealMousePos.
 */
#include "canvastesting.h"
#include "widgets/dispa.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

class TestDispA : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buttonCode_data();
    void buttonCode();
    void startsWithDefaultState();
    void moveRecordsAndRepaints();
    void altMoveChangesNothing();
    void pressAndReleaseRecordWithoutRepaint();
    void fractionalPositionsTruncate();
    void doubleClickIsNoPress();
    void wheel_data();
    void wheel();
    void paintsWhiteThenEmitsInOrder();
    void screenMousePos();
    void realMousePosOutsideRange();
    void realMousePosWithEmptyRangeLeavesCursor();

private:
    int paintsAfter(const std::function<void()>& action);

    DispA* m_canvas = nullptr;
};

void TestDispA::init()
{
    m_canvas = new DispA;
    m_canvas->resize(200, 100);
    // Shown and exposed, so update() leads to real paints that paintsAfter can count.
    m_canvas->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_canvas));
}

void TestDispA::cleanup()
{
    delete m_canvas;
    m_canvas = nullptr;
}

int TestDispA::paintsAfter(const std::function<void()>& action)
{
    // Paints still pending from earlier steps are handled before the spy exists, so they are not
    // counted; the processEvents after the action lets posted repaints run.
    QCoreApplication::processEvents();
    QSignalSpy paints(m_canvas, &DispA::drawImage1);
    action();
    QCoreApplication::processEvents();
    return int(paints.count());
}

void TestDispA::buttonCode_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("code");

    // Each of the eight modifier sets has its own code 0..7, not a sum of bits: alt alone is 3 and
    // shift with ctrl is 4. Right adds 8; any other button, no button or both buttons at once give
    // 16 whatever the modifiers.
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    const int alt = Qt::AltModifier;
    const int left = Qt::LeftButton;
    const int right = Qt::RightButton;

    QTest::newRow("left") << left << 0 << 0;
    QTest::newRow("left shift") << left << shift << 1;
    QTest::newRow("left ctrl") << left << ctrl << 2;
    QTest::newRow("left alt") << left << alt << 3;
    QTest::newRow("left shift ctrl") << left << (shift | ctrl) << 4;
    QTest::newRow("left shift alt") << left << (shift | alt) << 5;
    QTest::newRow("left ctrl alt") << left << (ctrl | alt) << 6;
    QTest::newRow("left all") << left << (shift | ctrl | alt) << 7;
    QTest::newRow("right") << right << 0 << 8;
    QTest::newRow("right ctrl") << right << ctrl << 10;
    QTest::newRow("right shift alt") << right << (shift | alt) << 13;
    QTest::newRow("right all") << right << (shift | ctrl | alt) << 15;
    QTest::newRow("middle") << int(Qt::MiddleButton) << 0 << 16;
    QTest::newRow("middle ctrl") << int(Qt::MiddleButton) << ctrl << 16;
    QTest::newRow("no button") << int(Qt::NoButton) << shift << 16;
    QTest::newRow("left and right") << (left | right) << 0 << 16;
    // Keypad and meta bits are dropped, leaving shift alone, code 1.
    QTest::newRow("other bits ignored") << left << (shift | int(Qt::KeypadModifier) | int(Qt::MetaModifier))
                                        << 1;
}

void TestDispA::buttonCode()
{
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(int, code);
    QCOMPARE(MouseC::buttonCode(button, modifiers), code);
}

void TestDispA::startsWithDefaultState()
{
    // A canvas of its own, never shown, so the fixture's events and paints cannot touch its state.
    const DispA c;
    QVERIFY(c.wheelZoom);
    QVERIFY(c.panEnabled);
    QCOMPARE(c.frameShape(), QFrame::StyledPanel);
    QVERIFY(c.hasMouseTracking());
    QCOMPARE(c.mouse.pos, QPoint());
    QVERIFY(!c.mouse.pressed);
    QCOMPARE(c.zoomFactor, 0.0);
    QCOMPARE(c.coord.realX1(), 1.0);
}

void TestDispA::moveRecordsAndRepaints()
{
    QSignalSpy moved(m_canvas, &DispA::mouseMoved0);
    // Two moves may merge into one repaint, hence at least one.
    const int paints = paintsAfter([&] {
        QTest::mouseMove(m_canvas, QPoint(30, 40));
        QTest::mouseMove(m_canvas, QPoint(50, 60));
    });
    QCOMPARE(moved.count(), 2);
    QVERIFY(paints >= 1);
    QCOMPARE(m_canvas->mouse.pos, QPoint(50, 60));
    QCOMPARE(m_canvas->mouse.prevPos, QPoint(30, 40));
    QCOMPARE(m_canvas->mouse.button, int(Qt::NoButton));
}

void TestDispA::altMoveChangesNothing()
{
    moveMouse(m_canvas, QPoint(30, 40), Qt::NoModifier);
    QSignalSpy moved(m_canvas, &DispA::mouseMoved0);
    // With alt held the move is dropped completely: no signal, no repaint, and the position stays.
    const int paints = paintsAfter([&] { moveMouse(m_canvas, QPoint(90, 80), Qt::AltModifier); });
    QCOMPARE(moved.count(), 0);
    QCOMPARE(paints, 0);
    QCOMPARE(m_canvas->mouse.pos, QPoint(30, 40));

    // Shift alone does not hold the cursor.
    moveMouse(m_canvas, QPoint(90, 80), Qt::ShiftModifier);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(m_canvas->mouse.pos, QPoint(90, 80));
    QCOMPARE(m_canvas->mouse.modifiers, int(Qt::ShiftModifier));
}

void TestDispA::pressAndReleaseRecordWithoutRepaint()
{
    moveMouse(m_canvas, QPoint(5, 6), Qt::NoModifier);
    QSignalSpy pressed(m_canvas, &DispA::mousePressed0);
    QSignalSpy released(m_canvas, &DispA::mouseReleased0);
    MouseC& m = m_canvas->mouse;

    int paints = paintsAfter([&] {
        // The left button with shift and alt is code 5; the press records position and button but
        // asks for no repaint.
        QTest::mousePress(m_canvas, Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(20, 30));
    });
    QCOMPARE(paints, 0);
    QCOMPARE(pressed.count(), 1);
    QVERIFY(m.pressed);
    QCOMPARE(m.pressPos, QPoint(20, 30));
    QCOMPARE(m.pos, QPoint(20, 30));
    QCOMPARE(m.prevPos, QPoint(5, 6));
    QCOMPARE(m.pressButton, int(Qt::LeftButton));
    QCOMPARE(m.pressCode(), 5);

    paints = paintsAfter([&] {
        // The release carries ctrl, which lands in releaseModifiers only.
        QTest::mouseRelease(m_canvas, Qt::LeftButton, Qt::ControlModifier, QPoint(70, 35));
    });
    QCOMPARE(paints, 0);
    QCOMPARE(released.count(), 1);
    QVERIFY(!m.pressed);
    QCOMPARE(m.releasePos, QPoint(70, 35));
    QCOMPARE(m.releaseModifiers, int(Qt::ControlModifier));
    QCOMPARE(m.prevPos, QPoint(20, 30));
    // The gesture keeps the code of its press.
    QCOMPARE(m.pressCode(), 5);
}

void TestDispA::fractionalPositionsTruncate()
{
    // Positions are cut, not rounded: 12.9, 7.7 give 12, 7. The right button without modifiers is
    // code 8.
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(12.9, 7.7), m_canvas->mapToGlobal(QPointF(12.9, 7.7)),
                  Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(m_canvas, &e);
    QCOMPARE(m_canvas->mouse.pressPos, QPoint(12, 7));
    QCOMPARE(m_canvas->mouse.pressCode(), 8);
}

void TestDispA::doubleClickIsNoPress()
{
    // A click first, so the press fields hold values the double click must leave alone.
    QTest::mouseClick(m_canvas, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QVERIFY(!m_canvas->mouse.pressed);

    QSignalSpy dclicked(m_canvas, &DispA::mouseDoubleClicked0);
    QSignalSpy pressed(m_canvas, &DispA::mousePressed0);
    // The double click fills the dClick fields and button, emits no press, and keeps the press
    // fields of the earlier click.
    QTest::mouseDClick(m_canvas, Qt::RightButton, Qt::ControlModifier, QPoint(40, 50));
    QCOMPARE(dclicked.count(), 1);
    QCOMPARE(pressed.count(), 0);
    const MouseC& m = m_canvas->mouse;
    QVERIFY(!m.pressed);
    QCOMPARE(m.pressPos, QPoint(10, 10));
    QCOMPARE(m.pressButton, int(Qt::LeftButton));
    QCOMPARE(m.dClickPos, QPoint(40, 50));
    QCOMPARE(m.dClickButton, int(Qt::RightButton));
    QCOMPARE(m.dClickModifiers, int(Qt::ControlModifier));
    QCOMPARE(m.button, int(Qt::RightButton));
    // The current position stays where the last press or move left it.
    QCOMPARE(m.pos, QPoint(10, 10));
}

void TestDispA::wheel_data()
{
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<double>("steps");
    QTest::addColumn<double>("factor");

    // Steps are the vertical delta over 120. Zero or more steps zoom by 1/1.1 and fewer zoom by
    // 1.1, so −3 gives −0.025 and 1.1, and a sideways turn with 0 steps zooms in.
    QTest::newRow("one notch forward") << QPoint(0, 120) << 1.0 << 1 / 1.1;
    QTest::newRow("two notches back") << QPoint(0, -240) << -2.0 << 1.1;
    QTest::newRow("sideways zooms in") << QPoint(120, 0) << 0.0 << 1 / 1.1;
    QTest::newRow("small touchpad step") << QPoint(0, -3) << -0.025 << 1.1;
}

void TestDispA::wheel()
{
    QFETCH(QPoint, delta);
    QFETCH(double, steps);
    QFETCH(double, factor);

    QSignalSpy wheeled(m_canvas, &DispA::wheelMoved0);
    sendWheel(m_canvas, QPoint(10, 10), delta);
    QCOMPARE(wheeled.count(), 1);
    QCOMPARE(m_canvas->wheelSteps, steps);
    QCOMPARE(m_canvas->zoomFactor, factor);
}

void TestDispA::paintsWhiteThenEmitsInOrder()
{
    QStringList order;
    connect(m_canvas, &DispA::drawImage1, this, [&](QPainter* p) {
        order << "1";
        // What the first handler draws lies under the second.
        p->fillRect(QRect(0, 0, 10, 10), Qt::red);
    });
    connect(m_canvas, &DispA::drawImage2, this, [&](QPainter* p) {
        order << "2";
        p->fillRect(QRect(5, 5, 10, 10), Qt::blue);
    });
    // A screen range set before the paint shows that the paint replaces it.
    m_canvas->coord.setScreenRange(1, 2, 3, 4);

    const QImage img = m_canvas->grab().toImage();
    QCOMPARE(order, (QStringList{"1", "2"}));
    // Red shows where only the first handler drew; at (7, 7) both drew, and blue from the second
    // lies on top.
    QCOMPARE(img.pixelColor(2, 2), QColor(Qt::red));
    QCOMPARE(img.pixelColor(7, 7), QColor(Qt::blue));
    // Corners and the middle, untouched by the handlers, stay white.
    for (QPoint p : {QPoint(0, 99), QPoint(199, 0), QPoint(100, 50), QPoint(199, 99)})
        QCOMPARE(img.pixelColor(p), QColor(Qt::white));

    // Each paint gives the mapper the widget with y growing upward.
    const ChCoord& c = m_canvas->coord;
    QCOMPARE(c.screenX0(), 0.0);
    QCOMPARE(c.screenY0(), 100.0);
    QCOMPARE(c.screenX1(), 200.0);
    QCOMPARE(c.screenY1(), 0.0);
}

void TestDispA::screenMousePos()
{
    moveMouse(m_canvas, QPoint(3, 4), Qt::NoModifier);
    QSignalSpy moved(m_canvas, &DispA::mouseMoved0);
    // setScreenMousePos acts as a move: one mouseMoved0, a repaint, and the former position kept
    // as prevPos.
    const int paints = paintsAfter([&] { m_canvas->setScreenMousePos(150, 70); });
    QCOMPARE(moved.count(), 1);
    QVERIFY(paints >= 1);
    QCOMPARE(m_canvas->mouse.pos, QPoint(150, 70));
    QCOMPARE(m_canvas->mouse.prevPos, QPoint(3, 4));
}

void TestDispA::realMousePosOutsideRange()
{
    m_canvas->grab(); // the mapper of a paint: screen (0, 100, 200, 0)
    m_canvas->coord.setRealRange(0, 0, 10, 1);
    QSignalSpy moved(m_canvas, &DispA::mouseMoved0);

    // Screen x 0..200 over real x 0..10 gives 20 pixels a unit: 2.59 × 20 = 51.8, cut to 51; y 0.5
    // over 100..0 is 100 − 50 = 50.
    m_canvas->setRealMousePos(2.59, 0.5);
    QCOMPARE(m_canvas->mouse.pos, QPoint(51, 50));

    // Outside the range the position is still mapped: −5 × 20 = −100 and 100 − 3 × 100 = −200.
    m_canvas->setRealMousePos(-5, 3);
    QCOMPARE(moved.count(), 2);
    QCOMPARE(m_canvas->mouse.pos, QPoint(-100, -200));
}

void TestDispA::realMousePosWithEmptyRangeLeavesCursor()
{
    m_canvas->setScreenMousePos(7, 8);
    m_canvas->coord.setRealRange(1, 0, 1, 1); // zero width: no pixel for any x
    QSignalSpy moved(m_canvas, &DispA::mouseMoved0);
    // A range of zero width and a NaN x both give no pixel, so neither call moves the cursor or
    // emits.
    m_canvas->setRealMousePos(1, 0.5);
    m_canvas->setRealMousePos(std::numeric_limits<double>::quiet_NaN(), 0.5);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(m_canvas->mouse.pos, QPoint(7, 8));

    // Far beyond the range the cursor still moves, to a pixel far off the widget.
    m_canvas->coord.setRealRange(0, 0, 10, 1);
    // 1e300 maps far to the right of the widget; the test asks only that x passes a million.
    m_canvas->setRealMousePos(1e300, 0.5);
    QCOMPARE(moved.count(), 1);
    QVERIFY(m_canvas->mouse.pos.x() > 1'000'000);
}

QTEST_MAIN(TestDispA)
#include "tst_dispa.moc"

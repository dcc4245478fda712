#pragma once

#include <QPoint>

class QMouseEvent;

// The mouse state of one canvas: positions and buttons of the last move,
// press, release and double click. Positions are widget pixels, each
// coordinate truncated toward zero.
class MouseC
{
public:
    // Gesture code of a button with Shift, Ctrl and Alt: left 0..7, right
    // 8..15 (none, Shift, Ctrl, Alt, Shift+Ctrl, Shift+Alt, Ctrl+Alt, all
    // three), any other button value 16. Other modifier bits are ignored.
    static int buttonCode(int button, int modifiers);

    void recordMove(const QMouseEvent& e);
    void recordPress(const QMouseEvent& e);
    void recordRelease(const QMouseEvent& e);
    // A double click is no press: the press fields and the pressed flag stay.
    void recordDoubleClick(const QMouseEvent& e);
    // Puts the cursor at a pixel, as a move would.
    void moveTo(QPoint p);

    // Code of the press that began the current gesture.
    int pressCode() const { return buttonCode(pressButton, pressModifiers); }

    QPoint prevPos;
    QPoint pos;
    QPoint pressPos;
    QPoint releasePos;
    QPoint dClickPos;
    bool pressed = false;
    int button = 0;
    int pressButton = 0;
    int releaseButton = 0;
    int dClickButton = 0;
    int modifiers = 0;
    int pressModifiers = 0;
    int releaseModifiers = 0;
    int dClickModifiers = 0;
};

/*
 * Turns Qt mouse events into the canvas's mouse state and a button with its modifiers into a
 * gesture code. A move, press or release first shifts the last position into prevPos and then
 * takes the new one, so prevPos and pos always hold the pointer's last step. A double click keeps
 * both positions as they are.
 */
#include "mousec.h"

#include <QMouseEvent>

namespace {

// static_cast drops the fraction toward zero, so -0.7 becomes 0, not -1.
QPoint truncated(const QMouseEvent& e)
{
    const QPointF p = e.position();
    return QPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
}

} // namespace

int MouseC::buttonCode(int button, int modifiers)
{
    int base;
    if (button == Qt::LeftButton)
        base = 0;
    else if (button == Qt::RightButton)
        base = 8;
    else
        return 16;

    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // Index by the set of modifiers, in the order of the gesture table.
    static constexpr int offsets[2][2][2] = {
        // [shift][ctrl][alt]
        {{0, 3}, {2, 6}},
        {{1, 5}, {4, 7}},
    };
    // Example: right button with Shift+Alt is 8 + offsets[1][0][1] = 8 + 5 = 13; left with Ctrl
    // alone is 0 + offsets[0][1][0] = 2.
    return base + offsets[shift][ctrl][alt];
}

void MouseC::recordMove(const QMouseEvent& e)
{
    moveTo(truncated(e));
    button = e.button();
    modifiers = e.modifiers().toInt();
}

void MouseC::recordPress(const QMouseEvent& e)
{
    prevPos = pos;
    pos = pressPos = truncated(e);
    pressed = true;
    button = pressButton = e.button();
    modifiers = pressModifiers = e.modifiers().toInt();
}

void MouseC::recordRelease(const QMouseEvent& e)
{
    prevPos = pos;
    pos = releasePos = truncated(e);
    pressed = false;
    button = releaseButton = e.button();
    modifiers = releaseModifiers = e.modifiers().toInt();
}

void MouseC::recordDoubleClick(const QMouseEvent& e)
{
    dClickPos = truncated(e);
    button = dClickButton = e.button();
    modifiers = dClickModifiers = e.modifiers().toInt();
}

void MouseC::moveTo(QPoint p)
{
    prevPos = pos;
    pos = p;
}

#pragma once

#include <QSize>

class QAbstractButton;
class QWidget;

// Shows a window, brings it in front of the others and gives it the keyboard:
// a window that is open already, behind the main window or minimised, comes
// forward as a new one does.
void bringToFront(QWidget *window);
// A click of `button` brings `window` to the front.
void bringToFrontOnClick(QAbstractButton *button, QWidget *window);

// The size a window may take on its screen's free area, its frame left out,
// with room for a title bar at the least (before the window is first shown,
// or framed, its frame is not known). Empty without a screen.
QSize roomOnScreen(const QWidget *window);

// A window's size brought within roomOnScreen where it is larger, its layout
// keeping the smallest size that holds its controls: for a window made at its
// form's size, before it is first shown.
void fitToRoom(QWidget *window);

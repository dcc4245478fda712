#pragma once

class QAbstractButton;
class QWidget;

// Shows a window, brings it in front of the others and gives it the keyboard:
// a window that is open already, behind the main window or minimised, comes
// forward as a new one does.
void bringToFront(QWidget *window);
// A click of `button` brings `window` to the front.
void bringToFrontOnClick(QAbstractButton *button, QWidget *window);


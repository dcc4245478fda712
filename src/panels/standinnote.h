#pragma once

#include <QString>

class QWidget;

// Puts the one-line note that a stand-in window shows in place of its form
// into an empty widget, and gives the widget its window title.
void showStandInNote(QWidget *window, const QString &title, const QString &note);

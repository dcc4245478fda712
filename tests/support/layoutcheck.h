#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// Checks of a window as a user sees it: every visible control inside the
// window and its parents, at no less than the room its text needs, covering
// no other.
namespace layoutcheck {

// The widgets a user sees as one control, visible ones only; panels of other
// classes (file selectors, image views) count whole.
QList<QWidget *> controls(QWidget *root);

// The room a control needs to show all of its text, or its smallest size for
// controls without one.
QSize needed(QWidget *w);

// The part of a control that its parents leave visible, in window coordinates.
QRect visiblePart(QWidget *w, QWidget *window);

QString nameOf(const QWidget *w);

// What is wrong with the controls of `root` laid out in `window`: controls cut
// by the window or a parent, too small for their text, or covering another.
QStringList faults(QWidget *window, const QList<QWidget *> &all);

// Why a shown window does not fit its screen: its frame reaches past the
// screen's free area, or it leaves no room for a title bar of 40 pixels (the
// test platform draws none). Empty when it fits.
QString screenFault(const QWidget *window);

} // namespace layoutcheck

#pragma once

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

// Events and pixel counts shared by the canvas and view tests. Events are
// built by hand: QTest's moves carry no modifiers and it has no wheel.

inline void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

inline void moveMouse(QWidget* w, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    sendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, mods);
}

// Press at `from`, move to `to` in one step, release there.
inline void dragMouse(QWidget* w, Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint from, QPoint to)
{
    sendMouse(w, QEvent::MouseButtonPress, from, button, mods);
    moveMouse(w, to);
    sendMouse(w, QEvent::MouseButtonRelease, to, button, mods);
}

inline void sendWheel(QWidget* w, QPoint pos, QPoint delta)
{
    QWheelEvent e(QPointF(pos), w->mapToGlobal(QPointF(pos)), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

inline void sendWheel(QWidget* w, QPoint pos, int deltaY)
{
    sendWheel(w, pos, QPoint(0, deltaY));
}

// Number of pixels of colour c in column x between rows y0 and y1 (inclusive).
inline int countInColumn(const QImage& img, int x, int y0, int y1, QColor c)
{
    int n = 0;
    if (x < 0 || x >= img.width())
        return 0;
    for (int y = std::max(0, y0); y <= std::min(img.height() - 1, y1); ++y)
        n += img.pixelColor(x, y) == c;
    return n;
}

// Number of pixels of colour c in row y between columns x0 and x1 (inclusive).
inline int countInRow(const QImage& img, int y, int x0, int x1, QColor c)
{
    int n = 0;
    if (y < 0 || y >= img.height())
        return 0;
    for (int x = std::max(0, x0); x <= std::min(img.width() - 1, x1); ++x)
        n += img.pixelColor(x, y) == c;
    return n;
}

inline int countColor(const QImage& img, QColor c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}

// Smallest rectangle holding every pixel of colour c; null without any.
inline QRect boundsOf(const QImage& img, QColor c)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == c)
                r |= QRect(x, y, 1, 1);
    return r;
}

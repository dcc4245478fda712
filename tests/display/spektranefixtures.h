#pragma once

#include "display/spektrane.h"
#include "spectrum/spectrumfixtures.h"
#include "spectrum/xafsspectrum.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>

// Spectra and event helpers shared by the spectrum plot tests.

// mu sampled over [from, to] and normalised with straight background lines.
inline XafsSpectrum normalizedSpectrum(double from, double to, double step, const std::function<double(double)>& mu,
                                       double eShift = 0)
{
    return XafsSpectrum(sampled(from, to, step, mu), QStringLiteral("test"), VictLine::Straight, VictLine::Straight,
                        eShift, SuggestElm());
}

// A smooth edge at 9000 eV over 8800..9200.
inline XafsSpectrum edgeSpectrum(double scale = 1, double eShift = 0)
{
    return normalizedSpectrum(8800, 9200, 2, [scale](double e) { return scale * edgeShape(e, 9000); }, eShift);
}

// Points (and a normalised curve of the same points) without any fit.
inline XafsSpectrum plainSpectrum(const QList<QPointF>& pts, bool withNormalized = true)
{
    XafsSpectrum s;
    for (const QPointF& p : pts)
        s.append(p.x(), p.y());
    if (withNormalized)
        s.normalized = Spectrum(s);
    return s;
}

inline void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

inline void moveMouse(QWidget* w, QPoint pos)
{
    sendMouse(w, QEvent::MouseMove, pos, Qt::NoButton);
}

inline void sendWheel(QWidget* w, QPoint pos, int deltaY)
{
    QWheelEvent e(QPointF(pos), w->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, deltaY), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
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

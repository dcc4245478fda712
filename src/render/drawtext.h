#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// Draws a text fitted into a rectangle, optionally rotated. The painter's pen
// colours the text; the painter's font and transform are left as they were.
class DrawText
{
public:
    // Draws text in rect with the alignment flags. With fit the font is scaled
    // so the text fills rect (at most maxPoints when that is above 0) and the
    // text's bounding rectangle at 10 points is returned; otherwise the font is
    // used as given and the result is empty.
    static QRectF drawTextInRect(QPainter* p, QRectF rect, const QFont& font, int flags, bool fit,
                                 const QString& text, double maxPoints);

    // Draws text rotated clockwise by angle degrees (90 reads downward, 270
    // upward). (rect.x, rect.y) is the centre of the text; rect's width and
    // height are the box size along and across the text. With background the
    // box is filled with bgColor first. Result as drawTextInRect.
    static QRectF drawRotatedText(QPainter* p, double angle, QRectF rect, const QFont& font,
                                  int flags, bool fit, const QString& text, double maxPoints,
                                  bool background = false, const QColor& bgColor = QColor());

    // Point size that fits text into box, measured at 10 points; 0 when no
    // positive size fits. Sets the 10-point bounding rectangle into measured.
    static double fittedPointSize(QPainter* p, const QSizeF& box, const QFont& font, int flags,
                                  const QString& text, double maxPoints, QRectF& measured);
};

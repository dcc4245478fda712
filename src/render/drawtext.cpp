/*
 * Draws text into a rectangle, with or without rotation, optionally at the largest point size that
 * fits. fittedPointSize measures the text once at a trial size and scales that size to the box.
 * chooseFont either uses the caller's font or applies that fitted size. fittedPointSize and each
 * drawing call hold a PainterStateGuard, so the font and transform they set are undone on return.
 */
#include "drawtext.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double trialPoints = 10;
const QRectF trialRect(0, 0, 5000, 5000);

// Keeps the painter's font and transform across a call.
class PainterStateGuard
{
public:
    explicit PainterStateGuard(QPainter* p)
        : m_p(p)
        , m_font(p->font())
        , m_transform(p->worldTransform())
    {
    }
    ~PainterStateGuard()
    {
        m_p->setFont(m_font);
        m_p->setWorldTransform(m_transform);
    }
    PainterStateGuard(const PainterStateGuard&) = delete;
    PainterStateGuard& operator=(const PainterStateGuard&) = delete;

private:
    QPainter* m_p;
    QFont m_font;
    QTransform m_transform;
};

// Sets the font to draw with; false when the text cannot be drawn at any size.
bool chooseFont(QPainter* p, const QSizeF& box, const QFont& font, int flags, bool fit,
                const QString& text, double maxPoints, QRectF& measured)
{
    // Without fitting, measured stays an empty rectangle, and the drawing calls return that.
    if (!fit) {
        p->setFont(font);
        return true;
    }
    const double size = DrawText::fittedPointSize(p, box, font, flags, text, maxPoints, measured);
    if (!(size > 0))
        return false;
    QFont sized(font);
    sized.setPointSizeF(size);
    p->setFont(sized);
    return true;
}

} // namespace

double DrawText::fittedPointSize(QPainter* p, const QSizeF& box, const QFont& font, int flags,
                                 const QString& text, double maxPoints, QRectF& measured)
{
    const PainterStateGuard guard(p);
    QFont trial(font);
    trial.setPointSizeF(trialPoints);
    p->setFont(trial);
    measured = p->boundingRect(trialRect, flags, text);
    // Text with no measured width, such as an empty string, leaves that ratio at 1.
    const double sx = measured.width() > 0 ? box.width() / measured.width() : 1;
    const double sy = measured.height() > 0 ? box.height() / measured.height() : 1;
    // Scales the trial size by the tighter ratio. A 200 x 30 box around text measuring 100 x 15 at
    // 10 points gives sx = sy = 2, so 20 points. That result is then capped at maxPoints when
    // maxPoints is positive.
    double size = std::min(sx, sy) * trialPoints;
    if (maxPoints > 0)
        size = std::min(size, maxPoints);
    // A box too small for any text (or no number at all) draws nothing.
    return std::isfinite(size) && size > 0 ? size : 0;
}

QRectF DrawText::drawTextInRect(QPainter* p, QRectF rect, const QFont& font, int flags, bool fit,
                                const QString& text, double maxPoints)
{
    // Normalising first means a rectangle given with its corners swapped still yields a positive
    // size for fitting.
    rect = rect.normalized();
    QRectF measured;
    const PainterStateGuard guard(p);
    if (chooseFont(p, rect.size(), font, flags, fit, text, maxPoints, measured))
        p->drawText(rect, flags, text);
    return measured;
}

QRectF DrawText::drawRotatedText(QPainter* p, double angle, QRectF rect, const QFont& font,
                                 int flags, bool fit, const QString& text, double maxPoints,
                                 bool background, const QColor& bgColor)
{
    rect = rect.normalized();
    const QSizeF size = rect.size();
    // box is the rectangle's size centred on the origin. After translate and rotate, this is where
    // the text and its background are drawn.
    const QRectF box(QPointF(-size.width() / 2, -size.height() / 2), size);
    QRectF measured;
    const PainterStateGuard guard(p);
    // Rotate about the text's centre.
    p->translate(rect.x(), rect.y());
    p->rotate(angle);
    if (chooseFont(p, size, font, flags, fit, text, maxPoints, measured)) {
        if (background)
            p->fillRect(box, bgColor);
        p->drawText(box, flags, text);
    }
    return measured;
}

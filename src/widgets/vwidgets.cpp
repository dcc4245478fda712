/*
 * Paints vertical captions for a push button and a label by turning the painter a quarter turn and
 * drawing the text in the turned frame. The size hints are the unturned hints with width and
 * height swapped. The button keeps its caption and font in an inner button without a parent, and
 * its own frame is painted first with no text.
 */
#include "vwidgets.h"

#include <QEvent>
#include <QPainter>

namespace {

// Text turned by 90 degrees, black and centred over the whole widget.
void paintDownward(QWidget* w, const QString& text)
{
    QPainter p(w);
    // After the turn, the widget's area spans x from 0 to its height and y from minus its width to
    // 0, which is the rectangle given below.
    p.rotate(90);
    p.setPen(Qt::black);
    p.drawText(QRect(0, -w->width(), w->height(), w->width()), Qt::AlignHCenter | Qt::AlignVCenter,
               text);
}

} // namespace

VPushButton::VPushButton(QWidget* parent)
    : QPushButton(parent)
{
    m_inner.setFont(font());
}

void VPushButton::setText(const QString& text)
{
    m_inner.setText(text);
    updateGeometry();
    update();
}

QString VPushButton::text() const
{
    return m_inner.text();
}

QSize VPushButton::sizeHint() const
{
    return m_inner.sizeHint().transposed();
}

QSize VPushButton::minimumSizeHint() const
{
    return m_inner.minimumSizeHint().transposed();
}

void VPushButton::paintEvent(QPaintEvent* e)
{
    QPushButton::paintEvent(e);
    // The frame is drawn first, then the caption over it.
    paintDownward(this, m_inner.text());
}

void VPushButton::changeEvent(QEvent* e)
{
    // The hints are measured with the inner button's font.
    if (e->type() == QEvent::FontChange) {
        m_inner.setFont(font());
        updateGeometry();
    }
    QPushButton::changeEvent(e);
}

VLabel::VLabel(QWidget* parent)
    : QLabel(parent)
{
}

QSize VLabel::sizeHint() const
{
    return QLabel::sizeHint().transposed();
}

QSize VLabel::minimumSizeHint() const
{
    return QLabel::minimumSizeHint().transposed();
}

void VLabel::paintEvent(QPaintEvent*)
{
    // QLabel's own painting is skipped, so frame and alignment settings are not drawn.
    paintDownward(this, text());
}

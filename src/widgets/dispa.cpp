#include "dispa.h"

#include "render/pixel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

DispA::DispA(QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_MouseTracking);
}

void DispA::setScreenMousePos(int x, int y)
{
    mouse.moveTo(QPoint(x, y));
    emit mouseMoved0();
    update();
}

bool DispA::setRealMousePos(double x, double y)
{
    int sx, sy;
    if (!toPixel(coord.realToScreenX(x), sx) || !toPixel(coord.realToScreenY(y), sy))
        return false;
    setScreenMousePos(sx, sy);
    return true;
}

void DispA::mousePressEvent(QMouseEvent* e)
{
    mouse.recordPress(*e);
    emit mousePressed0();
}

void DispA::mouseReleaseEvent(QMouseEvent* e)
{
    mouse.recordRelease(*e);
    emit mouseReleased0();
}

void DispA::mouseDoubleClickEvent(QMouseEvent* e)
{
    mouse.recordDoubleClick(*e);
    emit mouseDoubleClicked0();
}

void DispA::mouseMoveEvent(QMouseEvent* e)
{
    // Alt holds the cursor still, so the user can move away from a point.
    if (e->modifiers() & Qt::AltModifier)
        return;
    mouse.recordMove(*e);
    emit mouseMoved0();
    update();
}

void DispA::wheelEvent(QWheelEvent* e)
{
    wheelSteps = e->angleDelta().y() * 0.125 / 15;
    // Forward (and a purely sideways scroll) shrinks the visible range.
    zoomFactor = wheelSteps >= 0 ? 1 / 1.1 : 1.1;
    emit wheelMoved0();
}

void DispA::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Data y grows upward unless a view sets another window.
    coord.setScreenRange(0, height(), width(), 0);
    p.fillRect(rect(), Qt::white);
    emit drawImage1(&p);
    emit drawImage2(&p);
}

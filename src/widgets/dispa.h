#pragma once

#include "render/chcoord.h"
#include "widgets/mousec.h"

#include <QFrame>

class QPainter;

// The blank canvas every picture is painted on. It paints white and hands
// its painter to the owner through drawImage1 (the picture) and drawImage2
// (overlays on top); it records the mouse in `mouse` and re-emits each mouse
// and wheel event as a signal. Owners read `mouse` and `coord` directly.
class DispA : public QFrame
{
    Q_OBJECT

public:
    explicit DispA(QWidget* parent = nullptr);

    bool wheelZoom = true;  // views zoom on the wheel
    bool panEnabled = true; // views pan on a Shift+left drag
    ChCoord coord;
    MouseC mouse;
    double wheelSteps = 0;  // notches of the last wheel event (120 eighths of a degree = 1)
    double zoomFactor = 0;  // factor for the visible range on the last wheel event

public slots:
    void setScreenMousePos(int x, int y);
    // Puts the cursor at a data point through the mapping of the last paint.
    // Views that know their mapping exactly refine it. False, with the cursor
    // left where it is, for a point that is no number or lies too far off to
    // have a pixel of the widget.
    virtual bool setRealMousePos(double x, double y);

signals:
    void drawImage1(QPainter* p);
    void drawImage2(QPainter* p);
    void mouseMoved0();
    void mousePressed0();
    void mouseReleased0();
    void mouseDoubleClicked0();
    void wheelMoved0();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};

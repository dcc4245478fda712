#pragma once

#include "widgets/dispa.h"

#include <QImage>
#include <QRectF>
#include <QString>

// Shows a picture that another panel prepares (the image processor's edge,
// binary and comparison pictures), stretched over the widget, with wheel zoom
// about the cursor. The cursor is reported in image pixels; `coord` maps image
// pixels to the widget for the owner's overlays after each paint.
class ProcDispA : public DispA
{
    Q_OBJECT

public:
    explicit ProcDispA(QWidget* parent = nullptr);

    // The picture to show (null: none). The view keeps its own reference to
    // the pixels, so the panel may replace or delete its image at any time;
    // a picture over a buffer of the caller's must keep that buffer alive
    // while shown. No repaint.
    void setImage(const QImage* image);
    const QImage& image() const { return m_image; }

    // A line written over the view, top left (empty: none): what the view
    // waits for while it has no picture of the present image to show.
    // No repaint.
    void setNote(const QString& note) { m_note = note; }
    const QString& note() const { return m_note; }

    // View := the whole picture; repaints. Nothing without a picture.
    void fitImage();

    // The rectangle of image pixels stretched over the widget. A width or
    // height of zero or less stands for the rest of the picture from the
    // origin, so a view never set shows the whole picture. A window that is
    // not finite is refused; positive sizes are kept within the view limits.
    QRectF viewWindow() const { return m_view; }
    void setViewWindow(const QRectF& view);
    // The window actually shown: the view window with the rest of the
    // picture for a size of zero or less.
    QRectF shownWindow() const;

public slots:
    void drawOnScreen(QPainter* p);
    void onMousePressed();
    void onMouseReleased();
    void onMouseMoved();
    void onWheelMoved();

signals:
    void mouseMoved(double x, double y);

private:
    QImage m_image;
    QString m_note;
    QRectF m_view;
};

#pragma once

#include "widgets/dispa.h"

#include <QImage>
#include <QPointer>
#include <QRectF>

#include <optional>

class Analyzed2DRes;
class TiffData;

// How far from 0 an image coordinate may lie for the cursor or a corner of an
// area to be put there: every pixel number within it is exact as an int.
// Beyond it (or not finite) a coordinate is refused, never held to another.
inline constexpr double imageReach = 1e9;
bool withinImageReach(double v);

// The main picture: one image record through its display image or, in overlay
// mode, the picture of a result map. The wheel zooms about the cursor, a
// Shift+left drag pans, a left drag selects an area (with Ctrl the view then
// zooms into it) and a right press clears the area. The cursor is reported in
// image pixels. The owner draws its overlays from drawImage2 through `coord`,
// which maps image pixels to the widget and follows every change of the view.
//
// The view keeps no pointer to a picture: it reads the record's display image
// and the map's picture each time it paints, since recolouring replaces them.
// The record must stay alive while it is shown; a deleted map is dropped.
class ImgDispA : public DispA
{
    Q_OBJECT

public:
    explicit ImgDispA(QWidget* parent = nullptr);

    // Shows a record (null shows nothing). Builds its display image when it
    // has none. The view window is kept, so that the zoom stays while the user
    // steps through a stack; only the first record fits the view.
    void setData(TiffData* record);
    TiffData* data() const { return m_data; }

    // The map shown in overlay mode; not owned. Whenever its picture changes
    // (made, copied over, dropped) while it is shown, the colour bar takes
    // its range and the view is drawn again: whatever finished the map need
    // not ask for either.
    void setOverlayMap(Analyzed2DRes* map);
    Analyzed2DRes* overlayMap() const;
    bool showsOverlay() const { return m_overlay; }

    // The picture the view shows now, or null: the map's in overlay mode,
    // else the record's display image. Valid until the next recolouring.
    const QImage* shownPicture() const;

    // The rectangle of image pixels that fills the widget; empty until the
    // first fit. A window that cannot be shown (no size, not finite) is
    // refused; sizes beyond the view limits are brought into them.
    QRectF viewWindow() const { return m_view; }
    void setViewWindow(const QRectF& view);

    // The selected area in image pixels: in order once selected, by a drag or
    // by setSelectedArea; the rubber band while selecting. While a picture or
    // record is shown the area is held to it (0..width, 0..height), so that
    // no walk over the area leaves the image.
    QRectF selectedArea() const;
    bool isAreaSelected() const { return m_areaSelected; }
    bool isSelecting() const { return m_selecting; }
    // The area in force before the last selection (a drag or
    // setSelectedArea) took its place; recallOldSelectedArea puts it back.
    QRectF previousArea() const { return m_prev.area; }

    bool resetMax() const { return m_resetMax; }

    // The image point under widget position pos.
    QPointF toImage(QPointF pos) const;
    // The image point of the cursor: exactly the point given to
    // setRealMousePos until the mouse moves, else the mouse position mapped.
    QPointF cursorPos() const;

    // The whole pixels of the shown picture under the view window, corners
    // included; parts beyond the picture come out blank (zero). Empty when
    // nothing is shown.
    QImage viewImage() const;
    // What viewImage() would take: a view zoomed far out covers far more
    // than the picture, and its blank parts take memory all the same.
    qint64 viewImageBytes() const;

    // Puts the cursor on an image point, as a mouse move there would;
    // mouseMoved reports the point itself, not its widget pixel mapped back.
    bool setRealMousePos(double x, double y) override;

public slots:
    void onMousePressed();
    void onMouseReleased();
    void onMouseMoved();
    void onWheelMoved();
    // Paints the visible part of the picture over the painter's whole device
    // (the widget, or an image of its size) and maps `coord` to it.
    void drawImage(QPainter* p);
    // Fits the view to the shown picture: the whole of it, or with reset
    // max the centred part that fills the widget.
    void resetImageViewWindow();
    // Overlay mode on or off; a change is drawn, with the map's range on
    // the colour bar when a map is shown.
    void setShowOverLayer(bool f);
    // Area := the rectangle of corners (x1, y1) and (x2, y2), in order as a
    // drag leaves it (from the smaller x and y), held to the image, marked
    // selected; areaHeldToImage says when the hold cut it. The area in force
    // becomes the previous one. An area with no pixel on the shown image
    // (areaMeetsImage: both corners included) is not taken: false, and the
    // areas stay.
    bool setSelectedArea(int x1, int y1, int x2, int y2);
    // Zooms into the selected area (in order); nothing for an area of no size.
    void setViewWAsSelectedArea();
    // Puts back the area, or the lack of one, that was in force before the
    // last selection: taking a dark area from a selection leaves the area
    // of analysis as it was. Again, it changes nothing more.
    void recallOldSelectedArea();
    void setResetMax(bool f) { m_resetMax = f; }

signals:
    void mouseMoved(double x, double y); // no button held
    void newAreaSelected();
    // A selection (set or dragged) reached past the image and was cut to it.
    void areaHeldToImage(const QRectF& asked, const QRectF& held);
    void mouseRPressed();
    void mouseDragged(double x, double y); // not emitted by this view

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QSizeF widgetSize() const { return QSizeF(width(), height()); }
    // The picture's size, or the record's while it has no picture.
    QSizeF contentSize() const;
    bool hasContent() const;
    // An image point held to the shown content; as given when nothing is shown.
    QPointF heldToContent(QPointF p) const;
    QRectF heldToContent(const QRectF& area) const;
    // Maps image pixels of the view window onto a device of the given size.
    void syncCoord(QSizeF device);
    void pushColorRange() const;
    // The shown map's range to the colour bar (once it has a picture), and a
    // repaint; nothing outside overlay mode.
    void overlayPictureChanged();

    TiffData* m_data = nullptr;
    bool m_overlay = false;
    QPointer<Analyzed2DRes> m_overlayMap;
    QRectF m_view;
    bool m_selecting = false;
    bool m_areaSelected = false;
    QRectF m_area;
    // An area and whether it was selected at all.
    struct Selection
    {
        QRectF area;
        bool selected = false;
    };
    Selection m_prev;
    Selection m_prevAtPress; // the previous area when the selection began
    QRectF m_dragAsked;   // the drag's rectangle before the hold, while selecting
    bool m_resetMax = false;
    // The point of the last setRealMousePos and the pixel it went to.
    struct RealCursor
    {
        QPointF point;
        QPoint pixel;
    };
    std::optional<RealCursor> m_realCursor;
};

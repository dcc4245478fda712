#pragma once

#include <QMetaType>
#include <QRect>
#include <QRectF>
#include <QString>

#include <span>

// How an area of the image is walked window by window: the image size, the
// half sizes of the window around each point, the integer bounds of the area,
// the steps between window centres and the window that is current.
//
// Window centres form the grid cx = x0 + xw + i * xStep, cy = y0 + yw + j * yStep.
// Centres stay below x1 and y1, except that the first window of every row, and
// the first row, are always taken: every walk has at least one window. The
// area is not clipped to the image, so centres may lie outside it; writers of
// maps clip each window to the map.
//
// Usage: copy the record (or set it up), call start(), handle (cx, cy), and
// call next() until it returns false.
struct AnalyzeCond
{
    int width = 0;  // image (and map) width, pixels
    int height = 0; // image height
    int xw = 0;     // half width: a window is 2 xw + 1 pixels wide
    int yw = 0;     // half height
    int x0 = 0;     // first column of the area
    int x1 = 0;     // end column: window centres stay below it
    int xStep = 1;  // distance between centres in a row
    int y0 = 0;
    int y1 = 0;
    int yStep = 1;
    int cx = 0; // centre of the current window
    int cy = 0;
    bool newRow = true; // the current window is the first of its row
    QRectF area;        // the area as given
    QRect iArea;        // the area in whole pixels, each part truncated on its own

    // Sizes, bounds and position back to the defaults; area and iArea stay.
    void reset();

    // Sets up the walk over `area` and stands on its first window. Half sizes
    // are taken by absolute value; a step of 0 or less becomes 2 * half + 1,
    // so that the windows tile the area. Reversed areas are put in order.
    void setArea(int width, int height, int xw, int yw, const QRectF& area, int xStep, int yStep);

    // setArea over the area held to the width x height image (steps tile
    // the area), so that the walk stays on it; `area` keeps the area as
    // given where it holds no pixel of the image, so that areaWalkRefusal
    // refuses it: held, an area beside the image would be a line on its
    // border, which holds pixels.
    void setAreaOnImage(int width, int height, int xw, int yw, const QRectF& area);

    // Rewinds to the first window.
    void start();

    // Steps to the next window; false when the walk is over (the record then
    // stands on the first column of the row past the end, newRow set).
    bool next();

    // Writes v into every pixel of the current window that lies inside the
    // width x height row-major map; nothing when the map is smaller than that.
    void fillWindow(std::span<double> map, double v) const;

    // Windows per row and rows of windows of the whole walk.
    int windowsPerRow() const;
    int windowRows() const;
    qint64 windowCount() const { return qint64(windowsPerRow()) * windowRows(); }

    // The one rule every walk over an area follows: a window counts when its
    // centre lies on the width x height map. Only such a window has a
    // spectrum, a value and a place in a map; walks compute and record those
    // windows alone, and refuse at their start (areaWalkRefusal) an area
    // without one.
    bool centreInMap(qint64 x, qint64 y) const;
    // The current window counts.
    bool centreInMap() const { return centreInMap(cx, cy); }
    // Some window of the walk counts: without one the walk computes nothing
    // (an area past the image, or too thin for the half sizes at its far
    // border). Over an area inside the map either every window counts or
    // none does: the first of a row or column is the only one that may lie
    // past the area's end.
    bool anyCentreInMap() const;

    // The largest coordinate and half size a record holds; larger inputs are
    // cut to it so that no step of a walk can overflow.
    static constexpr int coordLimit = 1 << 28;
};

Q_DECLARE_METATYPE(AnalyzeCond)

// The area held to a width x height image: the area in order, each edge
// brought into 0..width (0..height); a coordinate that is not a number counts
// 0. An area that misses the image comes out as a line on its border. Walks
// over the held area never leave the image and grow with the image alone.
QRectF areaHeldToImage(const QRectF& area, int width, int height);

// An area by its corners, as notices name it: "(x0, y0)-(x1, y1)".
QString areaCornersText(const QRectF& area);

// Some pixel of the area lies on a width x height image. The area (in any
// order) holds the pixels of PixelBox::area, both corners included, the rule
// by which its means are taken; an area that holds none of the image's is no
// area of the image, however it is held to it.
bool areaMeetsImage(const QRectF& area, int width, int height);

// Why a walk over the area computes nothing, as a notice tells it: its area
// has no pixel on the images (areaMeetsImage), or no window of it counts
// (anyCentreInMap), told with the half sizes in force ("A. Step", as the
// field is labelled) and the largest that would fit. Empty when some window
// counts.
QString areaWalkRefusal(const AnalyzeCond& cond);

// The part of a window that lies in a width x height map: columns x0..x1 and
// rows y0..y1, ends included; empty when the window misses the map. Half sizes
// are taken by absolute value.
struct ClippedWindow
{
    qint64 x0 = 0;
    qint64 x1 = -1;
    qint64 y0 = 0;
    qint64 y1 = -1;

    bool isEmpty() const { return x0 > x1 || y0 > y1; }
};

ClippedWindow clipWindow(int width, int height, int cx, int cy, int xw, int yw);

// Writes v into the clipped window of a width x height row-major map; nothing
// when the map holds fewer values than that.
void fillMapWindow(std::span<double> map, int width, int height, int cx, int cy, int xw, int yw, double v);

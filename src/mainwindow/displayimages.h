#pragma once

#include "render/colormap.h"

#include <QHash>

class TiffData;

// Keeps a display image only for the image record the view shows, and
// remembers for every other record the colours its picture is due to have
// when it is shown again: those it was last drawn with, or those of the
// colour bar when every image of a stack was recoloured at once. A record
// shown again is drawn with exactly those colours, so the view shows the same
// picture as if every record had kept its own, at the cost of one display
// image instead of one per record. Records never drawn are drawn with the
// colours of the moment they are first shown.
class DisplayImages
{
public:
    // `image` becomes the shown record (null: none) and gets its display image
    // if it has none; the record shown before gives its display image up.
    void show(TiffData *image, const ColorWindow &current);
    TiffData *shown() const { return shown_; }

    // The record's picture is to have these colours: the shown record is
    // drawn again now; any other is marked and drawn when it is shown.
    void recolour(TiffData *image, const ColorWindow &window);

    // The colours a record not shown is due to be drawn with, if any.
    const ColorWindow *dueColours(const TiffData *image) const;

    // The record is about to be deleted.
    void forget(const TiffData *image);

private:
    TiffData *shown_ = nullptr;
    ColorWindow shownColours_; // those the shown record was drawn with
    QHash<const TiffData *, ColorWindow> due_;
};

#pragma once

#include "calibration/procimage.h"
#include "render/colormap.h"

#include <QImage>
#include <QPoint>

// The pictures of the image processor, built row by row through scan lines.
// Each is a new picture of the planes' size; null for an empty plane, for
// planes of different sizes, or when the picture cannot be allocated.

// The current binary image over the reference at a trial shift, in RGB:
// yellow where both have an edge, red where only the reference has one, green
// where only the current image has one, black where neither; blue where the
// shifted current image does not reach.
QImage comparisonPicture(const BinImage &ref, const BinImage &cur, QPoint shift);

// A plane coloured through a colour bar's window over the plane's own range
// (min to max); a plane with one value throughout takes the lowest colour.
// RGB in the heat mode, else 8-bit gray.
QImage planePicture(const ProcImage &plane, const ColorWindow &window);
QImage planePicture(const BinImage &plane, const ColorWindow &window);

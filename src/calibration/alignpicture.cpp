/*
 * Builds pictures of the image processor's planes for display. comparisonPicture gives each
 * reference pixel a colour for whether it and the shifted current binary image have an edge, and
 * paints blue where the shifted image does not reach. Both planePicture overloads go through
 * colouredPlane, which colours each row through a ColorMapper over the plane's own min and max.
 */
#include "calibration/alignpicture.h"

#include "render/colortables.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uchar blue[3] = {0, 0, 255};

// Colour of (reference bit, current bit): index 2 r + c.
constexpr uchar pairColour[4][3] = {{0, 0, 0}, {0, 255, 0}, {255, 0, 0}, {255, 255, 0}};

void fillBlue(uchar *out, qint64 n)
{
    for (qint64 i = 0; i < n; ++i, out += 3)
        std::memcpy(out, blue, 3);
}

template <typename Plane>
QImage colouredPlane(const Plane &plane, const ColorWindow &window, double min, double max)
{
    if (plane.isEmpty())
        return {};
    const ColorMapper mapper(window, min, max);
    // The format follows the mapper's bytes per pixel, so each scan line holds as many bytes per
    // pixel as the mapper reports.
    QImage picture(plane.width, plane.height, mapper.bytesPerPixel() == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    if (picture.isNull())
        return {};
    for (int y = 0; y < plane.height; ++y)
        mapper.putRow(plane.data.data() + size_t(y) * size_t(plane.width), plane.width, picture.scanLine(y));
    return picture;
}

} // namespace

QImage comparisonPicture(const BinImage &ref, const BinImage &cur, QPoint shift)
{
    if (ref.isEmpty() || !ref.sameSize(cur))
        return {};
    const qint64 w = ref.width;
    const qint64 h = ref.height;
    QImage picture(ref.width, ref.height, QImage::Format_RGB888);
    if (picture.isNull())
        return {};
    const qint64 sx = shift.x();
    const qint64 sy = shift.y();
    // Reference columns [x0, x1) meet the shifted current image.
    const qint64 x0 = std::clamp<qint64>(sx, 0, w);
    // For example, w = 10 and shift x = 3 give columns 3 to 9, and reference column 3 meets
    // current column 0; shift x = -4 gives columns 0 to 5.
    const qint64 x1 = std::clamp<qint64>(w + sx, 0, w);
    for (qint64 y = 0; y < h; ++y) {
        uchar *out = picture.scanLine(int(y));
        const qint64 cy = y - sy;
        if (cy < 0 || cy >= h || x0 >= x1) {
            fillBlue(out, w);
            continue;
        }
        fillBlue(out, x0);
        out += 3 * x0;
        const quint8 *r = ref.data.data() + y * w;
        const quint8 *c = cur.data.data() + cy * w;
        for (qint64 x = x0; x < x1; ++x, out += 3)
            std::memcpy(out, pairColour[(r[x] ? 2 : 0) + (c[x - sx] ? 1 : 0)], 3);
        fillBlue(out, w - x1);
    }
    return picture;
}

QImage planePicture(const ProcImage &plane, const ColorWindow &window)
{
    return colouredPlane(plane, window, plane.min, plane.max);
}

QImage planePicture(const BinImage &plane, const ColorWindow &window)
{
    return colouredPlane(plane, window, plane.min(), plane.max());
}

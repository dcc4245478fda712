/*
 * Builds the gray and heat lookup tables at compile time, holds the plot pen colours, and sizes
 * and wraps picture buffers. grayAt and heatAt index through ColorMapper with the default window,
 * so a single lookup follows the same rule as whole pictures. allocImgBuf and newQImage share the
 * lineBytesOf stride, so a buffer from one matches the image the other builds over it.
 */
#include "colortables.h"

#include "render/colormap.h"
#include "render/colorscale.h"

#include <limits>
#include <new>

namespace {

constexpr std::array<uchar, grayLevels> makeGrayTable()
{
    std::array<uchar, grayLevels> t{};
    for (int i = 0; i < grayLevels; ++i)
        t[i] = static_cast<uchar>(i);
    return t;
}

constexpr std::array<RgbTriple, heatSteps> makeHeatTable()
{
    std::array<RgbTriple, heatSteps> t{};
    for (int k = 0; k < heatSteps; ++k) {
        // Three ramps of 256 entries: red rises over 0..255, then green over 256..510 with red
        // full, then blue over 511..765. Entry 766 is white like 765.
        if (k <= 255)
            t[k] = {static_cast<uchar>(k), 0, 0};
        else if (k <= 510)
            t[k] = {255, static_cast<uchar>(k - 255), 0};
        else if (k <= 765)
            t[k] = {255, 255, static_cast<uchar>(k - 510)};
        else
            t[k] = {255, 255, 255};
    }
    return t;
}

} // namespace

const std::array<uchar, grayLevels> grayTable = makeGrayTable();
const std::array<RgbTriple, heatSteps> heatTable = makeHeatTable();
QList<QColor> plotColors;

void initColorTables()
{
    plotColors = {
        QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255),
        QColor(255, 200, 0), QColor(255, 0, 200), QColor(200, 255, 0),
        QColor(200, 0, 255), QColor(0, 255, 200), QColor(0, 200, 255),
    };
    currentColorBar = nullptr;
}

// Through the default window (markers 0 and 1), by the index rule of every
// picture and of the bar.
const uchar* grayAt(double t)
{
    return &grayTable[ColorMapper(ColorWindow{GrayMode}).index(t)];
}

const uchar* heatAt(double t)
{
    return heatTable[ColorMapper(ColorWindow{HeatMode}).index(t)].data();
}

ColorLookup colorLookupFor(int mode)
{
    if (mode == GrayMode)
        return grayAt;
    if (mode == HeatMode)
        return heatAt;
    return nullptr;
}

QColor plotColor(int i)
{
    const qsizetype n = plotColors.size();
    if (n == 0)
        return QColor(0, 0, 0);
    // Folds negative i into range too: i = -1 with 9 colours gives -1 % 9 = -1, then (-1 + 9) % 9
    // = 8, which is the last pen.
    return plotColors[((i % n) + n) % n];
}

qsizetype lineBytes(qsizetype w)
{
    // Rounds up to a multiple of 4: 5 bytes give 8, and 8 stay 8.
    return (w + 3) / 4 * 4;
}

int bytesPerPixel(int mode)
{
    return mode == HeatMode ? 3 : 1;
}

qsizetype lineBytesOf(int mode, qsizetype w)
{
    return lineBytes(w * bytesPerPixel(mode));
}

std::unique_ptr<uchar[]> allocImgBuf(int mode, int w, int h)
{
    if (w <= 0 || h <= 0)
        return nullptr;
    const qsizetype stride = lineBytesOf(mode, w);
    // Refuses any size where stride * h would overflow qsizetype. nothrow then yields null instead
    // of throwing when memory runs out.
    if (stride > std::numeric_limits<qsizetype>::max() / h)
        return nullptr;
    return std::unique_ptr<uchar[]>(new (std::nothrow) uchar[stride * h]());
}

QImage newQImage(int mode, uchar* buf, int w, int h)
{
    if ((mode != GrayMode && mode != HeatMode) || !buf || w <= 0 || h <= 0)
        return QImage();
    const qsizetype stride = lineBytesOf(mode, w);
    return QImage(buf, w, h, stride, static_cast<QImage::Format>(mode));
}

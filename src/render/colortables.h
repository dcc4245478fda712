#pragma once

#include <QColor>
#include <QImage>
#include <QList>

#include <array>
#include <memory>

// Colour modes are QImage format numbers: one gray byte per pixel through
// grayTable, or three RGB bytes through heatTable.
inline constexpr int GrayMode = QImage::Format_Grayscale8; // 24
inline constexpr int HeatMode = QImage::Format_RGB888;     // 13
inline constexpr int defaultColorMode = GrayMode;

inline constexpr int grayLevels = 256;
// Black, red, yellow, white; the last step repeats white.
inline constexpr int heatSteps = 767;

using RgbTriple = std::array<uchar, 3>;

// Built at compile time: usable from any thread, before or without initColorTables.
extern const std::array<uchar, grayLevels> grayTable;
extern const std::array<RgbTriple, heatSteps> heatTable;

// The pen colours of the spectrum plot, filled by initColorTables.
extern QList<QColor> plotColors;

// Fills the plot colours and clears currentColorBar (colorscale.h); called
// once at start-up.
void initColorTables();

// Entry of fraction t (0..1, clamped): one gray byte, or the first of three
// RGB bytes. NaN and infinities give the first entry.
const uchar* grayAt(double t);
const uchar* heatAt(double t);
using ColorLookup = const uchar* (*)(double t);
// grayAt or heatAt for a mode; null for any other mode.
ColorLookup colorLookupFor(int mode);

// Pen i of the plot colours, cycling; black before initColorTables.
QColor plotColor(int i);

// Row stride helpers: widths rounded up to a multiple of 4 bytes.
qsizetype lineBytes(qsizetype w);
int bytesPerPixel(int mode);
qsizetype lineBytesOf(int mode, qsizetype w);

// A zero-filled picture buffer of h rows of lineBytesOf(mode, w) bytes; null
// when that size is not positive or cannot be allocated.
std::unique_ptr<uchar[]> allocImgBuf(int mode, int w, int h);

// A QImage over the caller's buffer (not copied, not owned): the caller keeps
// the buffer alive as long as the image. A null image for an unknown mode.
QImage newQImage(int mode, uchar* buf, int w, int h);

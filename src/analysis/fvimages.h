#pragma once

#include "analysis/fvstats.h"

#include <QImage>
#include <QString>

#include <optional>

// The two pictures of the feature-value view, computed without widgets. Each
// point (height h, gap d) of a run is placed on a fvImageSize-square picture:
// column u = (size - 1) (h - heightMin) / (heightMax - heightMin), row
// w = (size - 1) (d - gapMax) / (gapMin - gapMax), so the largest gap is at
// the top and every point of the run lands on the picture; pixel indices are
// u and w truncated toward zero. A zero range puts every point at size / 2 on
// that axis; a point that is not a finite number is left out.

inline constexpr int fvImageSize = 512;
// The largest kernel half width the density picture takes: a kernel wider
// than the picture shows nothing more.
inline constexpr int fvMaxKernelHalfWidth = 512;

// The density picture's parameters as typed: kernel half width HW, kernel
// value B at distance HW, colour range C (the part of the densest pixel that
// already shows full yellow).
struct FVKernelParams {
    int halfWidth = 10;
    double borderValue = 0.01;
    double colorRange = 0.002;
};

// Why the parameters cannot make a density picture; nothing when they can:
// HW must lie in 1..fvMaxKernelHalfWidth, B strictly between 0 and 1, C above 0.
std::optional<QString> fvKernelRefusal(const FVKernelParams &params);

// The pixel column and row of one point as doubles (before truncation); NaN
// for a point that is left out.
struct FVPlacement {
    double u = 0;
    double w = 0;
};
FVPlacement fvPlacement(const FVStats &stats, double height, double gap);

// What making both pictures with these parameters takes at most: the two
// pictures, the density picture's kernel and sums, and the bytes of a picture
// as its file is written.
qint64 fvPicturesBytes(const FVKernelParams &params);

// The scatter picture: transparent white, one opaque blue pixel per point
// that falls inside.
QImage fvScatterImage(const FVStats &stats);

// The density picture: every point spreads the kernel B^((a^2 + b^2) / HW^2)
// over (2 HW + 1)^2 pixels around its pixel (also from just outside the
// picture); the sums are coloured (255, t, 0) with t = 255 sum / (M C),
// capped at 255, M the largest sum. Transparent white when no point reaches the
// picture. Nothing for parameters fvKernelRefusal refuses.
std::optional<QImage> fvDensityImage(const FVStats &stats, const FVKernelParams &params);

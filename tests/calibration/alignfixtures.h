#pragma once

// Binary planes and pattern images for the image-alignment tests.

#include "calibration/procimage.h"
#include "image/tiffdata.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>

// A binary plane drawn as text rows: '#' is set, anything else is not.
inline BinImage binPlane(const QStringList &rows)
{
    BinImage b;
    b.height = int(rows.size());
    b.width = rows.isEmpty() ? 0 : int(rows.first().size());
    b.data.reserve(size_t(b.width) * size_t(b.height));
    for (const QString &row : rows)
        for (int x = 0; x < b.width; ++x)
            b.data.push_back(x < row.size() && row[x] == u'#' ? 1 : 0);
    return b;
}

// A w x h plane with the given pixels set.
inline BinImage binPlane(int w, int h, std::initializer_list<std::pair<int, int>> set = {})
{
    BinImage b;
    b.width = w;
    b.height = h;
    b.data.assign(size_t(w) * size_t(h), 0);
    for (const auto &[x, y] : set)
        b.data[size_t(y) * size_t(w) + size_t(x)] = 1;
    return b;
}

// A smooth 16-bit scene: round hills of several sizes on a dark ground, so
// that the edge image has thick rings whose overlap changes gradually with a
// shift. Pixel (x, y) of the image shows the scene at (x + ox, y + oy).
inline std::unique_ptr<TiffData> hillsImage(int w, int h, int ox = 0, int oy = 0)
{
    struct Hill {
        double cx, cy, sigma, height;
    };
    const Hill hills[] = {
        {0.30, 0.35, 0.09, 3000}, {0.70, 0.30, 0.06, 2200}, {0.45, 0.72, 0.12, 2600}, {0.78, 0.75, 0.05, 1800},
    };
    auto img = std::make_unique<TiffData>();
    if (!img->allocate(TiffData::Tiff16, 0, w, h))
        return nullptr;
    const double scale = std::min(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (const Hill &k : hills) {
                const double ddx = (x + ox) - k.cx * w;
                const double ddy = (y + oy) - k.cy * h;
                const double s = k.sigma * scale;
                v += k.height * std::exp(-(ddx * ddx + ddy * ddy) / (2 * s * s));
            }
            img->setValue(x, y, std::round(v));
        }
    }
    return img;
}

// A w x h 16-bit image of one value.
inline std::unique_ptr<TiffData> flatImage(int w, int h, double value)
{
    auto img = std::make_unique<TiffData>();
    if (!img->allocate(TiffData::Tiff16, 0, w, h))
        return nullptr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->setValue(x, y, value);
    return img;
}

// Image k of a drifting 64 x 64 stack of I1 images: a disc holding a Cu K
// edge (its absorption rises at image 8 of the energy run) and a rectangle,
// on a bright ground with noise that belongs to the scene. Image k shows the
// scene moved right by k mod 4 and up by k mod 3 pixels, so the trial shift
// that lays it back over image 0 is (-(k mod 4), k mod 3).
inline QPoint driftOf(int k)
{
    return QPoint(-(k % 4), k % 3);
}

inline std::unique_ptr<TiffData> driftingImage(int k)
{
    constexpr int n = 64;
    auto img = std::make_unique<TiffData>();
    if (!img->allocate(TiffData::Tiff16, 0, n, n))
        return nullptr;
    const double discMu = k < 8 ? 0.35 : 1.1;
    const QPoint d = driftOf(k);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Scene position of this pixel: undo the drift.
            const int sx = x + d.x();
            const int sy = y + d.y();
            double mu = 0.05;
            const double rx = sx - 26.5;
            const double ry = sy - 30.5;
            if (rx * rx + ry * ry <= 11.0 * 11.0)
                mu += discMu;
            if (sx >= 42 && sx < 54 && sy >= 12 && sy < 48)
                mu += 0.6;
            // A hash of the scene position: the same noise wherever the scene goes.
            quint32 hsh = quint32(sx + 1000) * 73856093u ^ quint32(sy + 1000) * 19349663u;
            hsh ^= hsh >> 13;
            hsh *= 0x5bd1e995u;
            hsh ^= hsh >> 15;
            const double noise = (double(hsh % 1000) / 1000.0 - 0.5) * 400.0;
            img->setValue(x, y, std::round(20000.0 * std::exp(-mu) + noise));
        }
    }
    return img;
}

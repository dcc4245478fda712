#pragma once

// In-memory images for the stack tests.

#include "image/tiffdata.h"

#include <functional>
#include <memory>

// A w x h unsigned 16-bit image whose pixel (x, y) holds f(x, y).
inline TiffData *newImage(int w, int h, double energy, const std::function<double(int, int)> &f,
                          TiffData::StorageKind kind = TiffData::Tiff16, int format = 0)
{
    auto img = std::make_unique<TiffData>();
    if (!img->allocate(kind, format, w, h))
        return nullptr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->setValue(x, y, f(x, y));
    img->energy = energy;
    return img.release();
}

#pragma once

#include "analysis/analyzed2dres.h"

#include <functional>

// Maps made by hand for the tests of map processing and its windows.
namespace mapfixtures {

// A width x height map of one-pixel windows holding f(x, y), rendered so
// that it counts as holding data.
inline void pixelMap(Analyzed2DRes &map, int width, int height, const std::function<double(int, int)> &f)
{
    AnalyzeCond c;
    c.setArea(width, height, 0, 0, QRectF(0, 0, width, height), -1, -1);
    map.setAnalyzeCond(c);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            map.setData(x, y, 0, 0, f(x, y));
    map.genImg();
}

// A width x height map scanned with windows of half size 2 (steps 5), each
// window's value its column of windows 0, 1, ..., rendered. Returns the scan.
inline AnalyzeCond columnMap(Analyzed2DRes &map, int width, int height)
{
    AnalyzeCond c;
    c.setArea(width, height, 2, 2, QRectF(0, 0, width, height), 0, 0);
    map.setAnalyzeCond(c);
    c.start();
    do
        map.setData(c.cx, c.cy, c.xw, c.yw, (c.cx - 2) / 5);
    while (c.next());
    map.genImg();
    return c;
}

} // namespace mapfixtures

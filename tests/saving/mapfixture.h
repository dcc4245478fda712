#pragma once

#include "analysis/analyzecond.h"
#include "analysis/analyzed2dres.h"

// A 100 x 60 map scanned with windows of half size 2 (steps 5, 20 x 12
// windows), each window's value its column of windows, with its picture.
inline void fillColumnMap(Analyzed2DRes &map)
{
    AnalyzeCond c;
    c.setArea(100, 60, 2, 2, QRectF(0, 0, 100, 60), 0, 0);
    map.setAnalyzeCond(c);
    c.start();
    do
        map.setData(c.cx, c.cy, c.xw, c.yw, (c.cx - 2) / 5);
    while (c.next());
    map.genImg();
}

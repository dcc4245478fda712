#pragma once

#include <algorithm>
#include <cmath>

// Mapped positions far beyond this many pixels are pulled in to it: far off
// any widget either way, and well inside what the painter and an int hold.
inline constexpr double pixelLimit = 1 << 22;

// A mapped coordinate as a pixel, cut toward zero; false for a value that is
// not a number (nothing to draw there).
inline bool toPixel(double v, int& out)
{
    if (!std::isfinite(v))
        return false;
    out = static_cast<int>(std::clamp(v, -pixelLimit, pixelLimit));
    return true;
}

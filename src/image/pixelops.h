#pragma once

// Typed loops over one image buffer, shared by the record and its readers.
// Each runs on the stored sample type, so no sample is converted or switched
// on more than once.

#include "image/errpoints.h"

#include <QFloat16>
#include <QtGlobal>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <type_traits>

namespace pixelops {

template <typename T>
inline constexpr bool isFloating = std::is_floating_point_v<T> || std::is_same_v<T, qfloat16>;

template <typename T>
inline double toDouble(T v)
{
    if constexpr (std::is_same_v<T, qfloat16>)
        return double(float(v));
    else
        return double(v);
}

// Truncation toward zero that is defined for every double: NaN gives 0 and
// values beyond the 64-bit range saturate.
inline qint64 truncToInt64(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(v);
}

// double to float without the undefined conversion of finite values beyond
// the float range: those become infinities, as IEEE rounding would make them.
inline float toFloat(double v)
{
    if (std::isfinite(v) && std::fabs(v) > double(FLT_MAX))
        return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return float(v);
}

// Integers are truncated and narrowed (wrapping), floats rounded to nearest.
template <typename T>
inline T fromDouble(double v)
{
    if constexpr (std::is_same_v<T, qfloat16>)
        return qfloat16(toFloat(v));
    else if constexpr (std::is_floating_point_v<T>)
        return toFloat(v);
    else
        return static_cast<T>(truncToInt64(v));
}

// Sum over the inclusive, already clipped rectangle [x0, x1] x [y0, y1].
// Integer samples are added exactly per row.
template <typename T>
double rectSum(const T *p, qint64 stride, qint64 x0, qint64 x1, qint64 y0, qint64 y1)
{
    double total = 0;
    for (qint64 y = y0; y <= y1; ++y) {
        const T *r = p + y * stride;
        if constexpr (isFloating<T>) {
            double s = 0;
            for (qint64 x = x0; x <= x1; ++x)
                s += toDouble(r[x]);
            total += s;
        } else {
            qint64 s = 0;
            for (qint64 x = x0; x <= x1; ++x)
                s += r[x];
            total += double(s);
        }
    }
    return total;
}

// The type in which samples are compared. Plain SIMD compares signed
// integers only, so unsigned samples are compared with their top bit flipped.
template <typename T>
struct Ordered {
    using type = T;
    static type in(T v) { return v; }
    static double out(type v) { return double(v); }
};

template <>
struct Ordered<quint16> {
    using type = qint16;
    static type in(quint16 v) { return qint16(v ^ 0x8000u); }
    static double out(type v) { return double(quint16(quint16(v) ^ 0x8000u)); }
};

template <>
struct Ordered<quint32> {
    using type = qint32;
    static type in(quint32 v) { return qint32(v ^ 0x80000000u); }
    static double out(type v) { return double(quint32(v) ^ 0x80000000u); }
};

template <>
struct Ordered<qfloat16> {
    using type = float;
    static type in(qfloat16 v) { return float(v); }
    static double out(type v) { return double(v); }
};

// Smallest and largest of n samples. Thirty-two running extremes let the
// compiler keep several SIMD registers busy, and leave a float reduction in
// its order. Comparisons pass NaN over; infinities are counted.
template <typename T>
void laneRange(const T *p, qint64 n, double &lo, double &hi)
{
    using O = Ordered<T>;
    using U = typename O::type;
    using Limits = std::numeric_limits<U>;
    constexpr int lanes = 32;
    U l[lanes], h[lanes];
    std::fill(l, l + lanes, Limits::has_infinity ? Limits::infinity() : Limits::max());
    std::fill(h, h + lanes, Limits::has_infinity ? -Limits::infinity() : Limits::lowest());
    qint64 i = 0;
    for (; i + lanes <= n; i += lanes) {
        for (int j = 0; j < lanes; ++j) {
            const U v = O::in(p[i + j]);
            l[j] = v < l[j] ? v : l[j];
            h[j] = v > h[j] ? v : h[j];
        }
    }
    for (; i < n; ++i) {
        const U v = O::in(p[i]);
        l[0] = v < l[0] ? v : l[0];
        h[0] = v > h[0] ? v : h[0];
    }
    U a = l[0], b = h[0];
    for (int j = 1; j < lanes; ++j) {
        a = l[j] < a ? l[j] : a;
        b = h[j] > b ? h[j] : b;
    }
    lo = O::out(a);
    hi = O::out(b);
}

// Smallest and largest finite sample; false when there is none.
template <typename T>
bool finiteRange(const T *p, qint64 n, double &lo, double &hi)
{
    if (n <= 0)
        return false;
    laneRange(p, n, lo, hi);
    if (!isFloating<T> || (std::isfinite(lo) && std::isfinite(hi)))
        return true;
    // Infinities (or nothing but NaN): go through again, finite values only.
    bool any = false;
    for (qint64 i = 0; i < n; ++i) {
        const double v = toDouble(p[i]);
        if (!std::isfinite(v))
            continue;
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    return any;
}

// Mean of the usable 8-neighbours of stored pixel (x, y) of a w x h image,
// visited column by column from the left; a neighbour is unusable outside the
// image and, when `bad` is given, when its detector position is listed. 0 when
// none is usable.
template <typename T>
double neighbourMean(const T *p, int w, int h, qint64 x, qint64 y, int originX, int originY, const ErrPoints *bad)
{
    static constexpr int offsets[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    double sum = 0;
    int count = 0;
    for (const auto &o : offsets) {
        const qint64 nx = x + o[0];
        const qint64 ny = y + o[1];
        if (nx < 0 || nx >= w || ny < 0 || ny >= h)
            continue;
        if (bad) {
            const qint64 detX = nx + originX;
            const qint64 detY = ny + originY;
            const bool inIntRange = detX >= std::numeric_limits<int>::min() && detX <= std::numeric_limits<int>::max()
                                    && detY >= std::numeric_limits<int>::min() && detY <= std::numeric_limits<int>::max();
            if (inIntRange && bad->contains(int(detX), int(detY)))
                continue;
        }
        sum += toDouble(p[ny * w + nx]);
        ++count;
    }
    return count > 0 ? sum / count : 0.0;
}

} // namespace pixelops

#pragma once

#include "render/colortables.h"

#include <QColor>

#include <algorithm>
#include <cstring>
#include <type_traits>

// The window of a colour bar as a value: the colour scale runs from fraction
// `low` to fraction `high` of a producer's display range. A copy can be handed
// to another thread with a rendering job.
struct ColorWindow
{
    int mode = defaultColorMode;
    double low = 0;
    double high = 1;

    friend bool operator==(const ColorWindow&, const ColorWindow&) = default;
};

// Colours values through a window, with everything that does not depend on the
// value worked out once. A value v of the display range vmin..vmax becomes the
// fraction t = (v - vmin) / (vmax - vmin) (0 when the range is empty), then
// u = (t - low) / (high - low) clamped into 0..1, then the table entry of u.
// Non-numbers and infinite values get the first entry; with low == high a t at
// or below the markers gets the first entry and any other the last.
// HeatMode colours through heatTable (three bytes), every other mode through
// grayTable (one byte).
class ColorMapper
{
public:
    explicit ColorMapper(const ColorWindow& window, double vmin = 0, double vmax = 1);

    int mode() const { return m_mode; }
    int bytesPerPixel() const { return m_heat ? 3 : 1; }

    // Index into grayTable or heatTable.
    int index(double v) const
    {
        return m_s.spanIsPowerOfTwo ? m_s.index<true, true>(v) : m_s.index<true, false>(v);
    }

    // Writes the colour of v at out; returns the position after it.
    uchar* put(double v, uchar* out) const
    {
        return write(index(v), out);
    }

    QColor color(double v) const;

    // Colours n values into one row of a picture buffer; returns the position
    // after the last pixel written.
    template <typename T>
    uchar* putRow(const T* values, qsizetype n, uchar* out) const
    {
        // Indices are worked out a chunk at a time, in a loop the compiler can
        // vectorise, then looked up; the window's numbers stay in registers
        // (stores through uchar* could alias the members).
        constexpr qsizetype chunk = 512;
        int idx[chunk];
        const Scale s = m_s;
        const bool heat = m_heat;
        for (qsizetype start = 0; start < n; start += chunk) {
            const qsizetype m = std::min(chunk, n - start);
            if (s.spanIsPowerOfTwo)
                indices<T, true>(s, values + start, m, idx);
            else
                indices<T, false>(s, values + start, m, idx);
            if (heat) {
                for (qsizetype i = 0; i < m; ++i) {
                    std::memcpy(out, heatTable[idx[i]].data(), 3);
                    out += 3;
                }
            } else {
                for (qsizetype i = 0; i < m; ++i)
                    *out++ = grayTable[idx[i]];
            }
        }
        return out;
    }

private:
    // Value to table index, branch-free so that rows vectorise. Both quotients
    // are divided out as written: a reciprocal multiplied in rounds
    // differently and moves values on or next to a bin edge into the
    // neighbouring bin.
    struct Scale
    {
        double vmin;
        double range;
        double low;
        double span;
        double invSpan;
        bool spanIsPowerOfTwo;
        double steps;
        double last;

        // Dividing by a power of two is multiplying by its reciprocal, to the
        // bit; the default window (span 1) then spares the slower division.
        template <bool checkFinite, bool spanIsPow2>
        int index(double v) const
        {
            const double t = (v - vmin) / range;
            const double a = t - low;
            double x = (spanIsPow2 ? a * invSpan : a / span) * steps;
            // Adds NaN for an infinite v and nothing for a finite one; unlike a
            // test, this keeps the loop free of branches.
            if constexpr (checkFinite)
                x += v * 0.0;
            x = x > 0 ? x : 0.0; // also sends NaN to 0
            x = x < last ? x : last;
            return static_cast<int>(x);
        }
    };

    template <typename T, bool spanIsPow2>
    static void indices(const Scale& s, const T* v, qsizetype m, int* idx)
    {
        for (qsizetype i = 0; i < m; ++i)
            idx[i] = s.index<std::is_floating_point_v<T>, spanIsPow2>(static_cast<double>(v[i]));
    }

    uchar* write(int index, uchar* out) const
    {
        if (m_heat) {
            std::memcpy(out, heatTable[index].data(), 3);
            return out + 3;
        }
        *out = grayTable[index];
        return out + 1;
    }

    int m_mode;
    bool m_heat;
    Scale m_s;
};

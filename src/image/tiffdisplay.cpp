// The display image of a record and its colour bar.

#include "render/colorscale.h"
#include "render/colormap.h"
#include "render/colortables.h"
#include "image/tiffdata.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Colours n samples into out. Half-precision samples go through float, so
// that their infinities are caught as those of float samples are.
template <typename T>
uchar *colourSamples(const ColorMapper &mapper, const T *p, qsizetype n, uchar *out)
{
    if constexpr (std::is_same_v<T, qfloat16>) {
        std::vector<float> row(static_cast<size_t>(n));
        for (qsizetype i = 0; i < n; ++i)
            row[size_t(i)] = float(p[i]);
        return mapper.putRow(row.data(), n, out);
    } else {
        return mapper.putRow(p, n, out);
    }
}

// Repeats one pixel's colour n times.
uchar *fill(const uchar *colour, int bytes, qsizetype n, uchar *out)
{
    for (qsizetype i = 0; i < n; ++i, out += bytes)
        std::memcpy(out, colour, size_t(bytes));
    return out;
}

} // namespace

void TiffData::makeDisplayImage()
{
    makeDisplayImage(currentColorWindow());
}

void TiffData::makeDisplayImage(const ColorWindow &window)
{
    displayImage.reset();
    displayBuffer.reset();
    if (type_ == SampleType::None)
        return;
    // The buffer is sized for the bytes the bar's mode writes.
    std::unique_ptr<uchar[]> buffer = allocImgBuf(window.mode, pw_, ph_);
    if (!buffer)
        return;
    displayFormat = window.mode;
    const ColorMapper mapper(window, minValue, maxValue);
    const int bytes = mapper.bytesPerPixel();
    const qsizetype stride = lineBytesOf(window.mode, pw_);
    uchar uncovered[3];
    mapper.put(0.0, uncovered); // where the shift uncovers pixels, value() is 0

    // Columns whose stored pixel exists: [x0, x1) of the shown row.
    const qint64 x0 = std::clamp<qint64>(dx, 0, pw_);
    const qint64 x1 = std::clamp<qint64>(qint64(pw_) + dx, 0, pw_);
    visitPixels([&](const auto *p) {
        for (qint64 y = 0; y < ph_; ++y) {
            uchar *out = buffer.get() + y * stride;
            const qint64 ys = y - dy;
            if (ys < 0 || ys >= ph_ || x0 >= x1) {
                fill(uncovered, bytes, pw_, out);
                continue;
            }
            out = fill(uncovered, bytes, x0, out);
            out = colourSamples(mapper, p + ys * pw_ + (x0 - dx), x1 - x0, out);
            fill(uncovered, bytes, pw_ - x1, out);
        }
    });
    displayImage = std::make_unique<QImage>(newQImage(window.mode, buffer.get(), pw_, ph_));
    displayBuffer = std::move(buffer);
}

void TiffData::updateColorBar()
{
    if (colorBar)
        colorBar->setDisplayRange(minValue, maxValue);
}

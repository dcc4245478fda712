/*
 * Parses and clamps ranges of I1 image numbers and adds up, for each window of an analysis grid,
 * the raw counts of its box over the images in those ranges into an Analyzed2DRes map. sumUp walks
 * the same grid twice: the first walk collects one sum per window centred in the map, checking
 * progress at row starts, and the second clears the map and stores the sums in the same order.
 * sumUpBytes estimates the memory this needs.
 */
#include "sumup.h"

#include "analysis/analyzecond.h"
#include "analysis/analyzed2dres.h"
#include "core/memorybudget.h"
#include "core/textitems.h"
#include "core/textutil.h"
#include "image/pixelbox.h"
#include "image/tiffdata.h"

#include <QDebug>

#include <algorithm>
#include <vector>

std::optional<SumUpRange> sumUpRangeOf(const QString &from, const QString &to)
{
    const std::optional<int> a = intNumberOf(from);
    const std::optional<int> b = intNumberOf(to);
    if (!a || !b)
        return std::nullopt;
    // Example: from "12" and to "5" give {5, 12}; a negative number is kept as it is.
    return SumUpRange{std::min(*a, *b), std::max(*a, *b)};
}

QString sumUpRangeText(const SumUpRange &r)
{
    return QStringLiteral("%1-%2").arg(r.from).arg(r.to);
}

SumUpRange sumUpRangeIn(const SumUpRange &r, qsizetype images)
{
    // Both ends are clamped to [0, images]. With 10 images, {-3, 4} becomes {0, 4} and {12, 20}
    // becomes {10, 10}, which is empty.
    return {int(std::clamp<qsizetype>(r.from, 0, images)), int(std::clamp<qsizetype>(r.to, 0, images))};
}

qint64 sumUpBytes(const AnalyzeCond &cond, qint64 heldByMap)
{
    if (cond.width <= 0 || cond.height <= 0)
        return 0;
    const qint64 sums = MemoryBudget::times(cond.windowCount(), sizeof(double));
    // The new map counts only beyond the bytes the current map already holds, and never below 0.
    const qint64 grown = Analyzed2DRes::bytesFor(cond.width, cond.height) - std::max<qint64>(heldByMap, 0);
    return MemoryBudget::plus(sums, std::max<qint64>(grown, 0));
}

bool sumUp(const AnalyzeCond &cond, const QList<TiffData *> &images, const QList<SumUpRange> &ranges,
           Analyzed2DRes &map, const SumUpProgress &progress)
{
    // Only the images that exist are visited, so a range typed far beyond the
    // stack costs nothing.
    const qsizetype n = images.size();
    QList<SumUpRange> clamped;
    for (const SumUpRange &r : ranges) {
        const SumUpRange in = sumUpRangeIn(r, n);
        if (in.from < in.to)
            clamped.append(in);
    }
    // With no image there is nothing to add up: the map only takes the empty grid.
    const bool hasImage = cond.width > 0 && cond.height > 0;
    std::vector<double> sums;
    AnalyzeCond c = cond;
    if (hasImage) {
        const qint64 total = c.windowCount();
        sums.reserve(size_t(total));
        qint64 done = 0;
        c.start();
        do {
            // Progress is asked only at the start of each row after the first, so every call sees
            // whole rows done. A false return leaves before the map is touched.
            if (c.newRow && done > 0 && progress && !progress(done, total))
                return false;
            ++done;
            // Windows centred outside the images have no sum of their own.
            if (!c.centreInMap())
                continue;
            // The window's pixels on the images, as a spectrum's bin takes them.
            const PixelBox bin = PixelBox::bin(c.cx, c.cy, c.xw, c.yw).within(0, 0, c.width, c.height);
            double sum = 0;
            for (const SumUpRange &r : clamped)
                for (int j = r.from; j < r.to; ++j)
                    sum += images.at(j)->sumOver(bin);
            // Only windows centred in the map push a sum, so sums can be shorter than the window
            // count. The second walk takes the sums back in the same order.
            sums.push_back(sum);
        } while (c.next());
        if (progress && !progress(done, total))
            return false;
    }
    map.clear();
    map.setAnalyzeCond(cond);
    size_t i = 0;
    DebugLineBudget rows;
    c.start();
    do {
        // Logging of each row's minimum and maximum is rationed through DebugLineBudget.
        if (c.newRow && rows.take()) {
            const bool proc = map.showProc();
            qDebug() << c.cy << (proc ? map.procMin() : map.dataMin()) << (proc ? map.procMax() : map.dataMax());
        }
        // With no image, sums stays empty, so this check keeps the map at just the cleared grid.
        if (c.centreInMap() && i < sums.size())
            map.setData(c.cx, c.cy, c.xw, c.yw, sums[i++]);
    } while (c.next());
    rows.tellRest("rows");
    return true;
}

#include "sumup.h"

#include "analysis/analyzecond.h"
#include "analysis/analyzed2dres.h"
#include "image/tiffdata.h"

#include <QDebug>

#include <algorithm>

SumUpRange sumUpRangeOf(const QString &from, const QString &to)
{
    return {from.toInt(), to.toInt()};
}

QString sumUpRangeText(const SumUpRange &r)
{
    return QStringLiteral("%1-%2").arg(r.from).arg(r.to);
}

void sumUp(const AnalyzeCond &cond, const QList<TiffData *> &images, const QList<SumUpRange> &ranges,
           Analyzed2DRes &map)
{
    map.clear();
    map.setAnalyzeCond(cond);
    // Only the images that exist are visited, so a range typed far beyond the
    // stack costs nothing.
    const qsizetype n = images.size();
    QList<SumUpRange> clamped;
    for (const SumUpRange &r : ranges) {
        const int from = int(std::clamp<qsizetype>(r.from, 0, n));
        const int to = int(std::clamp<qsizetype>(r.to, 0, n));
        if (from < to)
            clamped.append({from, to});
    }
    AnalyzeCond c = cond;
    c.start();
    do {
        if (c.newRow) {
            const bool proc = map.showProc();
            qDebug() << c.cy << (proc ? map.procMin() : map.dataMin()) << (proc ? map.procMax() : map.dataMax());
        }
        if (map.width() <= 0 || map.height() <= 0)
            continue; // no image: nothing to add up
        double sum = 0;
        for (const SumUpRange &r : clamped)
            for (int j = r.from; j < r.to; ++j)
                sum += images.at(j)->boxSum(c.cx, c.cy, c.xw, c.yw);
        map.setData(c.cx, c.cy, c.xw, c.yw, sum);
    } while (c.next());
}

#include "analysis/mapprocessing.h"

#include "analysis/analyzed2dres.h"
#include "analysis/elementrows.h"
#include "core/textitems.h"

#include <QDebug>

#include <algorithm>

double combineWindowSums(double s1, double s2, MapOperation op)
{
    switch (op) {
    case MapOperation::Div:
        return s2 != 0 ? s1 / s2 : 1.0;
    case MapOperation::Mask:
        return s2 > 0 ? s1 : 0.0;
    case MapOperation::Sub:
        break;
    }
    return s1 - s2;
}

bool processMaps(const Analyzed2DRes &map1, const Analyzed2DRes &map2, const AnalyzeCond &ac, MapOperation op,
                 Analyzed2DRes &out)
{
    if (!map1.hasData() || !map2.hasData())
        return false;
    out.setAnalyzeCond(ac);
    AnalyzeCond c = ac;
    DebugLineBudget rows;
    c.start();
    do {
        // Windows centred outside the images have no values of their own.
        if (!c.centreInMap())
            continue;
        // A window of which either map holds no value was computed in no
        // run: a difference or ratio there would pass a value of one map, or
        // 1, for a result.
        const std::optional<double> s1 = map1.windowSum(c.cx, c.cy, c.xw, c.yw);
        const std::optional<double> s2 = map2.windowSum(c.cx, c.cy, c.xw, c.yw);
        if (!s1 || !s2)
            continue;
        const double v = combineWindowSums(*s1, *s2, op);
        out.setData(c.cx, c.cy, c.xw, c.yw, v);
        // One line a row, for the first rows: a line a window would flood the
        // stream on per-pixel grids, and a line a row on tall maps.
        if (c.newRow && rows.take())
            qDebug().noquote() << QStringLiteral("process maps: row at (%1, %2) v %3 centre %4 half %5 %6 size %7 %8")
                                      .arg(c.cx)
                                      .arg(c.cy)
                                      .arg(v)
                                      .arg(out.valueAt(c.cx, c.cy))
                                      .arg(c.xw)
                                      .arg(c.yw)
                                      .arg(out.width())
                                      .arg(out.height());
    } while (c.next());
    rows.tellRest("rows");
    out.genImg();
    return true;
}

bool captureMap(Analyzed2DRes &slot, const Analyzed2DRes *shown)
{
    if (!shown || shown == &slot)
        return false;
    slot.copyFrom(shown);
    return true;
}

namespace {

bool anyRowHoldsValueAt(const QList<CorrelationRow> &rows, int x, int y)
{
    return std::any_of(rows.cbegin(), rows.cend(),
                       [x, y](const CorrelationRow &row) { return row.dMutN && row.dMutN->holdsValueAt(x, y); });
}

} // namespace

double windowCorrelation(const QList<CorrelationRow> &rows, int x, int y)
{
    CorrelationSums sums;
    for (const CorrelationRow &row : rows) {
        if (row.use && row.dMutN)
            sums.add(row.dMutN->valueAt(x, y), row.stdRatio);
    }
    return sums.cosine().value_or(0);
}

void recalcCorrelationMaps(const QList<CorrelationRow> &rows, double th, Analyzed2DRes &cor, Analyzed2DRes &corTh,
                           const std::function<void(double perCent)> &progress)
{
    if (!rows.isEmpty()) {
        AnalyzeCond c = cor.cond();
        c.start();
        const double span = double(c.y1) - c.y0;
        do {
            if (c.newRow && progress)
                progress(span > 0 ? (c.cy - c.y0) / span * 100 : 0);
            // Windows centred outside the map, or where no row's map holds
            // a value (the run never reached them), have no values of their own.
            if (!anyRowHoldsValueAt(rows, c.cx, c.cy))
                continue;
            const double v = windowCorrelation(rows, c.cx, c.cy);
            cor.setData(c.cx, c.cy, c.xw, c.yw, v);
            corTh.setData(c.cx, c.cy, c.xw, c.yw, v < th ? 0 : v);
        } while (c.next());
    }
    if (progress)
        progress(100);
    cor.genImg();
    corTh.genImg();
}

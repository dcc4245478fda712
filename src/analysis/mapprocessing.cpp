#include "analysis/mapprocessing.h"

#include "analysis/analyzed2dres.h"
#include "analysis/elementrows.h"
#include "core/textitems.h"

#include <QDebug>

#include <algorithm>

std::optional<SharedWindowSums> sharedWindowSums(const Analyzed2DRes &map1, const Analyzed2DRes &map2, int ix, int iy,
                                                 int xw, int yw)
{
    const auto holds = [](const Analyzed2DRes &m) {
        return m.width() > 0 && m.height() > 0 && m.data().size() == size_t(m.width()) * size_t(m.height())
               && m.recorded().size() == m.data().size();
    };
    if (!holds(map1) || !holds(map2))
        return std::nullopt;
    const ClippedWindow w = clipWindow(std::min(map1.width(), map2.width()), std::min(map1.height(), map2.height()),
                                       ix, iy, xw, yw);
    SharedWindowSums sums;
    for (qint64 y = w.y0; y <= w.y1; ++y) {
        const size_t row1 = size_t(y) * size_t(map1.width());
        const size_t row2 = size_t(y) * size_t(map2.width());
        for (size_t x = size_t(w.x0); qint64(x) <= w.x1; ++x) {
            if (!map1.recorded()[row1 + x] || !map2.recorded()[row2 + x])
                continue;
            sums.s1 += map1.data()[row1 + x];
            sums.s2 += map2.data()[row2 + x];
            ++sums.cells;
        }
    }
    if (sums.cells == 0)
        return std::nullopt;
    return sums;
}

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
        // Both terms count the same cells: a window one map holds only in
        // part would otherwise set a part against a whole. Where the maps
        // share no held cell no run computed both, and nothing is recorded.
        const std::optional<SharedWindowSums> sums = sharedWindowSums(map1, map2, c.cx, c.cy, c.xw, c.yw);
        if (!sums)
            continue;
        const double v = combineWindowSums(sums->s1, sums->s2, op);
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

// Every row that takes part holds a value there: the cosine would count
// the 0 of one that does not as a jump measured.
bool rowsInUseHoldValuesAt(const QList<CorrelationRow> &rows, int x, int y)
{
    return std::all_of(rows.cbegin(), rows.cend(), [x, y](const CorrelationRow &row) {
        return !row.use || !row.dMutN || row.dMutN->holdsValueAt(x, y);
    });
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
        // Made anew over their grid: a window that holds no correlation now
        // keeps none from rows as they were.
        cor.allocate();
        corTh.allocate();
        AnalyzeCond c = cor.cond();
        c.start();
        const double span = double(c.y1) - c.y0;
        do {
            if (c.newRow && progress)
                progress(span > 0 ? (c.cy - c.y0) / span * 100 : 0);
            // Windows centred outside the map, where no row's map holds a
            // value (the run never reached them), or where a row in use holds
            // none, have no values of their own.
            if (!anyRowHoldsValueAt(rows, c.cx, c.cy) || !rowsInUseHoldValuesAt(rows, c.cx, c.cy))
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

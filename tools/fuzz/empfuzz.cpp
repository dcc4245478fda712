#include "empfuzz.h"

#include "analysis/analyzed2dres.h"
#include "calibration/empfile.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

void checkLoaded(const EMPLoadResult &r, const Analyzed2DRes &map)
{
    // A map is loaded only with a value that read as a number.
    if (r.loaded() == r.yield.givesNothing())
        std::abort();
    if (!r.loaded())
        return;
    if (!r.header.valid || map.width() != r.header.width || map.height() != r.header.height)
        std::abort();
    for (const double v : map.data()) {
        if (!std::isfinite(v))
            std::abort();
    }
    // A pixel no window of the header's area reached holds no value, and reads 0.
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x)
            if (!map.holdsValueAt(x, y) && map.valueAt(x, y) != 0)
                std::abort();
}

} // namespace

void fuzzEmpFile(QByteArrayView bytes)
{
    parseEMPHeader(bytes, 0);
    parseEMPHeader(bytes, 8979.0);

    Analyzed2DRes map;
    const EMPLoadResult plain = loadEMP(bytes, QStringLiteral("fuzz.emp"), map, {});
    checkLoaded(plain, map);

    EMPLoadOptions checked;
    checked.checkSize = true;
    checked.imageW = 3;
    checked.imageH = 2;
    checked.edgeEV = 11103.1;
    Analyzed2DRes other;
    checkLoaded(loadEMP(bytes, QStringLiteral("fuzz.emp"), other, checked), other);

    if (!plain.loaded())
        return;
    EMPWriteInput in;
    in.header = plain.header;
    QByteArray again;
    QBuffer out(&again);
    out.open(QIODevice::WriteOnly);
    if (writeEMP(out, in, map) != EMPSaveStatus::Saved)
        return;
    Analyzed2DRes back;
    const EMPLoadResult reread = loadEMP(again, QStringLiteral("again.emp"), back, {});
    checkLoaded(reread, back);
    if (!reread.loaded() || back.width() != map.width() || back.height() != map.height())
        std::abort();
    // Read back, the map holds values where it held them.
    if (!std::equal(back.recorded().begin(), back.recorded().end(), map.recorded().begin(), map.recorded().end()))
        std::abort();
}

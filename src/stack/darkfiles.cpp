#include "darkfiles.h"

#include "core/textitems.h"
#include "image/tiffdata.h"
#include "spectrum/xafsspectrum.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cmath>

std::unique_ptr<TiffData> loadDarkImage(const QString &fileName)
{
    auto dark = std::make_unique<TiffData>();
    if (!dark->load(fileName, nullptr, 0))
        return nullptr;
    return dark;
}

QString darkExpTimeText(const TiffData &dark)
{
    return QString::number(dark.exposureMs, 'g', 6);
}

QString totalI0EntryWords()
{
    return QCoreApplication::translate("TotalI0", "I0 values");
}

bool readTotalI0File(const QString &fileName, XafsSpectrum &totals, XafsSpectrum::ReadDefects *defects)
{
    XafsSpectrum read;
    if (!read.readChosenFile(fileName, defects))
        return false;
    // Only the angle format lists I0 values: without them every image would
    // take an I0 of 0.
    if (std::none_of(read.rowI0.cbegin(), read.rowI0.cend(), [](double v) { return std::isfinite(v); })) {
        if (defects)
            defects->yield.entries = 0;
        return false;
    }
    // The first points, for a look: a file may hold very many.
    DebugLineBudget lines;
    for (qsizetype i = 0; i < read.points.size(); ++i) {
        if (!lines.take())
            continue;
        qDebug() << read.effectiveX(i) << read.i0.points.at(i).y();
    }
    lines.tellRest("points");
    totals = std::move(read);
    return true;
}

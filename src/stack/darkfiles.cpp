#include "darkfiles.h"

#include "core/textitems.h"
#include "image/tiffdata.h"
#include "spectrum/xafsspectrum.h"

#include <QDebug>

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

bool readTotalI0File(const QString &fileName, XafsSpectrum &totals, XafsSpectrum::ReadDefects *defects)
{
    XafsSpectrum read;
    if (!read.readChosenFile(fileName, defects))
        return false;
    // The first points, for a look: a file may hold very many.
    const qsizetype i0Rows = read.i0.points.size();
    DebugLineBudget lines;
    for (qsizetype i = 0; i < read.points.size(); ++i) {
        if (!lines.take())
            continue;
        qDebug() << read.effectiveX(i) << (i < i0Rows ? read.i0.points.at(i).y() : 0.0);
    }
    lines.tellRest("points");
    totals = std::move(read);
    return true;
}

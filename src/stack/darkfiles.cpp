#include "darkfiles.h"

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
    totals = XafsSpectrum();
    const bool read = totals.readFile(fileName, defects);
    const qsizetype i0Rows = totals.i0.points.size();
    for (qsizetype i = 0; i < totals.points.size(); ++i)
        qDebug() << totals.effectiveX(i) << (i < i0Rows ? totals.i0.points.at(i).y() : 0.0);
    return read;
}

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
    XafsSpectrum read;
    if (!read.readFile(fileName, defects))
        return false;
    const qsizetype i0Rows = read.i0.points.size();
    for (qsizetype i = 0; i < read.points.size(); ++i)
        qDebug() << read.effectiveX(i) << (i < i0Rows ? read.i0.points.at(i).y() : 0.0);
    totals = std::move(read);
    return true;
}

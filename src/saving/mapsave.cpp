#include "mapsave.h"

#include "analysis/analyzed2dres.h"
#include "core/savefile.h"
#include "image/tiffwriter.h"

#include <QFileInfo>

bool saveMapTiff(const QString &name, const Analyzed2DRes *map, bool asAnalyzed, bool fixedScale, double min,
                 double max)
{
    if (!map)
        return false;
    const MapSamples s = map->tiffDataForSave(fixedScale, min, max, asAnalyzed);
    if (s.isNull() || qint64(s.samples.size()) != qint64(s.width) * s.height)
        return false;
    return TiffWriter().write(name, s.width, s.height, s.samples.data());
}

bool savePicture(const QImage &picture, const QString &name)
{
    if (picture.isNull())
        return false;
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return TiffWriter().writePicture(name, picture);
    // The writer is chosen by the suffix, as saving under the name would.
    const QByteArray format = suffix.toLatin1();
    return !format.isEmpty()
           && writeWhole(name, [&](QIODevice &out) { return picture.save(&out, format.constData()); });
}

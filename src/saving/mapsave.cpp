#include "mapsave.h"

#include "analysis/analyzed2dres.h"
#include "core/memorybudget.h"
#include "core/savefile.h"
#include "image/tiffwriter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

#include <cmath>
#include <new>

namespace {

// Bytes written into memory, where a failed allocation is a failed write: the
// picture writers are C libraries, through which an exception must not pass.
class GrowingBuffer : public QBuffer
{
protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        try {
            return QBuffer::writeData(data, len);
        } catch (const std::bad_alloc &) {
            return -1;
        }
    }
};

} // namespace

bool usableScale(double min, double max)
{
    return std::isfinite(min) && std::isfinite(max) && max > min && std::isfinite(max - min);
}

MapTiff mapTiffBytes(const QString &name, const Analyzed2DRes *map, bool asAnalyzed, bool fixedScale, double min,
                     double max)
{
    MapTiff t;
    if (!map)
        return t;
    // Such a scale turns every value into 0.
    if (fixedScale && !usableScale(min, max)) {
        t.status = MapTiff::Status::UnusableScale;
        return t;
    }
    // Two bytes a sample, and the file's bytes as they grow while it is made.
    const MemoryBudget::Ask memory = MemoryBudget::ask(MemoryBudget::times(map->tiffSampleCount(asAnalyzed), 8));
    if (!memory.fits()) {
        t.status = MapTiff::Status::NoMemory;
        t.memoryRefusal = memory.refusal();
        return t;
    }
    MapSamples s;
    if (!MemoryBudget::completes([&] { s = map->tiffDataForSave(fixedScale, min, max, asAnalyzed); })) {
        t.status = MapTiff::Status::NoMemory;
        t.memoryRefusal = MemoryBudget::failedText();
        return t;
    }
    if (s.isNull() || qint64(s.samples.size()) != qint64(s.width) * s.height)
        return t;
    t.bytes = TiffWriter().fileBytes(name, s.width, s.height, s.samples.data());
    t.status = t.bytes.isEmpty() ? MapTiff::Status::WriteFailed : MapTiff::Status::Saved;
    t.clipped = fixedScale ? s.clipped : 0;
    t.total = qint64(s.samples.size());
    return t;
}

MapTiff saveMapTiff(const QString &name, const Analyzed2DRes *map, bool asAnalyzed, bool fixedScale, double min,
                    double max)
{
    MapTiff t = mapTiffBytes(name, map, asAnalyzed, fixedScale, min, max);
    if (t.status == MapTiff::Status::Saved && !writeWhole(name, t.bytes, QIODevice::NotOpen, &t.why))
        t.status = MapTiff::Status::WriteFailed;
    t.bytes.clear();
    return t;
}

QByteArray pictureBytes(const QImage &picture, const QString &name)
{
    if (picture.isNull())
        return {};
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return TiffWriter().pictureBytes(name, picture);
    // The writer is chosen by the suffix, as saving under the name would.
    const QByteArray format = suffix.toLatin1();
    GrowingBuffer bytes;
    if (format.isEmpty() || !bytes.open(QIODevice::WriteOnly) || !picture.save(&bytes, format.constData()))
        return {};
    return bytes.data();
}

bool isPictureName(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")
           || (!suffix.isEmpty() && QImageWriter::supportedImageFormats().contains(suffix.toLatin1()));
}

bool savePicture(const QImage &picture, const QString &name, QString *why)
{
    // A set of one: a picture that could not be made is told as such.
    const SetWritten written = writeMadeSet({{name, pictureBytes(picture, name)}});
    if (why)
        *why = written.why;
    return written.unwritten.isEmpty();
}

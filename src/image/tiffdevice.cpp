#include "tiffdevice.h"

#include "core/readerlog.h"
#include "core/textitems.h"

#include <QFile>

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <new>

namespace {

QIODevice *deviceOf(thandle_t h)
{
    return static_cast<QIODevice *>(h);
}

tmsize_t readDevice(thandle_t h, void *buf, tmsize_t size)
{
    return tmsize_t(deviceOf(h)->read(static_cast<char *>(buf), qint64(size)));
}

// A file made in memory grows as it is written. A failed allocation is a
// failed write for libtiff: thrown through its C frames, it would end the
// program.
tmsize_t writeDevice(thandle_t h, void *buf, tmsize_t size)
{
    try {
        return tmsize_t(deviceOf(h)->write(static_cast<const char *>(buf), qint64(size)));
    } catch (const std::bad_alloc &) {
        return tmsize_t(-1);
    }
}

toff_t seekDevice(thandle_t h, toff_t offset, int whence)
{
    QIODevice *d = deviceOf(h);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = d->pos();
    else if (whence == SEEK_END)
        base = d->size();
    const qint64 pos = base + qint64(offset);
    // libtiff takes all ones as the failure of a seek; a seek beyond the end
    // of a file made in memory grows it.
    try {
        return pos >= 0 && d->seek(pos) ? toff_t(pos) : toff_t(-1);
    } catch (const std::bad_alloc &) {
        return toff_t(-1);
    }
}

int closeDevice(thandle_t)
{
    return 0;
}

toff_t sizeOfDevice(thandle_t h)
{
    return toff_t(deviceOf(h)->size());
}

int mapDevice(thandle_t, void **, toff_t *)
{
    return 0;
}

void unmapDevice(thandle_t, void *, toff_t)
{
}

void tiffMessage(const char *module, const char *format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    readerDebug() << "TIFF:" << lineHead(QString::fromLocal8Bit(module ? module : ""))
                  << lineHead(QString::fromLocal8Bit(text));
}

} // namespace

void routeTiffMessages()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(tiffMessage);
        TIFFSetWarningHandler(tiffMessage);
    });
}

TIFF *openTiffOnDevice(QIODevice &device, const QString &name, const char *mode)
{
    routeTiffMessages();
    return TIFFClientOpen(QFile::encodeName(name).constData(), mode, &device, readDevice, writeDevice, seekDevice,
                          closeDevice, sizeOfDevice, mapDevice, unmapDevice);
}

#pragma once

// Image series for the main window's stack tests: TIFF files for the real
// loader threads, and records in memory for the slots fed directly.

#include "image/tiffdata.h"
#include "stack/imagestack.h"
#include "support/imagefixtures.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>

// Pixel (x, y) of image i of a series.
using SeriesPixel = std::function<quint16(int i, int x, int y)>;

// Every pixel of every image v.
inline SeriesPixel flat(quint16 v)
{
    return [v](int, int, int) { return v; };
}

// The file names of a stack's images, in order.
inline QStringList fileNames(const ImageStack &stack)
{
    QStringList names;
    for (const TiffData *img : stack)
        names << img->fileName;
    return names;
}

// Writes n w x h 16-bit TIFFs "<prefix>NNN.tif" into the current folder, with
// the exposure in their EXIF directory; returns their absolute paths in order.
inline QStringList writeSeries(const QString &prefix, int n, int w, int h, const SeriesPixel &pixel,
                               double exposureMs = 50)
{
    QStringList files;
    for (int i = 0; i < n; ++i) {
        QList<quint16> values;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                values << pixel(i, x, y);
        fixtures::TiffSpec spec;
        spec.width = w;
        spec.height = h;
        spec.sampleFormat = 1;
        spec.exifSeconds = exposureMs / 1000;
        spec.data = fixtures::samples(values);
        const QString name = QStringLiteral("%1%2.tif").arg(prefix).arg(i, 3, 10, QChar(u'0'));
        if (!fixtures::writeTiff(name, spec))
            return {};
        files << QDir::current().absoluteFilePath(name);
    }
    return files;
}

// A w x h 16-bit record holding f(x, y), as a loader hands it on.
inline TiffData *newRecord(int w, int h, const std::function<double(int, int)> &f, double exposureMs = 50,
                           const QString &fileName = QString())
{
    auto img = std::make_unique<TiffData>();
    if (!img->allocate(TiffData::Tiff16, 0, w, h))
        return nullptr;
    img->minValue = f(0, 0);
    img->maxValue = f(0, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double v = f(x, y);
            img->setValue(x, y, v);
            img->minValue = std::min(img->minValue, v);
            img->maxValue = std::max(img->maxValue, v);
        }
    }
    img->exposureMs = exposureMs;
    img->fileName = fileName;
    return img.release();
}


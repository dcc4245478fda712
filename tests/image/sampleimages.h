#pragma once

// Small in-memory images for the record's tests, of every sample kind.

#include "image/tiffdata.h"

#include <QList>
#include <QtTest>

#include <memory>

// An image of `w` columns holding `values` row by row; null when the kind
// cannot hold it.
inline std::unique_ptr<TiffData> makeImage(TiffData::StorageKind kind, int format, int w, const QList<double> &values)
{
    auto img = std::make_unique<TiffData>();
    const int h = w > 0 ? int(values.size() / w) : 0;
    if (!img->allocate(kind, format, w, h))
        return nullptr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->setValue(x, y, values.at(y * w + x));
    return img;
}

// Test rows "kind" and "format" over every stored sample type.
inline void addSampleKindRows()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("format");
    QTest::newRow("u16") << int(TiffData::Tiff16) << 0;
    QTest::newRow("i16") << int(TiffData::Tiff16) << 1;
    QTest::newRow("half") << int(TiffData::Tiff16) << 2;
    QTest::newRow("u32") << int(TiffData::Tiff32) << 0;
    QTest::newRow("i32") << int(TiffData::Tiff32) << 1;
    QTest::newRow("float") << int(TiffData::Tiff32) << 2;
    QTest::newRow("itex16") << int(TiffData::Itex16) << 0;
    QTest::newRow("itex32") << int(TiffData::Itex32) << 0;
    QTest::newRow("text float") << int(TiffData::Float32) << 2;
}

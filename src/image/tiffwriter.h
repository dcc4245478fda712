#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtGlobal>

// Writes 16-bit gray TIFF images, uncompressed: saved maps, the flat and dark
// images, and sample data; and pictures as 8-bit RGB TIFF. A file already
// under the name is replaced only by a complete new one: a write that fails
// leaves it as it was.
class TiffWriter
{
public:
    // width x height values, top row first; false on any failure, also for a
    // size that is not positive (such a file could not be read back).
    bool write(const QString &name, int width, int height, const quint16 *data);
    // The same, with the exposure time stored in an EXIF directory, where the
    // TIFF reader finds it.
    bool writeWithExposure(const QString &name, int width, int height, const quint16 *data, double exposureMs);
    bool writeFlat(const QString &name, int width, int height);
    bool writeDark(const QString &name, int width, int height);
    // A picture (a colour bar, a view) as 8-bit RGB, uncompressed; false for a
    // null picture or on any failure.
    bool writePicture(const QString &name, const QImage &picture);

    // The bytes of the files that write and writePicture write, for a save
    // that puts several files in place together; empty on any failure.
    // `name` only labels the library's messages.
    QByteArray fileBytes(const QString &name, int width, int height, const quint16 *data);
    QByteArray pictureBytes(const QString &name, const QImage &picture);
    // Every pixel `value`: 1 for the flat image, 0 for the dark one.
    QByteArray filledBytes(const QString &name, int width, int height, quint16 value);

private:
    bool writeImage(const QString &name, int width, int height, const quint16 *data, double exposureMs);
    QByteArray imageBytes(const QString &name, int width, int height, const quint16 *data, double exposureMs);
};

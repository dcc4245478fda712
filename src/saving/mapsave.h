#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class Analyzed2DRes;

// Result maps and pictures written to files.

// A result map as a 16-bit gray TIFF, and what became of its values.
struct MapTiff
{
    enum class Status {
        Saved,         // written; from mapTiffBytes: the bytes are ready
        NoValues,      // no map, or one without values: nothing written
        UnusableScale, // a fixed scale that is empty, reversed or no number: nothing written
        WriteFailed,   // not written; a file already under the name stays
        NoMemory,      // its samples and bytes would not fit into the memory left: nothing written
    };
    Status status = Status::NoValues;
    // NoMemory: what it would take against what is left ("not enough memory"
    // alone when an allocation failed).
    QString memoryRefusal;
    // WriteFailed from saveMapTiff: what stood in the way, as WholeSaveFile::why.
    QString why;
    QByteArray bytes; // the file, from mapTiffBytes only
    // Over a fixed scale: the values outside it (or no number), saved as its
    // nearer end (or 0); of `total` values saved. 0 over the map's own range.
    qint64 clipped = 0;
    qint64 total = 0;

    explicit operator bool() const { return status == Status::Saved; }
};

// True when a fixed scale from min to max gives each value its own sample:
// both ends numbers, max above min, and the span a number too.
bool usableScale(double min, double max);

// The map's values as a 16-bit gray TIFF: over (min, max) when fixedScale,
// else over its own range; one pixel per analysis window when asAnalyzed,
// else per image pixel. A fixed scale that is not usableScale writes nothing.
MapTiff saveMapTiff(const QString &name, const Analyzed2DRes *map, bool asAnalyzed, bool fixedScale, double min,
                    double max);
// The same file's bytes, for a save that puts it in place with others;
// `name` only labels messages.
MapTiff mapTiffBytes(const QString &name, const Analyzed2DRes *map, bool asAnalyzed, bool fixedScale, double min,
                     double max);

// A picture in the format its suffix names: "tif" and "tiff" through the
// program's own TIFF writer, anything else through Qt's image writers.
// False when nothing was written (a null picture, an unknown format, a
// folder that cannot be written, a write that failed); a file already under
// the name is then left as it was, and `why` (if given) says why.
bool savePicture(const QImage &picture, const QString &name, QString *why = nullptr);
// The bytes savePicture would write under `name`; empty when it would write
// nothing (a null picture, an unknown format).
QByteArray pictureBytes(const QImage &picture, const QString &name);
// True when the suffix of `name` names a picture format savePicture writes.
bool isPictureName(const QString &name);

#pragma once

#include "core/countlimits.h"
#include "core/savefile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ErrPoints;
class TiffData;

// The dark check: the loaded I1 images taken as a series of dark frames give a
// histogram of every pixel and the list of pixels hot in every frame, as input
// for a bad-pixel list.
struct DarkCheckSettings {
    double darkTh = 20000;  // a pixel is hot when strictly above
    double histgMax = 60000; // upper end of the histogram; the lower is 0
    int histgBins = 100;     // below 0 counts as 0 (one counter)
};

// The counter of value v in a histogram of `bins` + 1 counters over [min, max]:
// bins (v - min) / (max - min), decided in double: NaN and below the range go
// to counter 0, at or above its top to counter bins, else truncated.
int histogramIndex(double v, double min, double max, int bins);

// Counts of every pixel (x, y), 0 <= x < width, 0 <= y < height, of every image
// (shifted as TiffData::value reads it) in bins + 1 counters over [min, max].
QList<qint64> pixelHistogram(const QList<TiffData *> &images, double min, double max, int bins);

// Called with the work done and the whole; returning false cancels.
using DarkCheckProgress = std::function<bool(qsizetype done, qsizetype total)>;

struct DarkCheckResult {
    enum Status { Done, NoImages, Cancelled, Refused };
    Status status = NoImages;
    // File names (in the working folder) and their contents, in writing order:
    // the histogram alone when no pixel stays hot throughout.
    QList<QPair<QString, QByteArray>> files;
    // Done, but no pixel stayed hot: the hot-pixel files are not made.
    bool histogramOnly() const { return status == Done && files.size() == 1; }
};

// Computes the dark-check files of the images; `errPoints` is the list the hot
// pixels are compared with. Hot pixels are detector pixels, named as a
// bad-pixel list names them (stored position plus the image's origin), and
// each image's own is read whatever its alignment shift, so that the list
// written, loaded as a bad-pixel list, marks them. Nothing is written.
DarkCheckResult darkCheck(const QList<TiffData *> &images, const DarkCheckSettings &settings,
                          const ErrPoints &errPoints, const DarkCheckProgress &progress = {});

// Writes the result's files into `folder` as one set: all are replaced, or,
// when any cannot be written, none (a debug line names each). Returns the
// paths of those not written (empty when all were) and why.
SetWritten writeDarkCheckFiles(const DarkCheckResult &result, const QString &folder);

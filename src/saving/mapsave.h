#pragma once

#include <QImage>
#include <QString>

class Analyzed2DRes;

// Result maps and pictures written to files.

// The map's values as a 16-bit gray TIFF: over (min, max) when fixedScale,
// else over its own range; one pixel per analysis window when asAnalyzed,
// else per image pixel. False, with nothing written, when the map holds no
// values or the file cannot be written.
bool saveMapTiff(const QString &name, const Analyzed2DRes *map, bool asAnalyzed, bool fixedScale, double min,
                 double max);

// A picture in the format its suffix names: "tif" and "tiff" through the
// program's own TIFF writer, anything else through Qt's image writers.
// False when nothing was written (a null picture, an unknown format, a
// folder that cannot be written, a write that failed); a file already under
// the name is then left as it was.
bool savePicture(const QImage &picture, const QString &name);

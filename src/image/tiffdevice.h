#pragma once

#include <QIODevice>
#include <QString>

typedef struct tiff TIFF; // as tiffio.h names it

// libtiff over a Qt device instead of a file it opens by name, so that the
// caller decides where the bytes go and when they count as written (a memory
// buffer put in place whole, for one). The device must be open in the mode
// libtiff is given ("w" needs reading too where directories are rewritten)
// and outlive the TIFF handle; closing the handle leaves the device open.
// `name` only labels libtiff's messages.
TIFF *openTiffOnDevice(QIODevice &device, const QString &name, const char *mode);

// libtiff's messages name the file and would go to the standard error, the
// whole name for every file: they go where the file readers write
// (readerDebug), with the heads of the name and the text. Done once, by every
// opening of a TIFF here.
void routeTiffMessages();

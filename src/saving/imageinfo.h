#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>

// The small information file saved beside a picture of the image view: the
// view window it shows, in image pixels.

// The file's five lines: the title and the window's left, top, right and
// bottom edges.
QByteArray imageInfoText(const QRectF &view);
// Writes them to `name` (truncated); false when it cannot be written.
bool writeImageInfo(const QString &name, const QRectF &view);

#pragma once

#include <QHash>
#include <QString>

// The finished, non-empty translations of a translation source file (.ts):
// translation by source text, by context.
using TsCatalogue = QHash<QString, QHash<QString, QString>>;

// Reads the catalogue at `path`. False when the file cannot be opened or is
// not well-formed; `out` then holds what was read before the fault.
bool readTsCatalogue(const QString &path, TsCatalogue &out);

#pragma once

#include <QString>
#include <QStringList>

// The files of a "_of_pattern" load: the folder's plain files (not hidden)
// whose names match any of the wildcard filters (all without one), in name
// order. The filters only select names inside the folder; a separator joins
// folder and name when the folder text lacks one, and an empty folder is the
// working one, its names given bare.
QStringList patternFiles(const QString &folder, const QStringList &filters);

// Some entry names an existing file (a load of them may read something);
// stops at the first one found.
bool anyFileExists(const QStringList &files);

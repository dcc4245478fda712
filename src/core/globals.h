#pragma once

#include <QString>

// Process-wide settings decided at start-up and read-only afterwards.
extern QString dataRoot;         // data folder: key "DataRoot", option "-d"
extern QString batchRoot;        // batch-file folder: key "BatchRoot", option "-br"
extern bool showAnalyzer2Button; // key "ShowAnalyzer2Button", option "-showA2B"

inline const QString defaultRoot() { return QStringLiteral("C:/Data"); }

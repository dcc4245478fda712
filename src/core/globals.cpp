/*
 * Defines the settings declared in globals.h, both folders starting at defaultRoot().
 */
#include "globals.h"

QString dataRoot = defaultRoot();
QString batchRoot = defaultRoot();
bool showAnalyzer2Button = false;

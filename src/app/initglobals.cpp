/*
 * Resets both roots and the analyzer-button flag, then builds the colour and command tables.
 */
#include "initglobals.h"

#include "batch/cmdtables.h"
#include "core/globals.h"
#include "render/colortables.h"

void initGlobals()
{
    batchRoot = defaultRoot();
    dataRoot = defaultRoot();
    showAnalyzer2Button = false;
    initColorTables();
    initCmdTables();
}

#include "colortables.h"

// STAND-IN until the colour pipeline exists: start-up calls it, nothing uses tables yet.
void initColorTables()
{
}

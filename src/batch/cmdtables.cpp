#include "cmdtables.h"

// STAND-IN until the batch language exists: start-up calls it, no table is read yet.
void initCmdTables()
{
}

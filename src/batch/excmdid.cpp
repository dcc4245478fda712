/*
 * Registers EX_CMD_ID with Qt's meta-type system under its name.
 */
#include "excmdid.h"

void registerExCmdIdMetaType()
{
    qRegisterMetaType<EX_CMD_ID>("EX_CMD_ID");
}

#include "empheader.h"

void registerCalibrationMetaTypes()
{
    qRegisterMetaType<EMPHeader>("EMPHeader");
}

/*
 * Makes EMPHeader known to Qt's meta-type system by its type name.
 */
#include "calibration/empheader.h"

void registerCalibrationMetaTypes()
{
    qRegisterMetaType<EMPHeader>("EMPHeader");
}

// The energy calibration run and the energy-shift map.
#include "body.h"

double Body::eShiftAt(int x, int y) const
{
    // Image and map meet in detector coordinates.
    const qint64 mx = qint64(imgXOffset) + x - mapXOffset;
    const qint64 my = qint64(imgYOffset) + y - mapYOffset;
    if (mx < 0 || mx >= eShiftMap.width() || my < 0 || my >= eShiftMap.height())
        return 0;
    if (QuadSurfFittedEShift->isChecked())
        return eShiftMap.surfFit().value(double(mx), double(my));
    return eShiftMap.valueAt(int(mx), int(my));
}

void Body::execCalibration()
{
    // A second start request stops the run in hand.
    if (calibrating) {
        calibrating = false;
        return;
    }
    // STAND-IN: starting a run is filled with the calibration.
}

// STAND-IN: filled with the calibration and the map files.

void Body::newStdFile()
{
}

void Body::calibNextPoint()
{
}

void Body::finishCalib()
{
}

void Body::saveEMap(const QString &)
{
}

void Body::loadEMap(const QString &)
{
}

void Body::loadMap(const QString &, Analyzed2DRes &, EMPHeader &)
{
}

void Body::clearShiftMap()
{
}

void Body::normalizeEShift()
{
}

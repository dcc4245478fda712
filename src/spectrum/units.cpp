/*
 * Bragg conversions between X-ray energy and angle for a given lattice spacing, plus the spacing
 * setter.
 */
#include "units.h"

#include <cmath>

double braggAngle(double eV, double d)
{
    const double x = Units::hc / eV / (2 * d);
    // Beyond ±1, no angle reaches the energy.
    if (std::fabs(x) > 1)
        return -1;
    return std::asin(x) / Units::pi * 180;
}

double braggEnergy(double degrees, double d)
{
    return Units::hc / ((2 * std::sin(degrees / 180 * Units::pi)) * d);
}

Units::Units(QObject *parent)
    : QObject(parent)
{
}

void Units::setD(double d)
{
    D = d;
}

#pragma once

#include "spectrum/xrayunits.h"

#include <QObject>

// Bragg angle in degrees of an energy in eV with lattice spacing d; -1 when no
// angle reaches the energy.
double braggAngle(double eV, double d);
// Energy in eV at a Bragg angle in degrees with lattice spacing d.
double braggEnergy(double degrees, double d);

// The monochromator crystal: its lattice spacing and the conversions between
// Bragg angle and X-ray energy, E [eV] = hc / (2 D sin theta).
class Units : public QObject
{
    Q_OBJECT

public:
    explicit Units(QObject *parent = nullptr);

    // h * c in eV * angstrom.
    static constexpr double hc = hcEVAngstrom;
    static constexpr double pi = shortPi;
    // Si(111).
    static constexpr double defaultD = defaultCrystalD;

    double D = defaultD; // angstrom

    double angleOfEnergy(double eV) const { return braggAngle(eV, D); }
    double energyOfAngle(double degrees) const { return braggEnergy(degrees, D); }

public slots:
    void setD(double d);
};

#pragma once

#include <QMetaType>
#include <QString>

// The header of an energy-shift map file: how the map was made. A plain
// record; a default one is all zero and not valid.
struct EMPHeader
{
    // The magic line, the separator and the four required keys were found,
    // the size is at most EMPHeader::maxSide a side, and the edge energy in
    // use with the spacing gives a Bragg angle.
    bool valid = false;
    int xOffset = 0;
    int yOffset = 0;
    int width = 0;
    int height = 0;
    int binHalfWidth = 0;
    int binHalfHeight = 0;
    int areaX0 = 0;
    int areaX1 = 0;
    int areaY0 = 0;
    int areaY1 = 0;
    double stdEdgeEnergy = 0; // eV
    double spacing = 0;       // crystal d-spacing, angstrom (the key says nm)
    QString stdFileName;      // the standard's file, as the map's maker named it

    // Largest width and height a map file may have.
    static constexpr int maxSide = 65536;
};

Q_DECLARE_METATYPE(EMPHeader)

// Registers "EMPHeader" for queued signals.
void registerCalibrationMetaTypes();

#pragma once

#include <QString>

#include <optional>

// X-ray absorption edges and Victoreen coefficients of one element.
// Index 0..4 of each array: K, LI, LII, LIII and a fifth column (an M1 wavelength
// in angstrom where the table gives one, not an energy).
struct VictoreenEntry {
    int z = 0;
    double edges[5] = {};
    double c[5] = {};
    double d[5] = {};
};

constexpr int victoreenTableSize = 100;

// Record Z holds element Z (record 0 is the resource's title line).
extern VictoreenEntry victoreenTable[victoreenTableSize];
extern int victoreenCount;

// Reads the resource ":Victoreen1.txt" into victoreenTable.
void loadVictoreenTable();
// Reads the same layout from any file (tests use their own small tables).
void loadVictoreenTableFrom(const QString &fileName);

// Atomic number of an element symbol (exact case), -1 when unknown.
int elementZ(const QString &symbol);
// Edge index of an edge name, in any case: K 0, L1/LI 1, L2/LII 2, L3/LIII 3;
// nothing for any other name.
std::optional<int> knownEdgeIndex(const QString &edgeName);
// knownEdgeIndex, with 0 (K) for any other name.
int edgeIndex(const QString &edgeName);

inline double clampNonNegative(double x) { return x > 0 ? x : 0; }

// The record of atomic number z, or null when the table has no record for it.
const VictoreenEntry *victoreenEntry(int z);
// Edge energy in keV of element z at an edge index; 0 when there is no such data.
double edgeEnergyKeV(int z, int edge);

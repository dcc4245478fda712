#pragma once

#include <QString>

// One row of the element table: atomic number and symbol.
struct ElementInfo {
    int Z;
    QString symbol;
};

constexpr int elementTableSize = 111;

// Row i holds atomic number i: row 0 is " " (no element), rows 1..109 are H..Mt,
// row 110 is "D" (deuterium, taking the next row index).
extern const ElementInfo elementTable[elementTableSize];

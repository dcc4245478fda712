#pragma once

#include <QByteArrayView>

// Fuzz entry for energy-shift map files (.emp): the bytes are parsed as a
// header with and without an edge energy of the reader's own, then loaded
// into a map with and without the size check. A map that loads must have the
// header's size and finite values only; one that can be saved again must read
// back to the same size.
void fuzzEmpFile(QByteArrayView bytes);

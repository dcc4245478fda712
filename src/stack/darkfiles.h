#pragma once

#include "spectrum/xafsspectrum.h"

#include <QString>

#include <memory>

class TiffData;

// Reads frame 0 of a dark image, repaired with the global bad-pixel list as
// every new image record is; null when the file cannot be read.
std::unique_ptr<TiffData> loadDarkImage(const QString &fileName);

// The dark image's exposure as the DarkExpTime field shows it.
QString darkExpTimeText(const TiffData &dark);

// What the usable entries of a total-I0 file are, in words for a notice that a
// file gave none (givesNothingWhy).
QString totalI0EntryWords();

// Reads a file of per-image I0 totals (the angle format with its I0 column)
// into a fresh spectrum, so nothing of an earlier file stays in it, and writes
// a debug line for each of the first points: the point's energy (less the
// energy offset when in use) and the I0 of the same row. False when the file
// lists no I0 value (nothing read, or plain text, which has no I0 column):
// totals are then left as they were. The lines that did not read in full, and
// what the file gave, go into *defects; its usable entries are its I0 values.
bool readTotalI0File(const QString &fileName, XafsSpectrum &totals, XafsSpectrum::ReadDefects *defects = nullptr);

#pragma once

#include "analysis/analyzecond.h"
#include "spectrum/victline.h"
#include "spectrum/xafsspectrum.h"

#include <QString>

#include <functional>
#include <string>

class StackSpectra;

// Files holding the spectrum of every analysis window of an area, one line
// per window centre: normalised absorption spectra, raw absorption spectra
// (the values of the spectrum at a point as they are), or raw intensity
// spectra (box sums of the I1 images).
enum class SpectraKind { Normalized, RawXafs, Raw };

struct SpectraFileSpec
{
    SpectraKind kind = SpectraKind::RawXafs;
    // The window centres, walked from the first; width and height are the
    // image size written in the header.
    AnalyzeCond grid;
    // Half sizes of the bin each spectrum is taken over (the view's spectrum
    // bin, not the grid's windows).
    int binHW = 0;
    int binVW = 0;
    // Normalised kind: background line form of both sides, and the element
    // suggestion.
    int bgMode = VictLine::Straight;
    SuggestElm sElm;
};

// The energy shift in eV at an image point, written on each absorption line.
// Called from several threads at once while writeSpectraFile works.
using ShiftAt = std::function<double(int x, int y)>;
// Told (windows done, windows in all) after each batch of whole rows, on the
// calling thread while no line is being built; returns false to stop.
using SpectraProgress = std::function<bool(qint64 done, qint64 total)>;

enum class SpectraFileResult { Written, CantOpen, WriteFailed, Cancelled };

// The seven header lines.
std::string spectraFileHeader(const SpectraFileSpec &spec);
// The line of the window centred on (cx, cy), line feed included, appended.
void appendSpectraLine(std::string &out, const SpectraFileSpec &spec, const StackSpectra &spectra,
                       const ShiftAt &shiftAt, int cx, int cy);

// Writes the whole file under `name` through a buffer, the lines of each
// batch of rows built by several threads (the spectra are read concurrently,
// as StackSpectra allows). The file appears under
// its name only once it is complete: a stopped or failed write leaves no file
// of that name behind (an earlier one stays as it was); a piece that reaches
// the file only in part fails the whole write. Writes "Can't open" and the
// name, or the failure, as a debug line; `why` (if given) is set to what
// stood in the way when it could not be opened or written.
SpectraFileResult writeSpectraFile(const QString &name, const SpectraFileSpec &spec, const StackSpectra &spectra,
                                   const ShiftAt &shiftAt, const SpectraProgress &progress = {},
                                   QString *why = nullptr);

#pragma once

#include "analysis/edgeposition.h"
#include "calibration/exactsum.h"
#include "spectrum/victline.h"
#include "spectrum/xafsspectrum.h"

#include <QString>

#include <optional>

class Analyzed2DRes;
class StackSpectra;
struct AnalyzeCond;

// The energy calibration's computations, as plain functions over values: the
// shift of one bin against the standard, the statistics of a run, its
// finishing pass, the lookup of a pixel's shift and the deglitch of the map.
// The run itself (walking the windows, threads, progress) lives above.
//
// A shift is in eV, positive when the bin's edge lies above the standard's; a
// spectrum taken with the shift has its energies less the shift.

enum class CalibMethod {
    DMidx,        // difference of the edge energies ("dMidx")
    InnerProduct, // best match of the normalised curves ("inner P.")
};

// The settings a run reads from the calibration panel and the main window.
struct CalibSettings
{
    CalibMethod method = CalibMethod::DMidx; // "CalibTypeInnerP" checked: InnerProduct
    int fitMode = VictLine::Straight;        // "TargetBGVictreen" checked: VictLine::Victoreen
    double searchRange = 20;                 // "DEw", eV
    double searchStep = 1;                   // "DEs", eV
    double minSearchStep = 0.1;              // "MinDEs", eV
    SuggestElm suggestion;                   // the main window's element suggestion
};

// What every bin of a run shares: the standard, prepared once for the
// inner-product search, and the settings, checked once. It does not change
// once made, so bins may be calibrated against one plan from several threads
// at once.
class CalibrationPlan
{
public:
    CalibrationPlan(const XafsSpectrum &standard, const CalibSettings &settings);

    // Why a run with this plan must not start: no standard spectrum (it has no
    // points), or an inner-product search that shiftSearchRefusal rejects
    // (steps not above 0, values not finite, more than
    // EnergyShiftSearch::maxCandidates shifts per bin). Empty when it may.
    const QString &refusal() const { return refusal_; }
    bool usable() const { return refusal_.isEmpty(); }
    // What the inner-product search rejects; Kind::None when it is not refused for its steps.
    const ShiftSearchFault &searchFault() const { return searchFault_; }

    const XafsSpectrum &standard() const { return standard_; }
    const CalibSettings &settings() const { return settings_; }
    // The standard laid out for the inner-product search; it finds exactly
    // what XafsSpectrum::findEnergyShift finds.
    const EnergyShiftSearch &search() const { return search_; }

private:
    XafsSpectrum standard_;
    CalibSettings settings_;
    EnergyShiftSearch search_;
    ShiftSearchFault searchFault_;
    QString refusal_;
};

// The shift of one bin whose absorption spectrum is `spectrum`: the spectrum
// is normalised with the plan's background form and element suggestion, then
// compared with the standard. Nothing for a spectrum without points (a bin
// centred outside the images), for a plan that is not usable, and for a
// spectrum that shows no acceptable edge (XafsSpectrum::showsEdge): its edge
// is the normalisation's stand-in, and *noEdge (if given) then says so.
// Re-entrant.
std::optional<double> calibrateBin(const Spectrum &spectrum, const CalibrationPlan &plan, bool *noEdge = nullptr);

// calibrateBin of the spectrum of the (2|hw|+1) x (2|vw|+1) bin centred on (cx, cy).
std::optional<double> calibrateBinAt(const StackSpectra &spectra, int cx, int cy, int hw, int vw,
                                     const CalibrationPlan &plan, bool *noEdge = nullptr);

// Minimum, maximum, sum and count of a run's shifts. Bins may be added in any
// order and accumulators merged in any grouping: the results are the same to
// the bit (the sum is kept exactly). A shift that is not a number counts and
// makes the sum and the mean not a number, but enters neither extreme.
class CalibrationStats
{
public:
    void add(double shift);
    // A bin whose spectrum showed no edge: counted apart, no shift.
    void addNoEdge() { ++noEdge_; }
    void merge(const CalibrationStats &other);

    qint64 count() const { return count_; }
    qint64 noEdge() const { return noEdge_; }
    double min() const { return min_; } // 1e300 while no shift has been added
    double max() const { return max_; } // -1e300 while none has
    double sum() const { return sum_.value(); }
    // sum / count; 0 while nothing has been added.
    double mean() const;

private:
    qint64 count_ = 0;
    qint64 noEdge_ = 0;
    double min_ = 1e300;
    double max_ = -1e300;
    ExactSum sum_;
};

struct CalibrationSummary
{
    qint64 count = 0;
    qint64 noEdge = 0; // bins that showed no edge, in no statistic
    double min = 1e300;
    double max = -1e300;
    double mean = 0;
    double sigma = 0;
};

// The shift that map position (x, y) stands for: the map's value, or with
// useSurface its fitted quadratic surface there while one is fitted to the
// map's values (Analyzed2DRes::surfaceFitted), else the value.
double shiftOf(const Analyzed2DRes &map, int x, int y, bool useSurface);

// The deviation pass: the square root of the sum, over the windows of `cond`
// (walked from its first) whose centre holds a value of the map, of
// (h - mean)^2 divided by count; h is shiftOf at the window centre. 0 when
// count is 0. Windows centred outside the map, and those where no shift was
// recorded, are left out as the count leaves them out.
double calibrationSigma(const Analyzed2DRes &map, const AnalyzeCond &cond, double mean, qint64 count,
                        bool useSurface);

// The end of a complete run: the mean, then the map's picture and its
// quadratic surface fitted to this run's shifts (genImg), then the deviation
// pass against that mean.
CalibrationSummary finishCalibration(Analyzed2DRes &map, const AnalyzeCond &cond, const CalibrationStats &stats,
                                     bool useSurface);

// Where the loaded images and the map stand on the detector.
struct EShiftPlacement
{
    int imgXOffset = 0;
    int imgYOffset = 0;
    int mapXOffset = 0;
    int mapYOffset = 0;
};

// The shift for pixel (x, y) of the images: shiftOf at the same detector
// position in the map; 0 where that position lies outside the map.
double eShiftAt(const Analyzed2DRes &map, int x, int y, const EShiftPlacement &placement, bool useSurface);

// Deglitches the map in place: shifts farther than 40 eV from the mean are
// replaced from their neighbouring windows, the result becomes the map's data
// and its picture is made anew. Nothing for a map without values.
void normalizeEShift(Analyzed2DRes &map);

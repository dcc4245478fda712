#pragma once

#include "image/pixelbox.h"
#include "spectrum/spectrum.h"

#include <QList>
#include <QRectF>

#include <memory>

class ImageStack;
class TiffData;
class XafsSpectrum;

// The main window's values that shape a spectrum besides the two stacks, read
// once (on the GUI thread) into a value.
struct SpectrumSettings {
    int eBins = 1;            // I1 frames per point; below 1 counts as 1
    double i1ExpTimeMs = 0;   // exposure of the I1 stack (the I1 panel's ExpTime)
    double i0ExpTimeMs = 0;   // exposure of the I0 stack
    // Exposure of the dark image. Zero, negative or not finite: the dark image
    // is subtracted unscaled.
    double darkExpTimeMs = 0;
    // The engine says so in a debug line. Off where the same settings make
    // engines over and over (at every cursor move) and were told already.
    bool tellUnscaledDark = true;
    bool useI0 = true;     // off: I0 is the pixel count of the bin
    bool fluoType = false; // value I1 / I0 instead of ln(I0 / I1)
    // The window's image size; points outside give empty spectra.
    int imageW = -1;
    int imageH = -1;
    const TiffData *darkImage = nullptr; // not owned; null: none
    // Dark areas: the area's per-pixel mean (minus the dark image's) of every
    // I1 image and of every I0 image, in load order. A frame takes its I1
    // image's and, interpolated as its I0, those of the I0 images its I0 is
    // read from. A missing value counts 0.
    bool useI1DarkArea = false;
    bool useI0DarkArea = false;
    QList<double> i1DarkAreaVals;
    QList<double> i0DarkAreaVals;
    // Per-image I0 totals from a file: while in use, a point takes as I0 the
    // mean of its frames' rows (row m for I1 image m; rows past the end of the
    // file are left out, and a point with none has 0), whatever useI0 says.
    bool useTotalI0 = false;
    QList<double> totalI0;

    // In use exactly when the file's spectrum holds points; the values are its
    // I0 curve (empty for a plain two-column file).
    void setTotalI0(const XafsSpectrum &totals);
};

// The absorption spectrum of a bin of pixels from the I1 and I0 stacks, with
// the dark, dark-area and I0 corrections, and the smaller readers of the
// stacks beside it (raw box sums, row and column profiles).
//
// Every reading is const and keeps no state between calls: the engine may be
// called from several threads at once while the stacks, the dark image and the
// settings stay unchanged. It refers to the stacks and the dark image, which
// must outlive it; a snapshot() keeps copies of the stacks instead, so that
// only the images have to.
//
// Bins are (2|hw|+1) x (2|vw|+1) pixels centred on (x, y), in the images'
// shifted coordinates. Each I1 frame's terms count the pixels of the bin that
// lie on the window's images and on that frame's image as it is shifted: its
// I1, I0 and dark sums and the pixel count npix of its dark-area and no-I0
// terms alike. Profiles sum I0 over the pixels their I1 sum holds.
class StackSpectra
{
public:
    // Writes one debug line when a dark image is set with an exposure that
    // cannot scale it (unless settings.tellUnscaledDark is off).
    StackSpectra(const ImageStack &i1, const ImageStack &i0, SpectrumSettings settings);
    // Over borrowed copies of the stacks as they stand, which it keeps: the
    // stacks may grow or be cleared while a run reads it on other threads.
    // Their images and the dark image must stay alive as long as it is read.
    static std::shared_ptr<const StackSpectra> snapshot(const ImageStack &i1, const ImageStack &i0,
                                                        SpectrumSettings settings);

    // One point per group of eBins I1 frames neighbouring in energy, in
    // ascending energy whatever the load order (a short last group averages
    // the frames it has): (mean energy, absorption value). A frame's dark-area
    // terms are those of its load number, a group's total-I0 row that of its
    // lowest frame. Empty outside the image. `raw`, when given, receives
    // rawSpectrumAt() from the same reads.
    Spectrum spectrumAt(int x, int y, int hw, int vw, Spectrum *raw = nullptr) const;
    // (energy, box sum) of every I1 image in ascending energy; empty outside
    // the image.
    Spectrum rawSpectrumAt(int x, int y, int hw, int vw) const;
    // Box sums along row y (points (x, sum)) or column x (points (H - y, sum))
    // of image `imageNo` of the I1 stack when asAbsorption, else of the I0
    // stack; asAbsorption converts each sum with the I0 box sum at the image's
    // energy. Empty when the image or the line lies outside.
    Spectrum rowProfile(int y, int hw, int vw, bool asAbsorption, qsizetype imageNo) const;
    Spectrum columnProfile(int x, int hw, int vw, bool asAbsorption, qsizetype imageNo) const;

    // The I0 stack's box sum interpolated linearly in energy (the end pairs
    // extended outwards); the single image's sum for one image, 1 for none.
    double i0BoxSumAt(double e, int x, int y, int hw, int vw) const;
    // ln(i0 / i1), or 1.0 when i1 x i0 <= 0; fluorescence: i1 / i0, or 0 when
    // i0 is 0. Never NaN or infinite: a result that would be is 1.0 (0 for
    // fluorescence).
    double absorption(double i1, double i0) const;

    // The pixels of the bin that lie on the window's images; a frame whose
    // image is shifted counts those of them on it.
    PixelBox binAt(int x, int y, int hw, int vw) const;

    // What multiplies the dark image's box sum for the I1 and I0 terms.
    double darkScaleI1() const { return darkScaleI1_; }
    double darkScaleI0() const { return darkScaleI0_; }
    const SpectrumSettings &settings() const { return settings_; }

private:
    bool inside(int x, int y) const;
    Spectrum profile(bool row, int line, int hw, int vw, bool asAbsorption, qsizetype imageNo) const;

    // Held by a snapshot; declared before the references to them.
    std::shared_ptr<const ImageStack> heldI1_;
    std::shared_ptr<const ImageStack> heldI0_;
    const ImageStack &i1_;
    const ImageStack &i0_;
    SpectrumSettings settings_;
    double darkScaleI1_ = 0;
    double darkScaleI0_ = 0;
};

// Appends to `series`, for every image beyond its length, the image's mean over
// the pixels of `area` on it minus the dark image's mean over its pixels of the
// area (minus 0 without one). A series only grows; it is emptied to be rebuilt.
void updateDarkAreaSeries(QList<double> &series, const QList<TiffData *> &images, const QRectF &area,
                          const TiffData *dark);

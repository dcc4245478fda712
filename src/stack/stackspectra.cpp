#include "stackspectra.h"

#include "image/pixelbox.h"
#include "image/tiffdata.h"
#include "spectrum/xafsspectrum.h"
#include "stack/imagestack.h"

#include <QDebug>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstdlib>

void SpectrumSettings::setTotalI0(const XafsSpectrum &totals)
{
    // Line m is image m's, whether or not the curve took it.
    totalI0 = totals.rowI0;
    useTotalI0 = std::any_of(totalI0.cbegin(), totalI0.cend(), [](double v) { return std::isfinite(v); });
}

namespace {

bool usableExposure(double ms)
{
    return std::isfinite(ms) && ms > 0;
}

// The series' value for frame m; a frame the series does not reach counts 0.
double seriesValue(const QList<double> &series, qsizetype m)
{
    return m < series.size() ? series.at(m) : 0.0;
}

// The pixels of the bin on the image as it is shifted: those its sum holds.
PixelBox pixelsOn(const TiffData &img, const PixelBox &bin)
{
    if (img.sampleType() == TiffData::SampleType::None)
        return {};
    return bin.within(img.dx, img.dy, std::max(img.width, 0), std::max(img.height, 0));
}

// Linear interpolation of the box sums over energy, as both the spectrum and
// the profiles read the I0 stack: findPair(e) gives the bracketing pair and
// sumAt(k) the sum at an ascending-energy position.
template <typename FindPair, typename SumAt>
double interpolateOverEnergy(const ImageStack &stack, double e, FindPair findPair, SumAt sumAt)
{
    const qsizetype n = stack.size();
    if (n == 0)
        return 1;
    if (n == 1)
        return sumAt(0);
    const ImageStack::Pair p = findPair(e);
    const double e0 = stack.energyByEnergy(p.lo);
    const double e1 = stack.energyByEnergy(p.hi);
    const double s0 = sumAt(p.lo);
    const double s1 = sumAt(p.hi);
    if (e0 == e1)
        return (s0 + s1) / 2;
    return s0 + (e - e0) * (s1 - s0) / (e1 - e0);
}

// The I0 box sums of one spectrum, by ascending-energy position in the I0
// stack. Those over the whole bin are read at most once each; a frame whose
// image covers less of the bin reads its own. Lives for one call, so calls
// share nothing.
class I0Sums
{
public:
    I0Sums(const ImageStack &stack, const PixelBox &bin)
        : stack_(stack)
        , bin_(bin)
        , sums_(stack.size())
        , known_(stack.size(), false)
    {
    }

    double at(qsizetype k, const PixelBox &box)
    {
        if (box != bin_)
            return stack_.byEnergy(k)->sumOver(box);
        if (!known_[k]) {
            sums_[k] = stack_.byEnergy(k)->sumOver(bin_);
            known_[k] = true;
        }
        return sums_[k];
    }

private:
    const ImageStack &stack_;
    PixelBox bin_;
    QVarLengthArray<double, 512> sums_;
    QVarLengthArray<bool, 512> known_;
};

// What one I1 frame adds to its group.
struct FrameTerms {
    double e = 0;
    double raw = 0; // the I1 box sum as read
    double i1 = 0;  // less its dark terms
    double i0 = 0;  // the corrected I0 sum, the pixel count, or the totals row
    bool hasI0 = true; // false: the totals file has no row for the frame
};

// The terms of every I1 frame at one bin. Each frame counts the pixels of the
// bin that lie on its own image as shifted: its I1, I0 and dark sums and the
// pixel count of its dark-area and no-I0 terms, so that a shift which
// uncovers part of the bin takes those pixels out of every term alike. The
// I0 dark-area term is read from the I0 images the frame's I0 comes from, in
// the same interpolation.
class FrameReader
{
public:
    FrameReader(const ImageStack &i1, const ImageStack &i0, const SpectrumSettings &settings, double darkScaleI1,
                double darkScaleI0, const PixelBox &bin)
        : i1_(i1)
        , i0_(i0)
        , settings_(settings)
        , darkScaleI1_(darkScaleI1)
        , darkScaleI0_(darkScaleI0)
        , bin_(bin)
        , binDarkSum_(settings.darkImage ? settings.darkImage->sumOver(bin) : 0.0)
        , fromTotals_(settings.useTotalI0)
        , fromStack_(!settings.useTotalI0 && settings.useI0)
        , i0Sums_(i0, bin)
    {
    }

    FrameTerms at(qsizetype m)
    {
        const TiffData *img = i1_.at(m);
        const PixelBox box = pixelsOn(*img, bin_);
        const double npix = box.count();
        const TiffData *dark = settings_.darkImage;
        const double darkSum = !dark ? 0.0 : box == bin_ ? binDarkSum_ : dark->sumOver(box);

        FrameTerms t;
        t.e = img->energy;
        t.raw = img->sumOver(box);
        double d1 = darkSum * darkScaleI1_;
        if (settings_.useI1DarkArea)
            d1 += seriesValue(settings_.i1DarkAreaVals, m) * npix;
        t.i1 = t.raw - d1;
        if (fromTotals_) {
            t.hasI0 = m < settings_.totalI0.size() && std::isfinite(settings_.totalI0.at(m));
            t.i0 = t.hasI0 ? settings_.totalI0.at(m) : 0.0;
        } else if (fromStack_) {
            // The pair of every frame, found walking on from the previous one;
            // the sums and the dark-area means both take it.
            if (i0_.size() > 1)
                pair_ = i0_.bracket(t.e, pair_);
            const auto samePair = [this](double) { return pair_; };
            double d0 = darkSum * darkScaleI0_;
            if (settings_.useI0DarkArea && !i0_.isEmpty())
                d0 += interpolateOverEnergy(i0_, t.e, samePair,
                                            [this](qsizetype k) {
                                                return seriesValue(settings_.i0DarkAreaVals, i0_.loadIndexByEnergy(k));
                                            })
                      * npix;
            t.i0 = interpolateOverEnergy(i0_, t.e, samePair, [&](qsizetype k) { return i0Sums_.at(k, box); }) - d0;
        } else {
            t.i0 = npix;
        }
        return t;
    }

private:
    const ImageStack &i1_;
    const ImageStack &i0_;
    const SpectrumSettings &settings_;
    const double darkScaleI1_;
    const double darkScaleI0_;
    const PixelBox bin_;
    const double binDarkSum_;
    const bool fromTotals_;
    const bool fromStack_;
    I0Sums i0Sums_;
    ImageStack::Pair pair_{0, 1};
};

} // namespace

StackSpectra::StackSpectra(const ImageStack &i1, const ImageStack &i0, SpectrumSettings settings)
    : i1_(i1)
    , i0_(i0)
    , settings_(std::move(settings))
{
    if (!settings_.darkImage)
        return;
    const double dark = settings_.darkExpTimeMs;
    darkScaleI1_ = settings_.i1ExpTimeMs / dark;
    darkScaleI0_ = settings_.i0ExpTimeMs / dark;
    // Scaling by a dark exposure that is no exposure would turn every value
    // into NaN or infinity.
    if (!usableExposure(dark) || !std::isfinite(darkScaleI1_) || !std::isfinite(darkScaleI0_)) {
        if (settings_.tellUnscaledDark)
            qDebug() << "DarkExpTime" << dark << "cannot scale the dark image: it is subtracted unscaled";
        darkScaleI1_ = darkScaleI0_ = 1;
    }
}

std::shared_ptr<const StackSpectra> StackSpectra::snapshot(const ImageStack &i1, const ImageStack &i0,
                                                           SpectrumSettings settings)
{
    std::shared_ptr<const ImageStack> heldI1 = i1.borrowedCopy();
    std::shared_ptr<const ImageStack> heldI0 = i0.borrowedCopy();
    auto spectra = std::make_shared<StackSpectra>(*heldI1, *heldI0, std::move(settings));
    spectra->heldI1_ = std::move(heldI1);
    spectra->heldI0_ = std::move(heldI0);
    return spectra;
}

PixelBox StackSpectra::binAt(int x, int y, int hw, int vw) const
{
    return PixelBox::bin(x, y, hw, vw).within(0, 0, settings_.imageW, settings_.imageH);
}

bool StackSpectra::inside(int x, int y) const
{
    return x >= 0 && y >= 0 && x < settings_.imageW && y < settings_.imageH;
}

double StackSpectra::absorption(double i1, double i0) const
{
    if (settings_.fluoType) {
        const double v = i1 / i0;
        return i0 != 0 && std::isfinite(v) ? v : 0.0;
    }
    if (!(i1 * i0 > 0))
        return 1.0;
    const double v = std::log(i0 / i1);
    return std::isfinite(v) ? v : 1.0;
}

double StackSpectra::i0BoxSumAt(double e, int x, int y, int hw, int vw) const
{
    return interpolateOverEnergy(
        i0_, e, [this](double at) { return i0_.bracket(at); },
        [&, bin = binAt(x, y, hw, vw)](qsizetype k) { return i0_.byEnergy(k)->sumOver(bin); });
}

Spectrum StackSpectra::spectrumAt(int x, int y, int hw, int vw, Spectrum *raw) const
{
    Spectrum s;
    if (raw)
        *raw = Spectrum();
    if (!inside(x, y))
        return s;
    const qsizetype n = std::max(settings_.eBins, 1);
    const qsizetype frames = i1_.size();
    FrameReader frame(i1_, i0_, settings_, darkScaleI1_, darkScaleI0_, binAt(x, y, hw, vw));
    s.points.reserve((frames + n - 1) / n);
    if (raw)
        raw->points.reserve(frames);

    // The frames in ascending energy, so that groups join neighbours in
    // energy whatever order the images were loaded in; m is the frame's load
    // number, by which its per-frame terms are kept.
    double s1 = 0, s0 = 0, se = 0;
    qsizetype rows = 0; // frames of the group with a totals row
    for (qsizetype p = 0; p < frames; ++p) {
        const qsizetype m = i1_.loadIndexByEnergy(p);
        const FrameTerms t = frame.at(m);
        if (raw)
            raw->append(t.e, t.raw);
        s1 += t.i1;
        s0 += t.i0;
        rows += t.hasI0;
        se += t.e;

        // A group ends after n frames or with the last frame.
        const qsizetype k = p - p % n;
        if (p + 1 == k + n || p + 1 == frames) {
            const double count = double(p + 1 - k);
            // A group's I0 from a totals file is the mean of its frames' rows
            // that the file holds, 0 when it holds none of them.
            const double i0 = settings_.useTotalI0 ? (rows > 0 ? s0 / double(rows) : 0.0) : s0 / count;
            s.append(se / count, absorption(s1 / count, i0));
            s1 = s0 = se = 0;
            rows = 0;
        }
    }
    return s;
}

Spectrum StackSpectra::rawSpectrumAt(int x, int y, int hw, int vw) const
{
    Spectrum s;
    if (!inside(x, y))
        return s;
    const PixelBox bin = binAt(x, y, hw, vw);
    s.points.reserve(i1_.size());
    for (qsizetype k = 0; k < i1_.size(); ++k) {
        const TiffData *img = i1_.byEnergy(k);
        s.append(img->energy, img->sumOver(bin));
    }
    return s;
}

Spectrum StackSpectra::profile(bool row, int line, int hw, int vw, bool asAbsorption, qsizetype imageNo) const
{
    Spectrum s;
    const ImageStack &stack = asAbsorption ? i1_ : i0_;
    if (imageNo < 0 || imageNo >= stack.size())
        return s;
    const int w = settings_.imageW;
    const int h = settings_.imageH;
    if (line < 0 || line >= (row ? h : w))
        return s;
    const TiffData *img = stack.at(imageNo);
    const int length = row ? w : h;
    const int x0 = row ? 0 : line;
    const int y0 = row ? line : 0;
    const QList<double> sums = img->boxSumsAlong(row, x0, y0, length, hw, vw);
    // Every point takes its I0 from the same pair of I0 images, the image's
    // energy being one; each of the two is read along the line once.
    QList<double> i0Lines[2];
    ImageStack::Pair pair{0, 1};
    if (asAbsorption && i0_.size() > 1)
        pair = i0_.bracket(img->energy);
    const auto i0Line = [&](qsizetype k) -> const QList<double> & {
        QList<double> &l = i0Lines[k == pair.lo ? 0 : 1];
        if (l.isEmpty())
            l = i0_.byEnergy(k)->boxSumsAlong(row, x0, y0, length, hw, vw);
        return l;
    };
    s.points.reserve(length);
    for (int i = 0; i < length; ++i) {
        double e = sums.at(i);
        if (asAbsorption) {
            // A bin that reaches past the window or past the image as shifted
            // takes I1 and I0 over the same pixels, those a spectrum's frame
            // takes; the sums along the line hold the whole bin.
            const PixelBox whole = row ? PixelBox::bin(i, line, hw, vw) : PixelBox::bin(line, i, hw, vw);
            const PixelBox on = pixelsOn(*img, whole.within(0, 0, w, h));
            const bool alongLine = on == whole;
            if (!alongLine)
                e = img->sumOver(on);
            const auto i0At = [&](qsizetype k) { return alongLine ? i0Line(k).at(i) : i0_.byEnergy(k)->sumOver(on); };
            const double i0 = interpolateOverEnergy(i0_, img->energy, [&](double) { return pair; }, i0At);
            e = absorption(e, i0);
        }
        s.append(row ? double(i) : double(h - i), e);
    }
    return s;
}

Spectrum StackSpectra::rowProfile(int y, int hw, int vw, bool asAbsorption, qsizetype imageNo) const
{
    return profile(true, y, hw, vw, asAbsorption, imageNo);
}

Spectrum StackSpectra::columnProfile(int x, int hw, int vw, bool asAbsorption, qsizetype imageNo) const
{
    return profile(false, x, hw, vw, asAbsorption, imageNo);
}

void updateDarkAreaSeries(QList<double> &series, const QList<TiffData *> &images, const QRectF &area,
                          const TiffData *dark)
{
    const double darkMean = dark ? dark->areaMean(area) : 0.0;
    for (qsizetype i = series.size(); i < images.size(); ++i)
        series.append(images.at(i)->areaMean(area) - darkMean);
}

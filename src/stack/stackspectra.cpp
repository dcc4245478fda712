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
    useTotalI0 = !totals.i0.points.isEmpty();
    totalI0.clear();
    totalI0.reserve(totals.i0.points.size());
    for (const QPointF &p : totals.i0.points)
        totalI0.append(p.y());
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

// The I0 box sums of one spectrum, each read at most once, by ascending-energy
// position in the I0 stack. Lives for one call, so calls share nothing.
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

    double at(qsizetype k)
    {
        if (!known_[k]) {
            sums_[k] = stack_.byEnergy(k)->sumOver(bin_);
            known_[k] = true;
        }
        return sums_[k];
    }

    // The sum interpolated to energy e, the pair found by findPair(e).
    template <typename FindPair>
    double interpolated(double e, FindPair findPair)
    {
        return interpolateOverEnergy(stack_, e, findPair, [this](qsizetype k) { return at(k); });
    }

private:
    const ImageStack &stack_;
    PixelBox bin_;
    QVarLengthArray<double, 512> sums_;
    QVarLengthArray<bool, 512> known_;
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
    // Every term counts the same pixels: those of the bin on the images.
    const PixelBox bin = binAt(x, y, hw, vw);
    const TiffData *dark = settings_.darkImage;
    const double darkSum = dark ? dark->sumOver(bin) : 0.0;
    const double dI1 = darkSum * darkScaleI1_;
    const double dI0 = darkSum * darkScaleI0_;

    const qsizetype n = std::max(settings_.eBins, 1);
    const double npix = bin.count();
    const qsizetype frames = i1_.size();
    const bool fromTotals = settings_.useTotalI0;
    const bool fromStack = !fromTotals && settings_.useI0;
    I0Sums i0Sums(i0_, bin);
    s.points.reserve((frames + n - 1) / n);
    if (raw)
        raw->points.reserve(frames);

    // The I0 pair of every frame, found walking up from the previous one.
    ImageStack::Pair pair{0, 1};
    const auto i0Pair = [&](double e) { return pair = i0_.bracket(e, pair); };

    // The frames in ascending energy, so that groups join neighbours in
    // energy whatever order the images were loaded in; m is the frame's load
    // number, by which its per-frame terms are kept.
    double s1 = 0, s0 = 0, se = 0;
    for (qsizetype p = 0; p < frames; ++p) {
        const qsizetype m = i1_.loadIndexByEnergy(p);
        const TiffData *img = i1_.at(m);
        const double e = img->energy;
        double d1 = dI1;
        if (settings_.useI1DarkArea)
            d1 += seriesValue(settings_.i1DarkAreaVals, m) * npix;
        const double box = img->sumOver(bin);
        if (raw)
            raw->append(e, box);
        s1 += box - d1;
        if (fromStack) {
            double d0 = dI0;
            if (settings_.useI0DarkArea)
                d0 += seriesValue(settings_.i0DarkAreaVals, m) * npix;
            s0 += i0Sums.interpolated(e, i0Pair) - d0;
        } else {
            s0 += npix;
        }
        se += e;

        // A group ends after n frames or with the last frame.
        const qsizetype k = p - p % n;
        if (p + 1 == k + n || p + 1 == frames) {
            const double count = double(p + 1 - k);
            const double i1 = s1 / count;
            const double i0 = fromTotals ? seriesValue(settings_.totalI0, i1_.loadIndexByEnergy(k)) : s0 / count;
            s.append(se / count, absorption(i1, i0));
            s1 = s0 = se = 0;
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
            const double i0 = interpolateOverEnergy(
                i0_, img->energy, [&](double) { return pair; }, [&](qsizetype k) { return i0Line(k).at(i); });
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

qsizetype totalI0RowsRead(const ImageStack &i1, int eBins)
{
    const qsizetype n = std::max(eBins, 1);
    qsizetype rows = 0;
    for (qsizetype k = 0; k < i1.size(); k += n)
        rows = std::max(rows, i1.loadIndexByEnergy(k) + 1);
    return rows;
}

void updateDarkAreaSeries(QList<double> &series, const QList<TiffData *> &images, const QRectF &area,
                          const TiffData *dark)
{
    const double darkMean = dark ? dark->areaMean(area) : 0.0;
    for (qsizetype i = series.size(); i < images.size(); ++i)
        series.append(images.at(i)->areaMean(area) - darkMean);
}

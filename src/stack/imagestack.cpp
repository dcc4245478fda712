/*
 * Keeps the images in load order and, beside them, their load indices and energies in
 * ascending-energy order, so that interpolation brackets an energy with a binary search. append
 * inserts into the sorted arrays, energiesChanged rebuilds them, and the bracket functions read
 * only the sorted energies.
 */
#include "imagestack.h"

#include "image/tiffdata.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Ascending, with every NaN above every number, so the order is strict and
// weak whatever the energies hold.
bool lowerEnergy(double a, double b)
{
    // Example: lowerEnergy(5, NaN) is true and lowerEnergy(NaN, 5) false; two NaNs are equivalent.
    return a < b || (!std::isnan(a) && std::isnan(b));
}

} // namespace

ImageStack::~ImageStack()
{
    clear();
}

void ImageStack::append(TiffData *image)
{
    if (!image)
        return;
    const double e = image->energy;
    // upper_bound places the new energy after any equal ones, so equal energies keep load order.
    const auto pos = std::upper_bound(energies_.begin(), energies_.end(), e, lowerEnergy);
    const auto k = pos - energies_.begin();
    energies_.insert(pos, e);
    // Example: energies 8980 and 9000, then a third image at 8990: k is 1, energies become 8980,
    // 8990, 9000 and order becomes 0, 2, 1.
    order_.insert(order_.begin() + k, images_.size());
    images_.append(image);
}

std::unique_ptr<ImageStack> ImageStack::borrowedCopy() const
{
    auto copy = std::make_unique<ImageStack>();
    // Not owning, so clear and the destructor delete nothing.
    copy->owns_ = false;
    copy->images_ = images_;
    copy->order_ = order_;
    copy->energies_ = energies_;
    return copy;
}

void ImageStack::clear()
{
    if (owns_)
        qDeleteAll(images_);
    images_.clear();
    order_.clear();
    energies_.clear();
}

QList<TiffData *> ImageStack::release()
{
    QList<TiffData *> images;
    // The swap leaves this stack empty without deleting any image.
    images.swap(images_);
    order_.clear();
    energies_.clear();
    return images;
}

ImageStack::Pair ImageStack::bracket(double e) const
{
    const qsizetype n = size();
    // Below the lowest energy, or a NaN e, takes the first pair; an empty stack must not reach
    // here.
    if (!(e >= energies_.front()))
        return {0, 1};
    if (e >= energies_.back())
        return {n - 2, n - 1};
    // Inside the range upper_bound finds the first energy above e. Example: energies 1, 2, 3 and e
    // 2 give hi 2 and the pair {1, 2}.
    const auto hi = std::upper_bound(energies_.begin(), energies_.end(), e, lowerEnergy) - energies_.begin();
    return {hi - 1, hi};
}

ImageStack::Pair ImageStack::bracket(double e, Pair near) const
{
    const qsizetype n = size();
    if (!(e >= energies_.front()) || e >= energies_.back())
        return bracket(e);
    // Inside, the pair is the one lo with energy[lo] <= e < energy[lo + 1].
    for (qsizetype lo = near.lo; lo <= near.lo + 1 && lo >= 0 && lo + 1 < n; ++lo) {
        if (energies_[size_t(lo)] <= e && e < energies_[size_t(lo + 1)])
            return {lo, lo + 1};
    }
    return bracket(e);
}

void ImageStack::energiesChanged()
{
    order_.resize(size_t(images_.size()));
    std::iota(order_.begin(), order_.end(), qsizetype(0));
    // stable_sort keeps load order among equal energies, as append does.
    std::stable_sort(order_.begin(), order_.end(),
                     [this](qsizetype a, qsizetype b) { return lowerEnergy(images_[a]->energy, images_[b]->energy); });
    energies_.resize(order_.size());
    for (size_t k = 0; k < order_.size(); ++k)
        energies_[k] = images_[order_[k]]->energy;
}

ImageStack::Exposure ImageStack::exposure() const
{
    const double t0 = images_.first()->exposureMs;
    for (const TiffData *img : images_) {
        // Compared exactly; a NaN exposure equals nothing, so it makes common false.
        if (img->exposureMs != t0)
            return {t0, false};
    }
    return {t0, true};
}

#pragma once

#include <QList>
#include <QtGlobal>

#include <memory>
#include <vector>

class TiffData;

// One image series of the main window (the I1 or the I0 stack): the images in
// the order they were loaded, owned, with their ascending-energy order kept
// beside them, so that readers interpolate over energy without sorting or
// checking the order on every call.
//
// An image's energy must be set before it is appended; energiesChanged()
// re-sorts after energies were changed in place. Const access from several
// threads at once is safe while nobody appends, clears or changes an image.
class ImageStack
{
public:
    ImageStack() = default;
    ~ImageStack();
    ImageStack(const ImageStack &) = delete;
    ImageStack &operator=(const ImageStack &) = delete;

    // A stack of the same images in the same order that does not own them:
    // it stays as it is while this one grows or is cleared, and deletes
    // nothing. Whoever reads it keeps the images alive meanwhile.
    std::unique_ptr<ImageStack> borrowedCopy() const;

    // Takes ownership (a borrowed copy does not); a null image is ignored.
    void append(TiffData *image);
    // Deletes every image it owns.
    void clear();
    // Empties the stack without deleting: the images, in load order, now
    // belong to the caller.
    QList<TiffData *> release();

    // In load order.
    qsizetype size() const { return images_.size(); }
    bool isEmpty() const { return images_.isEmpty(); }
    TiffData *at(qsizetype i) const { return images_.at(i); }
    TiffData *operator[](qsizetype i) const { return images_.at(i); }
    TiffData *first() const { return images_.first(); }
    TiffData *last() const { return images_.last(); }
    const QList<TiffData *> &images() const { return images_; }
    QList<TiffData *>::const_iterator begin() const { return images_.cbegin(); }
    QList<TiffData *>::const_iterator end() const { return images_.cend(); }

    // The k-th image by ascending energy; equal energies keep their load
    // order and NaN energies come last.
    const TiffData *byEnergy(qsizetype k) const { return images_.at(order_[size_t(k)]); }
    qsizetype loadIndexByEnergy(qsizetype k) const { return order_[size_t(k)]; }
    double energyByEnergy(qsizetype k) const { return energies_[size_t(k)]; }

    // The two images, by ascending-energy position, between which a value at
    // energy e is interpolated: the bracketing pair, or the first or last two
    // for energies outside the stack (a NaN energy takes the first two).
    // Needs at least two images.
    struct Pair {
        qsizetype lo;
        qsizetype hi;
    };
    Pair bracket(double e) const;
    // The same, looking first at the pair `near` and the one after it: walks
    // up in energy find their pair without a search.
    Pair bracket(double e, Pair near) const;

    void energiesChanged();

    // The exposure of the first image, and whether every image has exactly
    // it. Needs an image.
    struct Exposure {
        double ms;
        bool common;
    };
    Exposure exposure() const;

private:
    bool owns_ = true;
    QList<TiffData *> images_;
    std::vector<qsizetype> order_; // load index of the k-th lowest energy
    std::vector<double> energies_; // the energies in that order
};

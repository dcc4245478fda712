#pragma once

#include <vector>

// The sum of a series of doubles, kept exactly as a short list of partial sums
// that do not overlap, and rounded once when it is read. The result therefore
// depends only on which values were added, never on their order, and two sums
// merge exactly: work split over threads in any way adds up to the same bits.
//
// Each value is scaled by 2^-64 on the way in (exact for all but values below
// about 1e-289, which keep fewer bits the same way whatever the order), so no
// partial sum can overflow. NaN, and +inf with -inf, give NaN; one kind of
// infinity gives that infinity.
class ExactSum
{
public:
    void add(double v);
    void merge(const ExactSum &other);
    // The exact sum rounded to the nearest double (ties to even).
    double value() const;

private:
    void addScaled(double x);

    std::vector<double> partials_; // increasing in magnitude, non-overlapping
    bool nan_ = false;
    bool posInf_ = false;
    bool negInf_ = false;
};

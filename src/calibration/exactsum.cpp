#include "calibration/exactsum.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr int scale = 64;

} // namespace

void ExactSum::add(double v)
{
    if (std::isnan(v)) {
        nan_ = true;
        return;
    }
    if (std::isinf(v)) {
        (v > 0 ? posInf_ : negInf_) = true;
        return;
    }
    addScaled(std::ldexp(v, -scale));
}

void ExactSum::merge(const ExactSum &other)
{
    for (const double p : other.partials_)
        addScaled(p);
    nan_ = nan_ || other.nan_;
    posInf_ = posInf_ || other.posInf_;
    negInf_ = negInf_ || other.negInf_;
}

void ExactSum::addScaled(double x)
{
    // Shewchuk's grow-expansion: every addition is split exactly into its
    // rounded sum and the error, and the non-zero errors are kept.
    std::size_t kept = 0;
    for (std::size_t j = 0; j < partials_.size(); ++j) {
        double y = partials_[j];
        if (std::fabs(x) < std::fabs(y))
            std::swap(x, y);
        const double hi = x + y;
        const double lo = y - (hi - x);
        if (lo != 0)
            partials_[kept++] = lo;
        x = hi;
    }
    partials_.resize(kept);
    partials_.push_back(x);
}

double ExactSum::value() const
{
    if (nan_ || (posInf_ && negInf_))
        return std::numeric_limits<double>::quiet_NaN();
    if (posInf_)
        return std::numeric_limits<double>::infinity();
    if (negInf_)
        return -std::numeric_limits<double>::infinity();

    // Summed from the largest partial down until the sum stops being exact;
    // then a half-way case is settled by the sign of what lies below.
    std::size_t n = partials_.size();
    double hi = 0;
    if (n > 0) {
        hi = partials_[--n];
        double lo = 0;
        while (n > 0) {
            const double x = hi;
            const double y = partials_[--n];
            hi = x + y;
            const double yr = hi - x;
            lo = y - yr;
            if (lo != 0)
                break;
        }
        if (n > 0 && ((lo < 0 && partials_[n - 1] < 0) || (lo > 0 && partials_[n - 1] > 0))) {
            const double y = lo * 2;
            const double x = hi + y;
            const double yr = x - hi;
            if (y == yr)
                hi = x;
        }
    }
    return std::ldexp(hi, scale);
}

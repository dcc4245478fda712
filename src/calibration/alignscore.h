#pragma once

#include "calibration/procimage.h"

#include <QPoint>

#include <array>

// Matching a binary image against a reference at a trial shift. The shift
// (sx, sy) moves the current image right by sx and down by sy over the
// reference, the way an image's own shift moves it when it is read: reference
// pixel (x, y) meets current pixel (x - sx, y - sy).

// The overlap's three sums: both set, reference set, current set.
struct OverlapCounts
{
    qint64 both = 0;
    qint64 ref = 0;
    qint64 cur = 0;
};

// Counts over the pixels where the shifted current image overlaps the
// reference, leaving out the outermost ring of pixels of either plane (their
// edge values were taken against the 0 outside the image). Both planes must
// have the same size (else all counts are 0).
OverlapCounts overlapCounts(const BinImage &ref, const BinImage &cur, QPoint shift);

// The normalised scalar product both / sqrt(ref x cur) over the overlap,
// between 0 and 1; 0 when either side has no set pixel there (no overlap, a
// flat image) or the sizes differ.
double alignScore(const BinImage &ref, const BinImage &cur, QPoint shift);
double alignScore(const OverlapCounts &counts);

// The eight neighbouring steps in the order the climb tries them; of equal
// scores the earlier one wins.
inline constexpr std::array<QPoint, 8> climbSteps = {
    QPoint(1, 1), QPoint(1, 0), QPoint(1, -1), QPoint(0, -1),
    QPoint(-1, -1), QPoint(-1, 0), QPoint(-1, 1), QPoint(0, 1),
};

struct ClimbResult
{
    QPoint shift;      // where the climb stopped
    double score = 0;  // the best score: that of `shift`, or the given start score when it never moved
    int rounds = 0;    // rounds of eight neighbours tried
    bool moved = false;
};

// Hill climb from `start`. Each round scores the eight neighbours of the
// present shift in climbSteps order; a neighbour strictly better than the best
// so far (the neighbours tried before it included) is chosen, and the climb
// moves there and goes on. A round that chooses none ends it.
//
// `best` is the score the neighbours must beat at the start: the caller's
// last computed score, which need not be the score of `start`. Every move
// raises the best score, so the climb ends. Planes of different sizes give no
// move.
ClimbResult climbShift(const BinImage &ref, const BinImage &cur, QPoint start, double best);

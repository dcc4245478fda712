#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Analyzed2DRes;
class TiffData;
struct AnalyzeCond;

// A range of I1 image numbers, counted from 0: from included, to excluded.
struct SumUpRange
{
    int from = 0;
    int to = 0;

    bool operator==(const SumUpRange &) const = default;
};

// The range of two field texts, each a whole image number ("10.", "1e2" and
// "60.5" are none); none when either is not one within int. Typed the wrong
// way round, the two are put in order. No check of sign.
std::optional<SumUpRange> sumUpRangeOf(const QString &from, const QString &to);
// "from-to", as the range list shows it.
QString sumUpRangeText(const SumUpRange &r);
// The part of a range that numbers images of a stack of `images`; empty
// (from not below to) when the range numbers none of them.
SumUpRange sumUpRangeIn(const SumUpRange &r, qsizetype images);

// Called after each row of windows with the windows summed and the whole;
// returning false stops the sum-up.
using SumUpProgress = std::function<bool(qint64 done, qint64 total)>;

// Fills `map` over the grid `cond`: every window gets the sum of the raw
// counts of its box in each image whose number lies in one of the ranges (an
// image in two ranges counts twice). Numbers outside the stack add nothing.
// The map is cleared and takes the grid only once every sum is taken, so a
// sum-up stopped by `progress` leaves it as it was and returns false. No
// picture is made.
// What sumUp over the grid `cond` takes beyond what is in use now: the sum
// of every window, held beside the last map (which holds `heldByMap` bytes),
// and then the new map with its picture, made once the last one has gone.
qint64 sumUpBytes(const AnalyzeCond &cond, qint64 heldByMap);

bool sumUp(const AnalyzeCond &cond, const QList<TiffData *> &images, const QList<SumUpRange> &ranges,
           Analyzed2DRes &map, const SumUpProgress &progress = {});

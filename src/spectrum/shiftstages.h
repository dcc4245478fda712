#pragma once

#include <cmath>
#include <optional>

// The candidates of the energy-shift search, stage by stage: a stage tries
// centre + h for h from -range while h <= range in steps of `step`; then range
// and step shrink by a factor 10, and the stages go on while the step stays at
// or above minStep. The centre never moves. `score` gives nothing for a
// candidate at which there is nothing to compare (no point in common, or a
// curve of zeros there). Returns the candidate of the highest score, the
// earlier one on ties (the first scored candidate always beats the start);
// nothing when candidates were tried but none was scored. 0 when no candidate
// was tried, and 0 without trying any for steps that are not positive and
// finite, a range that is not finite, or a first step below minStep.
template <typename Score>
std::optional<double> bestShiftByStages(double centre, double range, double step, double minStep, Score score)
{
    // Steps that are not positive and finite would never end a stage or the stages.
    if (!std::isfinite(range) || !std::isfinite(step) || !std::isfinite(minStep))
        return 0.0;
    if (step <= 0 || minStep <= 0 || step < minStep)
        return 0.0;

    double best = -1e300;
    std::optional<double> result;
    bool tried = false;
    for (;;) {
        if (range >= 0) {
            for (double h = -range; h <= range;) {
                // A candidate that compared nothing is no match: without any
                // scored one the search has found nothing.
                tried = true;
                const std::optional<double> s = score(centre + h);
                if (s && *s > best) {
                    best = *s;
                    result = centre + h;
                }
                const double next = h + step;
                if (next <= h) // the step is lost in rounding at this magnitude
                    break;
                h = next;
            }
        }
        range *= 0.1;
        step *= 0.1;
        if (step < minStep)
            return tried ? result : std::optional<double>(0.0);
    }
}

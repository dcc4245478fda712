#pragma once

// The most histogram bins a user may ask for, in the dark check and in the
// statistics panel: more are refused, so that the counters, the lines written
// for them and the bars drawn stay within a moment and a few megabytes.
inline constexpr int maxHistogramBins = 1000000;

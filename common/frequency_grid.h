// The frequency sweep of tolscan and loopcheck: the response parameters the
// user confirms in the form (common/sweep_form.h), their defaults, their
// place in the parameter block of DATAFILE.DAT, the decade bounds and the
// list of sweep frequencies built from them. Pure computation, no screen.
//
// The two programs carry the same settings with different block entries,
// defaults, limits and grid rules:
//
//                      tolscan                  loopcheck
//   linearScale        entry 31, 0 (log)        entry 24, 0 (log)
//   lowerFrequency     entry 29, 0.1            entry 25, 0.01
//   upperFrequency     entry 28, 100            entry 26, 100
//   pointCount         entry 30, 10; 2 ... 200  entry 27, 100; 2 ... 1200
//   x/yAxisScale       -                        entries 32, 33, 2; <= 180
//
// Grid rules (n = pointCount, frequencies are singles):
// - linear, both: point 1 = lower, point i = point i-1 + step, the step
//   (upper - lower) / (n - 1) accumulated; tolscan keeps the step in double,
//   loopcheck in single.
// - logarithmic, tolscan: whole decades, point 1 = 10^lowDecade, ratio =
//   (10^(highDecade - lowDecade))^(1/(n-1)) in double.
// - logarithmic, loopcheck: point 1 = lower, ratio = frequencyRatio =
//   (upper / lower)^(1/(n-1)) in single.
#pragma once

#include <cstdint>
#include <vector>

#include "common/network_function.h"

namespace koru {

enum class SweepVariant { Tolscan, Loopcheck };

struct SweepSettings {
    int16_t linearScale = 0;  // non-zero = linear, 0 = logarithmic
    float lowerFrequency = 0;
    float upperFrequency = 0;
    int16_t pointCount = 0;
    // loopcheck: scaling factors of the Nyquist plot's axes.
    int16_t xAxisScale = 0;
    int16_t yAxisScale = 0;
    // tolscan: manual y-axis and its limits (not stored in the block).
    int16_t manualYScale = 0;
    float lowerResponse = -1;
    float upperResponse = 1;
};

// The limits of the form for a variant.
struct SweepLimits {
    float defaultLower;
    float defaultUpper;
    int defaultPoints;
    int maxPoints;           // points accepted: 2 ... maxPoints
    int defaultAxisScale;    // loopcheck
    int maxAxisScale;        // loopcheck: factors above it are refused
    int maxDecadeSpan;       // highDecade - lowDecade may be at most this
};
SweepLimits sweepLimits(SweepVariant variant);

// The settings as the block holds them: entries 24 ... 27, 32, 33
// (loopcheck) or 28 ... 31 (tolscan). The 16-bit fields are the entries
// rounded to the nearest integer (halves to even), kept in the 16-bit range.
SweepSettings loadSweepSettings(SweepVariant variant, const ParameterBlock& params);
// Stores the settings back into the same entries, as singles.
void storeSweepSettings(SweepVariant variant, const SweepSettings& settings, ParameterBlock& params);

// What the form does to the settings when it opens:
// - the defaults replace values of 0 (tolscan: the two frequencies only
//   when both are 0; loopcheck: each value on its own), and tolscan's y-axis
//   goes back to automatic;
// - values from the file that the form's own checks would refuse (a point
//   count outside 2 ... max, frequencies that are not positive, an upper
//   frequency not above the lower one, more than 14 decades between them, a
//   scaling factor above 180) are replaced by the defaults too, so that a
//   grid built from them is always a valid sweep.
void applySweepDefaults(SweepVariant variant, SweepSettings& settings);

// log10 as the programs compute it: ln(x) / 2.302585092994046.
double log10Of(float x);

// lowDecade = CINT(log10(lower) - 0.4999999), highDecade = CINT(log10(upper)
// + 0.4999999), with the single 0.4999999 widened to double and CINT
// rounding halves to even. Both are clamped to the 16-bit range.
struct DecadeBounds {
    int lowDecade = 0;
    int highDecade = 0;
    int span() const { return highDecade - lowDecade; }
};
DecadeBounds decadeBounds(float lowerFrequency, float upperFrequency);

// loopcheck's factor between neighbouring points of a logarithmic sweep,
// (upper / lower)^(1 / (pointCount - 1)) in single precision; 1 when the
// sweep has fewer than two points or no positive lower frequency.
float frequencyRatio(float lowerFrequency, float upperFrequency, int pointCount);

// The sweep frequencies, frequencies[i - 1] = grid point i. Settings with
// fewer than 2 points give an empty grid.
std::vector<float> buildFrequencyGrid(SweepVariant variant, const SweepSettings& settings);

}  // namespace koru

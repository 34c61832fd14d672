// Gain and phase margins: where the Nyquist curve for positive frequencies
// crosses the unit circle (|P| = 1) and the real axis, each crossing refined
// by bisection on the frequency with evaluateResponse.
//
// The searches walk the grid rows of a ResponseTable whose end rows are
// filled (computeEndRows). All comparisons are in single precision with the
// tolerances of the program: 3E-07 for the bisection interval, 1E-04 degrees
// for a repeated phase, 1E-08 for a sine at an interval end, 1E-04 for the
// sine at the final midpoint, 1E-08 for a repeated magnitude and
// (upper - lower) / (4N) for a repeated frequency.
//
// Beyond the original program:
// - A bisection also stops when its midpoint equals one of its ends: above
//   w = 4 neighbouring singles are further apart than 3E-07, and the
//   interval would stop shrinking.
// - The end points w = 0 and w = infinity lie on the real axis (phase 0 or
//   180) and are recorded as axis crossings for either phase; the original
//   missed every end point of phase 180, and the Nyquist criterion then lost
//   an interval boundary.
// - When the curve leaves w = 0 along the real axis, the sign change between
//   that direction and the first grid point is the end point itself, which
//   is recorded as such; it is not refined into a crossing at a tiny finite
//   frequency (which the criterion would count twice).
// - A unit-crossing bisection whose value |P| - 1 is exactly 0 at an end
//   records that end, not the midpoint of the interval: a grid point on the
//   unit circle is then one entry instead of two wrong ones.
// - The final test of an axis refinement in which no midpoint was evaluated
//   uses the smaller sine at the interval ends.
// - Grid points at which P has no value (0/0, or an overflow of single
//   precision; ResponseMark::undefined) are passed over by both scans.
// - unitCrossings keeps at most 19 results like the axis lists; later ones
//   overwrite row 20, which is never shown.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "common/network_function.h"
#include "stability/response.h"

namespace koru {

// As a frequency this stands for w = 0 (5.877512E-39); infinityMark as a
// frequency stands for w = infinity.
inline const float zeroFrequencyMark = std::bit_cast<float>(uint32_t{0x0040001D});

struct MarginRow {
    float frequency = 0;  // normalized, or zeroFrequencyMark / infinityMark
    float magnitude = 0;  // linear
    float phase = 0;      // degrees
};

// Rows 0 ... 20. Row 0 holds the count of results in its frequency column
// and the value the first result is compared with (phase -700 in
// unitCrossings, magnitude -1 in the axis lists); results are rows 1 ...
// count, at most 19 of them.
struct MarginList {
    static constexpr int capacity = 20;
    std::array<MarginRow, capacity + 1> rows{};

    int count() const { return static_cast<int>(rows[0].frequency); }
    bool empty() const { return count() == 0; }
    const MarginRow& result(int i) const { return rows[static_cast<size_t>(i)]; }
    MarginRow& result(int i) { return rows[static_cast<size_t>(i)]; }
};

// The sweep bounds of the response parameters (not the grid: a linear grid
// may end short of the upper frequency).
struct SweepBounds {
    float lowerFrequency = 0.01f;
    float upperFrequency = 100.0f;
};

struct AxisCrossings {
    MarginList positive;  // cos(phase) >= 0: the positive real axis
    MarginList negative;  // cos(phase) < 0: gain margins in the usual sense
};

struct Margins {
    MarginList unitCrossings;
    AxisCrossings axis;
};

// sin and cos of a phase in degrees through 57.295779, as singles.
float sineOfPhase(float phase);
float cosineOfPhase(float phase);

// The crossings of |P| = 1. grid[i - 1] is grid point i; the table holds
// rows 0 ... N + 4 for the same N with its end rows filled.
MarginList findUnitCrossings(const NetworkFunction& fn, const std::vector<float>& grid,
                             const ResponseTable& table);

// The crossings of the real axis, split by the sign of cos(phase).
AxisCrossings findAxisCrossings(const NetworkFunction& fn, const std::vector<float>& grid,
                                const ResponseTable& table, const SweepBounds& sweep);

// Both searches, in the order of the margins command.
Margins findMargins(const NetworkFunction& fn, const std::vector<float>& grid,
                    const ResponseTable& table, const SweepBounds& sweep);

// Fields of a result line in the margins panel (code page 437 text):
// the frequency ("\x10   0     " for 0, "\x10  +0     " for w = 0,
// "\x10  +oo    " for w = infinity, else "\x10##.##^^^^"), the magnitude in
// decibels ("  ##.##^^^^", or "    +oo    " / "    -oo    "), and the shown
// phase (" +###.##").
std::string marginFrequencyText(float frequency);
std::string marginMagnitudeText(float magnitude);
std::string marginPhaseText(float phase);

}  // namespace koru

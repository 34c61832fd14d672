// Gain and phase margins: where the Nyquist curve for positive frequencies
// crosses the unit circle (|P| = 1) and the real axis, as the analysis finds
// them (analysis/loop_crossings.h: roots of |N|^2 - |D|^2 and of
// Im N conj D, in double precision, so that no crossing is lost between two
// grid points or invented where |P| rounds to 1 in single precision). The
// lists hold the crossings inside the range the grid search covers and
// count those outside it: the unit circle from the first to the last grid
// frequency, the real axis from w = 0 (the grid search starts there from
// the direction at w -> 0) to the last grid frequency.
//
// A unit crossing shows the program's own single-precision magnitude and
// phase at its frequency. A real-axis crossing is on the axis: phase 0 or
// 180, the magnitude |P| there; a pass through the origin (a zero on the
// axis) has magnitude 0, the arc at a pole on the axis infinityMark on the
// side where it passes.
//
// As in the original program: the end points w = 0 and w = infinity are
// recorded, the unit list when |P| is exactly 1 there, the axis lists for
// either phase (0 or 180; the original missed those of phase 180); results
// are compared with the previous one (phase within 1E-04 degrees in the
// unit list; magnitude within 1E-08 and frequency within
// (upper - lower) / (4N) in the axis lists) and a repeat is not recorded;
// each list keeps at most 19 results, later ones overwrite row 20, which is
// never shown.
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

// The results of one search in the order found: rows[0 ... count() - 1],
// at most `capacity` of them (later ones are not kept). The panel shows
// them in this order.
struct MarginList {
    static constexpr int capacity = 19;
    std::vector<MarginRow> rows;
    // Crossings outside the plotted range, not listed.
    int outside = 0;

    int count() const { return static_cast<int>(rows.size()); }
    bool empty() const { return rows.empty(); }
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
    // Crossings of either side outside the plotted range, not listed.
    int outside = 0;
};

struct Margins {
    MarginList unitCrossings;
    AxisCrossings axis;
};

// sin and cos of a phase in degrees through 57.295779, as singles.
float sineOfPhase(float phase);
float cosineOfPhase(float phase);

// The crossings of |P| = 1. grid[k] is the grid point of table.points[k];
// the table's ends are filled (computeEndRows).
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

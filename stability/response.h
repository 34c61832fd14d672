// The frequency response P(jx) = N(jx)/D(jx) of the network function at
// normalized frequencies, and the table that holds it over the grid.
//
// evaluateResponse keeps the arithmetic of the original program: Horner's
// rule in double precision with the real part of the accumulator rounded to
// single precision at every step, arguments through arctan with the factor
// 57.295779, and the phase normalized to 0 <= phase < 360 in single
// precision. Those roundings decide where the margin searches stop, so they
// are kept exactly.
//
// Where P(jx) has no finite value (a pole on the frequency axis, or a
// magnitude beyond single precision) the magnitude is infinityMark, the value
// the Nyquist plot draws at the edge of its window, and `mark` tells the
// lists to show a clear text instead of a number. A magnitude of 0 (a zero on
// the axis) has no decibel value; its mark says so too.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "common/network_function.h"

namespace koru {

// A magnitude equal to this stands for an infinite magnitude (1.7014E+38).
inline const float infinityMark = std::bit_cast<float>(uint32_t{0x7EFFFF8B});

// 180/pi as the program writes it.
inline constexpr double degreesPerRadian = 57.295779;

// What a list shows for a value that is not a plain number.
enum class ResponseMark : uint8_t {
    none,       // finite, non-zero magnitude: decibels exist
    infinite,   // |D(jx)| = 0 or overflow: magnitude is infinityMark
    zero,       // |P(jx)| = 0: no decibel value (minus infinity)
    undefined,  // N(jx) = D(jx) = 0, or no number at all: magnitude is infinityMark
};

struct Response {
    float magnitude = 0;  // linear |P|
    float phase = 0;      // degrees, 0 <= phase < 360
    ResponseMark mark = ResponseMark::none;
};

// P(jx) for one normalized frequency x. Pure: reads only the coefficients.
Response evaluateResponse(const NetworkFunction& fn, float x);

// True when a magnitude stands for infinity (infinityMark, anything above it,
// or not a number): such a magnitude is never passed to the plot transform.
inline bool isInfiniteMagnitude(float magnitude) { return !(magnitude < infinityMark); }

// The mark a stored magnitude deserves (infinite, zero or none).
ResponseMark markOf(float magnitude);

// 20 log10 |P|. Only meaningful for markOf(magnitude) == none.
double decibels(float magnitude);

// Phase as shown: phase - 360 above 180, so it lies in (-180, 180].
float shownPhase(float phase);

// The responses of a sweep: points[k] belongs to grid point k + 1 (grid[k];
// the lists number the points from 1), and the four ends of the curve that
// computeEndRows fills for w -> 0 and w -> infinity.
struct ResponseTable {
    std::vector<Response> points;
    Response atZero;               // P(0) (infinityMark for poles at the origin)
    Response leavingZero;          // its magnitude, the phase the curve leaves in
    Response approachingInfinity;  // P(infinity)'s magnitude, the phase it comes in
    Response atInfinity;           // P(infinity)

    // A table for pointCount grid points, all values 0.
    static ResponseTable forPoints(int pointCount);

    int pointCount() const { return static_cast<int>(points.size()); }
};

// Fills the points from the grid (grid[k] is points[k]). The table is made
// anew for the grid first when its size does not match.
void fillResponseTable(ResponseTable& table, const NetworkFunction& fn,
                       const std::vector<float>& grid);

}  // namespace koru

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

// Rows 0 ... N + 4: row i + 2 belongs to grid point i (rows 3 ... N + 2);
// rows 1, 2, N + 3 and N + 4 are the end rows for w -> 0 and w -> infinity
// (computeEndRows); row 0 is not used.
struct ResponseTable {
    std::vector<Response> rows;

    // A table for pointCount grid points, all values 0.
    static ResponseTable forPoints(int pointCount);

    int pointCount() const { return rows.size() < 5 ? 0 : static_cast<int>(rows.size()) - 5; }
    Response& row(int r) { return rows[static_cast<size_t>(r)]; }
    const Response& row(int r) const { return rows[static_cast<size_t>(r)]; }
    // Row of grid point i (1-based).
    Response& point(int i) { return row(i + 2); }
    const Response& point(int i) const { return row(i + 2); }
    int lastRow() const { return pointCount() + 4; }
};

// Fills rows 3 ... N + 2 from the grid (grid[i - 1] is grid point i). The
// table is resized to the grid first when its size does not match.
void fillResponseTable(ResponseTable& table, const NetworkFunction& fn,
                       const std::vector<float>& grid);

}  // namespace koru

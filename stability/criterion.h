// The Nyquist criterion for the loop with the network P(s) in the forward
// path and a constant gain K fed back: the critical point is 1/K on the real
// axis. The real-axis crossings of the Nyquist curve cut the axis into
// intervals of 1/K in which the encirclement count, and with it stability,
// does not change. The table lists these intervals from +infinity down to
// -infinity, each with its verdict.
//
// Walking the positive list (largest magnitude first) and then the negative
// list (smallest first) visits the crossings from right to left. At each
// crossing the count s changes by the direction in which the curve passes
// the axis there: once for the end points w = 0 and w = infinity, twice for
// a crossing at a finite frequency (the mirror curve of negative
// frequencies crosses there too), by the number of poles or zeros at the
// origin or at infinity for an infinite end point. An interval is stable
// when s = -unstablePoleCount.
//
// The arcs of infinite magnitude that close the curve around poles at the
// origin and, for a numerator degree above the denominator's, at infinity
// are counted from their order and the sign of the gain: every pass they make
// of the positive real axis lies at +infinity and counts for every row. (The
// original added j0 - i0 or n - m when it met such an end point at phase 0
// and nothing at phase 180, which is right only for a single pole at the
// origin and a degree excess of 1.)
//
// The table is data: bounds with their texts as the panel prints them
// ("    +oo", "+1.500E+00", "-0.000E+00", "   -oo") and the verdict of each
// row; placing them on the screen is the panel's work.
#pragma once

#include <string>
#include <vector>

#include "common/network_function.h"
#include "stability/margins.h"
#include "stability/response.h"

namespace koru {

struct CriterionBound {
    enum class Kind : uint8_t { plusInfinity, value, minusInfinity };
    Kind kind = Kind::plusInfinity;
    float value = 0;   // 1/K at the bound (negative for the negative axis)
    std::string text;  // as printed: "    +oo", "+#.###^^^^", "   -oo"
};

struct CriterionRow {
    CriterionBound upper;
    CriterionBound lower;
    int encirclements = 0;  // s after the last update within this row
    bool stable = false;    // s == -unstablePoleCount
    std::string verdictText() const { return stable ? "YES" : "NO "; }
};

struct CriterionTable {
    AxisCrossings crossings;  // as searched, then sorted
    int unstablePoleCount = 0;
    std::vector<CriterionRow> rows;
};

// Sorts the positive list by magnitude, largest first, and the negative list
// smallest first, by repeated passes exchanging whole neighbouring rows
// (equal magnitudes are not exchanged).
void sortAxisCrossings(AxisCrossings& crossings);

// Poles with a real part above 1E-12.
int unstablePoleCount(const NetworkFunction& fn);

// The table from sorted crossings. The table of responses must hold the grid
// rows and end rows of the same sweep; sweep gives the grid ratio r with
// which a crossing's direction is looked at, at sqrt(r) times its frequency.
std::vector<CriterionRow> criterionRows(const NetworkFunction& fn, const std::vector<float>& grid,
                                        const ResponseTable& table, const SweepBounds& sweep,
                                        const AxisCrossings& sorted, int unstablePoles);

// The whole command: axis-crossing search, sort, pole count, table.
CriterionTable nyquistCriterion(const NetworkFunction& fn, const std::vector<float>& grid,
                                const ResponseTable& table, const SweepBounds& sweep);

// The text of a finite bound: "+#.###^^^^", "+0.000E+00" / "-0.000E+00" at 0.
std::string criterionBoundText(float value, bool negativeAxis);

}  // namespace koru

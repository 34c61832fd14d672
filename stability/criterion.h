// The Nyquist criterion for the loop with the network P(s) in the forward
// path and a constant gain K fed back: the critical point is 1/K on the real
// axis. The real-axis crossings of the Nyquist curve cut the axis into
// intervals of 1/K in which the encirclement count, and with it stability,
// does not change. The table lists these intervals from +infinity down to
// -infinity, each with its verdict.
//
// The intervals and verdicts are those of the analysis
// (analysis/nyquist_intervals.h): every crossing over 0 < w < oo counts, not
// only those of the plotted range, so a verdict never depends on the range
// the user chose; passes through the origin, arcs at poles on the axis and
// at the origin or infinity are counted by their geometry. Equal bounds are
// one bound, so no row has zero width ("+0" and "-0" are one bound).
//
// The table is data: bounds with their texts as the panel prints them
// ("    +oo", "+1.500E+00", "-0.000E+00", "   -oo") and the verdict of each
// row; placing them on the screen is the panel's work.
#pragma once

#include <string>
#include <vector>

#include "analysis/nyquist_intervals.h"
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
    int encirclements = 0;  // clockwise encirclements of a 1/K in this row
    bool stable = false;    // no closed-loop pole in the right half plane or on the axis
    std::string verdictText() const { return stable ? "YES" : "NO "; }
};

struct CriterionTable {
    AxisCrossings crossings;  // as searched, then sorted
    int unstablePoleCount = 0;  // open-loop poles in the right half plane
    std::vector<CriterionRow> rows;
};

// Sorts the positive list by magnitude, largest first, and the negative list
// smallest first, by repeated passes exchanging whole neighbouring rows
// (equal magnitudes are not exchanged).
void sortAxisCrossings(AxisCrossings& crossings);

// Poles of the pole list with a real part above 1E-12 (the criterion
// itself counts the roots of the denominator: LoopCriterion).
int unstablePoleCount(const NetworkFunction& fn);

// The rows of the table from the intervals of the analysis.
std::vector<CriterionRow> criterionRows(const LoopCriterion& criterion);

// The whole command: axis-crossing search, sort, pole count, table.
CriterionTable nyquistCriterion(const NetworkFunction& fn, const std::vector<float>& grid,
                                const ResponseTable& table, const SweepBounds& sweep);

// The text of a finite bound: "+#.###^^^^", "+0.000E+00" / "-0.000E+00" at 0.
std::string criterionBoundText(float value, bool negativeAxis);

}  // namespace koru

/*
 * Builds the Nyquist criterion table from two separate results: the axis crossings, searched over
 * the grid and sorted, and the intervals of 1/K, derived from numerator and denominator.
 * nyquistCriterion runs both, and criterionRows passes the two ends of each interval through
 * boundOf to get number and text. The rows take nothing from the crossings, so sorting them cannot
 * change a verdict.
 */
#include "stability/criterion.h"

#include <cmath>
#include <utility>

#include "common/number_format.h"

namespace koru {

namespace {

// Ends after the first pass without an exchange. Largest first, 1, 3, 2 becomes 3, 2, 1 in one
// pass and a second confirms it. The comparisons must stay strict: exchanging equal magnitudes
// would keep the loop running forever.
void sortList(MarginList& list, bool largestFirst) {
    const int count = list.count();
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (int i = 0; i + 1 < count; ++i) {
            MarginRow& a = list.rows[static_cast<size_t>(i)];
            MarginRow& b = list.rows[static_cast<size_t>(i + 1)];
            const bool wrong = largestFirst ? a.magnitude < b.magnitude : a.magnitude > b.magnitude;
            if (wrong) {
                std::swap(a, b);
                exchanged = true;
            }
        }
    }
}

CriterionBound boundOf(double value) {
    if (std::isinf(value)) {
        return value > 0 ? CriterionBound{CriterionBound::Kind::plusInfinity, infinityMark, "    +oo"}
                         : CriterionBound{CriterionBound::Kind::minusInfinity, -infinityMark, "   -oo"};
    }
    // The sign is read before fabs removes it, and with signbit because -0.0 < 0 is false: a bound
    // of -0.0 has to print as "-0.000E+00".
    const bool negative = std::signbit(value);
    const float magnitude = static_cast<float>(std::fabs(value));
    return CriterionBound{CriterionBound::Kind::value, negative ? -magnitude : magnitude,
                          criterionBoundText(magnitude, negative)};
}

}  // namespace

void sortAxisCrossings(AxisCrossings& crossings) {
    sortList(crossings.positive, true);
    sortList(crossings.negative, false);
}

int unstablePoleCount(const NetworkFunction& fn) {
    int count = 0;
    for (const Root& p : fn.poles) {
        if (p.re > 1e-12) {
            ++count;
        }
    }
    return count;
}

// Takes a magnitude, with the sign given by the flag: 1.5 with negativeAxis set prints as
// "-1.500E+00". A value already negative would come out positive.
std::string criterionBoundText(float value, bool negativeAxis) {
    if (value == 0) {
        return negativeAxis ? "-0.000E+00" : "+0.000E+00";
    }
    return formatPictureSingle("+#.###^^^^", negativeAxis ? -value : value);
}

std::vector<CriterionRow> criterionRows(const LoopCriterion& criterion) {
    std::vector<CriterionRow> rows;
    for (const CriterionInterval& i : criterion.intervals) {
        CriterionRow r;
        r.upper = boundOf(i.invKFrom);
        r.lower = boundOf(i.invKTo);
        r.encirclements = i.encirclements;
        r.stable = i.stable;
        rows.push_back(r);
    }
    return rows;
}

CriterionTable nyquistCriterion(const NetworkFunction& fn, const std::vector<float>& grid,
                                const ResponseTable& table, const SweepBounds& sweep) {
    CriterionTable out;
    out.crossings = findAxisCrossings(fn, grid, table, sweep);
    sortAxisCrossings(out.crossings);
    const LoopCriterion criterion = nyquistIntervals(fn.numerator, fn.denominator);
    out.unstablePoleCount = criterion.openLoopRhpPoles;
    out.rows = criterionRows(criterion);
    return out;
}

}  // namespace koru

#include "stability/criterion.h"

#include <cmath>
#include <utility>

#include "common/frequency_grid.h"
#include "common/number_format.h"
#include "stability/nyquist_transform.h"

namespace koru {

namespace {

void sortList(MarginList& list, bool largestFirst) {
    const int count = list.count();
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (int i = 1; i < count; ++i) {
            MarginRow& a = list.result(i);
            MarginRow& b = list.result(i + 1);
            const bool wrong = largestFirst ? a.magnitude < b.magnitude : a.magnitude > b.magnitude;
            if (wrong) {
                std::swap(a, b);
                exchanged = true;
            }
        }
    }
}

int signOf(float v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// An arc of infinite magnitude closes the curve where P(s) ~ c s^-p at the
// origin (p poles there) or P(s) ~ c s^p at infinity (degree excess p). It
// turns clockwise by p x 180 degrees from arg(c) + 90p to arg(c) - 90p, and
// every pass of the positive real axis lies at +infinity, to the right of
// every 1/K: each counts once for every row. A pass at an end of the arc is
// where the arc meets the finite curve; it is a crossing when the curve lies
// on the far side there (`endCrosses`).
int arcCrossings(int p, bool negativeGain, bool endCrosses) {
    const int a = negativeGain ? 180 : 0;
    const int from = a + 90 * p;
    const int to = a - 90 * p;
    int count = 0;
    for (int phase = to - (to % 360 + 360) % 360; phase <= from; phase += 360) {
        if (phase > to && phase < from) {
            ++count;
        } else if ((phase == to || phase == from) && endCrosses) {
            ++count;
        }
    }
    return count;
}

// The passes of the positive real axis by the arcs at the origin and at
// infinity. The original counted j0 - i0 and n - m passes when the end point
// lay at phase 0 and none at phase 180; both agree with this for a single
// pole at the origin and a degree excess of 1, but not for more.
int infiniteArcCrossings(const NetworkFunction& fn, const ResponseTable& table) {
    int count = 0;
    const int i0 = lowestNonZeroIndex(fn.numerator);
    const int j0 = lowestNonZeroIndex(fn.denominator);
    if (i0 < j0) {
        const double c = fn.numerator[static_cast<size_t>(i0)] * fn.denominator[static_cast<size_t>(j0)];
        // The arc leaves towards the curve's start and comes from its mirror
        // image: it passes the axis at an end when the curve starts below.
        const bool below = table.pointCount() > 0 && sineOfPhase(table.row(3).phase) < 0;
        count += arcCrossings(j0 - i0, c < 0, below);
    }
    const int n = degreeOf(fn.numerator);
    const int m = degreeOf(fn.denominator);
    if (n > m && !fn.numerator.empty() && !fn.denominator.empty()) {
        const double c = fn.numerator.back() * fn.denominator.back();
        const bool above =
            table.pointCount() > 0 && sineOfPhase(table.row(table.pointCount() + 2).phase) > 0;
        count += arcCrossings(n - m, c < 0, above);
    }
    return count;
}

CriterionBound plusInfinity() {
    return CriterionBound{CriterionBound::Kind::plusInfinity, infinityMark, "    +oo"};
}

CriterionBound minusInfinity() {
    return CriterionBound{CriterionBound::Kind::minusInfinity, -infinityMark, "   -oo"};
}

// Follows the printing of the table: one row is open at a time; a new
// magnitude closes it with that bound and opens the next; every update of s
// is followed by the verdict of the open row.
class TableWriter {
public:
    TableWriter(const NetworkFunction& fn, const ResponseTable& table, float sqrtRatio,
                int unstablePoles)
        : fn_(fn), table_(table), sqrtRatio_(sqrtRatio), target_(-unstablePoles),
          s_(infiniteArcCrossings(fn, table)) {
        rows_.emplace_back();
    }

    void setUpperInfinity() { rows_.back().upper = plusInfinity(); }

    void startRowAt(float value, bool negativeAxis) {
        CriterionBound bound{CriterionBound::Kind::value, negativeAxis ? -value : value,
                             criterionBoundText(value, negativeAxis)};
        rows_.back().lower = bound;
        rows_.emplace_back();
        rows_.back().upper = bound;
    }

    void passFinitePoint(float frequency) {
        if (frequency <= zeroFrequencyMark) {
            // The point at w = 0: the direction at the first grid point.
            s_ -= signOf(sineOfPhase(table_.row(3).phase));
        } else if (frequency < infinityMark) {
            // A crossing at a finite frequency, looked at half a grid step on.
            const float beyond = sqrtRatio_ * frequency;
            s_ -= 2 * signOf(sineOfPhase(evaluateResponse(fn_, beyond).phase));
        } else {
            // The point at w = infinity: the direction at the last grid point.
            s_ += signOf(sineOfPhase(table_.row(table_.pointCount() + 2).phase));
        }
    }

    void verdict() {
        rows_.back().encirclements = s_;
        rows_.back().stable = s_ == target_;
    }

    std::vector<CriterionRow> finish() {
        rows_.back().lower = minusInfinity();
        return std::move(rows_);
    }

private:
    const NetworkFunction& fn_;
    const ResponseTable& table_;
    float sqrtRatio_;
    int target_;
    int s_;
    std::vector<CriterionRow> rows_;
};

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

std::string criterionBoundText(float value, bool negativeAxis) {
    if (value == 0) {
        return negativeAxis ? "-0.000E+00" : "+0.000E+00";
    }
    return formatPictureSingle("+#.###^^^^", negativeAxis ? -value : value);
}

std::vector<CriterionRow> criterionRows(const NetworkFunction& fn, const std::vector<float>& grid,
                                        const ResponseTable& table, const SweepBounds& sweep,
                                        const AxisCrossings& sorted, int unstablePoles) {
    const int n = std::min(static_cast<int>(grid.size()), table.pointCount());
    const float ratio = frequencyRatio(sweep.lowerFrequency, sweep.upperFrequency, n);
    TableWriter writer(fn, table, std::sqrt(ratio), unstablePoles);

    const MarginList& positive = sorted.positive;
    if (!isInfiniteMagnitude(positive.result(1).magnitude)) {
        writer.setUpperInfinity();
        writer.verdict();
    }
    for (int i = 1; i <= positive.count(); ++i) {
        const MarginRow& e = positive.result(i);
        if (isInfiniteMagnitude(e.magnitude)) {
            // Its arc was counted from the start: it only bounds the first row.
            writer.setUpperInfinity();
        } else {
            if (e.magnitude != positive.result(i - 1).magnitude) {
                writer.startRowAt(e.magnitude, false);
            }
            writer.passFinitePoint(e.frequency);
        }
        writer.verdict();
    }

    const MarginList& negative = sorted.negative;
    for (int i = 1; i <= negative.count(); ++i) {
        const MarginRow& e = negative.result(i);
        if (isInfiniteMagnitude(e.magnitude)) {
            break;  // the rest lies at minus infinity
        }
        if (e.magnitude != negative.result(i - 1).magnitude) {
            writer.startRowAt(e.magnitude, true);
        }
        writer.passFinitePoint(e.frequency);
        writer.verdict();
    }
    return writer.finish();
}

CriterionTable nyquistCriterion(const NetworkFunction& fn, const std::vector<float>& grid,
                                const ResponseTable& table, const SweepBounds& sweep) {
    CriterionTable out;
    out.crossings = findAxisCrossings(fn, grid, table, sweep);
    sortAxisCrossings(out.crossings);
    out.unstablePoleCount = unstablePoleCount(fn);
    out.rows = criterionRows(fn, grid, table, sweep, out.crossings, out.unstablePoleCount);
    return out;
}

}  // namespace koru

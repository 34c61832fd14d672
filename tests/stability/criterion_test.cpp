/*
 * Checks the table that splits the 1/K axis into intervals with a stable or unstable verdict. A
 * Sweep turns coefficient lists into a response table with its end rows, and criterion() derives
 * the intervals from that. The tests on simple functions compare the table as text;
 * expectVerdictsMatchClosedLoop then picks values inside the rows and solves the closed-loop
 * polynomial for its roots instead of using the curve. The remaining tests feed hand-made data
 * straight to the sorting, the pole count and the bound texts.
 */
#include "stability/criterion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "loop_fixtures.h"
#include "stability/nyquist_transform.h"

namespace koru {
namespace {

using test::logGrid;
using test::makeFunction;
using test::Poly;

using test::Sweep;

// The table as "upper lower verdict" lines.
std::string describe(const CriterionTable& t) {
    std::ostringstream out;
    for (const CriterionRow& r : t.rows) {
        // verdictText() pads NO to three characters, so the expected tables must keep the blank
        // after it.
        out << r.upper.text << " | " << r.lower.text << " | " << r.verdictText() << "\n";
    }
    return out.str();
}

// Independent check: for a 1/K inside each interval, the closed loop with
// characteristic polynomial D(s) - K N(s) is stable exactly when the row
// says YES.
bool closedLoopStable(const Poly& num, const Poly& den, double k) {
    // Sized for the longer list, because some cases have a numerator of higher degree than the
    // denominator.
    Poly c(std::max(num.size(), den.size()), 0.0);
    for (size_t i = 0; i < den.size(); ++i) {
        c[i] += den[i];
    }
    // With N = 1, D = s + 1 and K = 2 this leaves {-1, 1}, a single root at +1: unstable. If the
    // leading terms cancel, polynomialRoots drops the zero coefficient and solves the lower
    // degree.
    for (size_t i = 0; i < num.size(); ++i) {
        c[i] -= k * num[i];
    }
    for (const auto& root : test::polynomialRoots(c)) {
        // The small negative limit makes a root on the imaginary axis count as unstable even when
        // the iteration leaves it slightly to the left.
        if (root.real() >= -1e-9) {
            return false;
        }
    }
    return true;
}

// Picks 1/K values strictly inside a row, since the verdict is undefined on the boundary itself.
// The value of an infinite bound never enters the arithmetic; the kinds are tested first for that
// reason.
std::vector<double> samplePoints(const CriterionRow& row) {
    using Kind = CriterionBound::Kind;
    const double u = row.upper.value;
    const double l = row.lower.value;
    if (row.upper.kind == Kind::plusInfinity && row.lower.kind == Kind::minusInfinity) {
        return {2.0, 0.5, -0.5, -2.0};
    }
    if (row.upper.kind == Kind::plusInfinity) {
        // One point well away from the bound and one close to it: l = 1 gives 3 and 1.2. The added
        // 1 keeps both off the bound when l = 0, giving 1 and 0.1.
        return {l + 1 + std::fabs(l), l + 0.1 * (1 + std::fabs(l))};
    }
    if (row.lower.kind == Kind::minusInfinity) {
        return {u - 1 - std::fabs(u), u - 0.1 * (1 + std::fabs(u))};
    }
    // A row of zero width has no interior, so it contributes no check.
    if (u == l) {
        return {};
    }
    // For the row from 1 down to 0 these are 0.5, 0.9 and 0.1. Bounds placed symmetrically around
    // zero give a midpoint of 0, which the caller skips.
    return {(u + l) / 2, u - 0.1 * (u - l), l + 0.1 * (u - l)};
}

// Tries each sample of each row; a sample is 1/K, so its reciprocal goes to closedLoopStable. An
// empty table passes without a single check, so callers also have to test the rows themselves.
void expectVerdictsMatchClosedLoop(const Poly& num, const Poly& den, const CriterionTable& t) {
    for (const CriterionRow& row : t.rows) {
        for (double q : samplePoints(row)) {
            if (q == 0) {
                continue;  // K infinite
            }
            EXPECT_EQ(row.stable, closedLoopStable(num, den, 1 / q))
                << "1/K = " << q << " in row " << row.upper.text << " .. " << row.lower.text << "\n"
                << describe(t);
        }
    }
}

TEST(Criterion, FirstOrderLowPass) {
    const Sweep sweep({1}, {1, 1}, 0.1f, 100.0f, 100);
    const CriterionTable t = sweep.criterion();
    EXPECT_EQ(describe(t),
              "    +oo | +1.000E+00 | YES\n"
              "+1.000E+00 | +0.000E+00 | NO \n"
              "+0.000E+00 |    -oo | YES\n");
    // The closed loop s + 1 - K has its root at K - 1. Between 0 and 1 on the 1/K axis K exceeds
    // 1, and the one encirclement matches that one unstable root; in the last row K is negative
    // and the root stays on the left.
    EXPECT_EQ(t.rows[1].encirclements, 1);
    EXPECT_EQ(t.rows[2].encirclements, 0);
    expectVerdictsMatchClosedLoop({1}, {1, 1}, t);
}

// End points of phase 180: P(0) = -1.5 and P(inf) = 0 bound the intervals.
TEST(Criterion, NegativeGainEndPoints) {
    // The closed loop is s + 2 + 3K, stable for K > -2/3. On the 1/K axis that excludes just the
    // stretch from -1.5 to 0.
    const Sweep sweep({-3}, {2, 1}, 0.01f, 100.0f, 100);
    const CriterionTable t = sweep.criterion();
    EXPECT_EQ(describe(t),
              "    +oo | -0.000E+00 | YES\n"
              "-0.000E+00 | -1.500E+00 | NO \n"
              "-1.500E+00 |    -oo | YES\n");
    expectVerdictsMatchClosedLoop({-3}, {2, 1}, t);
}

// 1/(s(s+1)): the curve meets the positive axis only at infinite magnitude;
// that first entry writes +oo into the first row itself.
TEST(Criterion, InfiniteFirstEntry) {
    const Sweep sweep({1}, {0, 1, 1}, 0.01f, 100.0f, 100);
    const CriterionTable t = sweep.criterion();
    EXPECT_EQ(t.crossings.positive.rows[0].magnitude, infinityMark);
    EXPECT_EQ(describe(t),
              "    +oo | +0.000E+00 | NO \n"
              "+0.000E+00 |    -oo | YES\n");
    expectVerdictsMatchClosedLoop({1}, {0, 1, 1}, t);
}

// (s^2 + 3s + 1)/(s^2 + s + 1): P(0) = P(inf) = 1 and P(j) = 3. The two end
// points of magnitude 1 print one boundary; the verdict of that row is
// written again after the second update.
TEST(Criterion, EqualMagnitudesShareOneBoundary) {
    const Poly num{1, 3, 1};
    const Poly den{1, 1, 1};
    // The closed loop is (1-K)s^2 + (1-3K)s + (1-K). Its coefficients share one sign for K < 1/3
    // or K > 1, so only 1/K between 1 and 3 is unstable.
    const Sweep sweep(num, den, 0.01f, 100.0f, 100);
    const CriterionTable t = sweep.criterion();
    EXPECT_EQ(describe(t),
              "    +oo | +3.000E+00 | YES\n"
              "+3.000E+00 | +1.000E+00 | NO \n"
              "+1.000E+00 |    -oo | YES\n");
    EXPECT_EQ(t.rows[2].encirclements, 0);
    expectVerdictsMatchClosedLoop(num, den, t);
}

// Positive crossings sort by falling magnitude and negative ones by rising magnitude, so both
// lists together run down the real axis from +oo to -oo, the order of the table rows.
TEST(Criterion, SortOrders) {
    AxisCrossings c;
    const float pos[] = {0.5f, 2.0f, 0.5f, 7.0f};
    const float neg[] = {3.0f, 0.25f, 1.0f};
    // The frequency holds the original position, which lets the checks below tell the two entries
    // of magnitude 0.5 apart.
    for (int i = 0; i < 4; ++i) c.positive.rows.push_back(MarginRow{float(i + 1), pos[i], 0});
    for (int i = 0; i < 3; ++i) c.negative.rows.push_back(MarginRow{float(i + 1), neg[i], 180});
    sortAxisCrossings(c);
    const float posMag[] = {7, 2, 0.5f, 0.5f};
    const float posFreq[] = {4, 2, 1, 3};  // equal magnitudes keep their order
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.positive.rows[size_t(i)].magnitude, posMag[i]);
        EXPECT_EQ(c.positive.rows[size_t(i)].frequency, posFreq[i]);
    }
    const float negMag[] = {0.25f, 1, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.negative.rows[size_t(i)].magnitude, negMag[i]);
    }
    EXPECT_EQ(c.positive.count(), 4);
    EXPECT_EQ(c.negative.count(), 3);
}

TEST(Criterion, UnstablePoleCount) {
    NetworkFunction fn;
    // Only 0.5 and 2e-12 count. The pair at 1e-13 is treated as lying on the axis, so the
    // tolerance must fall between 1e-13 and 2e-12.
    fn.poles = {{-1, 0}, {1e-13, 1}, {1e-13, -1}, {0.5, 0}, {0, 2}, {2e-12, 0}};
    EXPECT_EQ(unstablePoleCount(fn), 2);
}

// Verdicts against the closed-loop poles for a set of functions: stable and
// unstable open loops, poles at the origin, a gain crossing, and
// conditionally stable loops.
TEST(Criterion, VerdictsAgreeWithClosedLoopPoles) {
    struct Case {
        const char* name;
        Poly num, den;
        float lower, upper;
        size_t minRows;
        bool linear = false;
    };
    // The bounds for 1/(s+1)^3 are 1, 0 and -0.125, hence at least four rows. The case
    // -(s+1)^4/(s+2) carries its minus sign in the denominator, because power() yields the
    // positive numerator.
    const Case cases[] = {
        {"1/(s+1)^3", {1}, {1, 3, 3, 1}, 0.01f, 100.0f, 4},
        {"1/(s(s+1)(s+2))", {1}, {0, 2, 3, 1}, 0.01f, 100.0f, 3},
        {"unstable pole: 1/(s-1)", {1}, {-1, 1}, 0.01f, 100.0f, 3},
        {"(s+1)/(s^2-s+2): unstable pair", {1, 1}, {2, -1, 1}, 0.01f, 100.0f, 3},
        {"-(s+1)^2/s^3: stable only for large gains", {-1, -2, -1}, {0, 0, 0, 1}, 0.01f, 100.0f, 2},
        {"(s+1)^2/(s^2 (s+10)): stable from the origin out", {1, 2, 1}, {0, 0, 10, 1}, 0.01f, 100.0f, 2},
        {"conditionally stable: 100(s+1)^2/(s+0.1)^3/(s+10)",
         test::multiply({100}, {1, 2, 1}),
         test::multiply(test::power({0.1, 1}, 3), {10, 1}), 0.001f, 1000.0f, 4},
        {"s/(s+1)", {0, 1}, {1, 1}, 0.01f, 100.0f, 3},
        {"-(s+1)^2/(s^2 (s+10)): arc ends on the positive axis", {-1, -2, -1}, {0, 0, 10, 1},
         0.01f, 100.0f, 2},
        {"(s+0.5)/(s^2 (s+1))", {0.5, 1}, {0, 0, 1, 1}, 0.01f, 100.0f, 2},
        {"(s+2)/(s^2 (s+1))", {2, 1}, {0, 0, 1, 1}, 0.01f, 100.0f, 2},
        {"(s+1)^3/(s+2): degree excess 2", {1, 3, 3, 1}, {2, 1}, 0.01f, 100.0f, 2},
        {"-(s+1)^4/(s+2): degree excess 3", test::power({1, 1}, 4), {-2, -1}, 0.01f, 100.0f, 2},
        {"-3/(s+2) from 1E-5", {-3}, {2, 1}, 1e-5f, 100.0f, 3},
        {"1/(s+1)^3 on a linear grid", {1}, {1, 3, 3, 1}, 0.01f, 100.0f, 4, true},
        {"conditionally stable on a linear grid", test::multiply({100}, {1, 2, 1}),
         test::multiply(test::power({0.1, 1}, 3), {10, 1}), 0.001f, 50.0f, 4, true},
        {"(s+1)^2 (s+3)/s^4", test::multiply({1, 2, 1}, {3, 1}), {0, 0, 0, 0, 1}, 0.01f, 100.0f, 2},
        {"-2/(s+1)", {-2}, {1, 1}, 0.01f, 100.0f, 3},
        {"(s+2)/(s+1): n = m", {2, 1}, {1, 1}, 0.01f, 100.0f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Sweep sweep(c.num, c.den, c.lower, c.upper, 400, c.linear);
        const CriterionTable t = sweep.criterion();
        // Guards the next check, which would accept a table that had lost its rows or merged them
        // under one verdict at the sampled points.
        EXPECT_GE(t.rows.size(), c.minRows) << describe(t);
        expectVerdictsMatchClosedLoop(c.num, c.den, t);
    }
}

// The number passed is a magnitude; the flag alone supplies the minus sign, so even a zero reached
// from the negative list prints as -0.
TEST(Criterion, BoundTexts) {
    EXPECT_EQ(criterionBoundText(0.0f, false), "+0.000E+00");
    EXPECT_EQ(criterionBoundText(0.0f, true), "-0.000E+00");
    EXPECT_EQ(criterionBoundText(1.5f, true), "-1.500E+00");
    EXPECT_EQ(criterionBoundText(0.125f, false), "+1.250E-01");
}

}  // namespace
}  // namespace koru

#include "analysis/nyquist_intervals.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/loop_crossings.h"
#include "loop_checks.h"

namespace koru {
namespace {

using test::Poly;
using test::times;

const double inf = std::numeric_limits<double>::infinity();

// Textbook and hard loops: every interval's verdict and closed-loop RHP
// count against the exact Routh-Hurwitz test, every crossing against a
// dense scan, double against long double.
TEST(NyquistIntervals, VerdictsAgreeWithRouthHurwitz) {
    struct Case {
        const char* name;
        Poly num, den;
        size_t intervals;  // expected count
    };
    const Poly notchDen = times(times({1, 1}, {1, 1}), times({4, 1}, {0.2, 1}));
    const Case cases[] = {
        {"1/(s+1)", {1}, {1, 1}, 3},
        {"1/(s+1)^3", {1}, {1, 3, 3, 1}, 4},
        {"notch 0.9(s^2+9)/((s+1)^2(s+4)(s+0.2))", {8.1, 0, 0.9}, notchDen, 4},
        {"poles +1E-4 +- j and -1", {1}, times({1, 1}, {1.00000001, -2e-4, 1}), 4},
        {"damping 1E-6: 1/((s+1)(s^2+2E-6 s+1))", {1}, times({1, 1}, {1, 2e-6, 1}), 4},
        {"1/(s^2+1): on the real axis everywhere", {1}, {1, 0, 1}, 3},
        {"(s^2+4)/(s^2+1)", {4, 0, 1}, {1, 0, 1}, 3},
        {"1/s^2", {1}, {0, 0, 1}, 2},
        {"constant -2", {-2}, {1}, 2},
        {"1/(s(s+1))", {1}, {0, 1, 1}, 2},
        {"-(s+1)^2/s^3", {-1, -2, -1}, {0, 0, 0, 1}, 3},
        {"(s+1)^2(s+3)/s^4", times({1, 2, 1}, {3, 1}), {0, 0, 0, 0, 1}, 3},
        {"pole pair on the axis: 1/((s^2+1)(s+1))", {1}, {1, 1, 1, 1}, 3},
        {"double pole pair on the axis", {1}, times(times({1, 0, 1}, {1, 0, 1}), {1, 1}), 3},
        {"common factor (s+2)", {2, 1}, times({2, 1}, {1, 1}), 3},
        {"common factor on the axis (s^2+4)", {4, 0, 1}, times({4, 0, 1}, {1, 1}), 3},
        {"common factor s", {0, 1}, {0, 1, 1}, 3},
        {"unstable pole 1/(s-1)", {1}, {-1, 1}, 3},
        {"degree excess 2: (s+1)^3/(s+2)", {1, 3, 3, 1}, {2, 1}, 2},
        {"conditionally stable 100(s+1)^2/((s+0.1)^3(s+10))", times({100}, {1, 2, 1}),
         times(times({0.1, 1}, {0.1, 1}), times({0.1, 1}, {10, 1})), 5},
        {"resonance just above 1: 1/(s^2+0.02s+1) x 0.0201", {0.0201}, {1, 0.02, 1}, 3},
        {"flat |P| = 1: third-order Butterworth", {1}, {1, 2, 2, 1}, 4},
        {"zero at the origin s/(s+1)^2", {0, 1}, {1, 2, 1}, 3},
        {"zeros on the axis and at the origin s(s^2+1)/(s+1)^4", {0, 1, 0, 1}, {1, 4, 6, 4, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoopCriterion crit = nyquistIntervals(c.num, c.den);
        test::expectVerdictsMatchRouth(c.num, c.den, crit);
        if (c.intervals) {
            EXPECT_EQ(crit.intervals.size(), c.intervals) << test::describe(crit);
        }
        const LoopCrossings x = findLoopCrossings(c.num, c.den);
        test::expectCrossingsMatchScan(c.num, c.den, x, 1e-3, 1e3, 60000);

        const LoopCriterion wide = nyquistIntervalsAs<long double>(c.num, c.den);
        ASSERT_EQ(wide.intervals.size(), crit.intervals.size()) << test::describe(wide);
        for (size_t i = 0; i < crit.intervals.size(); ++i) {
            EXPECT_EQ(wide.intervals[i].stable, crit.intervals[i].stable);
            if (std::isfinite(crit.intervals[i].invKTo)) {
                EXPECT_NEAR(wide.intervals[i].invKTo, crit.intervals[i].invKTo,
                            1e-9 * (1 + std::fabs(crit.intervals[i].invKTo)));
            }
        }
    }
}

// The examples as numbers: the notch is stable for 1/K below -0.9226 (the
// pass through the origin at w = 3 is a boundary at 0); the lightly damped
// unstable pair is stable for 1/K in (1, 2500.25).
TEST(NyquistIntervals, ExampleBoundaries) {
    const LoopCriterion notch =
        nyquistIntervals({8.1, 0, 0.9}, times(times({1, 1}, {1, 1}), times({4, 1}, {0.2, 1})));
    ASSERT_EQ(notch.intervals.size(), 4u) << test::describe(notch);
    EXPECT_NEAR(notch.intervals[0].invKTo, 10.125, 1e-12);
    EXPECT_EQ(notch.intervals[1].invKTo, 0.0);
    EXPECT_NEAR(notch.intervals[2].invKTo, -0.9226, 5e-5);
    EXPECT_FALSE(notch.intervals[2].stable);
    EXPECT_TRUE(notch.intervals[3].stable);

    const LoopCriterion light = nyquistIntervals({1}, times({1, 1}, {1.00000001, -2e-4, 1}));
    ASSERT_EQ(light.intervals.size(), 4u) << test::describe(light);
    EXPECT_EQ(light.openLoopRhpPoles, 2);
    EXPECT_NEAR(light.intervals[0].invKTo, 2500.25, 1e-4);
    EXPECT_TRUE(light.intervals[1].stable);
    EXPECT_NEAR(light.intervals[1].invKTo, 1.0, 1e-7);
}

// 1/(s^2+1) lies on the real axis: no interval is stable, the two the curve
// covers have closed-loop poles on the axis, the one between has one pole
// in the right half plane.
TEST(NyquistIntervals, CurveOnTheRealAxis) {
    const LoopCriterion c = nyquistIntervals({1}, {1, 0, 1});
    ASSERT_EQ(c.intervals.size(), 3u) << test::describe(c);
    EXPECT_EQ(c.intervals[0].invKFrom, inf);
    EXPECT_EQ(c.intervals[0].invKTo, 1.0);
    EXPECT_TRUE(c.intervals[0].marginal);
    EXPECT_EQ(c.intervals[1].closedLoopRhpPoles, 1);
    EXPECT_FALSE(c.intervals[1].marginal);
    EXPECT_TRUE(c.intervals[2].marginal);
    for (const auto& r : c.intervals) EXPECT_FALSE(r.stable);
}

}  // namespace
}  // namespace koru

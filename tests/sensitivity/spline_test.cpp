/*
 * Checks the cubic spline that turns a coarse curve into one with ten fine steps per grid point,
 * and the tridiagonal solver for its unknown second derivatives. The expected numbers come from
 * straight lines, small systems solved by hand and a sine. The remaining cases cover input where a
 * division or an index could go wrong: zero pivots, repeated abscissas, a range that ends beyond
 * the grid, and fewer than two points.
 */
#include "sensitivity/spline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace koru {
namespace {

// The last two fields are the decade exponents of a log scale. They stay 0 because a linear range
// does not need them.
FineAbscissas linear(float lower, float upper) { return {true, lower, upper, 0, 0}; }

TEST(RefineCurve, TwoPointsGiveTheStraightLine) {
    const FineCurve curve = refineCurve({1, 3}, {2, -2}, linear(1, 3));
    // Two grid points give 2 * 10 = 20 steps, hence 21 values including both ends.
    ASSERT_EQ(curve.fineCount, 20);
    ASSERT_EQ(curve.fineValue.size(), 21u);
    for (int i = 0; i <= 20; ++i) {
        const float x = curve.fineFrequency[static_cast<size_t>(i)];
        EXPECT_NEAR(curve.fineValue[static_cast<size_t>(i)], 2 - 2 * (x - 1), 1e-5) << i;
    }
    EXPECT_NEAR(curve.fineFrequency[20], 3, 1e-5);
}

TEST(RefineCurve, ThreePointsSolveOneUnknown) {
    // x = 0, 1, 3; y = 0, 1, 0: a = 1, d = (0-1)/2 - (1-0)/1 = -1.5, M2 = -1.5.
    const std::vector<float> x{0, 1, 3}, y{0, 1, 0};
    const FineCurve curve = refineCurve(x, y, linear(0, 3));
    const float m2 = -1.5f / 1.0f;
    // Fine point 5 is at 0.5 on the first interval: h = 1, A = B = 0.5.
    const float X = curve.fineFrequency[5];
    ASSERT_NEAR(X, 0.5f, 1e-6);
    const float A = X - 0, B = 1 - X;
    // The second derivative is 0 at both ends and y(1) is 0, so only terms with A remain: -0.03125
    // + 0.5 + 0.125 = 0.59375.
    const float expected = (m2 * A * A * A) / 6 + (A * 1) / 1 - 1 * (m2 * A) * 0.16666667f;
    EXPECT_FLOAT_EQ(curve.fineValue[5], expected);
    (void)B;
}

TEST(SolveTridiagonal, OneUnknownIsDOverA) {
    // The arrays count from 1 and entry 0 is unused. The solution replaces the right-hand side in
    // d: -6 / 4 = -1.5.
    std::vector<float> a{0, 4}, b{0, 0}, c{0, 0}, d{0, -6};
    solveTridiagonal(1, a, b, c, d);
    EXPECT_EQ(d[1], -1.5f);
}

TEST(SolveTridiagonal, SolvesAKnownSystem) {
    // [2 1 0; 1 3 1; 0 1 2] x = [4, 10, 8] -> x = (1, 2, 3)
    std::vector<float> a{0, 2, 3, 2}, b{0, 0, 1, 1}, c{0, 1, 1, 0}, d{0, 4, 10, 8};
    // a is the diagonal, b the entry to its left and c the one to its right. Eliminating by hand
    // gives the pivots 2, 2.5 and 1.6 and the last right-hand side 4.8, so x(3) = 4.8 / 1.6 = 3.
    solveTridiagonal(3, a, b, c, d);
    EXPECT_NEAR(d[1], 1, 1e-6);
    EXPECT_NEAR(d[2], 2, 1e-6);
    EXPECT_NEAR(d[3], 3, 1e-6);
}

// The first system has its zero pivot in row 1. In the second it appears only after row 1 has been
// eliminated from row 2, and even then d must come back with no partly reduced values.
TEST(SolveTridiagonal, ZeroPivotStopsAndLeavesTheRightHandSide) {
    std::vector<float> a{0, 0, 3}, b{0, 0, 1}, c{0, 1, 0}, d{0, 4, 10};
    solveTridiagonal(2, a, b, c, d);
    EXPECT_EQ(d, (std::vector<float>{0, 4, 10}));
    std::vector<float> a2{0, 1, 1}, b2{0, 0, 1}, c2{0, 1, 0}, d2{0, 4, 10};
    solveTridiagonal(2, a2, b2, c2, d2);  // a(2) - 1*1 = 0
    EXPECT_EQ(d2, (std::vector<float>{0, 4, 10}));
}

TEST(RefineCurve, FirstFinePointIsTheFirstGridPoint) {
    const std::vector<float> y{.3f, -.7f, 1.1f, .2f};
    {
        const std::vector<float> x{.5f, 1.5f, 2.5f, 3.5f};
        const FineCurve curve = refineCurve(x, y, linear(.5f, 3.5f));
        EXPECT_EQ(curve.fineFrequency[0], .5f);
        EXPECT_EQ(curve.fineValue[0], .3f);
    }
    {
        // Logarithmic grid over decades -1 ... 2.
        std::vector<float> x{float(std::pow(10.0, -1))};
        for (int i = 1; i < 4; ++i) x.push_back(float(double(x.back()) * 10.0));
        // The limits .2 and 80 do not set the ends here; the exponents -1 and 2 do, so the fine
        // curve runs from 0.1 to 100.
        const FineCurve curve = refineCurve(x, y, {false, .2f, 80, -1, 2});
        EXPECT_EQ(curve.fineFrequency[0], x[0]);
        EXPECT_EQ(curve.fineValue[0], .3f);
        EXPECT_NEAR(curve.fineFrequency[40] / 100, 1, 1e-5);
    }
}

TEST(RefineCurve, PassesThroughTheGridPointsAndStaysSmooth) {
    std::vector<float> x, y;
    for (int i = 0; i < 11; ++i) {
        x.push_back(float(i));
        y.push_back(std::sin(float(i) * .5f));
    }
    const FineCurve curve = refineCurve(x, y, linear(0, 10));
    ASSERT_EQ(curve.fineCount, 110);
    // Fine point 11 k lies on grid point k (step 10/110 = 1/11).
    for (int k = 0; k <= 10; ++k) {
        const auto i = static_cast<size_t>(11 * k);
        EXPECT_NEAR(curve.fineFrequency[i], float(k), 2e-5);
        EXPECT_NEAR(curve.fineValue[i], y[static_cast<size_t>(k)], 1e-4) << k;
    }
    // The tolerance is wide because the spline's second derivative is 0 at the ends, while that of
    // the sine at x = 10 is about 0.24. The curves therefore part slightly near the right end.
    for (size_t i = 0; i < curve.fineValue.size(); ++i)
        EXPECT_NEAR(curve.fineValue[i], std::sin(curve.fineFrequency[i] * .5f), 2e-2) << i;
}

TEST(RefineCurve, LastFinePointBeyondTheGridStaysOnTheLastInterval) {
    // An upper frequency a little above the last grid point: the last fine
    // abscissa lies beyond x(N) and k must not step past N.
    const std::vector<float> x{0, 1, 2}, y{1, 2, 3};
    const FineCurve curve = refineCurve(x, y, linear(0, 2.001f));
    EXPECT_GT(curve.fineFrequency.back(), 2.0f);
    EXPECT_NEAR(curve.fineValue.back(), 3.001f, 1e-4);  // the straight line continued
}

// The two points at x = 2 make an interval of width 0, and dividing by it would spread infinities
// or NaN through the curve. Only finite values are required, not a particular shape.
TEST(RefineCurve, RepeatedAbscissaGivesFiniteValues) {
    const std::vector<float> x{1, 2, 2, 3}, y{0, 1, 5, 0};
    const FineCurve curve = refineCurve(x, y, linear(1, 3));
    for (float v : curve.fineValue) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(curve.fineValue[0], 0.0f);
}

// An empty grid gives no fine steps. A single point has no interval to interpolate, so its value
// is repeated over all 11 fine points.
TEST(RefineCurve, FewerThanTwoPoints) {
    EXPECT_EQ(refineCurve({}, {}, linear(1, 2)).fineCount, 0);
    const FineCurve one = refineCurve({1}, {4}, linear(1, 2));
    ASSERT_EQ(one.fineValue.size(), 11u);
    for (float v : one.fineValue) EXPECT_EQ(v, 4.0f);
}

}  // namespace
}  // namespace koru

/*
 * Checks the evaluation of a network function on the imaginary axis, s = jx, and the helpers that
 * classify and present its result. Coefficients are given in ascending powers of s, so {1, 1} is 1
 * + s. Most tests evaluate one function at chosen frequencies and compare magnitude, phase and
 * mark. The remaining ones cover the mark limits, the shown phase range and the filling of a table
 * over a grid.
 */
#include "stability/response.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "loop_fixtures.h"

namespace koru {
namespace {

using test::makeFunction;

TEST(EvaluateResponse, FirstOrderLowPassAtCorner) {
    const NetworkFunction fn = makeFunction({1}, {1, 1});
    const Response r = evaluateResponse(fn, 1.0f);
    EXPECT_FLOAT_EQ(r.magnitude, 0.7071068f);
    EXPECT_EQ(r.phase, 315.0f);
    EXPECT_EQ(shownPhase(r.phase), -45.0f);
    EXPECT_NEAR(decibels(r.magnitude), -3.0103, 5e-5);
    EXPECT_EQ(r.mark, ResponseMark::none);
}

TEST(EvaluateResponse, NegativeConstantHasPhase180Everywhere) {
    const NetworkFunction fn = makeFunction({-2.5}, {1});
    // The list includes x = 0, and magnitudes are compared exactly because a constant must not
    // pick up rounding from x.
    for (float x : {0.0f, 0.01f, 1.0f, 37.0f, 1000.0f}) {
        const Response r = evaluateResponse(fn, x);
        EXPECT_EQ(r.phase, 180.0f) << x;
        EXPECT_EQ(shownPhase(r.phase), 180.0f) << x;
        EXPECT_EQ(r.magnitude, 2.5f) << x;
    }
}

// Arguments on the imaginary axis come from the sign of the imaginary part;
// the origin has argument 0.
TEST(EvaluateResponse, ArgumentsOnTheImaginaryAxis) {
    struct Case {
        test::Poly num, den;
        float x;
        float magnitude, phase;
        ResponseMark mark;
    };
    // Phase is the numerator's argument minus the denominator's, brought into 0 to 360. In the
    // zero pair row the numerator is 0 with argument 0 and 1 + j has 45, so the phase is -45 + 360
    // = 315 although the magnitude is 0.
    const Case cases[] = {
        {{0, 1}, {1}, 1.0f, 1.0f, 90.0f, ResponseMark::none},         // s: +90
        {{0, -1}, {1}, 2.0f, 2.0f, 270.0f, ResponseMark::none},       // -s: -90 -> 270
        {{1, 0, 1}, {1, 1}, 1.0f, 0.0f, 315.0f, ResponseMark::zero},  // zero pair at +-j
        {{1, 0, 1}, {1}, 2.0f, 3.0f, 180.0f, ResponseMark::none},     // 1 - x^2 < 0
        {{1}, {0, 1}, 0.5f, 2.0f, 270.0f, ResponseMark::none},        // 1/s
    };
    for (const Case& c : cases) {
        const Response r = evaluateResponse(makeFunction(c.num, c.den), c.x);
        EXPECT_FLOAT_EQ(r.magnitude, c.magnitude) << c.x;
        EXPECT_EQ(r.phase, c.phase) << c.x;
        EXPECT_EQ(r.mark, c.mark) << c.x;
    }
}

// The real part of the accumulator is a single-precision variable: the
// coefficient 1 + 1E-9 enters as 1, so D(j) = float(d0 - 1) and not 1E-9.
TEST(EvaluateResponse, RealPartRoundedToSingleAtEveryStep) {
    // At s = j the terms s and s^3 give +j and -j, which cancel and leave D(j) real. With the
    // rounding it is about 2E-9, so the magnitude is about 5E+8, below the limit of 6E+8 tested
    // last.
    const double d0 = 1 + 2e-9;
    const NetworkFunction fn = makeFunction({1}, {d0, 1, 1 + 1e-9, 1});
    const Response r = evaluateResponse(fn, 1.0f);
    const double re = static_cast<float>(-1.0 + d0);
    EXPECT_FLOAT_EQ(r.magnitude, static_cast<float>(1 / re));
    EXPECT_LT(r.magnitude, 6e8f);  // 1E+9 without the rounding
}

TEST(EvaluateResponse, PhaseStaysBelow360AfterRounding) {
    // A phase a hair below 0 rounds to 360 after adding 360: it must wrap.
    const NetworkFunction fn = makeFunction({1}, {1, 1e-9});
    const Response r = evaluateResponse(fn, 1.0f);
    EXPECT_GE(r.phase, 0.0f);
    EXPECT_LT(r.phase, 360.0f);
}

TEST(EvaluateResponse, PoleOnTheAxisGivesMarkNotInfinity) {
    const Response pole = evaluateResponse(makeFunction({1}, {1, 0, 1}), 1.0f);
    EXPECT_EQ(pole.magnitude, infinityMark);
    EXPECT_EQ(pole.mark, ResponseMark::infinite);
    EXPECT_TRUE(std::isfinite(pole.phase));

    // Zero over zero carries the same magnitude as a plain pole, so only the mark tells the two
    // cases apart.
    const Response both = evaluateResponse(makeFunction({1, 0, 1}, {1, 0, 1}), 1.0f);
    EXPECT_EQ(both.magnitude, infinityMark);
    EXPECT_EQ(both.mark, ResponseMark::undefined);

    // A magnitude beyond single precision is infinite too.
    const Response huge = evaluateResponse(makeFunction({1e30}, {1e-20}), 1.0f);
    EXPECT_EQ(huge.magnitude, infinityMark);
    EXPECT_EQ(huge.mark, ResponseMark::infinite);

    // Overflow inside the evaluation: no NaN escapes.
    const Response wild = evaluateResponse(makeFunction({1}, {1, 1e30, 1e30, 1e30}), 1e30f);
    EXPECT_FALSE(std::isnan(wild.magnitude));
    EXPECT_FALSE(std::isnan(wild.phase));
}

TEST(Response, InfinityMarkAndMarks) {
    EXPECT_EQ(std::bit_cast<uint32_t>(infinityMark), 0x7EFFFF8Bu);
    // The mark is an ordinary finite float, about half the largest one, so it can be stored and
    // compared like other magnitudes. Real infinities and NaN are classed with it.
    EXPECT_NEAR(infinityMark, 1.7014e38f, 1e34f);
    EXPECT_EQ(markOf(infinityMark), ResponseMark::infinite);
    EXPECT_EQ(markOf(INFINITY), ResponseMark::infinite);
    EXPECT_EQ(markOf(NAN), ResponseMark::infinite);
    EXPECT_EQ(markOf(0.0f), ResponseMark::zero);
    EXPECT_EQ(markOf(1e-30f), ResponseMark::none);
    EXPECT_TRUE(isInfiniteMagnitude(3e38f));
    EXPECT_FALSE(isInfiniteMagnitude(1e38f));
}

TEST(Response, ShownPhaseRange) {
    // The shown range is above -180 up to and including 180: 180 stays as it is, while 180.5
    // becomes 180.5 - 360 = -179.5.
    const std::pair<float, float> cases[] = {
        {0.0f, 0.0f}, {180.0f, 180.0f}, {180.5f, -179.5f}, {315.0f, -45.0f}, {359.0f, -1.0f}};
    for (auto [phase, shown] : cases) {
        EXPECT_EQ(shownPhase(phase), shown) << phase;
    }
}

TEST(ResponseTable, GridPointsAndEnds) {
    ResponseTable table = ResponseTable::forPoints(4);
    ASSERT_EQ(table.points.size(), 4u);
    EXPECT_EQ(table.pointCount(), 4);
    for (const Response& r : table.points) {
        EXPECT_EQ(r.magnitude, 0.0f);
        EXPECT_EQ(r.phase, 0.0f);
    }
    const NetworkFunction fn = makeFunction({1}, {1, 1});
    const std::vector<float> grid = {0.5f, 1.0f, 2.0f, 4.0f};
    // Filling writes one response per grid point and leaves the two end rows alone, so they keep
    // their initial zeros.
    fillResponseTable(table, fn, grid);
    EXPECT_EQ(table.points[1].phase, 315.0f);  // grid point 2
    EXPECT_EQ(table.points[1].magnitude, evaluateResponse(fn, 1.0f).magnitude);
    EXPECT_EQ(table.leavingZero.magnitude, 0.0f);  // the ends untouched
    EXPECT_EQ(table.approachingInfinity.magnitude, 0.0f);

    // A table of the wrong size is recreated for the grid.
    ResponseTable small = ResponseTable::forPoints(2);
    // The table starts with 2 points against a grid of 4, so callers need not match the size
    // beforehand.
    fillResponseTable(small, fn, grid);
    EXPECT_EQ(small.pointCount(), 4);
}

}  // namespace
}  // namespace koru

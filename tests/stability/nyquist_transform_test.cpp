/*
 * Checks the numbers behind the Nyquist picture, from response table to plotted point. A table is
 * filled on a frequency grid, computeEndRows adds the limiting rows for zero and infinite
 * frequency, and it returns the window extents taken from the points. Those extents are rounded up
 * by the rule tested for roundExtentUp. The PlotTransform tests then place a magnitude and phase
 * inside such a window, with compression and with a fallback to the edge for values that are not
 * finite.
 */
#include "stability/nyquist_transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "loop_fixtures.h"

namespace koru {
namespace {

using test::logGrid;
using test::makeFunction;
using test::Poly;

// Coefficients run from the constant term upwards: {0, 1, 1} is s + s^2. Rows 1 and 2 share one
// magnitude, as do the last two rows, so only the phases need a field each.
struct EndRowCase {
    const char* name;
    Poly num, den;
    float row1Magnitude, row1Phase, row2Phase;
    float endMagnitude, row3Phase, row4Phase;  // rows N + 3 and N + 4
};

TEST(ComputeEndRows, Examples) {
    const float inf = infinityMark;
    const EndRowCase cases[] = {
        {"1/(s(s+1))", {1}, {0, 1, 1}, inf, 0, 270, 0, 180, 0},
        {"-2/(s+1)", {-2}, {1, 1}, 2, 180, 180, 0, 90, 180},
        {"s+1", {1, 1}, {1}, 1, 0, 0, inf, 90, 0},
        {"-1/(s(s+1)): direction reaches 450", {-1}, {0, 1, 1}, inf, 180, 450, 0, 0, 180},
        {"s^2/(s+1)^2: leaves the origin at 180", {0, 0, 1}, {1, 2, 1}, 0, 0, 180, 1, 0, 0},
        {"-3/(s+2)", {-3}, {2, 1}, 1.5f, 180, 180, 0, 90, 180},
        {"2(s+3)/(s+1): n = m", {6, 2}, {1, 1}, 6, 0, 0, 2, 0, 0},
        // P(0) = 0: the sign of the low-order gain does not turn the direction;
        // (n - m) x 90 + 180 = 360 is only made non-negative.
        {"-s^3/(s+1): n > m, negative", {0, 0, 0, -1}, {1, 1}, 0, 0, 270, inf, 360, 180},
    };
    for (const EndRowCase& c : cases) {
        const NetworkFunction fn = makeFunction(c.num, c.den);
        const std::vector<float> grid = logGrid(0.1f, 10.0f, 5);
        ResponseTable table = ResponseTable::forPoints(5);
        // The grid length must match the 5 points the table was made for, and the points are
        // filled before the end rows are computed.
        fillResponseTable(table, fn, grid);
        computeEndRows(table, fn);
        EXPECT_EQ(table.atZero.magnitude, c.row1Magnitude) << c.name;
        EXPECT_EQ(table.leavingZero.magnitude, c.row1Magnitude) << c.name;
        EXPECT_EQ(table.atZero.phase, c.row1Phase) << c.name;
        // Phases are compared as they stand, not modulo 360: the fourth case expects 450, and 90
        // would fail although it is the same direction.
        EXPECT_EQ(table.leavingZero.phase, c.row2Phase) << c.name;
        EXPECT_EQ(table.approachingInfinity.magnitude, c.endMagnitude) << c.name;
        EXPECT_EQ(table.atInfinity.magnitude, c.endMagnitude) << c.name;
        EXPECT_EQ(table.approachingInfinity.phase, c.row3Phase) << c.name;
        EXPECT_EQ(table.atInfinity.phase, c.row4Phase) << c.name;
        EXPECT_EQ(table.atZero.mark, markOf(c.row1Magnitude)) << c.name;
    }
}

TEST(ComputeEndRows, ExtentsOfAFirstOrderLowPass) {
    // 1/(s+1) on 0.1 ... 100: largest real part 0.99 -> 1, imaginary 0.5 -> 0.6.
    const NetworkFunction fn = makeFunction({1}, {1, 1});
    const std::vector<float> grid = logGrid(0.1f, 100.0f, 100);
    ResponseTable table = ResponseTable::forPoints(100);
    fillResponseTable(table, fn, grid);
    // The expected 0.6 depends on the grid reaching the peak at frequency 1. Rounding always moves
    // up, so 0.5 becomes 0.6, while a peak of 0.49 would give 0.5.
    const PlotExtents e = computeEndRows(table, fn);
    EXPECT_FLOAT_EQ(e.xExtent, 1.0f);
    EXPECT_FLOAT_EQ(e.yExtent, 0.6f);
}

// A fresh table has nothing to measure and gives 1 by 1, so the window never has zero width.
TEST(AutomaticExtents, OriginOnlyAndInfiniteRows) {
    ResponseTable table = ResponseTable::forPoints(3);
    PlotExtents e = automaticExtents(table);
    EXPECT_EQ(e.xExtent, 1.0f);
    EXPECT_EQ(e.yExtent, 1.0f);

    // A pole on the axis at one grid point does not blow the window up.
    table.points[0] = Response{2.0f, 0.0f, ResponseMark::none};
    table.points[1] = Response{infinityMark, 90.0f, ResponseMark::infinite};
    table.points[2] = Response{NAN, 45.0f, ResponseMark::undefined};
    // Only the finite point counts: 2 at 0 degrees has real part 2, rounded up to 3, and imaginary
    // part 0, which falls back to 1. The infinite point at 90 degrees would otherwise have
    // stretched y.
    e = automaticExtents(table);
    EXPECT_EQ(e.xExtent, 3.0f);
    EXPECT_EQ(e.yExtent, 1.0f);
}

// A value already on one digit still moves up, 4 to 5 and 100 to 200, which leaves a margin around
// the curve. Zero, negative values and NaN give 1.
TEST(RoundExtentUp, OneSignificantDigitAlwaysUp) {
    const std::pair<float, float> cases[] = {
        {3.7f, 4.0f},    {4.0f, 5.0f},   {0.23f, 0.3f},   {120.0f, 200.0f}, {100.0f, 200.0f},
        {1.0f, 2.0f},    {0.99f, 1.0f},  {9.5f, 10.0f},   {0.1f, 0.2f},     {0.023f, 0.03f},
        {1.5e-6f, 2e-6f},  {0.0f, 1.0f},   {-3.0f, 1.0f},   {NAN, 1.0f},      {1000.0f, 2000.0f},
        {55555.0f, 60000.0f},
    };
    for (auto [in, out] : cases) {
        EXPECT_FLOAT_EQ(roundExtentUp(in), out) << in;
    }
    // Never infinite, so the window width stays a number.
    EXPECT_TRUE(std::isfinite(2 * roundExtentUp(infinityMark)));
    EXPECT_TRUE(std::isfinite(2 * roundExtentUp(INFINITY)));
}

// Arguments are magnitude, phase in degrees, factor and extent. 57.295779 is the number of degrees
// in a radian.
TEST(PlotTransform, FactorTwoOrBelowIsTheIdentityInPolarForm) {
    for (int k : {2, 1, 0, -7}) {
        EXPECT_FLOAT_EQ(toPlotX(3.0f, 30.0f, k, 5.0f), 3.0f * std::cos(30.0 / 57.295779)) << k;
        EXPECT_FLOAT_EQ(toPlotY(3.0f, 30.0f, k, 5.0f), 3.0f * std::sin(30.0 / 57.295779)) << k;
    }
}

// With factor k and extent e, a magnitude a is drawn at e * log(1 + k^2 a) / log(1 + k^2 e). For a
// = 0.04, k = 10 and e = 4 this is 4 * log 5 / log 401 = 1.074, while a = 4 stays at 4.
TEST(PlotTransform, CompressingFactorTen) {
    EXPECT_NEAR(toPlotX(4.0f, 0.0f, 10, 4.0f), 4.0f, 1e-6);
    EXPECT_NEAR(toPlotX(0.04f, 0.0f, 10, 4.0f), 4 * std::log(5.0) / std::log(401.0), 1e-5);
    EXPECT_NEAR(toPlotX(0.04f, 0.0f, 10, 4.0f), 1.07, 0.01);
    EXPECT_NEAR(toPlotY(0.04f, 90.0f, 10, 4.0f), 1.074, 0.001);
    EXPECT_NEAR(toPlotX(0.04f, 180.0f, 10, 4.0f), -1.074, 0.001);
    // The largest factor the form accepts: k^2 = 32400.
    EXPECT_NEAR(toPlotX(7.0f, 0.0f, 180, 7.0f), 7.0f, 1e-5);
    // A factor above the form's limit (from a file) is still a number.
    EXPECT_TRUE(std::isfinite(toPlotX(1.0f, 0.0f, 1000, 7.0f)));
}

TEST(PlotTransform, EdgePointsLieOnTheInscribedEllipse) {
    for (int k : {2, 10, 50}) {
        const PlotFrame frame{5.0f, 2.0f, k, k};
        for (float t : {0.0f, 37.0f, 90.0f, 200.0f, 270.0f, 450.0f}) {
            const PlotPoint p = edgePoint(frame, t);
            EXPECT_NEAR(std::pow(p.x / 5.0, 2) + std::pow(p.y / 2.0, 2), 1.0, 1e-5) << k << " " << t;
        }
    }
}

// Each axis of the frame has its own extent and factor, here 4 with 10 and 3 with 2. A magnitude
// without a finite value keeps its phase and lands on the edge ellipse, at 270 degrees at the
// bottom of the window.
TEST(PlotTransform, InfiniteMagnitudesAreDrawnAtTheEdge) {
    const PlotFrame frame{4.0f, 3.0f, 10, 2};
    for (float a : {infinityMark, INFINITY, NAN}) {
        const PlotPoint p = curvePoint(frame, a, 270.0f);
        const PlotPoint e = edgePoint(frame, 270.0f);
        EXPECT_EQ(p.x, e.x);
        EXPECT_EQ(p.y, e.y);
        EXPECT_FALSE(std::isnan(p.x));
        EXPECT_FALSE(std::isnan(p.y));
    }
    const PlotPoint q = curvePoint(frame, 1.0f, 0.0f);
    EXPECT_EQ(q.x, toPlotX(1.0f, 0.0f, 10, 4.0f));
    EXPECT_EQ(q.y, toPlotY(1.0f, 0.0f, 2, 3.0f));
}

}  // namespace
}  // namespace koru

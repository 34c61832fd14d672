// The sensitivity graph's pure pieces (label pictures, x label columns, the
// automatic y range, the zero line, the cursor limits, the curve with a gap
// where the sweep has no value) and what the drawing puts into the pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "common/number_format.h"
#include "sensitivity/comparison.h"
#include "sensitivity/graph_print.h"
#include "sensitivity/graph_viewer.h"
#include "sensitivity/sensitivity_graph.h"

namespace koru {
namespace {

// ---- labels -----------------------------------------------------------------

TEST(AxisLabel, PictureByMagnitudeTestedInOrderOnSingles) {
    struct Case {
        float value;
        const char* picture;
        const char* shown;
    };
    const Case cases[] = {
        {0.0f, "#.#^^^^", "0.0E+00"},         // below 0.001: exponent form
        {0.0009f, "#.#^^^^", "9.0E-04"},
        {0.001f, "#.#####", "0.00100"},       // not below the single 0.001
        {5.0f, "#.#####", "5.00000"},
        {-0.5f, "#.#####", "-.50000"},        // the magnitude decides, the sign takes the first place
        {9.999999f, "#.#####", nullptr},      // not above 9.999999
        {10.0f, "##.####", "10.0000"},
        {99.99999f, "##.####", nullptr},
        {100.0f, "###.###", "100.000"},
        {500.5f, "###.###", "500.500"},
        {999.9999f, "###.###", nullptr},    // not above 999.9999
        {1000.0f, "####.##", "1000.00"},
        {9999.0f, "####.##", "9999.00"},
        {10000.0f, "#.#^^^^", "1.0E+04"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(axisLabelPicture("", c.value), c.picture) << c.value;
        if (c.shown) {
            EXPECT_EQ(formatPictureSingle(axisLabelPicture("", c.value), c.value), c.shown) << c.value;
        }
    }
    // The y labels put "+" in front: a sign is always shown.
    EXPECT_EQ(axisLabelPicture("+", 0.04989f), "+#.#####");
    EXPECT_EQ(formatPictureSingle(axisLabelPicture("+", 0.04989f), 0.04989f), "+0.04989");
    EXPECT_EQ(formatPictureSingle(axisLabelPicture("+", -1.04989f), -1.04989f), "-1.04989");
    EXPECT_EQ(formatPictureSingle(axisLabelPicture("+", 25.5f), 25.5f), "+25.5000");
}

TEST(AxisLabel, LinearScaleColumnsAndValues) {
    const std::vector<float> xs = linearGridAbscissas(0.1f, 100.0f);
    // Six lines from the lower to the upper frequency; a seventh only when
    // rounding keeps it within upper + one step (it then falls outside).
    ASSERT_GE(xs.size(), 6u);
    ASSERT_LE(xs.size(), 7u);
    EXPECT_EQ(xs[0], 0.1f);
    EXPECT_NEAR(xs[5], 100.0f, 1e-4);
    const std::vector<AxisLabel> labels = linearXLabels(xs, 100.0f);
    ASSERT_EQ(labels.size(), 6u);
    const int columns[] = {5, 19, 33, 47, 61, 74};
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(labels[k].column, columns[k]);
    EXPECT_EQ(labels[5].value, 100.0f);
    EXPECT_EQ(formatPictureSingle(axisLabelPicture("", labels[1].value), labels[1].value), "20.0800");
    EXPECT_EQ(formatPictureSingle(axisLabelPicture("", labels[5].value), labels[5].value), "100.000");
}

TEST(AxisLabel, LogScaleColumnsGrowBy74OverTheSpan) {
    EXPECT_EQ(logXLabels(-1, 1), (std::vector<AxisLabel>{{5, 0.1f}, {42, 1.0f}, {76, 10.0f}}));
    // 74 / 3 = 24.67: columns 5, 29.67 -> 30, 54.33 -> 54.
    EXPECT_EQ(logXLabels(-2, 1), (std::vector<AxisLabel>{{5, 0.01f}, {30, 0.1f}, {54, 1.0f}, {76, 10.0f}}));
    // 74 / 4 = 18.5: the halves round to even (23.5 -> 24, 60.5 -> 60).
    const std::vector<AxisLabel> four = logXLabels(0, 4);
    ASSERT_EQ(four.size(), 5u);
    EXPECT_EQ(four[1].column, 24);
    EXPECT_EQ(four[2].column, 42);
    EXPECT_EQ(four[3].column, 60);
    EXPECT_EQ(four[4].column, 76);
    EXPECT_EQ(formatPictureSingle("#^^^^", four[3].value), "1E+03");
    EXPECT_EQ(formatPictureSingle("#^^^^", 0.1f), "1E-01");
}

// ---- geometry ---------------------------------------------------------------------

TEST(GraphGeometry, PlotAreaHeaderAndRowsScaleWithTheMode) {
    EXPECT_EQ(plotArea(1, 1), (PixelRect{65, 44, 639, 188}));
    EXPECT_EQ(plotArea(1, 2.4f), (PixelRect{65, 106, 639, 451}));
    EXPECT_EQ(plotArea(1.125f, 1.74f), (PixelRect{73, 77, 719, 327}));
    // The heading band is text row 2 of the mode; the rectangle reaches below
    // row 3, or row 4 for a comparison.
    EXPECT_EQ(headerBand(1, 1, 1), (PixelRect{200, 8, 639, 15}));
    EXPECT_EQ(headerBand(1, 2.4f, 1.2f), (PixelRect{200, 16, 639, 31}));
    EXPECT_EQ(headerFrame(1, 1, 1, 0), (PixelRect{200, 7, 639, 25}));
    EXPECT_EQ(headerFrame(1, 1, 1, 1), (PixelRect{200, 7, 639, 31}));
    EXPECT_EQ(headerFrame(1, 1.75f, 1, 0), (PixelRect{200, 12, 639, 43}));
    EXPECT_EQ(scaledRow(25, 1.2f), 30);
    EXPECT_EQ(scaledRow(23, 1.2f), 28);
    EXPECT_EQ(scaledRow(9, 1.2f), 11);
    EXPECT_EQ(scaledRow(21, 1.0f), 21);
}

// ---- the y range and the zero line ----------------------------------------------------

TEST(YRange, AutomaticRangeWidensByATwentieth) {
    const std::vector<float> v = {-1.0f, 0.25f, 0.5f};
    const YRange r = automaticYRange(v, {});
    EXPECT_FLOAT_EQ(r.upper, 0.5f + 1.5f / 20);
    EXPECT_FLOAT_EQ(r.lower, -1.0f - 1.5f / 20);
}

TEST(YRange, TinySpreadWidenedByATenthUpperEndFirst) {
    const std::vector<float> v = {1.0f, 1.00005f};
    const float spread = std::fabs(1.00005f - 1.0f);
    float upper = 1.00005f + spread / 20, lower = 1.0f - spread / 20;
    upper = upper + (upper - lower) / 10;
    lower = lower - (upper - lower) / 10;
    const YRange r = automaticYRange(v, {});
    EXPECT_EQ(r.upper, upper);
    EXPECT_EQ(r.lower, lower);
    EXPECT_LT(r.lower, r.upper);
}

TEST(YRange, FlatCurveGetsAHeight) {
    // +-1 around the value, or +-10 % when that is wider.
    EXPECT_EQ(automaticYRange({0, 0, 0}, {}), (YRange{-1, 1}));
    EXPECT_EQ(automaticYRange({-1, -1}, {}), (YRange{-2, 0}));
    EXPECT_EQ(automaticYRange({50, 50}, {}), (YRange{45, 55}));
    const YRange big = automaticYRange({1e8f, 1e8f}, {});
    EXPECT_LT(big.lower, big.upper);
}

TEST(YRange, PointsWithoutAValueTakeNoPart) {
    const std::vector<float> v = {0.0f, 5.0f, 1.0f};
    const YRange r = automaticYRange(v, {true, false, true});
    EXPECT_FLOAT_EQ(r.upper, 1.05f);
    EXPECT_FLOAT_EQ(r.lower, -0.05f);
    EXPECT_EQ(automaticYRange(v, {false, false, false}), (YRange{-1, 1}));
}

TEST(ZeroLine, AtZeroWhenStraddlingElseOnTheBottomEdge) {
    EXPECT_EQ(zeroLineLevel({-1, 2}), 0.0f);
    EXPECT_EQ(zeroLineLevel({0.5f, 2}), 0.5f);
    EXPECT_EQ(zeroLineLevel({-3, -1}), -3.0f);
    EXPECT_EQ(zeroLineLevel({0, 1}), 0.0f);  // touching 0: the bottom edge, which is 0
}

TolscanState cgaState(float lower, float upper) {
    TolscanState state;
    state.session.display = DisplaySettings{2, 1, 1, ""};
    state.session.textRowFactor = 1;
    state.sweep.settings.lowerResponse = lower;
    state.sweep.settings.upperResponse = upper;
    return state;
}

int litInRow(const Display& d, int y, int x0, int x1) {
    int n = 0;
    for (int x = x0; x <= x1; ++x) n += d.screenPixel(x, y) != 0;
    return n;
}

TEST(ZeroLine, DrawnAcrossThePlotArea) {
    {
        Display d;
        d.setMode(2);
        TolscanState state = cgaState(-1, 1);
        setCurveWindow(d, state, 100);
        drawZeroLine(d, state, 100);
        // y = 0 is half way down the plot area (44 ... 188).
        EXPECT_EQ(litInRow(d, 116, 65, 639), 575);
        EXPECT_EQ(litInRow(d, 188, 65, 639), 0);
    }
    {
        Display d;
        d.setMode(2);
        TolscanState state = cgaState(0.5f, 2);
        setCurveWindow(d, state, 100);
        drawZeroLine(d, state, 100);
        EXPECT_EQ(litInRow(d, 188, 65, 639), 575);
        EXPECT_EQ(litInRow(d, 116, 65, 639), 0);
    }
}

// ---- the cursor -----------------------------------------------------------------------

TEST(ViewerCursor, MoveLimits) {
    const int n = 500;
    struct Case {
        int s;
        ViewerKey key;
        int after;
    };
    const Case cases[] = {
        {10, ViewerKey::TenBack, 10},      // PgDn needs point 11 or beyond
        {11, ViewerKey::TenBack, 1},
        {10, ViewerKey::OneBack, 9},       // Left still reaches point 0
        {1, ViewerKey::OneBack, 0},
        {0, ViewerKey::OneBack, 0},
        {n - 10, ViewerKey::TenOn, n},     // PgUp at fineCount - 10 reaches the end exactly
        {n - 9, ViewerKey::TenOn, n - 9},
        {n - 1, ViewerKey::OneOn, n},
        {n, ViewerKey::OneOn, n},
        {0, ViewerKey::TenOn, 10},
        {7, ViewerKey::Load, 7},
    };
    for (const Case& c : cases) EXPECT_EQ(moveCursor(c.s, n, c.key), c.after) << c.s;
}

TEST(ViewerCursor, KeysByTheirLastCharacter) {
    EXPECT_EQ(viewerKey(keys::kPgUp), ViewerKey::TenOn);
    EXPECT_EQ(viewerKey("I"), ViewerKey::TenOn);
    EXPECT_EQ(viewerKey(keys::kPgDn), ViewerKey::TenBack);
    EXPECT_EQ(viewerKey("Q"), ViewerKey::TenBack);
    EXPECT_EQ(viewerKey(keys::kRight), ViewerKey::OneOn);
    EXPECT_EQ(viewerKey("M"), ViewerKey::OneOn);
    EXPECT_EQ(viewerKey(keys::kLeft), ViewerKey::OneBack);
    EXPECT_EQ(viewerKey("K"), ViewerKey::OneBack);
    EXPECT_EQ(viewerKey("l"), ViewerKey::Load);
    EXPECT_EQ(viewerKey("L"), ViewerKey::Load);
    EXPECT_EQ(viewerKey("p"), ViewerKey::Print);
    EXPECT_EQ(viewerKey(keys::kEsc), ViewerKey::Exit);
    EXPECT_EQ(viewerKey("i"), ViewerKey::None);
    EXPECT_EQ(viewerKey(keys::kEnter), ViewerKey::None);
    EXPECT_EQ(viewerKey(keys::kUp), ViewerKey::None);
    EXPECT_EQ(viewerKey(keys::kDown), ViewerKey::None);  // its scan-code character P does not print
}

// ---- a sweep point without a value --------------------------------------------------------

// Ten points on a straight line 0.1 * w, w = 1 ... 10, linear fine abscissas.
struct LineSweep {
    std::vector<float> grid;
    SensitivityValues values;
    FineAbscissas range;
    LineSweep() {
        for (int i = 1; i <= 10; ++i) grid.push_back(float(i));
        values.pointCount = 10;
        values.value.assign(10, 0.0f);
        values.available.assign(10, true);
        for (int i = 1; i <= 10; ++i) values.value[size_t(i - 1)] = 0.1f * float(i);
        range.linearScale = true;
        range.lowerFrequency = 1;
        range.upperFrequency = 10;
    }
    void drop(int point) {
        values.value[size_t(point - 1)] = 0.0f;  // what the sweep leaves there
        values.available[size_t(point - 1)] = false;
    }
};

TEST(CurveGap, IntervalsBesideAMissingPointHaveNoValue) {
    LineSweep sweep;
    sweep.drop(5);
    const SensitivityCurve curve = refineSensitivity(sweep.grid, sweep.values, sweep.range);
    ASSERT_EQ(curve.fine.fineCount, 100);
    for (int i = 0; i <= 100; ++i) {
        const float x = curve.fine.fineFrequency[size_t(i)];
        const bool inGap = x > 4.0f && x < 6.0f;
        EXPECT_EQ(curve.has(i), !inGap) << i << " at " << x;
        // The missing value does not bend the curve: it stays on the line.
        if (curve.has(i)) {
            EXPECT_NEAR(curve.fine.fineValue[size_t(i)], 0.1f * x, 1e-5) << i;
        }
    }

    // Without a missing point every fine point has a value.
    const SensitivityCurve whole = refineSensitivity(sweep.grid, LineSweep().values, sweep.range);
    for (int i = 0; i <= 100; ++i) EXPECT_TRUE(whole.has(i));
}

TEST(CurveGap, MissingFirstPointTakesItsNeighboursValue) {
    LineSweep sweep;
    sweep.drop(1);
    const SensitivityCurve curve = refineSensitivity(sweep.grid, sweep.values, sweep.range);
    EXPECT_FALSE(curve.has(0));
    EXPECT_FALSE(curve.has(10));
    EXPECT_TRUE(curve.has(12));
    for (int i = 12; i <= 100; ++i)
        EXPECT_TRUE(std::isfinite(curve.fine.fineValue[size_t(i)]));
}

TEST(CurveGap, NothingIsDrawnInTheGap) {
    LineSweep sweep;
    sweep.drop(5);
    const SensitivityCurve curve = refineSensitivity(sweep.grid, sweep.values, sweep.range);
    Display d;
    d.setMode(2);
    TolscanState state = cgaState(-0.1f, 1.1f);
    setCurveWindow(d, state, curve.fine.fineCount);
    drawCurve(d, curve);
    drawPointMarks(d, state, sweep.values, curve.fine.fineCount);

    // Fine points 34 ... 55 lie in the gap: screen columns 65 + 574 * i / 100.
    // The marks of points 4 and 6 reach 5 pixels into it; point 5 has none.
    int litInGap = 0, litBefore = 0, litAfter = 0;
    for (int y = 44; y <= 188; ++y) {
        litInGap += litInRow(d, y, 264, 376);
        litBefore += litInRow(d, y, 100, 240);
        litAfter += litInRow(d, y, 400, 630);
    }
    EXPECT_EQ(litInGap, 0);
    EXPECT_GT(litBefore, 100);
    EXPECT_GT(litAfter, 100);
}

// ---- the printout and the comparison's names -------------------------------------------

TEST(GraphPrintout, DumpParametersOfTheModes) {
    TolscanState cga = cgaState(-1, 1);
    GraphDump g = sensitivityGraphDump(cga);
    EXPECT_EQ(g.x0_px, 1);
    EXPECT_EQ(g.y0_px, 1);
    EXPECT_EQ(g.x1_px, 639);
    EXPECT_EQ(g.y1_px, 199);
    EXPECT_EQ(g.density, 1);
    EXPECT_EQ(g.marginWidth, 4);
    EXPECT_TRUE(g.titleLines.empty());

    TolscanState vga = cga;
    vga.session.display = DisplaySettings{11, 1, 2.4f, ""};
    vga.session.textRowFactor = 1.2f;
    g = sensitivityGraphDump(vga);
    EXPECT_EQ(g.y1_px, 478);
    EXPECT_EQ(g.density, 6);

    TolscanState herc = cga;
    herc.session.display = DisplaySettings{3, 1.125f, 1.74f, ""};
    g = sensitivityGraphDump(herc);
    EXPECT_EQ(g.x1_px, 719);
    EXPECT_EQ(g.y1_px, 346);
    EXPECT_EQ(g.marginWidth, 4);  // 4 / 1.125 = 3.56
}

TEST(ComparisonFiles, CompanionIsTheNameWithoutExtensionAndAC) {
    EXPECT_EQ(companionName("SK2.SNS"), "SK2_AC");
    EXPECT_EQ(companionName("C:\\RESULTS\\FILTER.SNS"), "C:\\RESULTS\\FILTER_AC");
    EXPECT_EQ(companionName("AB"), "_AC");
}

}  // namespace
}  // namespace koru

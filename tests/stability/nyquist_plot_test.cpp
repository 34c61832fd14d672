// The plot screen drawn in-process: its texts, the axes, the curve through
// every grid point in the data window, the end rows at the window edge,
// points without a finite magnitude, and invertBand.
#include "stability/nyquist_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/nearest_integer.h"
#include "plot_fixture.h"
#include "platform/terminal_frame.h"

namespace koru {
namespace {

using test::kCga;
using test::kEga;
using test::kHercules;
using test::kVga;
using test::PlotFixture;

// Row r of the classic table of the curve: 1 and 2 the ends at
// w -> 0, 3 ... N + 2 the grid points, N + 3 and N + 4 the ends at infinity.
const Response& rowOf(const ResponseTable& t, int r) {
    const int n = t.pointCount();
    if (r == 1) return t.atZero;
    if (r == 2) return t.leavingZero;
    if (r == n + 3) return t.approachingInfinity;
    if (r == n + 4) return t.atInfinity;
    return t.points[size_t(r - 3)];
}

PlotPoint pointOf(const LoopcheckState& s, int row) {
    const Response& r = rowOf(s.responses, row);
    return curvePoint(plotFrame(s), r.magnitude, r.phase);
}

TEST(NyquistPlot, TextsAxesAndTheCurveThroughEveryGridPoint) {
    for (auto card : {kCga, kHercules, kEga, kVga}) {
        SCOPED_TRACE(card.mode);
        PlotFixture f("", card, {1}, {1, 1});  // 1/(s + 1): the half circle from 1 to 0
        f.draw();
        Display& d = f.display();
        ASSERT_EQ(d.mode().number, card.mode);
        const int rowFactor = card.mode == 11 ? 1 : 0;  // 30 rows: rows shift
        EXPECT_EQ(f.text(1, 1, 13), "File:TEST.CIR");
        EXPECT_EQ(f.text(1, 52, 28), " ****  NYQUIST PLOT  ****   ");
        EXPECT_EQ(f.text(3, 51, 19), "    PLEASE WAIT... ");
        EXPECT_EQ(f.text(2, 25, 4), "Im H");
        EXPECT_EQ(f.text(rowFactor ? 15 : 12, 46, 4), "Re H");
        // |Re| reaches 1 - 1E-4 and |Im| stays just below .5 (w = 1 is not
        // a grid point): extents 1 and .5.
        EXPECT_FLOAT_EQ(f.state.extents.xExtent, 1.0f);
        EXPECT_FLOAT_EQ(f.state.extents.yExtent, 0.5f);
        const int scaleRow = rowFactor ? 30 : 25;
        EXPECT_EQ(f.text(scaleRow, 1, 17), "x-axis scale: .2 ");
        EXPECT_EQ(f.text(scaleRow, 30, 17), "y-axis scale: .1 ");

        // The title band is inverted: its blank first cell is lit.
        EXPECT_EQ(d.screenPixel(basePixelX(f.state.session, 401), 2), 1);

        // The vertical axis runs through the middle of the plot area; the
        // horizontal one across it.
        const int midX = nearestInteger(395 * card.xScale / 2);
        for (int y = basePixelY(f.state.session, 20); y <= basePixelY(f.state.session, 186); ++y)
            ASSERT_TRUE(d.screenPixel(midX, y) || d.screenPixel(midX + 1, y)) << y;

        // Every grid point, and the end points, are on the curve.
        const int n = f.state.responses.pointCount();
        for (int r = 1; r <= n + 4; ++r) ASSERT_TRUE(f.litAt(pointOf(f.state, r))) << "row " << r;
        // The mirror dot of the first point.
        const Response& first = f.state.responses.points[0];
        EXPECT_TRUE(f.litAt(curvePoint(plotFrame(f.state), first.magnitude, -first.phase)));
    }
}

TEST(NyquistPlot, EndsAtInfinityRunAlongTheWindowEdge) {
    struct Case {
        const char* name;
        test::Poly num, den;
        float edgeFrom, edgeTo;  // phases of the edge segment
    };
    const Case cases[] = {
        {"1/(s(s+1)): from edge(0) to edge(270)", {1}, {0, 1, 1}, 0, 270},
        {"s+1: from edge(90) to edge(0)", {1, 1}, {1}, 90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotFixture f("", kVga, c.num, c.den);
        f.draw();
        const PlotFrame frame = plotFrame(f.state);
        const PlotPoint a = edgePoint(frame, c.edgeFrom), b = edgePoint(frame, c.edgeTo);
        // The plot area ends a pixel inside the window edge; step a little
        // inward along the segment.
        for (double t : {0.02, 0.5, 0.98})
            EXPECT_TRUE(f.litNear(PlotPoint{float(a.x + t * (b.x - a.x)), float(a.y + t * (b.y - a.y))})) << t;
    }
    // 1/(s(s+1)) ends at the origin (rows N + 3, N + 4 have magnitude 0).
    PlotFixture f("", kVga, {1}, {0, 1, 1});
    f.draw();
    EXPECT_TRUE(f.litAt(PlotPoint{0, 0}));
}

TEST(NyquistPlot, PointsWithoutAFiniteMagnitudeAreDrawnAtTheEdge) {
    // 1/(s^2 + 1) has its poles on the axis at w = 1, a grid point here.
    PlotFixture f("", kCga, {1}, {1, 0, 1});
    f.setGrid({0.5f, 1.0f, 1.5f});
    f.draw();
    const Response& pole = f.state.responses.points[1];
    ASSERT_TRUE(isInfiniteMagnitude(pole.magnitude));
    // The extents come from the finite points only: 4/3 at w = .5, 0.8 at 1.5.
    EXPECT_FLOAT_EQ(f.state.extents.xExtent, 2.0f);
    EXPECT_TRUE(f.litAt(edgePoint(plotFrame(f.state), pole.phase)));

    // A magnitude that is not a number is drawn there too, not passed to the
    // transform (it would give no point at all).
    f.state.responses.points[1].magnitude = std::numeric_limits<float>::quiet_NaN();
    f.state.responses.points[1].phase = 90;
    drawNyquistPlot(*f.pc, f.state, false);
    EXPECT_TRUE(f.litAt(edgePoint(plotFrame(f.state), 90)));
}

TEST(NyquistPlot, AllPointsAtTheOriginGiveExtentsOfOne) {
    PlotFixture f("", kCga, {0}, {1, 1});
    f.draw();
    EXPECT_EQ(f.state.extents.xExtent, 1.0f);
    EXPECT_EQ(f.state.extents.yExtent, 1.0f);
    EXPECT_EQ(f.text(25, 1, 17), "x-axis scale: .2 ");
    EXPECT_TRUE(f.litAt(PlotPoint{0, 0}));
}

TEST(NyquistPlot, RedrawWithoutRecomputationKeepsTableAndExtents) {
    PlotFixture f("", kCga, {1}, {1, 1});
    f.draw();
    f.state.extents = PlotExtents{4, 3};
    const Response before = f.state.responses.points[6];
    drawNyquistPlot(*f.pc, f.state, false);
    EXPECT_EQ(f.state.extents.xExtent, 4.0f);
    EXPECT_EQ(f.state.responses.points[6].magnitude, before.magnitude);
    EXPECT_EQ(f.text(25, 1, 17), "x-axis scale: .8 ");
    EXPECT_EQ(f.text(25, 30, 17), "y-axis scale: .6 ");
}

TEST(InvertBand, TwiceRestoresAndCoversTheCellsOfTheRow) {
    struct Case {
        test::ModeCard card;
        int x0, x1, y0, y1;  // pixels of invertBand(3, 51, 30)
    };
    const Case cases[] = {
        {kCga, 400, 639, 16, 23},
        {kHercules, 450, 719, 28, 41},  // 16 x 1.74 = 27.84, 24 x 1.74 - 1 = 40.76
        {kEga, 400, 639, 28, 41},
        {kVga, 400, 639, 32, 47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card.mode);
        PlotFixture f("", c.card, {1}, {1, 1});
        f.draw();
        Display& d = f.display();
        const std::vector<uint8_t> before = d.pixels();
        invertBand(d, f.state, 3, 51, 30);
        for (int y = 0; y < d.height(); ++y)
            for (int x = 0; x < d.width(); ++x) {
                const size_t i = size_t(y) * size_t(d.width()) + size_t(x);
                const bool inside = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                ASSERT_EQ(d.pixels()[i] != before[i], inside) << x << "," << y;
            }
        invertBand(d, f.state, 3, 51, 30);
        EXPECT_EQ(d.pixels(), before);
    }
}

}  // namespace
}  // namespace koru

// The command loop of the plot screen in-process: the frequency cursor and
// its limits, the menu bar with its wrap-around and its place on the item
// rows, and the grid, circle and axes-scale commands with their erasing.
#include "stability/nyquist_menu.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/number_format.h"
#include "plot_fixture.h"
#include "platform/terminal_frame.h"

namespace koru {
namespace {

using test::kCga;
using test::kEga;
using test::kHercules;
using test::kVga;
using test::PlotFixture;

// Coefficients run from the constant term upward, as {0, 1, 1} stands for s(s + 1); this set
// happens to read the same both ways.
const test::Poly kButterworthDen = {1, 2, 2, 1};  // 1/(s^3 + 2s^2 + 2s + 1)

// Items whose bar is shown: the blank first cell of the item row is lit.
std::vector<int> highlightedItems(const PlotFixture& f, const std::vector<uint8_t>& pixels) {
    // Returns a list rather than one number, so a missing bar or a second bar left behind also
    // fails the comparison.
    const Display& d = f.pc->display();
    const VideoMode& m = d.mode();
    std::vector<int> items;
    for (int q = 1; q <= 9; ++q) {
        const int row = scaledRow(f.state.session, 13) + q - 1;
        // Rows count from 1 and pixels from 0. Column 51 starts at 50 cells; the probe is 3 pixels
        // into it and halfway down the row. With 8 x 8 cells, row 13 gives (403, 100). The labels
        // start with blanks, so only the bar can light this pixel.
        const int x = 50 * m.cell_w_px + 3, y = (row - 1) * m.cell_h_px + m.cell_h_px / 2;
        if (pixels[size_t(y) * size_t(d.width()) + size_t(x)] != 0) items.push_back(q);
    }
    return items;
}

TEST(NyquistMenu, CursorStopsAtBothEndsOfTheGrid) {
    // Twelve points: rows 3 ... 14.
    PlotFixture f("Right snap PgUp snap PgUp snap Right snap \"M\" snap PgDn snap PgDn snap Left snap \"K\" snap Esc",
                  kCga, {1}, {1, 1}, 12);
    f.draw();
    nyquistMenu(*f.pc, f.state);
    // Grid points after each snap, starting at 1: Right gives 2, PgUp 2 + 10 = 12, and the next
    // three keys stay at 12. PgDn gives 2, then 2 - 10 is held at 1.
    const int want[] = {2, 12, 12, 12, 12, 2, 1, 1, 1};
    ASSERT_EQ(f.snaps.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        const std::string& row7 = f.snaps[i].rows[6];
        const std::string& row5 = f.snaps[i].rows[4];
        // formatSingle puts a blank in the sign place of a positive number; substr(1) drops it.
        // Padding to 12 columns also checks the blanks after the number.
        std::string step = " Step = " + formatSingle(float(want[i])).substr(1);
        step.resize(12, ' ');
        EXPECT_EQ(row7.substr(50, 12), step);
        // The step shown counts from 1, while the points and frequencies are indexed from 0.
        const int p = want[i];
        const Response& r = f.state.responses.points[size_t(p - 1)];
        // The 29 columns are two 9-character fields and a 7-character phase, with two blanks after
        // each of the first two.
        EXPECT_EQ(row5.substr(50, 29),
                  formatPictureSingle("##.##^^^^", f.state.sweep.frequencies[size_t(p - 1)]) + "  " +
                      formatPictureSingle("##.##^^^^", r.magnitude) + "  " +
                      formatPictureSingle("+###.##", shownPhase(r.phase)));
    }
    EXPECT_EQ(f.state.frequencyCursor, 0);  // grid point 1
    // The arguments are index, move and point count, and the result is held within 0 ... count -
    // 1: 7 + 10 = 17 becomes 11, and 5 - 10 becomes 0. With no points that upper limit would be
    // -1, so the empty case needs its own answer of 0.
    EXPECT_EQ(moveFrequencyCursor(11, 1, 12), 11);
    EXPECT_EQ(moveFrequencyCursor(7, 10, 12), 11);
    EXPECT_EQ(moveFrequencyCursor(5, -10, 12), 0);
    EXPECT_EQ(moveFrequencyCursor(0, -1, 12), 0);
    EXPECT_EQ(moveFrequencyCursor(0, 5, 0), 0);  // no points: stays
}

TEST(NyquistMenu, CursorCircleSitsOnTheCurvePoint) {
    PlotFixture f("PgUp PgUp", kVga, {1}, kButterworthDen);
    f.draw();
    // The script has no Esc, so the loop runs out of keys and throws. The screen stays as the last
    // PgUp left it.
    EXPECT_THROW(nyquistMenu(*f.pc, f.state), ScriptEnded);
    ASSERT_EQ(f.state.frequencyCursor, 20);  // grid point 21
    Display& d = f.display();
    // toScreenPixel converts through the selected data window, so the plot area has to be selected
    // first.
    selectPlotArea(d, f.state);
    const Response& r = f.state.responses.points[20];
    const PlotPoint p = curvePoint(plotFrame(f.state), r.magnitude, r.phase);
    int cx = 0, cy = 0;
    d.toScreenPixel(p.x, p.y, cx, cy);
    // Radius xExtent / 50 of a window 2 xExtent wide over 396 pixels: 4.
    EXPECT_EQ(d.screenPixel(cx - 4, cy), 1);
    // The 640 x 480 mode has square pixels, so the vertical radius is 4 as well.
    EXPECT_EQ(d.screenPixel(cx, cy - 4), 1);
    EXPECT_EQ(d.screenPixel(cx, cy + 4), 1);
}

TEST(NyquistMenu, SelectionWrapsAroundBothWays) {
    for (auto card : {kCga, kVga}) {
        SCOPED_TRACE(card.mode);
        PlotFixture f("snap Up snap Down snap Down snap \"H\" snap \"P\" snap Esc", card, {1}, kButterworthDen);
        f.draw();
        nyquistMenu(*f.pc, f.state);
        // Up from item 1 wraps to 9 and Down wraps back to 1. The typed letters H and P act like
        // Up and Down: 2 to 1, then 2 again.
        const std::vector<std::vector<int>> want = {{1}, {9}, {1}, {2}, {1}, {2}};
        ASSERT_EQ(f.snaps.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(highlightedItems(f, f.snaps[i].pixels), want[i]) << i;
    }
    EXPECT_EQ(wrapSelection(1, -1, 9), 9);
    EXPECT_EQ(wrapSelection(9, 1, 9), 1);
    // Up from the first item and Enter is "  Exit ": the loop ends.
    PlotFixture f("Up Enter", kCga, {1}, kButterworthDen);
    f.draw();
    // If Enter did not end the loop, it would ask for another key and throw ScriptEnded.
    EXPECT_NO_THROW(nyquistMenu(*f.pc, f.state));
}

TEST(NyquistMenu, BarCoversItsItemRowInEveryModeAndReadsInTheTerminal) {
    for (auto card : {kCga, kHercules, kEga, kVga}) {
        SCOPED_TRACE(card.mode);
        PlotFixture f("Down Down", card, {1}, kButterworthDen);
        f.draw();
        EXPECT_THROW(nyquistMenu(*f.pc, f.state), ScriptEnded);
        const TerminalFrame t = composeTerminalFrame(f.display());
        // Two Downs from item 1 select item 3, two rows below the first item.
        const int third = scaledRow(f.state.session, 13) + 2;  // "  Nyquist  Criterion"
        auto inverted = [&](int row, int column) { return t.at(row, column).bg == kGraphicsDotColor; };
        // The 18 letters and blanks of the label fill columns 53 to 70. The rows above and below
        // are checked so that a bar of the wrong height shows up in any cell size.
        for (int c = 53; c <= 70; ++c) {
            EXPECT_TRUE(inverted(third, c)) << c;
            EXPECT_FALSE(inverted(third - 1, c)) << c;
            EXPECT_FALSE(inverted(third + 1, c)) << c;
        }
        // The characters must still be recognised, both under the bar and beside it.
        EXPECT_EQ(t.at(third, 53).ch, U'N');
        EXPECT_EQ(t.at(third - 1, 53).ch, U'G');
        EXPECT_EQ(t.at(1, 53).ch, U'*');
        EXPECT_TRUE(inverted(1, 53));
    }
}

TEST(GridOnGraph, SecondUseErasesTheDots) {
    // The expected dots and extents are the same for both axis scale settings.
    for (int16_t k : {2, 10}) {
        SCOPED_TRACE(k);
        PlotFixture f("", kCga, {1}, kButterworthDen);
        f.state.sweep.settings.xAxisScale = k;
        f.state.sweep.settings.yAxisScale = k;
        f.draw();
        const std::vector<uint8_t> before = f.display().pixels();
        gridOnGraph(*f.pc, f.state);
        // The flag records whether the grid is shown, and each use toggles it: 0 to 1 draws, 1 to
        // 0 erases.
        EXPECT_EQ(f.state.session.model.params[BlockEntry::GridFlag], 1.0f);
        const std::vector<uint8_t> shown = f.display().pixels();
        gridOnGraph(*f.pc, f.state);
        EXPECT_EQ(f.state.session.model.params[BlockEntry::GridFlag], 0.0f);
        const test::PlotDifference drawn = test::comparePlotArea(f, before, shown);
        const test::PlotDifference left = test::comparePlotArea(f, before, f.display().pixels());
        EXPECT_GT(drawn.gained, 380);  // of 420 dots, some on the axes or outside
        EXPECT_EQ(drawn.lost, 0);
        // Only pixels of the curve and the axes under a dot are lost.
        EXPECT_EQ(left.gained, 0);
        EXPECT_LT(left.lost, 30);
        // The extents and the data window are back.
        EXPECT_EQ(f.state.extents.xExtent, 1.0f);
        EXPECT_EQ(f.state.extents.yExtent, 1.0f);
    }
}

TEST(CircleOnGraph, CentreMinusHalfThenZeroErasesThatCircle) {
    // One script serves both calls: -.5 answers the first and 0 the second, with the snapshot
    // between the two entries.
    PlotFixture f("\"-.5\" Enter snap \"0\" Enter", kCga, {1}, kButterworthDen);
    f.draw();
    Display& d = f.display();
    const std::vector<uint8_t> before = d.pixels();
    circleOnGraph(*f.pc, f.state);
    EXPECT_EQ(f.text(1, 51, 30), "    *** CIRCLE ON GRAPH ***   ");
    EXPECT_EQ(f.text(3, 51, 27), " Enter circle center on the");
    EXPECT_EQ(f.text(4, 51, 10), " real axis");
    EXPECT_EQ(f.text(5, 51, 26), "([0]=Cirlce delete) : -.5 ");
    EXPECT_EQ(f.state.circleCentre, -0.5f);
    const std::vector<uint8_t> shown = d.pixels();
    const test::PlotDifference drawn = test::comparePlotArea(f, before, shown);
    EXPECT_GT(drawn.gained, 100);
    EXPECT_EQ(drawn.lost, 0);
    // Every new dot lies on the left of the origin, within -1 ... 0.
    selectPlotArea(d, f.state);
    // The circle passes through the origin, so centre -.5 means radius .5, and it spans -1 ... 0
    // across and -.5 ... .5 upward. Screen y grows downward, so +.5 gives the top row. The checks
    // below allow one pixel for rounding.
    int left = 0, right = 0, top = 0, bottom = 0;
    d.toScreenPixel(-1, 0.5, left, top);
    d.toScreenPixel(0, -0.5, right, bottom);
    // Only columns of the plot area are scanned, because the prompt also changes pixels in the
    // panel.
    for (int y = 0; y < d.height(); ++y)
        for (int x = 0; x < basePixelX(f.state.session, 395); ++x) {
            const size_t i = size_t(y) * size_t(d.width()) + size_t(x);
            if (before[i] == 0 && shown[i] != 0) {
                ASSERT_GE(x, left - 1);
                ASSERT_LE(x, right + 1);
                ASSERT_GE(y, top - 1);
                ASSERT_LE(y, bottom + 1);
            }
        }

    circleOnGraph(*f.pc, f.state);  // 0: the last circle drawn in colour 0
    ASSERT_EQ(f.snaps.size(), 1u);
    EXPECT_EQ(f.snaps[0].rows[4].substr(50, 26), "([0]=Cirlce delete) : -.5 ");
    // Zero is a delete command and is not stored, so the last centre remains.
    EXPECT_EQ(f.state.circleCentre, -0.5f);
    const test::PlotDifference after = test::comparePlotArea(f, before, d.pixels());
    EXPECT_EQ(after.gained, 0);
    EXPECT_LT(after.lost, 6);  // the axes where the dashes crossed them
}

TEST(CircleOnGraph, FirstCentreOfferedIsOne) {
    PlotFixture f("Enter", kCga, {1}, kButterworthDen);
    f.draw();
    circleOnGraph(*f.pc, f.state);
    // Two blanks precede the 1 because a positive number leaves its sign place blank, where -.5
    // has its minus.
    EXPECT_EQ(f.text(5, 51, 25), "([0]=Cirlce delete) :  1 ");
    EXPECT_EQ(f.state.circleCentre, 1.0f);
}

TEST(AxesScale, RefusesZeroAndNegativeScales) {
    struct Case {
        const char* keys;
        float xExtent, yExtent;
        const char* xText;
        const char* yText;
    };
    // Each extent is five times the accepted scale: .4 gives 2 and .2 gives 1. A refused entry is
    // asked again for the same axis, so the first case needs three entries per axis.
    const Case cases[] = {
        {"\"0\" Enter \"-3\" Enter \".4\" Enter \"0\" Enter \"-1\" Enter \".2\" Enter", 2, 1, "x-axis scale: .4 ",
         "y-axis scale: .2 "},
        {"Enter Enter", 1, 1, "x-axis scale: .2 ", "y-axis scale: .2 "},  // Enter keeps a value
        // Huge scales are cut to 3.4028E+37, so 5 times one stays finite;
        // the smallest positive single is still a scale.
        {"\"1E+38\" Enter \"2E-45\" Enter", 5 * 3.4028E+37f, 5 * 1E-45f, nullptr, "y-axis scale: 1E-45 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        PlotFixture f(c.keys, kCga, {1}, kButterworthDen);
        f.draw();
        // Were the flag still 1 after the rescale, the next grid command would take the grid as
        // shown and erase instead of draw.
        f.state.session.model.params[BlockEntry::GridFlag] = 1;  // a grid shown before
        axesScale(*f.pc, f.state);
        EXPECT_EQ(f.state.session.model.params[BlockEntry::GridFlag], 0.0f);
        EXPECT_FLOAT_EQ(f.state.extents.xExtent, c.xExtent);
        EXPECT_FLOAT_EQ(f.state.extents.yExtent, c.yExtent);
        // Uncut, 5 x 1E+38 would exceed the largest single, about 3.4E+38; the cut scale gives
        // about 1.7E+38.
        EXPECT_TRUE(std::isfinite(f.state.extents.xExtent));
        // A null text means the expected one is built from the resulting extent, divided by 5 to
        // get back the scale.
        const std::string xText = c.xText ? c.xText : "x-axis scale:" + formatSingle(f.state.extents.xExtent / 5);
        // The trailing blank is compared too, so a number with further digits does not pass.
        EXPECT_EQ(f.text(25, 1, int(xText.size())), xText);
        EXPECT_EQ(f.text(25, 30, int(std::string(c.yText).size())), c.yText);
    }
}

}  // namespace
}  // namespace koru

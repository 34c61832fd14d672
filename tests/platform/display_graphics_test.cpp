// The graphics side of the display: line styles, viewport clipping, world
// windows, circles round on the monitor, inverted blocks.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/display.h"

namespace koru {
namespace {

std::string rowBits(const Display& d, int y, int x0, int x1) {
    std::string s;
    for (int x = x0; x <= x1; ++x) s += d.screenPixel(x, y) ? '#' : '.';
    return s;
}

TEST(DisplayGraphics, LineStyleMaskStartsWithBit15AndRepeats) {
    struct Case {
        uint16_t style;
        const char* first20;
    } cases[] = {
        {0xFFFF, "####################"},
        {0x8420, "#....#....#.....#..."},  // tolscan's dashed grid lines
        {0x4444, ".#...#...#...#...#.."},  // dotted
        {0x3333, "..##..##..##..##..##"},  // the circle on graph
    };
    for (auto c : cases) {
        Display d;
        d.setMode(2);
        d.line(0, 5, 19, 5, 1, c.style);
        EXPECT_EQ(rowBits(d, 5, 0, 19), c.first20) << std::hex << c.style;
        // Drawn from the other end, the pattern starts there.
        Display r;
        r.setMode(2);
        r.line(19, 5, 0, 5, 1, c.style);
        std::string reversed = c.first20;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(rowBits(r, 5, 0, 19), reversed) << std::hex << c.style;
    }
}

TEST(DisplayGraphics, AStyledLineLeavesUnsetPixelsAlone) {
    Display d;
    d.setMode(2);
    d.line(0, 0, 15, 0, 1);
    d.line(0, 0, 15, 0, 0, 0xF0F0);  // erases only where the mask is set
    EXPECT_EQ(rowBits(d, 0, 0, 15), "....####....####");
}

TEST(DisplayGraphics, BresenhamLinesIncludeBothEnds) {
    Display d;
    d.setMode(2);
    d.line(0, 0, 4, 2, 1);
    EXPECT_EQ(rowBits(d, 0, 0, 4), "##...");
    EXPECT_EQ(d.screenPixel(4, 2), 1);
    int lit = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) lit += d.screenPixel(x, y);
    EXPECT_EQ(lit, 5);  // one pixel per column of the major axis
}

TEST(DisplayGraphics, ViewportClipsAndMovesTheOrigin) {
    Display d;
    d.setMode(2);
    d.setViewport(100, 50, 109, 59);
    d.line(-50, 3, 500, 3, 1);  // far beyond both edges
    EXPECT_EQ(rowBits(d, 53, 98, 111), "..##########..");
    d.point(0, 0, 1);
    EXPECT_EQ(d.screenPixel(100, 50), 1);
    EXPECT_EQ(d.pixel(0, 0), 1);
    EXPECT_EQ(d.pixel(10, 0), -1);  // outside the viewport
    d.fillBox(-5, -5, 100, 100, 1);
    EXPECT_EQ(d.screenPixel(99, 49), 0);
    EXPECT_EQ(d.screenPixel(110, 60), 0);
    EXPECT_EQ(d.screenPixel(109, 59), 1);
    d.clearViewport();
    EXPECT_EQ(d.screenPixel(105, 55), 0);
}

TEST(DisplayGraphics, LinesToFarOrUndefinedPointsCostNothingAndDrawOnlyTheVisiblePart) {
    Display d;
    d.setMode(2);
    d.setWindow(-1, -1, 1, 1);
    d.line(0, 0, 1e30, 0, 1);  // a huge but finite end: clipped to the edge
    EXPECT_EQ(d.screenPixel(639, 100), 1);
    auto before = d.pixels();
    d.line(0, 0, std::nan(""), 1, 1);
    d.line(0, 0, HUGE_VAL, 1, 1);
    d.circle(0, 0, 1e300, 1);
    EXPECT_EQ(d.pixels(), before);
}

TEST(DisplayGraphics, StyledLinesKeepTheirPhaseWhenClipped) {
    Display whole, clipped;
    whole.setMode(2);
    clipped.setMode(2);
    clipped.setViewport(0, 0, 639, 199);
    whole.line(0, 10, 300, 10, 1, 0x8420);
    clipped.setViewport(0, 0, 639, 199);
    clipped.line(-1000.0, 10, 300, 10, 1, 0x8420);  // 1000 pixels before the edge: phase 1000 mod 16 = 8
    Display ref;
    ref.setMode(2);
    ref.setViewport(0, 0, 639, 199);
    ref.line(-1000, 10, 300, 10, 1, 0x8420);
    EXPECT_EQ(rowBits(clipped, 10, 0, 40), rowBits(ref, 10, 0, 40));
    // 0x8420 with 8 steps skipped: bit 7 (the pattern's '#' at 10 - 8 = 2)
    EXPECT_EQ(rowBits(clipped, 10, 0, 15), "..#.....#....#..");
}

TEST(DisplayGraphics, WorldWindowsMapYUpAndYDown) {
    Display d;
    d.setMode(2);
    d.setViewport(0, 16, 395, 191);
    d.setWindow(-10, -10, 10, 10, true);  // y up
    int x, y;
    d.toScreenPixel(-10, -10, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 191);
    d.toScreenPixel(10, 10, x, y);
    EXPECT_EQ(x, 395);
    EXPECT_EQ(y, 16);
    d.toScreenPixel(0, 0, x, y);
    EXPECT_EQ(x, 198);  // 197.5 rounded
    EXPECT_EQ(y, 104);  // 16 + 87.5 rounded
    d.setWindow(1, 0, 2, 72, false);  // y down: 0 at the top
    d.toScreenPixel(1, 0, x, y);
    EXPECT_EQ(y, 16);
    d.toScreenPixel(2, 72, x, y);
    EXPECT_EQ(x, 395);
    EXPECT_EQ(y, 191);
    d.resetWindow();
    d.toScreenPixel(3, 4, x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 20);
}

// Horizontal and vertical extent of what a circle lit, in pixels.
void extent(const Display& d, int& w, int& h) {
    int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
    for (int y = 0; y < d.height(); ++y)
        for (int x = 0; x < d.width(); ++x)
            if (d.screenPixel(x, y)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    w = x1 - x0;
    h = y1 - y0;
}

TEST(DisplayGraphics, CirclesAreRoundOnTheMonitorInEveryMode) {
    for (int mode : {2, 3, 10, 11}) {
        Display d;
        d.setMode(mode);
        d.setWindow(-10, -10, 10, 10);
        d.circle(0, 0, 4, 1);  // radius in x units: 4/20 of the width
        int w, h;
        extent(d, w, h);
        const VideoMode& m = d.mode();
        double expectW = 2 * 4.0 / 20.0 * (m.width_px - 1);
        EXPECT_NEAR(w, expectW, 1.5) << "mode " << mode;
        // Shown width and height: pixels times their size on a 4:3 monitor.
        double shownW = w * 4.0 / m.width_px, shownH = h * 3.0 / m.height_px;
        EXPECT_NEAR(shownW / shownH, 1.0, 0.03) << "mode " << mode;
    }
}

TEST(DisplayGraphics, ACircleDrawnAgainInColour0ErasesItExactly) {
    Display d;
    d.setMode(10);
    d.setWindow(-5, -5, 5, 5);
    d.line(-5, 0, 5, 0, 1);
    auto before = d.pixels();
    d.circle(1.3, 0.2, 0.1, 1);
    d.circle(1.3, 0.2, 0.1, 0);
    d.line(-5, 0, 5, 0, 1);
    EXPECT_EQ(d.pixels(), before);
}

TEST(DisplayGraphics, InvertedBlockTwiceRestoresTheScreen) {
    Display d;
    d.setMode(2);
    d.locate(1, 51);
    d.print(" ****  NYQUIST PLOT  ****   ");
    d.line(395, 0, 420, 30, 1);
    auto before = d.pixels();
    auto invert = [&] {
        PixelBlock b = d.readBlock(400, 0, 639, 7);
        d.writeBlockInverted(400, 0, b);
    };
    invert();
    EXPECT_EQ(d.screenPixel(639, 7), 1);  // a blank pixel now lit
    EXPECT_NE(d.pixels(), before);
    invert();
    EXPECT_EQ(d.pixels(), before);
    // A block hanging over the screen edge goes back to its own place.
    PixelBlock edge = d.readBlock(630, 190, 650, 210);
    EXPECT_EQ(edge.width_px, 21);
    d.writeBlockInverted(630, 190, edge);
    EXPECT_EQ(d.screenPixel(639, 199), 1);
}

TEST(DisplayGraphics, NonZeroColoursAreForegroundAndSetModeClears) {
    Display d;
    d.setMode(11);
    d.point(5, 5, 7);
    EXPECT_EQ(d.screenPixel(5, 5), 1);
    d.point(6, 5);  // default colour
    EXPECT_EQ(d.screenPixel(6, 5), d.mode().defaultColor);
    d.setMode(11);
    EXPECT_EQ(d.screenPixel(5, 5), 0);
}

TEST(DisplayGraphics, TextRowsScrollTheirPixelsToo) {
    Display d;
    d.setMode(2);
    d.fillBox(0, 192, 7, 199, 1);  // the cell at row 25, column 1
    d.locate(25, 1);
    d.newLine();
    EXPECT_EQ(d.screenPixel(3, 187), 1);  // now row 24
    EXPECT_EQ(d.screenPixel(3, 195), 0);
}

}  // namespace
}  // namespace koru

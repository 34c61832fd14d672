// The text layer of a graphics screen follows its pixels: a fill that wipes
// a glyph off the screen blanks its cell, so the text dump and the terminal
// show no text the PC no longer shows.
#include <gtest/gtest.h>

#include "platform/display.h"

namespace koru {
namespace {

TEST(DisplayTextLayer, FillsThatWipeAGlyphBlankItsCell) {
    Display d;
    d.setMode(2);
    d.locate(3, 10);
    d.print("ABCD");
    // A box over B and C (x 80 ... 95, the whole cell rows), colour 0.
    d.fillBox(80, 16, 95, 23, 0);
    EXPECT_EQ(d.rowText(3).substr(9, 4), "A  D");
    // Lit all over the same: the glyph is gone too.
    d.locate(3, 11);
    d.print("BC");
    d.fillBox(80, 16, 87, 23, 1);
    EXPECT_EQ(d.rowText(3).substr(9, 4), "A CD");
    // A box over part of a cell leaves the rest of the glyph: kept.
    d.fillBox(96, 16, 103, 19, 0);
    EXPECT_EQ(d.charAt(3, 13), 'D');
}

TEST(DisplayTextLayer, ClearingAViewportBlanksTheTextInside) {
    Display d;
    d.setMode(11);
    d.locate(5, 1);
    d.print("inside");
    d.locate(20, 1);
    d.print("outside");
    d.setViewport(0, 0, 320, 5 * 16 - 1);
    d.clearViewport();
    EXPECT_EQ(d.rowText(5).substr(0, 6), "      ");
    EXPECT_EQ(d.rowText(20).substr(0, 7), "outside");
}

}  // namespace
}  // namespace koru

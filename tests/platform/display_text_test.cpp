// The text side of the display: wrapping, the last cell of the window,
// scrolling inside the text window, print zones, clearing.
#include <gtest/gtest.h>

#include "platform/display.h"

namespace koru {
namespace {

std::string trimmedRow(const Display& d, int row) {
    std::string s = d.rowText(row);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST(DisplayText, TextReachingTheRightEdgeWrapsToTheNextRow) {
    Display d;
    d.locate(3, 78);
    d.print("ABCDE");
    EXPECT_EQ(d.rowText(3).substr(77), "ABC");
    EXPECT_EQ(trimmedRow(d, 4), "DE");
    EXPECT_EQ(d.cursorRow(), 4);
    EXPECT_EQ(d.cursorColumn(), 3);
}

TEST(DisplayText, FillingTheLastCellOfTheWindowDoesNotScroll) {
    Display d;
    d.locate(1, 1);
    d.print("TOP");
    d.locate(25, 1);
    d.print(std::string(80, 'L'));  // the legend row: all 80 cells, no line end
    EXPECT_EQ(trimmedRow(d, 1), "TOP");
    EXPECT_EQ(d.rowText(25), std::string(80, 'L'));
    EXPECT_EQ(d.cursorRow(), 25);
    EXPECT_EQ(d.cursorColumn(), 80);
    // The next character scrolls first, then is written on the new last row.
    d.print("X");
    EXPECT_EQ(trimmedRow(d, 24), std::string(80, 'L'));
    EXPECT_EQ(trimmedRow(d, 25), "X");
    EXPECT_EQ(trimmedRow(d, 1), "");
}

TEST(DisplayText, ALastRowBelowTheWindowNeverScrollsTheWindow) {
    Display d;
    d.setTextWindow(1, 24);
    d.locate(5, 1);
    d.print("KEEP");
    d.locate(25, 1);
    d.print(std::string(80, '-'));
    EXPECT_EQ(trimmedRow(d, 5), "KEEP");
    EXPECT_EQ(d.cursorRow(), 25);
}

TEST(DisplayText, ALineEndOnTheBottomRowScrollsOnlyTheWindow) {
    Display d;
    d.locate(1, 1);
    d.print("HEADER");
    d.locate(25, 1);
    d.print("LEGEND");
    d.setTextWindow(3, 5);
    EXPECT_EQ(d.cursorRow(), 3);
    d.print("one\r\ntwo\nthree\rfour");
    EXPECT_EQ(trimmedRow(d, 1), "HEADER");
    EXPECT_EQ(trimmedRow(d, 3), "two");
    EXPECT_EQ(trimmedRow(d, 4), "three");
    EXPECT_EQ(trimmedRow(d, 5), "four");
    EXPECT_EQ(trimmedRow(d, 6), "");
    EXPECT_EQ(trimmedRow(d, 25), "LEGEND");
    // clear() clears only the window and homes the cursor in it.
    d.clear();
    EXPECT_EQ(trimmedRow(d, 1), "HEADER");
    EXPECT_EQ(trimmedRow(d, 4), "");
    EXPECT_EQ(d.cursorRow(), 3);
    EXPECT_EQ(d.cursorColumn(), 1);
}

TEST(DisplayText, ScrolledRowsTakeTheBackgroundOfTheCurrentColours) {
    Display d;
    d.setColor(7, 1);
    d.locate(25, 1);
    d.newLine();
    EXPECT_EQ(d.cellAt(25, 40).bg, 1);
    EXPECT_EQ(d.cellAt(25, 40).ch, ' ');
}

TEST(DisplayText, PrintZonesStartEvery14Columns) {
    struct Case {
        int from;
        int row, column;
    } cases[] = {{1, 1, 15}, {2, 1, 15}, {14, 1, 15}, {15, 1, 29}, {57, 1, 71}, {70, 1, 71}, {71, 2, 1}, {80, 2, 1}};
    for (auto c : cases) {
        Display d;
        d.locate(1, c.from);
        d.nextZone();
        EXPECT_EQ(d.cursorRow(), c.row) << "from column " << c.from;
        EXPECT_EQ(d.cursorColumn(), c.column) << "from column " << c.from;
    }
}

TEST(DisplayText, CellsKeepCharacterAndColours) {
    Display d;
    d.setColor(0, 7);
    d.locate(2, 10);
    d.print("\xC4\xDA");
    EXPECT_EQ(d.charAt(2, 10), 0xC4);
    EXPECT_EQ(d.cellAt(2, 11), (Cell{0xDA, 0, 7}));
    EXPECT_EQ(d.charAt(0, 0), ' ');  // outside the screen: a blank
}

TEST(DisplayText, Mode11Has30RowsAndGraphicsTextKeepsItsCells) {
    Display d;
    d.setMode(11);
    EXPECT_EQ(d.rows(), 30);
    EXPECT_EQ(d.windowBottom(), 30);
    d.locate(30, 1);
    d.print("File:");
    EXPECT_EQ(d.rowText(30).substr(0, 5), "File:");
    // The glyph is in the pixels too (when the font is installed).
    int lit = 0;
    for (int y = 29 * 16; y < 30 * 16; ++y)
        for (int x = 0; x < 40; ++x) lit += d.screenPixel(x, y);
    if (lit == 0) GTEST_SKIP() << "console font not installed";
    EXPECT_GT(lit, 20);
}

}  // namespace
}  // namespace koru

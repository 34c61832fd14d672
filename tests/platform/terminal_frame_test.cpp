#include "platform/terminal_frame.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/display.h"

namespace koru {
namespace {

TEST(TerminalFrame, TextModeShowsCellsAsUnicodeWithTheirColours) {
    Display d;
    d.setColor(14, 1);
    d.locate(2, 3);
    d.print("\xda\xc4\xf8" "A");
    d.setColor(23, 4);  // blinking light grey: shown without the blink
    d.print("b");
    TerminalFrame f = composeTerminalFrame(d);
    ASSERT_EQ(f.rows, 25);
    ASSERT_EQ(f.columns, 80);
    EXPECT_EQ(f.at(2, 3), (TerminalCell{U'┌', 14, 1}));
    EXPECT_EQ(f.at(2, 4).ch, U'─');
    EXPECT_EQ(f.at(2, 5).ch, U'°');
    EXPECT_EQ(f.at(2, 6).ch, U'A');
    EXPECT_EQ(f.at(2, 7), (TerminalCell{U'b', 7, 4}));
    EXPECT_EQ(f.at(1, 1), (TerminalCell{U' ', 7, 8}));
    EXPECT_TRUE(f.cursorVisible);
    EXPECT_EQ(f.cursorRow, 2);
    EXPECT_EQ(f.cursorColumn, 8);
}

// A frame brought up to date row by row after each change of the text
// screen (texts, colours, scrolling, clearing, the cursor) is the frame
// composed whole, and it marks every row that changed.
TEST(TerminalFrame, UpdatedRowByRowIsTheFrameComposedWhole) {
    std::mt19937 rng(5);
    Display d;
    for (const auto& [rows, columns] : {std::pair{25, 80}, std::pair{30, 100}}) {
        d.setMode(0);
        TerminalFrame frame = composeTerminalFrame(d, rows, columns);
        std::vector<Cell> shown = d.cells();
        for (int step = 0; step < 400; ++step) {
            switch (rng() % 5) {
            case 0:
                d.setColor(int(rng() % 16), int(rng() % 8));
                d.locate(1 + int(rng() % 25), 1 + int(rng() % 70));
                d.print(std::string(1 + rng() % 12, char(0x21 + rng() % 200)));
                break;
            case 1:  // a line end on the bottom row scrolls every row
                d.locate(25, 1);
                d.newLine();
                break;
            case 2:
                if (rng() % 8 == 0) d.clear();
                break;
            case 3:
                d.showCursor(rng() % 2);
                d.locate(1 + int(rng() % 25), 1 + int(rng() % 80));
                break;
            default:
                break;
            }
            const TerminalFrame before = frame;
            std::vector<bool> changed;
            ASSERT_TRUE(updateTextFrame(d, rows, columns, frame, shown, changed));
            const TerminalFrame whole = composeTerminalFrame(d, rows, columns);
            ASSERT_EQ(frame, whole) << "step " << step;
            for (int r = 1; r <= frame.rows; ++r) {
                bool differs = false;
                for (int c = 1; c <= frame.columns; ++c) differs = differs || !(before.at(r, c) == frame.at(r, c));
                if (differs) EXPECT_TRUE(changed[size_t(r)]) << "row " << r << " step " << step;
            }
        }
    }
    // A graphics mode or another terminal size: composed whole.
    TerminalFrame frame = composeTerminalFrame(d, 25, 80);
    std::vector<Cell> shown = d.cells();
    std::vector<bool> changed;
    EXPECT_FALSE(updateTextFrame(d, 26, 80, frame, shown, changed));
    d.setMode(2);
    EXPECT_FALSE(updateTextFrame(d, 25, 80, frame, shown, changed));
}

TEST(TerminalFrame, CursorShapeAndVisibility) {
    Display d;
    struct {
        int start, stop;
        bool block;
    } shapes[] = {{6, 7, false}, {12, 13, false}, {0, 7, true}, {0, 13, true}, {3, 7, true}};
    for (const auto& s : shapes) {
        d.setCursorShape(s.start, s.stop);
        EXPECT_EQ(composeTerminalFrame(d).cursorBlock, s.block) << s.start << ".." << s.stop;
    }
    d.showCursor(false);
    EXPECT_FALSE(composeTerminalFrame(d).cursorVisible);
}

TEST(TerminalFrame, BrailleDotsFollowThePixelsOfEachCell) {
    Display d;
    d.setMode(2);  // 640 x 200, cells of 8 x 8: a dot is 4 x 2 pixels
    d.point(0, 0);        // top left dot of cell 1,1
    d.point(7, 7);        // bottom right dot of cell 1,1
    d.point(8 + 5, 2);    // cell 1,2: right column, second dot row
    d.point(639, 199);    // the last cell
    TerminalFrame f = composeTerminalFrame(d);
    EXPECT_EQ(f.at(1, 1).ch, char32_t(0x2800 + 0x01 + 0x80));
    EXPECT_EQ(f.at(1, 2).ch, char32_t(0x2800 + 0x10));
    EXPECT_EQ(f.at(25, 80).ch, char32_t(0x2800 + 0x80));
    EXPECT_EQ(f.at(1, 3).ch, U' ');
    // Lone pixels (a dotted grid) are dim dots.
    EXPECT_EQ(f.at(1, 1).fg, kGraphicsFaintDotColor);
    EXPECT_EQ(f.at(1, 1).bg, kGraphicsBackground);
    EXPECT_FALSE(f.cursorVisible);
}

TEST(TerminalFrame, BrailleCoversEveryMode) {
    // Every pixel lit: each cell of every mode is a lit area (reverse
    // video, no unlit dot), also the last row of the Hercules mode that
    // the 348-pixel screen cuts short.
    for (int mode : {2, 3, 10, 11}) {
        Display d;
        d.setMode(mode);
        d.fillBox(0, 0, d.width() - 1, d.height() - 1, 1);
        TerminalFrame f = composeTerminalFrame(d);
        ASSERT_EQ(f.rows, d.rows());
        for (const TerminalCell& c : f.cells) {
            ASSERT_EQ(c.ch, U' ') << "mode " << mode;
            ASSERT_EQ(c.bg, kGraphicsDotColor) << "mode " << mode;
        }
    }
}

TEST(TerminalFrame, GraphicsTextLayerAndInvertedBands) {
    Display d;
    d.setMode(2);
    d.locate(3, 5);
    d.print("Gain WM");
    d.locate(5, 5);
    d.print("Margin WM");  // dense glyphs light more than half their cell
    // The second line becomes a highlight bar: its cells' pixels inverted.
    PixelBlock bar = d.readBlock(0, 4 * 8, 639, 5 * 8 - 1);
    d.writeBlockInverted(0, 4 * 8, bar);
    TerminalFrame f = composeTerminalFrame(d);
    EXPECT_EQ(f.at(3, 5), (TerminalCell{U'G', kGraphicsTextColor, kGraphicsBackground}));
    EXPECT_EQ(f.at(3, 8).ch, U'n');
    EXPECT_EQ(f.at(3, 10), (TerminalCell{U'W', kGraphicsTextColor, kGraphicsBackground}));
    EXPECT_EQ(f.at(3, 11), (TerminalCell{U'M', kGraphicsTextColor, kGraphicsBackground}));
    for (int c = 5; c <= 13; ++c) {
        if (c == 11) continue;
        EXPECT_EQ(f.at(5, c).fg, kGraphicsBackground) << "column " << c << " is reverse video";
        EXPECT_EQ(f.at(5, c).bg, kGraphicsDotColor) << "column " << c;
    }
    EXPECT_EQ(f.at(5, 5).ch, U'M');
    EXPECT_EQ(f.at(5, 13).ch, U'M');
    EXPECT_EQ(f.at(5, 1), (TerminalCell{U' ', kGraphicsBackground, kGraphicsDotColor})) << "the bar is solid";
    EXPECT_EQ(f.at(4, 1).bg, kGraphicsBackground);
}

// In a terminal twice the size each way a label is drawn from the terminal
// cell of its first character. Two texts placed apart are two labels even
// one blank apart (a plot label and a panel line); a readout written right
// after its caption's own blank, and the words of one text, are one.
TEST(TerminalFrame, TextsPlacedApartAreSeparateLabels) {
    Display d;
    d.setMode(2);
    d.locate(12, 46);
    d.print("Re H");
    d.locate(12, 51);
    d.print("\x10 1.73E+00");
    d.locate(14, 51);
    d.print(" Step = ");
    d.locate(14, 59);
    d.print("1");
    d.locate(16, 46);
    d.print("x 1KHz");
    const TerminalFrame f = composeTerminalFrame(d, 50, 160);
    EXPECT_EQ(f.at(23, 91).ch, U'R');
    EXPECT_EQ(f.at(23, 94).ch, U'H');
    EXPECT_EQ(f.at(23, 101).ch, U'►');
    EXPECT_EQ(f.at(23, 103).ch, U'1');
    EXPECT_EQ(f.at(27, 103).ch, U'S');
    EXPECT_EQ(f.at(27, 108).ch, U'=');
    EXPECT_EQ(f.at(27, 110).ch, U'1') << "the readout follows its caption";
    EXPECT_EQ(f.at(31, 91).ch, U'x');
    EXPECT_EQ(f.at(31, 93).ch, U'1') << "one text, one label";
}

}  // namespace
}  // namespace koru

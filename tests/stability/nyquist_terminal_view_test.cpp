// The Nyquist plot as a text terminal shows it without an image protocol:
// braille dots over the whole terminal, the picture's shape kept, centred,
// labels opaque, the dotted grid dim.
#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/terminal_frame.h"
#include "plot_fixture.h"
#include "stability/nyquist_menu.h"
#include "support/golden_text.h"

namespace koru {
namespace {

using test::kCga;
using test::PlotFixture;

// A frame as text: its characters row by row, then its colours (foreground
// and background as hexadecimal digits) row by row.
std::string frameText(const TerminalFrame& f) {
    std::string out;
    for (int r = 1; r <= f.rows; ++r) {
        for (int c = 1; c <= f.columns; ++c) appendUtf8(out, f.at(r, c).ch);
        out += '\n';
    }
    const char* hex = "0123456789abcdef";
    for (int r = 1; r <= f.rows; ++r) {
        for (int c = 1; c <= f.columns; ++c) out += hex[f.at(r, c).fg & 15], out += hex[f.at(r, c).bg & 15];
        out += '\n';
    }
    return out;
}

bool isBraille(char32_t ch) { return ch >= 0x2800 && ch <= 0x28FF; }

// The plot of a Butterworth low-pass with the dot grid on.
struct GridPlot : PlotFixture {
    GridPlot() : PlotFixture("Down Down Down Enter", kCga, {1}, {1, 2, 2, 1}) {
        draw();
        EXPECT_THROW(nyquistMenu(*pc, state), ScriptEnded);
    }
};

TEST(NyquistTerminalView, FillsTheTerminalWithItsShapeKept) {
    GridPlot plot;
    struct Size {
        int rows, columns;
        int top, left, gridRows, gridColumns;  // where the picture lands
        const char* golden;
    } sizes[] = {
        {25, 80, 1, 1, 25, 80, "terminal/nyquist_cga_80x25"},
        {50, 160, 1, 1, 50, 160, "terminal/nyquist_cga_160x50"},
        {60, 200, 1, 5, 60, 192, "terminal/nyquist_cga_200x60"},
    };
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.golden);
        const TerminalFrame f = composeTerminalFrame(plot.display(), s.rows, s.columns);
        ASSERT_EQ(f.rows, s.rows);
        ASSERT_EQ(f.columns, s.columns);
        test::expectMatchesGoldenText(frameText(f), s.golden);
        // Nothing outside the picture's area.
        for (int r = 1; r <= f.rows; ++r)
            for (int c = 1; c <= f.columns; ++c) {
                if (c >= s.left && c < s.left + s.gridColumns && r >= s.top && r < s.top + s.gridRows) continue;
                ASSERT_EQ(f.at(r, c), (TerminalCell{U' ', kGraphicsDotColor, kGraphicsBackground})) << r << "," << c;
            }
        // The title's first character stands at the first terminal cell of
        // its PC cell, column 53 of row 1.
        const int titleColumn = s.left + int(52 * double(s.gridColumns) / 80);
        EXPECT_EQ(f.at(s.top, titleColumn + 2).ch, U'*');
    }
}

TEST(NyquistTerminalView, LabelsHideTheDotsUnderThem) {
    GridPlot plot;
    // Every row of text of the right panel reads as plain text: no braille
    // between the characters of a label, whatever the terminal's size.
    for (auto [rows, columns] : {std::pair{25, 80}, std::pair{50, 160}}) {
        const TerminalFrame f = composeTerminalFrame(plot.display(), rows, columns);
        const double scale = columns / 80.0;
        for (int r = 1; r <= 25; ++r) {
            const std::string pcRow = plot.display().rowText(r);
            const size_t first = pcRow.find_first_not_of(' ', 51), last = pcRow.find_last_not_of(' ');
            if (first == std::string::npos || last < 51) continue;
            const int tr = 1 + int((r - 1) * scale), tc = 1 + int(double(first) * scale);
            for (size_t k = 0; k <= last - first; ++k)
                EXPECT_FALSE(isBraille(f.at(tr, tc + int(k)).ch)) << "row " << r << " at " << k << " in " << columns;
        }
    }
}

TEST(NyquistTerminalView, DottedGridIsFainterThanTheCurve) {
    GridPlot plot;
    const TerminalFrame f = composeTerminalFrame(plot.display());
    int faint = 0, bright = 0;
    for (int r = 3; r <= 23; ++r)
        for (int c = 2; c <= 49; ++c) {
            const TerminalCell& cell = f.at(r, c);
            if (!isBraille(cell.ch)) continue;
            (cell.fg == kGraphicsFaintDotColor ? faint : bright) += 1;
        }
    EXPECT_GT(faint, 50) << "the grid's dots";
    EXPECT_GT(bright, 20) << "the curve and the axes";
}

TEST(TerminalView, TextScreenIsCentredAndAFieldCursorShowsOnAPlot) {
    Display text;
    text.locate(1, 1);
    text.print("A");
    text.locate(25, 80);
    text.showCursor(true);
    TerminalFrame f = composeTerminalFrame(text, 31, 100);
    EXPECT_EQ(f.at(4, 11).ch, U'A');
    EXPECT_EQ(f.cursorRow, 28);
    EXPECT_EQ(f.cursorColumn, 90);

    Display plot;
    plot.setMode(2);
    plot.locate(5, 73);
    plot.showCursor(true);
    EXPECT_FALSE(composeTerminalFrame(plot).cursorVisible) << "no cursor of its own in a graphics mode";
    plot.setCursorShape(0, 12);  // the field editor's block cursor
    f = composeTerminalFrame(plot, 50, 160);
    EXPECT_TRUE(f.cursorVisible);
    EXPECT_TRUE(f.cursorBlock);
    EXPECT_EQ(f.cursorRow, 9);
    EXPECT_EQ(f.cursorColumn, 145);
}

}  // namespace
}  // namespace koru

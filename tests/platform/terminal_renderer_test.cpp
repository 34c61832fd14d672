#include "platform/terminal_renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/terminal_frame.h"
#include "virtual_terminal.h"

namespace koru {
namespace {

using test::sgrColorOf;
using test::VirtualTerminal;

// Checks that the virtual terminal shows the frame: every cell with its
// colours, the cursor, nothing scrolled, no sequence it did not know.
::testing::AssertionResult shows(const VirtualTerminal& vt, const TerminalFrame& f) {
    if (vt.unknown) return ::testing::AssertionFailure() << vt.unknown << " unknown sequences";
    if (vt.scrolled) return ::testing::AssertionFailure() << "the screen scrolled";
    for (int r = 1; r <= f.rows; ++r)
        for (int c = 1; c <= f.columns; ++c) {
            const TerminalCell& want = f.at(r, c);
            const test::VtCell& got = vt.at(r, c);
            if (got.ch != want.ch || got.fg != sgrColorOf(want.fg) || got.bg != sgrColorOf(want.bg))
                return ::testing::AssertionFailure()
                       << "cell " << r << "," << c << ": got U+" << std::hex << unsigned(got.ch) << std::dec
                       << " " << got.fg << "/" << got.bg << ", want U+" << std::hex << unsigned(want.ch)
                       << std::dec << " " << sgrColorOf(want.fg) << "/" << sgrColorOf(want.bg);
        }
    // Rows below a smaller frame hold nothing of an earlier, larger one.
    for (int r = f.rows + 1; r <= vt.rows(); ++r)
        for (int c = 1; c <= vt.columns(); ++c)
            if (vt.at(r, c).ch != U' ') return ::testing::AssertionFailure() << "left-over text on row " << r;
    if (vt.cursorVisible() != f.cursorVisible) return ::testing::AssertionFailure() << "cursor visibility";
    if (f.cursorVisible) {
        if (vt.cursorRow() != f.cursorRow || vt.cursorColumn() != f.cursorColumn)
            return ::testing::AssertionFailure() << "cursor at " << vt.cursorRow() << "," << vt.cursorColumn()
                                                 << ", want " << f.cursorRow << "," << f.cursorColumn;
        if (vt.cursorShape() != (f.cursorBlock ? 2 : 0)) return ::testing::AssertionFailure() << "cursor shape";
    }
    return ::testing::AssertionSuccess();
}

TerminalFrame textFrame(int rows = 25) {
    TerminalFrame f(rows, 80);
    for (TerminalCell& c : f.cells) c = {U' ', 7, 8};
    f.cursorVisible = true;
    return f;
}

const char32_t kGlyphs[] = {U'A', U'z', U'0', U'│', U'┐', U'└', U'─', U'┘', U'┌', U'°', U'↑', U'█', U'⣿', U'⠁', U' '};

TerminalCell randomCell(std::mt19937& rng) {
    return {kGlyphs[rng() % std::size(kGlyphs)], uint8_t(rng() % 16), uint8_t(rng() % 16)};
}

// One step of a frame sequence: the kinds of change a program's screens
// make (a few cells, a whole row, a recoloured bar, the cursor).
void mutate(TerminalFrame& f, std::mt19937& rng) {
    switch (rng() % 6) {
    case 0:  // scattered cells
        for (int k = int(rng() % 12); k >= 0; --k)
            f.at(1 + rng() % f.rows, 1 + rng() % f.columns) = randomCell(rng);
        break;
    case 1: {  // a row of text
        int r = 1 + rng() % f.rows;
        TerminalCell cell = randomCell(rng);
        for (int c = 1; c <= f.columns; ++c) {
            cell.ch = kGlyphs[rng() % std::size(kGlyphs)];
            f.at(r, c) = cell;
        }
        break;
    }
    case 2: {  // a highlight bar moves: colours only
        int r = 1 + rng() % f.rows, c0 = 1 + rng() % 40, c1 = c0 + rng() % 40;
        uint8_t fg = rng() % 16, bg = rng() % 16;
        for (int c = c0; c <= c1; ++c) f.at(r, c).fg = fg, f.at(r, c).bg = bg;
        break;
    }
    case 3:  // the cursor
        f.cursorRow = 1 + rng() % f.rows;
        f.cursorColumn = 1 + rng() % f.columns;
        f.cursorVisible = rng() % 3 != 0;
        f.cursorBlock = rng() % 2;
        break;
    case 4:  // the last cells of the screen and of rows
        f.at(f.rows, f.columns) = randomCell(rng);
        f.at(1 + rng() % f.rows, f.columns) = randomCell(rng);
        f.at(f.rows, f.columns - 1) = randomCell(rng);
        break;
    default:  // nothing changes
        break;
    }
}

// Replays the incremental output of a sequence of frames into one virtual
// terminal and a full redraw of each frame into a fresh one: both must show
// the frame, after every step.
TEST(TerminalRenderer, IncrementalOutputMatchesFullRedraw) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        std::mt19937 rng(seed);
        TerminalRenderer renderer;
        VirtualTerminal vt(25, 80);
        TerminalFrame f = textFrame();
        for (int step = 0; step < 200; ++step) {
            TerminalFrame before = f;
            mutate(f, rng);
            std::string bytes = renderer.render(f);
            if (step > 0 && f == before) {
                EXPECT_EQ(bytes, "") << "seed " << seed << " step " << step;
            }
            vt.feed(bytes);
            ASSERT_TRUE(shows(vt, f)) << "incremental, seed " << seed << " step " << step;

            TerminalRenderer fresh;
            VirtualTerminal full(25, 80);
            full.feed(fresh.render(f));
            ASSERT_TRUE(shows(full, f)) << "full redraw, seed " << seed << " step " << step;
        }
    }
}

// Told which rows changed, the renderer compares only those and sends the
// very bytes it sends when it compares everything.
TEST(TerminalRenderer, MarkedRowsGiveTheSameBytes) {
    for (unsigned seed : {11u, 12u, 13u}) {
        std::mt19937 rng(seed);
        TerminalRenderer marked, compared;
        TerminalFrame f = textFrame();
        for (int step = 0; step < 300; ++step) {
            const TerminalFrame before = f;
            mutate(f, rng);
            std::vector<bool> rows(size_t(f.rows) + 1, false);
            for (int r = 1; r <= f.rows; ++r)
                for (int c = 1; c <= f.columns; ++c) rows[size_t(r)] = rows[size_t(r)] || !(f.at(r, c) == before.at(r, c));
            if (step % 50 == 7) {  // the terminal's content lost: both redraw everything
                marked.invalidate();
                compared.invalidate();
            }
            ASSERT_EQ(marked.render(f, &rows), compared.render(f)) << "seed " << seed << " step " << step;
        }
    }
}

TEST(TerminalRenderer, ChangeOfSizeRedrawsEverything) {
    // Text mode, then a 30-row graphics mode, then back: the terminal is
    // big enough for both.
    std::mt19937 rng(7);
    TerminalRenderer renderer;
    VirtualTerminal vt(30, 80);
    for (int rows : {25, 30, 25, 30}) {
        TerminalFrame f = textFrame(rows);
        for (int k = 0; k < 5; ++k) mutate(f, rng);
        vt.feed(renderer.render(f));
        ASSERT_TRUE(shows(vt, f)) << rows << " rows";
    }
}

TEST(TerminalRenderer, SendsOnlyWhatChanged) {
    TerminalRenderer renderer;
    VirtualTerminal vt(25, 80);
    TerminalFrame f = textFrame();
    f.cursorVisible = false;
    vt.feed(renderer.render(f));

    f.at(10, 40).ch = U'X';
    std::string one = renderer.render(f);
    EXPECT_EQ(one, "\x1b[10;40HX") << "one cell: a move and the character";

    f.at(10, 41).ch = U'Y';
    f.at(10, 43).ch = U'Z';
    std::string near = renderer.render(f);
    EXPECT_EQ(near.find("\x1b[10;43H"), std::string::npos) << "a short gap is written over, not jumped";
    vt.feed(one + near);
    EXPECT_TRUE(shows(vt, f));

    f.at(3, 3).fg = 15;  // colour only
    std::string colour = renderer.render(f);
    EXPECT_EQ(colour, "\x1b[3;3H\x1b[97m ");
    EXPECT_EQ(renderer.render(f), "");
}

TEST(TerminalRenderer, ColoursUseTheSixteenSgrColours) {
    TerminalRenderer renderer;
    TerminalFrame f(1, 80);
    for (int c = 1; c <= 16; ++c) f.at(1, c) = {U'#', uint8_t(c - 1), uint8_t(16 - c)};
    std::string out = renderer.render(f);
    // Blue (1) on yellow (14), bright white (15) on black (0), dark grey (8)
    // on light grey (7).
    EXPECT_NE(out.find("\x1b[34;103m#"), std::string::npos);
    EXPECT_NE(out.find("\x1b[97;40m#"), std::string::npos);
    EXPECT_NE(out.find("\x1b[90;47m#"), std::string::npos);
}

TEST(TerminalRenderer, RedrawRestoresAnOverwrittenTerminal) {
    TerminalRenderer renderer;
    VirtualTerminal vt(25, 80);
    TerminalFrame f = textFrame();
    f.at(25, 80).ch = U'┘';
    f.cursorRow = 12, f.cursorColumn = 34, f.cursorBlock = true;
    vt.feed(renderer.render(f));
    // Something else wrote over the screen (a child program, a message).
    vt.feed("\x1b[0m\x1b[2J\x1b[5;5Hterminal is 40 x 10\x1b[?25h\x1b[0 q");
    vt.feed(renderer.redraw());
    EXPECT_TRUE(shows(vt, f));
    EXPECT_EQ(TerminalRenderer().redraw(), "");
}

}  // namespace
}  // namespace koru

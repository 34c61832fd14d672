// What a text terminal shows for the PC's display: a grid of Unicode
// characters with 16-colour foreground and background, and the cursor. The
// grid is the terminal's; the PC's screen is centred in it.
//
// Text mode: the cells as they are, code page 437 shown as Unicode.
// Graphics modes: the picture enlarged to the whole terminal with its shape
// kept (its text grid scaled by the same factor in both directions, so a
// 160 x 50 terminal shows twice the dots of 80 x 25 each way). Each
// terminal cell shows its share of the pixels as one braille character of
// 2 x 4 dots, a dot raised when a pixel of its block is lit (colour not 0);
// the dots of a dotted grid (lone pixels) are dim. The graphics text layer
// is shown as real characters over the picture: a label (words at most two
// blanks apart, the blanks written by the text itself, not cells between
// two texts placed apart) starts at the terminal cell of its first
// character and hides the dots of its area, blanks between its words
// included. Where a band was written back
// inverted, reverse video shows it: a text cell whose pixels are mostly the
// opposite of its glyph, and a blank cell whose pixels are mostly lit (its
// dots then mark the unlit pixels), so highlighted text in a plot panel
// stays readable. A cursor shown in a graphics mode (a field edited on a
// plot) is a block at its cell's first terminal cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace koru {

class Display;
struct Cell;

struct TerminalCell {
    char32_t ch = U' ';
    uint8_t fg = 7;  // PC palette 0..15
    uint8_t bg = 0;
    bool operator==(const TerminalCell&) const = default;
};

struct TerminalFrame {
    int rows = 0;
    int columns = 0;
    std::vector<TerminalCell> cells;  // row by row
    int cursorRow = 1;                // from 1
    int cursorColumn = 1;
    bool cursorVisible = false;
    bool cursorBlock = false;  // a full block rather than the terminal's usual cursor

    TerminalFrame() = default;
    TerminalFrame(int rowCount, int columnCount)
        : rows(rowCount), columns(columnCount), cells(std::size_t(rowCount) * columnCount) {}
    TerminalCell& at(int row, int column) { return cells[std::size_t(row - 1) * columns + (column - 1)]; }
    const TerminalCell& at(int row, int column) const {
        return cells[std::size_t(row - 1) * columns + (column - 1)];
    }
    bool operator==(const TerminalFrame&) const = default;
};

// Colours of the graphics picture in the terminal: dots in light grey and
// text in white on black; reverse video is black on light grey.
inline constexpr uint8_t kGraphicsDotColor = 7;
inline constexpr uint8_t kGraphicsFaintDotColor = 8;
inline constexpr uint8_t kGraphicsTextColor = 15;
inline constexpr uint8_t kGraphicsBackground = 0;

// The braille character for a 2 x 4 dot pattern: bit (row * 2 + column) of
// dots is set for a raised dot (row 0..3 from the top, column 0..1).
char32_t brailleFor(unsigned dots);

// The frame of the display's own size, and of a terminal of the given size
// (at least the display's).
TerminalFrame composeTerminalFrame(const Display& display);
TerminalFrame composeTerminalFrame(const Display& display, int terminalRows, int terminalColumns);

// Brings `frame`, composed from `display` in a text mode for a terminal of
// this size, up to date at the cost of the rows that changed: `shown` holds
// the display cells the frame shows (display.cells() when it was composed)
// and is updated with them; changedRows[r] (frame rows 1 ... rows) marks
// the rows composed again, the others are as they were. False, with
// nothing done, when the frame cannot be brought up to date so (a graphics
// mode, another size): compose it whole.
bool updateTextFrame(const Display& display, int terminalRows, int terminalColumns, TerminalFrame& frame,
                     std::vector<Cell>& shown, std::vector<bool>& changedRows);

}  // namespace koru

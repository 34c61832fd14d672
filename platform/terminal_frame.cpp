#include "platform/terminal_frame.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/display.h"
#include "platform/font.h"

namespace koru {

char32_t brailleFor(unsigned dots) {
    // Unicode numbers the dots down the left column (1, 2, 3), down the
    // right column (4, 5, 6), then the bottom row (7, 8).
    static const unsigned bit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    unsigned code = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            if (dots & (1u << (r * 2 + c))) code |= bit[r][c];
    return char32_t(0x2800 + code);
}

namespace {

bool blankGlyph(uint8_t ch) { return ch == ' ' || ch == 0 || ch == 255; }

void composeText(const Display& display, TerminalFrame& frame) {
    for (int r = 1; r <= frame.rows; ++r)
        for (int c = 1; c <= frame.columns; ++c) {
            Cell cell = display.cellAt(r, c);
            frame.at(r, c) = {cp437ToUnicode(cell.ch), uint8_t(cell.fg & 15), uint8_t(cell.bg & 15)};
        }
    frame.cursorVisible = display.cursorVisible();
    frame.cursorRow = std::clamp(display.cursorRow(), 1, frame.rows);
    frame.cursorColumn = std::clamp(display.cursorColumn(), 1, frame.columns);
    // The PC's usual cursor is a line or two at the bottom of the cell; a
    // cursor that starts in the upper half is a block.
    frame.cursorBlock = display.cursorStart() * 2 <= display.cursorStop();
}

bool glyphInverted(const Display& display, const Font* font, int row, int column, uint8_t ch) {
    const VideoMode& m = display.mode();
    const int x0 = (column - 1) * m.cell_w_px, y0 = (row - 1) * m.cell_h_px;
    int agree = 0, differ = 0;
    for (int y = 0; y < m.cell_h_px && y0 + y < m.height_px; ++y)
        for (int x = 0; x < m.cell_w_px && x0 + x < m.width_px; ++x) {
            const bool glyphOn = x < m.glyph_w_px && font->pixel(ch, x, y);
            const bool lit = display.screenPixel(x0 + x, y0 + y) != 0;
            (glyphOn == lit ? agree : differ) += 1;
        }
    return differ > agree;
}

void composeGraphics(const Display& display, TerminalFrame& frame) {
    const VideoMode& m = display.mode();
    const std::vector<uint8_t>& px = display.pixels();
    const int w = m.width_px, h = m.height_px;
    const Font* font = systemFont(m.cell_h_px);
    for (int r = 1; r <= frame.rows; ++r) {
        const int y0 = (r - 1) * m.cell_h_px;
        for (int c = 1; c <= frame.columns; ++c) {
            const int x0 = (c - 1) * m.cell_w_px;
            // Split the cell's area into 2 x 4 blocks, one per dot.
            unsigned dots = 0;
            int lit = 0, total = 0;
            for (int dr = 0; dr < 4; ++dr) {
                const int ya = std::min(h, y0 + dr * m.cell_h_px / 4);
                const int yb = std::min(h, y0 + (dr + 1) * m.cell_h_px / 4);
                for (int dc = 0; dc < 2; ++dc) {
                    const int xa = std::min(w, x0 + dc * m.cell_w_px / 2);
                    const int xb = std::min(w, x0 + (dc + 1) * m.cell_w_px / 2);
                    int blockLit = 0;
                    for (int y = ya; y < yb; ++y)
                        for (int x = xa; x < xb; ++x)
                            blockLit += px[size_t(y) * w + x] != 0;
                    if (blockLit) dots |= 1u << (dr * 2 + dc);
                    lit += blockLit;
                    total += (yb - ya) * (xb - xa);
                }
            }
            const uint8_t ch = display.charAt(r, c);
            TerminalCell& out = frame.at(r, c);
            if (!blankGlyph(ch)) {
                // Text is inverted when its pixels are mostly the opposite
                // of its glyph (a dense glyph such as M lights more than
                // half of its cell even when not inverted).
                const bool inverted = font ? glyphInverted(display, font, r, c, ch) : lit * 2 > total;
                out.ch = cp437ToUnicode(ch);
                out.fg = inverted ? kGraphicsBackground : kGraphicsTextColor;
                out.bg = inverted ? kGraphicsDotColor : kGraphicsBackground;
            } else {
                const bool inverted = total > 0 && lit * 2 > total;
                // Reverse video shows the unlit pixels as dots on the lit
                // colour. Every dot set (or none) is a plain blank.
                if (inverted) dots = ~dots & 0xFF;
                out.ch = dots ? brailleFor(dots) : U' ';
                out.fg = inverted ? kGraphicsBackground : kGraphicsDotColor;
                out.bg = inverted ? kGraphicsDotColor : kGraphicsBackground;
            }
        }
    }
    frame.cursorVisible = false;
    frame.cursorRow = 1;
    frame.cursorColumn = 1;
    frame.cursorBlock = false;
}

}  // namespace

TerminalFrame composeTerminalFrame(const Display& display) {
    TerminalFrame frame(display.rows(), display.columns());
    if (display.graphics())
        composeGraphics(display, frame);
    else
        composeText(display, frame);
    return frame;
}

}  // namespace koru

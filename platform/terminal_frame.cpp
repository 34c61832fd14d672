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

// The picture's place in the terminal: its text grid enlarged by `scale`
// (the same in both directions, so the shape stays) and centred.
struct Placement {
    double scale = 1;
    int rows = 0, columns = 0;       // terminal cells the picture covers
    int top = 1, left = 1;           // its first terminal cell
    // The terminal cells of the PC's cell (row, column): rows [r0, r1),
    // columns [c0, c1).
    int rowStart(int row) const { return top + int((row - 1) * scale); }
    int columnStart(int column) const { return left + int((column - 1) * scale); }
};

Placement placeGrid(int pcRows, int pcColumns, int terminalRows, int terminalColumns) {
    Placement p;
    p.scale = std::max(1.0, std::min(double(terminalColumns) / pcColumns, double(terminalRows) / pcRows));
    p.columns = std::max(pcColumns, std::min(terminalColumns, int(pcColumns * p.scale)));
    p.rows = std::max(pcRows, std::min(terminalRows, int(pcRows * p.scale)));
    p.top = 1 + std::max(0, (terminalRows - p.rows) / 2);
    p.left = 1 + std::max(0, (terminalColumns - p.columns) / 2);
    return p;
}

// Whether the blanks between two characters of a row belong to one label:
// both characters were written from one placement of the cursor, or every
// blank between them was written by one of the two (a readout placed right
// after its caption's blank). Blanks that no text wrote keep texts placed
// apart as two labels, however close they come: a plot label and a panel
// line one column to its right are each drawn from their own cell.
bool sameLabel(const Display& display, int row, int left, int right) {
    const uint32_t a = display.placementAt(row, left), b = display.placementAt(row, right);
    if (a == b) return true;
    for (int c = left + 1; c < right; ++c) {
        const uint32_t p = display.placementAt(row, c);
        if (p == 0 || (p != a && p != b)) return false;
    }
    return true;
}

// A text cell of the graphics text layer that hides the picture under it:
// a character, or a blank inside a label (at most two blanks between
// characters of one label), so that "x 1KHz" does not show the curve
// through its blank.
std::vector<bool> opaqueTextCells(const Display& display) {
    const int rows = display.rows(), columns = display.columns();
    std::vector<bool> opaque(size_t(rows) * size_t(columns), false);
    for (int r = 1; r <= rows; ++r) {
        int lastText = -100;
        for (int c = 1; c <= columns; ++c) {
            if (blankGlyph(display.charAt(r, c))) continue;
            if (c - lastText <= 3 && sameLabel(display, r, lastText, c))
                for (int b = lastText + 1; b < c; ++b) opaque[size_t(r - 1) * size_t(columns) + size_t(b - 1)] = true;
            opaque[size_t(r - 1) * size_t(columns) + size_t(c - 1)] = true;
            lastText = c;
        }
    }
    return opaque;
}

void composeGraphics(const Display& display, TerminalFrame& frame) {
    const VideoMode& m = display.mode();
    const std::vector<uint8_t>& px = display.pixels();
    const int w = m.width_px, h = m.height_px;
    const Font* font = systemFont(m.cell_h_px);
    const Placement place = placeGrid(display.rows(), display.columns(), frame.rows, frame.columns);
    for (TerminalCell& c : frame.cells) c = {U' ', kGraphicsDotColor, kGraphicsBackground};

    // The dots: the picture's pixels over 2 x 4 dots a terminal cell. A dot
    // is raised when a pixel of its block is lit; a block smaller than a
    // pixel shows the pixel at its centre. A cell whose raised dots each
    // stand for a lone pixel of a larger block (the dots of a dotted grid)
    // is drawn dim, so that the grid stays fainter than the curves.
    const int dotColumns = 2 * place.columns, dotRows = 4 * place.rows;
    auto span = [](int i, int count, int size) {
        int a = int(int64_t(i) * size / count), b = int(int64_t(i + 1) * size / count);
        if (b <= a) {
            a = std::min(size - 1, int((int64_t(2 * i + 1) * size) / (2 * count)));
            b = a + 1;
        }
        return std::pair{a, b};
    };
    for (int tr = 0; tr < place.rows; ++tr)
        for (int tc = 0; tc < place.columns; ++tc) {
            unsigned dots = 0;
            int lit = 0, total = 0;
            bool sparse = true;
            for (int dr = 0; dr < 4; ++dr) {
                const auto [ya, yb] = span(4 * tr + dr, dotRows, h);
                for (int dc = 0; dc < 2; ++dc) {
                    const auto [xa, xb] = span(2 * tc + dc, dotColumns, w);
                    int blockLit = 0;
                    for (int y = ya; y < yb; ++y)
                        for (int x = xa; x < xb; ++x) blockLit += px[size_t(y) * w + x] != 0;
                    const int area = (yb - ya) * (xb - xa);
                    if (blockLit) {
                        dots |= 1u << (dr * 2 + dc);
                        if (blockLit > 1 || area < 4) sparse = false;
                    }
                    lit += blockLit;
                    total += area;
                }
            }
            const bool inverted = total > 0 && lit * 2 > total;
            // Reverse video shows the unlit pixels as dots on the lit
            // colour. Every dot set (or none) is a plain blank.
            if (inverted) dots = ~dots & 0xFF;
            TerminalCell& out = frame.at(place.top + tr, place.left + tc);
            out.ch = dots ? brailleFor(dots) : U' ';
            out.fg = inverted ? kGraphicsBackground : (sparse ? kGraphicsFaintDotColor : kGraphicsDotColor);
            out.bg = inverted ? kGraphicsDotColor : kGraphicsBackground;
        }

    // The text layer over the dots: each label of a row starts at the
    // terminal cell of its first character and hides the picture over the
    // cells of its characters' area.
    const std::vector<bool> opaque = opaqueTextCells(display);
    for (int r = 1; r <= display.rows(); ++r) {
        const int r0 = place.rowStart(r), r1 = std::max(r0 + 1, place.rowStart(r + 1));
        int runStart = 0;
        for (int c = 1; c <= display.columns(); ++c) {
            if (!opaque[size_t(r - 1) * size_t(display.columns()) + size_t(c - 1)]) {
                runStart = 0;
                continue;
            }
            if (runStart == 0) runStart = c;
            const uint8_t ch = display.charAt(r, c);
            const int x0 = (c - 1) * m.cell_w_px, y0 = (r - 1) * m.cell_h_px;
            bool inverted;
            if (!blankGlyph(ch) && font) {
                // Text is inverted when its pixels are mostly the opposite
                // of its glyph (a dense glyph such as M lights more than
                // half of its cell even when not inverted).
                inverted = glyphInverted(display, font, r, c, ch);
            } else {
                int lit = 0, total = 0;
                for (int y = y0; y < std::min(h, y0 + m.cell_h_px); ++y)
                    for (int x = x0; x < std::min(w, x0 + m.cell_w_px); ++x) lit += px[size_t(y) * w + x] != 0, ++total;
                inverted = lit * 2 > total;
            }
            const uint8_t fg = inverted ? kGraphicsBackground : kGraphicsTextColor;
            const uint8_t bg = inverted ? kGraphicsDotColor : kGraphicsBackground;
            const int c0 = place.columnStart(c), c1 = std::max(c0 + 1, place.columnStart(c + 1));
            for (int tr = r0; tr < r1 && tr <= frame.rows; ++tr)
                for (int tc = c0; tc < c1 && tc <= frame.columns; ++tc) frame.at(tr, tc) = {U' ', fg, bg};
            const int at = place.columnStart(runStart) + (c - runStart);
            if (at <= frame.columns) frame.at(r0, at) = {blankGlyph(ch) ? U' ' : cp437ToUnicode(ch), fg, bg};
        }
    }
    // The PC shows no cursor in a graphics mode, but a field edited on a
    // plot asks for a block cursor: it stands on the first terminal cell of
    // its PC cell.
    frame.cursorVisible = display.cursorVisible() && display.cursorStart() * 2 <= display.cursorStop();
    frame.cursorRow = std::min(frame.rows, place.rowStart(std::clamp(display.cursorRow(), 1, display.rows())));
    frame.cursorColumn =
        std::min(frame.columns, place.columnStart(std::clamp(display.cursorColumn(), 1, display.columns())));
    frame.cursorBlock = true;
}

TerminalCell terminalCellOf(const Cell& cell) {
    return {cp437ToUnicode(cell.ch), uint8_t(cell.fg & 15), uint8_t(cell.bg & 15)};
}

// Row r of the PC's text screen into the frame, its first cell at (top +
// r - 1, left).
void composeTextRow(const Display& display, TerminalFrame& frame, int top, int left, int r) {
    const Cell* cell = display.cells().data() + size_t(r - 1) * size_t(display.columns());
    TerminalCell* out = &frame.at(top + r - 1, left);
    for (int c = 0; c < display.columns(); ++c) out[c] = terminalCellOf(cell[c]);
}

void composeTextCursor(const Display& display, TerminalFrame& frame, int top, int left) {
    frame.cursorVisible = display.cursorVisible();
    frame.cursorRow = top - 1 + std::clamp(display.cursorRow(), 1, display.rows());
    frame.cursorColumn = left - 1 + std::clamp(display.cursorColumn(), 1, display.columns());
    // The PC's usual cursor is a line or two at the bottom of the cell; a
    // cursor that starts in the upper half is a block.
    frame.cursorBlock = display.cursorStart() * 2 <= display.cursorStop();
}

void composeText(const Display& display, TerminalFrame& frame, int top, int left) {
    for (int r = 1; r <= display.rows(); ++r) composeTextRow(display, frame, top, left, r);
    composeTextCursor(display, frame, top, left);
}

int textTop(const Display& display, const TerminalFrame& frame) { return 1 + (frame.rows - display.rows()) / 2; }
int textLeft(const Display& display, const TerminalFrame& frame) {
    return 1 + (frame.columns - display.columns()) / 2;
}

}  // namespace

TerminalFrame composeTerminalFrame(const Display& display) {
    return composeTerminalFrame(display, display.rows(), display.columns());
}

TerminalFrame composeTerminalFrame(const Display& display, int terminalRows, int terminalColumns) {
    TerminalFrame frame(std::max(terminalRows, display.rows()), std::max(terminalColumns, display.columns()));
    if (display.graphics()) {
        composeGraphics(display, frame);
    } else {
        for (TerminalCell& c : frame.cells) c = {U' ', 7, 0};
        composeText(display, frame, textTop(display, frame), textLeft(display, frame));
    }
    return frame;
}

bool updateTextFrame(const Display& display, int terminalRows, int terminalColumns, TerminalFrame& frame,
                     std::vector<Cell>& shown, std::vector<bool>& changedRows) {
    if (display.graphics() || shown.size() != display.cells().size() ||
        frame.rows != std::max(terminalRows, display.rows()) ||
        frame.columns != std::max(terminalColumns, display.columns()))
        return false;
    const int top = textTop(display, frame), left = textLeft(display, frame);
    const size_t width = size_t(display.columns());
    changedRows.assign(size_t(frame.rows) + 1, false);
    for (int r = 1; r <= display.rows(); ++r) {
        const Cell* now = display.cells().data() + size_t(r - 1) * width;
        Cell* before = shown.data() + size_t(r - 1) * width;
        if (std::equal(now, now + width, before)) continue;
        TerminalCell* out = &frame.at(top + r - 1, left);
        for (size_t c = 0; c < width; ++c)
            if (!(now[c] == before[c])) {
                before[c] = now[c];
                out[c] = terminalCellOf(now[c]);
            }
        changedRows[size_t(top + r - 1)] = true;
    }
    composeTextCursor(display, frame, top, left);
    return true;
}

}  // namespace koru

/*
 * Compares a new frame with the last one cell by cell and returns the bytes that bring the
 * terminal up to date. render() walks the rows and calls putCell(), setColors() and moveTo(),
 * which append to one string and record in the members what those bytes leave the terminal in.
 * Each compares with that record first, so a colour or position already in force costs nothing.
 * The record is updated as the string is built, so the caller has to send every returned string
 * whole and in order, or call invalidate().
 */
#include "platform/terminal_renderer.h"

#include "platform/cp437.h"

#include <algorithm>

namespace koru {

namespace {

// PC palette order (blue, green, cyan, red, ...) to the SGR colour order
// (red, green, yellow, blue, ...).
constexpr int kSgrOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A changed cell this close behind the cursor is reached by writing the
// cells in between again rather than by a cursor move (a CUP is 6..8 bytes).
constexpr int kMaxBridge = 4;

// Digits come out lowest first and are appended in reverse: 120 is stored as 0, 2, 1. n must not
// be negative; 0 still gives one digit.
void appendNumber(std::string& out, int n) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0 && count < 12);
    while (count > 0) out += digits[--count];
}

}  // namespace

// No real colour, position or cursor state equals -1, so each is sent again when next needed.
// last_ stays, because redraw() draws from it.
void TerminalRenderer::invalidate() {
    valid_ = false;
    fg_ = bg_ = -1;
    row_ = column_ = -1;
    cursorVisible_ = cursorBlock_ = -1;
}

std::string TerminalRenderer::redraw() {
    if (!last_) return {};
    // A copy, since render() overwrites last_ while its argument must stay intact.
    TerminalFrame frame = *last_;
    invalidate();
    return render(frame);
}

void TerminalRenderer::moveTo(std::string& out, int row, int column) {
    if (row == row_ && column == column_) return;
    if (row == 1 && column == 1) {
        out += "\x1b[H";
    } else {
        out += "\x1b[";
        appendNumber(out, row);
        out += ';';
        appendNumber(out, column);
        out += 'H';
    }
    row_ = row;
    column_ = column;
}

void TerminalRenderer::setColors(std::string& out, uint8_t fg, uint8_t bg) {
    if (fg == fg_ && bg == bg_) return;
    std::string params;
    // Only the half that differs is sent. Bright blue (9) on blue (1) gives 90 + 4 and 40 + 4, so
    // "94;44".
    if (fg != fg_) params = std::to_string(fg < 8 ? 30 + kSgrOrder[fg] : 90 + kSgrOrder[fg & 7]);
    if (bg != bg_) {
        if (!params.empty()) params += ';';
        params += std::to_string(bg < 8 ? 40 + kSgrOrder[bg] : 100 + kSgrOrder[bg & 7]);
    }
    out += "\x1b[" + params + "m";
    fg_ = fg;
    bg_ = bg;
}

void TerminalRenderer::putCell(std::string& out, const TerminalFrame& frame, int row, int column) {
    const TerminalCell& cell = frame.at(row, column);
    if ((cell.fg & 15) != fg_ || (cell.bg & 15) != bg_) setColors(out, cell.fg & 15, cell.bg & 15);
    const char32_t ch = cell.ch;
    if (ch >= 0x20 && ch < 0x7F)
        out.push_back(char(ch));
    else if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0))
        out.push_back(' ');  // a control character would move the cursor instead of showing
    else
        appendUtf8(out, ch);
    if (column >= frame.columns)
        row_ = column_ = -1;  // pending wrap: position unknown until the next CUP
    else
        ++column_;
}

std::string TerminalRenderer::render(const TerminalFrame& frame, const std::vector<bool>* changedRows) {
    std::string out;
    const bool full = !valid_ || !last_ || last_->rows != frame.rows || last_->columns != frame.columns;
    out.reserve(frame.cells.size() * 2);
    // The colours are reset before the clear because many terminals erase with the current
    // background.
    if (full) {
        out += "\x1b[0m\x1b[2J";
        fg_ = bg_ = -1;
        row_ = column_ = -1;
    }
    // full is tested first: last_ may then be empty or of another size.
    auto changed = [&](int r, int c) { return full || !(last_->at(r, c) == frame.at(r, c)); };

    for (int r = 1; r <= frame.rows; ++r) {
        if (!full && changedRows && !(size_t(r) < changedRows->size() && (*changedRows)[size_t(r)])) continue;
        for (int c = 1; c <= frame.columns; ++c) {
            if (!changed(r, c)) continue;
            if (cursorVisible_ != 0) {  // no cursor flickering over the drawing
                out += "\x1b[?25l";
                cursorVisible_ = 0;
            }
            // With the cursor at column 10 and the change at 13, cells 10 to 12 are rewritten and
            // the move below falls away. A colour change in between would cost more than it saves.
            if (row_ == r && column_ >= 1 && column_ < c && c - column_ <= kMaxBridge) {
                bool sameColors = true;
                for (int k = column_; k < c; ++k) {
                    const TerminalCell& between = frame.at(r, k);
                    sameColors = sameColors && (between.fg & 15) == fg_ && (between.bg & 15) == bg_;
                }
                if (sameColors)
                    for (int k = column_; k < c; ++k) putCell(out, frame, r, k);
            }
            if (row_ != r || column_ != c) moveTo(out, r, c);
            putCell(out, frame, r, c);
        }
    }

    if (frame.cursorVisible) {
        if (cursorBlock_ != int(frame.cursorBlock)) {
            out += frame.cursorBlock ? "\x1b[2 q" : "\x1b[0 q";
            cursorBlock_ = frame.cursorBlock;
        }
        // Comes after the drawing, which has moved the cursor.
        moveTo(out, frame.cursorRow, frame.cursorColumn);
        if (cursorVisible_ != 1) {
            out += "\x1b[?25h";
            cursorVisible_ = 1;
        }
    } else if (cursorVisible_ != 0) {
        out += "\x1b[?25l";
        cursorVisible_ = 0;
    }

    // Sizes match here, as a partial update is never full. A changed row left unmarked keeps its
    // old cells in last_, so the difference is still found once it is marked.
    if (!full && changedRows) {
        // The rows not marked are the last frame's already.
        for (int r = 1; r <= frame.rows; ++r)
            if (size_t(r) < changedRows->size() && (*changedRows)[size_t(r)])
                std::copy_n(&frame.at(r, 1), frame.columns, &last_->at(r, 1));
        last_->cursorRow = frame.cursorRow;
        last_->cursorColumn = frame.cursorColumn;
        last_->cursorVisible = frame.cursorVisible;
        last_->cursorBlock = frame.cursorBlock;
    } else {
        last_ = frame;
    }
    valid_ = true;
    return out;
}

}  // namespace koru

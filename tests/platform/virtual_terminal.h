// A tiny terminal for tests: it understands the subset of sequences the
// terminal renderer emits (CUP, SGR colours and reset, ED 2, ?25 h/l,
// DECSCUSR) and UTF-8 text with the usual pending wrap at the last column,
// and keeps the screen as cells. Anything else it is fed is counted in
// `unknown`, and text that would scroll the screen in `scrolled`.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace koru::test {

// Bytes go in through feed(), which hands escape sequences to escape() and characters to print();
// both change one shared state of cursor, colours and pending wrap, and the result is read back
// cell by cell. That state lasts from one feed() to the next, so incremental output can be
// replayed in pieces. A cell holds the colours in force when it was written, as SGR numbers 0 to
// 15, so PC colours must pass through sgrColorOf() before they are compared.
struct VtCell {
    char32_t ch = U' ';
    int fg = -1;  // -1: the terminal's default colour
    int bg = -1;
    bool operator==(const VtCell&) const = default;
};

class VirtualTerminal {
public:
    VirtualTerminal(int rows, int columns) : rows_(rows), columns_(columns), cells_(size_t(rows) * columns) {}

    // Each call needs whole sequences: nothing is kept of an escape cut off at the end, which
    // counts as unknown.
    void feed(std::string_view bytes) {
        for (size_t i = 0; i < bytes.size();) {
            unsigned char b = bytes[i];
            if (b == 0x1b) {
                i = escape(bytes, i);
            } else if (b < 0x20 || b == 0x7f) {
                ++unknown;
                ++i;
            } else {
                // The lead byte gives the length and the top bits, each following byte adds six
                // more. For E2 94 82: 0x02, then 0x94, then 0x2502, the vertical line.
                int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
                char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
                for (int k = 1; k < len && i + k < bytes.size(); ++k) c = (c << 6) | (bytes[i + k] & 0x3F);
                print(c);
                i += len;
            }
        }
    }

    const VtCell& at(int row, int column) const { return cells_[size_t(row - 1) * columns_ + column - 1]; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    bool cursorVisible() const { return visible_; }
    int cursorShape() const { return shape_; }

    int unknown = 0;
    int scrolled = 0;

private:
    // Takes the index of the ESC and returns the index of the next byte to read. Without a '['
    // only the ESC is skipped, so what follows is printed as text.
    size_t escape(std::string_view s, size_t i) {
        if (i + 1 >= s.size() || s[i + 1] != '[') {
            ++unknown;
            return i + 1;
        }
        size_t j = i + 2;
        std::string params, inter;
        while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';' || s[j] == '?')) params += s[j++];
        while (j < s.size() && s[j] >= 0x20 && s[j] <= 0x2F) inter += s[j++];
        if (j >= s.size()) {
            ++unknown;
            return j;
        }
        char final = s[j];
        std::vector<int> n;
        bool priv = !params.empty() && params[0] == '?';
        {
            std::string p = priv ? params.substr(1) : params;
            size_t a = 0;
            while (true) {
                size_t b = p.find(';', a);
                std::string part = p.substr(a, b == std::string::npos ? std::string::npos : b - a);
                // An empty parameter is kept as -1, so that arg() can put in the default of the
                // sequence and SGR can take it as 0.
                n.push_back(part.empty() ? -1 : std::stoi(part));
                if (b == std::string::npos) break;
                a = b + 1;
            }
        }
        auto arg = [&](size_t k, int dflt) { return k < n.size() && n[k] >= 0 ? n[k] : dflt; };
        if (final == 'H' && !priv && inter.empty()) {
            row_ = std::min(std::max(arg(0, 1), 1), rows_);
            column_ = std::min(std::max(arg(1, 1), 1), columns_);
            wrapPending_ = false;
        } else if (final == 'm' && !priv && inter.empty()) {
            // Parameters act from left to right: 34;103 sets the foreground to 4 and the
            // background to 103 - 100 + 8 = 11.
            for (size_t k = 0; k < n.size(); ++k) {
                int v = n[k] < 0 ? 0 : n[k];
                if (v == 0) fg_ = bg_ = -1;
                else if (v >= 30 && v <= 37) fg_ = v - 30;
                else if (v >= 90 && v <= 97) fg_ = v - 90 + 8;
                else if (v >= 40 && v <= 47) bg_ = v - 40;
                else if (v >= 100 && v <= 107) bg_ = v - 100 + 8;
                else ++unknown;
            }
        } else if (final == 'J' && !priv && arg(0, 0) == 2) {
            // Erased cells take the current background, and the cursor stays where it is.
            for (VtCell& c : cells_) c = VtCell{U' ', -1, bg_ < 0 ? -1 : bg_};
        } else if ((final == 'h' || final == 'l') && priv && arg(0, 0) == 25) {
            visible_ = final == 'h';
        } else if (final == 'q' && inter == " " && !priv) {
            shape_ = arg(0, 0);
        } else {
            ++unknown;
        }
        return j + 1;
    }

    // A character in the last column leaves the cursor there; only the next one wraps. So cell
    // 25,80 of a 25-row screen can be written without a scroll.
    void print(char32_t c) {
        if (wrapPending_) {
            wrapPending_ = false;
            column_ = 1;
            if (row_ == rows_) {
                ++scrolled;
                cells_.erase(cells_.begin(), cells_.begin() + columns_);
                cells_.resize(size_t(rows_) * columns_);
            } else {
                ++row_;
            }
        }
        cells_[size_t(row_ - 1) * columns_ + column_ - 1] = VtCell{c, fg_, bg_};
        if (column_ == columns_)
            wrapPending_ = true;
        else
            ++column_;
    }

    int rows_, columns_;
    std::vector<VtCell> cells_;
    int row_ = 1, column_ = 1;
    bool wrapPending_ = false;
    int fg_ = -1, bg_ = -1;
    bool visible_ = true;
    int shape_ = 0;
};

// The SGR colour of the PC palette colour (what the virtual terminal
// records for it): the renderer maps blue (1) to SGR 34, and so on.
inline int sgrColorOf(int pc) {
    // The PC has blue in bit 0 and red in bit 2, SGR the other way round; bit 3, the bright one,
    // stays. Yellow 14 becomes 8 | order[6] = 11.
    static const int order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return (pc & 8) | order[pc & 7];
}

}  // namespace koru::test

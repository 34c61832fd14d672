// ESC/P interpretation: bytes to pages of characters and dots.
#include "platform/escp_render.h"

#include <algorithm>
#include <map>
#include <optional>

namespace koru {

namespace escp {
// Whole units for each density, since every entry divides 2160: density 0 gives 2160 / 60 = 36,
// density 3 gives 9 and density 4 gives 27. An entry that left a remainder would make the columns
// drift.
int bitImagePitch(int density) {
    static constexpr int dpi[] = {60, 120, 120, 240, 80, 72, 90, 144};
    return density >= 0 && density < 8 ? kUnitsPerInch / dpi[density] : 0;
}
}  // namespace escp

namespace {

using namespace escp;

// How a skipped command is counted in the notes.
struct SkipRecord {
    // Offset of the ESC or control byte that began the first such command, not of its parameters.
    size_t firstAt = 0;
    int count = 0;
    std::string what;
};

class Interpreter {
public:
    Interpreter(std::string_view bytes, size_t pageLimit) : in_(bytes), pageLimit_(pageLimit) {}

    Printout run() {
        while (at_ < in_.size() && !out_.pastPageLimitAt) {
            const size_t start = commandStart_ = at_;
            const uint8_t c = next();
            if (c == 27) escape(start);
            else if (c < 32 || c == 127) control(c, start);
            else printChar(c);
        }
        for (const auto& [key, record] : skippedOrder()) {
            (void)key;
            std::string note = "skipped " + record.what;
            note += record.count == 1 ? " at byte " + std::to_string(record.firstAt)
                                      : " " + std::to_string(record.count) + " times, first at byte " +
                                            std::to_string(record.firstAt);
            out_.notes.push_back(note);
        }
        if (truncatedAt_) {
            out_.notes.push_back("the printout ends inside the command at byte " + std::to_string(*truncatedAt_) +
                                 "; its rest is missing");
        }
        return std::move(out_);
    }

private:
    std::string_view in_;
    size_t at_ = 0;
    size_t pageLimit_;
    size_t commandStart_ = 0;  // the first byte of the command being read
    PrintedPage beyondLimit_;  // the marks of the command that passed the limit
    Printout out_;
    size_t page_ = 0;  // index of the page the head is on
    // Top-left corner of the next mark, in units. y_ may lie below the bottom limit after a feed;
    // fitOnPage() settles that only when something is about to be printed.
    int x_ = kLeftEdge;
    int y_ = kTopOfForm;
    int lineSpacing_ = kUnitsPerInch / 6;
    std::map<std::string, SkipRecord> skipped_;
    // The map sorts by text, so the order of first appearance is kept here.
    std::vector<std::string> skipOrder_;
    // Start of the command the stream broke off in. The places that set it also leave at_ at the
    // end of the stream, so no second command can overwrite it.
    std::optional<size_t> truncatedAt_;
    bool droppedDots_ = false;
    bool printControls_ = false;  // ESC I 1

    // Does no bounds check: callers test have(), param() or at_ first. The cast keeps bytes from
    // 128 up from turning negative where char is signed.
    uint8_t next() { return static_cast<uint8_t>(in_[at_++]); }
    bool have(size_t n) const { return in_.size() - at_ >= n; }
    uint8_t peek(size_t k = 0) const { return static_cast<uint8_t>(in_[at_ + k]); }

    std::vector<std::pair<std::string, SkipRecord>> skippedOrder() const {
        std::vector<std::pair<std::string, SkipRecord>> v;
        for (const auto& key : skipOrder_) v.emplace_back(key, skipped_.at(key));
        return v;
    }

    void noteSkipped(const std::string& what, size_t start) {
        // try_emplace leaves an existing record alone, so firstAt keeps the first offset while the
        // count goes on rising.
        auto [it, fresh] = skipped_.try_emplace(what);
        if (fresh) {
            it->second.firstAt = start;
            it->second.what = what;
            skipOrder_.push_back(what);
        }
        ++it->second.count;
    }

    // Skips n parameter bytes; a stream ending early is noted.
    void skip(size_t n, size_t start) {
        if (!have(n)) {
            truncatedAt_ = start;
            at_ = in_.size();
            return;
        }
        at_ += n;
    }

    PrintedPage& page() {
        if (page_ >= pageLimit_) {
            // A mark past the last page allowed ends the interpretation.
            if (!out_.pastPageLimitAt) out_.pastPageLimitAt = commandStart_;
            return beyondLimit_;
        }
        while (out_.pages.size() <= page_) out_.pages.emplace_back();
        return out_.pages[page_];
    }

    // Before a mark is made: a line that would reach below the bottom limit
    // goes to the top of the next page.
    void fitOnPage() {
        if (y_ + kHeadHeight > kBottomLimit) {
            ++page_;
            y_ = kTopOfForm;
        }
    }

    void carriageReturn() { x_ = kLeftEdge; }
    void lineFeed(int amount) {
        y_ += amount;
        carriageReturn();
    }
    void formFeed() {
        ++page_;
        y_ = kTopOfForm;
        carriageReturn();
    }
    // The vertical position and the page stay as they are, so a reset in the middle of a page does
    // not start a new one.
    void reset() {
        lineSpacing_ = kUnitsPerInch / 6;
        printControls_ = false;
        carriageReturn();
    }

    void printChar(uint8_t c) {
        // The wrap waits for the next character. The 80th ends exactly at 17820, the right end, so
        // a CR LF after a full line does not add a blank line.
        if (x_ + kCharWidth > kLeftEdge + kLineLength) lineFeed(lineSpacing_);
        fitOnPage();
        // Blanks move the head but are not stored, so a stream of spaces alone makes no page.
        if (c != 0 && c != ' ' && c != 255) page().chars.push_back({x_, y_, c});
        x_ += kCharWidth;
    }

    void control(uint8_t c, size_t start) {
        switch (c) {
        case 0:
            if (printControls_) printChar(c);  // a blank
            break;
        case 13: carriageReturn(); break;
        case 10:
        case 11: lineFeed(lineSpacing_); break;
        case 12: formFeed(); break;
        case 8:
            // After a bit image the head may stand less than one cell from the left edge; the step
            // is then not taken.
            if (x_ - kCharWidth >= kLeftEdge) x_ -= kCharWidth;
            break;
        case 9: {
            const int column = (x_ - kLeftEdge) / kCharWidth;
            // The next stop lies strictly to the right: column 10 goes to 16, and column 16 to 24.
            // From column 79 the head reaches the right end, and the next character wraps.
            const int stop = (column / 8 + 1) * 8;
            x_ = std::min(kLeftEdge + stop * kCharWidth, kLeftEdge + kLineLength);
            break;
        }
        case 7:  // bell
        case 17:  // select printer
        case 19:  // deselect printer
            break;
        default:
            if (printControls_ && printableControl(c)) {
                printChar(c);
                break;
            }
            noteSkipped("control code " + std::to_string(c) + controlName(c), start); break;
        }
    }

    // Codes below 32 that ESC I 1 makes printable: those that are no
    // commands of the 9-pin printer.
    static bool printableControl(uint8_t c) {
        return c <= 6 || c == 16 || (c >= 21 && c <= 23) || c == 25 || c == 26 || c >= 28;
    }

    static std::string controlName(uint8_t c) {
        switch (c) {
        case 14: return " (double width)";
        case 15: return " (condensed)";
        case 18: return " (condensed off)";
        case 20: return " (double width off)";
        case 24: return " (cancel line)";
        case 127: return " (delete)";
        default: return "";
        }
    }

    // One column of a bit image: the set bits of `pins` (bit 8 - k for pin k
    // of 1 ... 8, bit 8 itself the ninth pin of ESC ^).
    void bitImageColumn(int pins, int pinCount, int pitch) {
        // Unlike text, dots do not wrap. At density 0 a line holds 17280 / 36 = 480 columns from
        // the left edge. The flag is raised here and noted once for the command by noteDropped().
        if (x_ + pitch > kLeftEdge + kLineLength) {
            droppedDots_ = true;
            return;
        }
        // An empty column only moves the head, so it neither starts a page nor triggers a page
        // change.
        if (pins) {
            fitOnPage();
            PrintedPage& p = page();
            for (int k = 0; k < pinCount; ++k)
                if (pins & (1 << (pinCount - 1 - k))) p.dots.push_back({x_, y_ + k * kPinPitch});
        }
        x_ += pitch;
    }

    void bitImage(int density, size_t columns, size_t start) {
        const int pitch = bitImagePitch(density);
        if (!have(columns)) truncatedAt_ = start;
        // A shortened image is still drawn as far as its bytes go, which also uses up the stream.
        const size_t n = std::min(columns, in_.size() - at_);
        for (size_t i = 0; i < n; ++i) bitImageColumn(next(), 8, pitch);
    }

    void noteDropped(size_t start) {
        if (droppedDots_) {
            noteSkipped("bit-image columns beyond the right end of the line", start);
            // Cleared so that the next image is counted only if it drops columns itself.
            droppedDots_ = false;
        }
    }

    void escape(size_t start) {
        if (!have(1)) {
            truncatedAt_ = start;
            return;
        }
        const uint8_t cmd = next();
        // Builds the text that also serves as the key for counting, such as "ESC E (27, 69)". A
        // code that is not printable appears as its number: "ESC 14 (27, 14)".
        auto named = [&](const char* name) {
            std::string what = "ESC ";
            if (cmd > 32 && cmd < 127) what.push_back(char(cmd));
            else what += std::to_string(cmd);
            what += " (27, " + std::to_string(cmd) + ")";
            if (*name) what += std::string(", ") + name;
            return what;
        };
        // Must succeed before the parameters are read with next(). On failure the leftover bytes
        // are passed over, so they are not taken for text.
        auto param = [&](size_t n) -> bool {
            if (have(n)) return true;
            truncatedAt_ = start;
            at_ = in_.size();
            return false;
        };
        switch (cmd) {
        // ---- rendered -----------------------------------------------------
        case 'A':
            if (param(1)) lineSpacing_ = next() * kPinPitch;
            return;
        case '3':
            // One step is 10 units here and 6 units for ESC +, so 36/216 and 60/360 inch both come
            // to 360, the same as ESC 2.
            if (param(1)) lineSpacing_ = next() * (kUnitsPerInch / 216);
            return;
        case '+':
            if (param(1)) lineSpacing_ = next() * (kUnitsPerInch / 360);
            return;
        case '0': lineSpacing_ = kUnitsPerInch / 8; return;
        case '1': lineSpacing_ = 7 * kPinPitch; return;
        case '2': lineSpacing_ = kUnitsPerInch / 6; return;
        case 'J':
            // Moves the paper at once but leaves x_ alone, unlike a line feed, so printing goes on
            // in the same column.
            if (param(1)) y_ += next() * (kUnitsPerInch / 216);
            return;
        case '@': reset(); return;
        // Only the lowest bit counts: byte 1 and the digit 1 (49) both switch it on, 0 and the
        // digit 0 (48) both switch it off.
        case 'I':
            // ESC I 1: the codes below 32 that are no printer commands are
            // printed as characters (arrows 25 and 26, triangles, ...).
            if (param(1)) printControls_ = (next() & 1) != 0;
            return;
        case '*': {
            if (!param(3)) return;
            const int m = next();
            const size_t n = next() + 256u * next();
            if (m < 8) {
                bitImage(m, n, start);
                noteDropped(start);
            } else {
                // 24- and 48-pin densities: 3 or 6 bytes a column.
                const size_t perColumn = m >= 64 ? 6 : m >= 32 ? 3 : 1;
                // The data must be passed over at their true length, or the dots would be read as
                // text and commands: density 33 with 100 columns takes 300 bytes.
                noteSkipped("ESC * (27, 42) with density " + std::to_string(m) + " (not a 9-pin image)", start);
                skip(n * perColumn, start);
            }
            return;
        }
        case 'K':
        case 'L':
        case 'Y':
        case 'Z': {
            if (!param(2)) return;
            const size_t n = next() + 256u * next();
            bitImage(cmd == 'K' ? 0 : cmd == 'L' ? 1 : cmd == 'Y' ? 2 : 3, n, start);
            noteDropped(start);
            return;
        }
        case '^': {
            if (!param(3)) return;
            const int m = next();
            const size_t n = next() + 256u * next();
            if (!have(2 * n)) truncatedAt_ = start;
            const int pitch = bitImagePitch(m == 1 ? 1 : 0);
            for (size_t i = 0; i < n && have(2); ++i) {
                const int high = next();
                const int low = next();
                // The first byte holds pins 1 to 8 and the top bit of the second holds pin 9:
                // 0x80, 0x80 becomes 0x101, the top and the bottom pin.
                bitImageColumn(high << 1 | (low >> 7), 9, pitch);
            }
            // An odd byte may be left over from a cut column; it is dropped here so that run()
            // does not print it.
            if (truncatedAt_ && *truncatedAt_ == start) at_ = in_.size();
            noteDropped(start);
            return;
        }
        // ---- skipped, with their lengths ---------------------------------
        case '4': case '5': case '6': case '7': case '8': case '9': case '<': case '=': case '>':
        case '#': case 'E': case 'F': case 'G': case 'H': case 'M': case 'P': case 'O': case 'T':
        case 'g': case 14: case 15:
            noteSkipped(named(""), start);
            return;
        case 'C':
            // ESC C n: page length in lines; ESC C 0 n: in inches.
            noteSkipped(named("page length"), start);
            // The first byte decides the length: 66 stands alone, while 0 is followed by one more
            // byte.
            if (param(1)) skip(next() == 0 ? 1 : 0, start);
            return;
        case '$': case '\\': case '?': case 'c': case 'e': case 'f':
            noteSkipped(named(""), start);
            skip(2, start);
            return;
        case 'X': case ':':
            noteSkipped(named(""), start);
            skip(3, start);
            return;
        case 'D': case 'B':
            // Tab stops, ended by a zero byte.
            noteSkipped(named("tab stops"), start);
            // The condition itself reads each byte, the closing zero included, so the body stays
            // empty.
            while (at_ < in_.size() && next() != 0) {
            }
            return;
        case 'b':
            noteSkipped(named("vertical tab channel"), start);
            if (param(1)) {
                next();
                while (at_ < in_.size() && next() != 0) {
                }
            }
            return;
        case '&': {
            // User-defined characters n ... m of a 9-pin printer: an
            // attribute byte and 11 bytes of dots each.
            noteSkipped(named("user-defined characters"), start);
            if (!param(3)) return;
            next();
            const int first = next();
            const int last = next();
            // Both ends count: 65 to 67 is three characters, 36 bytes. A reversed range has no
            // data to pass over.
            if (last >= first) skip(size_t(last - first + 1) * 12, start);
            return;
        }
        case '(': {
            // ESC ( c nL nH data.
            if (!param(3)) return;
            const uint8_t sub = next();
            const size_t n = next() + 256u * next();
            if (sub == '^') {
                // The data are printed as characters, control codes too.
                if (!have(n)) truncatedAt_ = start;
                // Calling printChar() directly goes round control() and escape(), so 13 or 27 in
                // the data prints as a character instead of acting as a command.
                for (size_t i = 0; i < n && at_ < in_.size(); ++i) printChar(next());
                return;
            }
            noteSkipped(std::string("ESC ( ") + (sub > 32 && sub < 127 ? std::string(1, char(sub)) : std::to_string(sub)),
                        start);
            skip(n, start);
            return;
        }
        case '.': {
            // Raster graphics: ESC . c v h m nL nH, then m rows of n dots,
            // plain (c = 0) or run-length coded (c = 1).
            if (!param(6)) return;
            const int compression = next();
            next();
            next();
            const size_t rows = next();
            const size_t dots = next() + 256u * next();
            // Each row is padded to whole bytes: 10 dots take 2 bytes.
            const size_t bytes = rows * ((dots + 7) / 8);
            noteSkipped("ESC . (27, 46), raster graphics", start);
            if (compression == 0) {
                skip(bytes, start);
            } else if (compression == 1) {
                size_t done = 0;
                while (done < bytes && at_ < in_.size()) {
                    const uint8_t counter = next();
                    // The length counts unpacked bytes, so the packed data must be followed to
                    // find their end. Counter 2 is followed by 3 plain bytes; counter 254 by one
                    // byte that stands for 257 - 254 = 3.
                    if (counter < 128) {
                        skip(counter + 1u, start);
                        done += counter + 1u;
                    } else {
                        skip(1, start);
                        done += 257u - counter;
                    }
                }
            }
            return;
        }
        default:
            // The other ESC/P commands with a parameter byte, and commands
            // this printer does not know, taken to have one.
            noteSkipped(named(""), start);
            skip(1, start);
            return;
        }
    }
};

}  // namespace

Printout interpretEscp(std::string_view bytes, size_t pageLimit) { return Interpreter(bytes, pageLimit).run(); }

const Font* printerFont(std::string* problem) {
    const Font* font = systemFont(8);
    if (!font && problem) *problem = systemFontProblem(8);
    return font;
}

}  // namespace koru

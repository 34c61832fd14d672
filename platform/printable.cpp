/*
 * Turns raw bytes into text that can be put in a message or a title. printableText is the core: it
 * walks the bytes once, copies what utf8Sequence accepts and escapes the rest, and shortItem
 * applies it to a whole short text or to the two ends of a long one. The caret excerpt and the
 * title filter work byte by byte instead, with isControl as their test. No state is kept between
 * calls.
 */
#include "platform/printable.h"

#include <algorithm>
#include <cstdint>

#include "platform/cp437.h"

namespace koru {

namespace {

bool isControl(unsigned char b) { return b < 0x20 || b == 0x7F; }

}  // namespace

std::string textAroundPlace(std::string_view text, size_t position, size_t width, size_t& column) {
    size_t from = 0;
    position = std::min(position, text.size());
    // With width 50 the lead is 30: position 70 of 100 bytes gives from 40, and column 30 becomes
    // 33 once the leading dots are added. The dots come on top of width.
    const size_t lead = width * 3 / 5;
    if (text.size() > width && position > lead) from = position - lead;
    std::string shown(text.substr(from, width));
    for (char& c : shown)
        if (isControl(static_cast<unsigned char>(c))) c = '?';
    column = position - from;
    if (from > 0) shown = "..." + shown, column += 3;
    if (from + width < text.size()) shown += "...";
    return shown;
}

namespace {

// The length of the well-formed UTF-8 sequence at `i` (2 to 4 bytes), 0 when
// the bytes there are not one; `code` receives its code point.
size_t utf8Sequence(std::string_view text, size_t i, uint32_t& code) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 0;
    if (n == 0 || i + n > text.size()) return 0;
    // The mask drops the length bits of the lead byte: 0x1F remains for two bytes, 0x0F for three,
    // 0x07 for four.
    code = b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        code = (code << 6) | (c & 0x3F);
    }
    // Smallest code point that needs n bytes, so an overlong form such as E0 80 AF (code 0x2F) is
    // refused.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::string printableText(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    auto escape = [&](unsigned char b) {
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 0x0F];
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            if (isControl(b)) escape(b);
            else out += char(b);
            continue;
        }
        // A byte of no UTF-8 character (a raw C1 control 0x80-0x9F among
        // them), and the C1 controls written in UTF-8, are shown as bytes.
        uint32_t code = 0;
        const size_t n = utf8Sequence(text, i, code);
        if (n == 0 || (code >= 0x80 && code <= 0x9F)) {
            // When n is 0 a single byte is escaped and the scan resumes at the next one; U+009B,
            // stored as C2 9B, becomes \xC2\x9B.
            for (size_t k = 0; k < std::max<size_t>(n, 1); ++k) escape(static_cast<unsigned char>(text[i + k]));
            i += std::max<size_t>(n, 1) - 1;
            continue;
        }
        out.append(text.substr(i, n));
        i += n - 1;
    }
    return out;
}

std::string shortItem(std::string_view text, size_t limit) {
    const std::string_view dots = "...";
    if (limit < dots.size() + 2) limit = dots.size() + 2;
    // Only the two ends are made printable: the work stays small for a
    // huge text.
    const size_t keep = limit - dots.size();
    // The default limit of 80 keeps 77: 38 at the start and 39 at the end.
    const size_t head = keep / 2, tail = keep - head;
    if (text.size() <= limit) {
        std::string whole = printableText(text);
        // An escape turns one byte into four characters, so a text within the limit can still
        // outgrow it and be cut below.
        if (whole.size() <= limit) return whole;
    }
    std::string start = printableText(text.substr(0, head));
    std::string end = printableText(text.substr(text.size() > tail ? text.size() - tail : 0));
    start.resize(std::min(start.size(), head));
    if (end.size() > tail) end.erase(0, end.size() - tail);
    return start + std::string(dots) + end;
}

size_t firstControlCharacter(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (isControl(static_cast<unsigned char>(text[i]))) return i;
    return std::string_view::npos;
}

std::string printableTitle(std::string_view cp437, size_t limit) {
    std::string clean;
    for (char c : cp437) {
        // Counts kept bytes before conversion, so the UTF-8 result may be longer than limit in
        // bytes.
        if (clean.size() >= limit) break;
        if (!isControl(static_cast<unsigned char>(c))) clean += c;
    }
    return cp437ToUtf8(clean);
}

}  // namespace koru

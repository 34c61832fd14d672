#include "platform/printable.h"

#include <algorithm>

#include "platform/cp437.h"

namespace koru {

namespace {

bool isControl(unsigned char b) { return b < 0x20 || b == 0x7F; }

}  // namespace

std::string textAroundPlace(std::string_view text, size_t position, size_t width, size_t& column) {
    size_t from = 0;
    position = std::min(position, text.size());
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

std::string printableText(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (isControl(b)) {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

std::string shortItem(std::string_view text, size_t limit) {
    const std::string_view dots = "...";
    if (limit < dots.size() + 2) limit = dots.size() + 2;
    // Only the two ends are made printable: the work stays small for a
    // huge text.
    const size_t keep = limit - dots.size();
    const size_t head = keep / 2, tail = keep - head;
    if (text.size() <= limit) {
        std::string whole = printableText(text);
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
        if (clean.size() >= limit) break;
        if (!isControl(static_cast<unsigned char>(c))) clean += c;
    }
    return cp437ToUtf8(clean);
}

}  // namespace koru

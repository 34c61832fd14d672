/*
 * Settles on braille, sixel or kitty from one of three sources: a name, the bytes a terminal sent
 * back, or environment variables. The functions keep no state between calls, so readGraphicsAnswer
 * starts from the first byte each time and needs everything read so far, not only the newest
 * bytes.
 */
#include "platform/terminal_graphics.h"

#include <cctype>
#include <cstring>

namespace koru {

// The id i=31 is what readGraphicsAnswer looks for in the reply, so the two must change together.
const char kTerminalGraphicsQuery[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";

std::optional<TerminalGraphics> terminalGraphicsNamed(std::string_view name, bool* valid) {
    if (valid) *valid = true;
    if (name == "braille") return TerminalGraphics::Braille;
    if (name == "sixel") return TerminalGraphics::Sixel;
    if (name == "kitty") return TerminalGraphics::Kitty;
    // "auto" and an empty name are valid yet still give nullopt; only valid tells them from a
    // misspelt name.
    if (valid) *valid = name == "auto" || name.empty();
    return std::nullopt;
}

const char* terminalGraphicsName(TerminalGraphics g) {
    switch (g) {
        case TerminalGraphics::Sixel: return "sixel";
        case TerminalGraphics::Kitty: return "kitty";
        default: return "braille";
    }
}

GraphicsAnswer readGraphicsAnswer(std::string_view b) {
    GraphicsAnswer a;
    size_t i = 0;
    while (i < b.size()) {
        // A kitty answer: ESC _ G ... ESC \ (or BEL).
        if (b.compare(i, 3, "\x1b_G") == 0) {
            size_t end = b.find("\x1b\\", i + 3), skip = 2;
            const size_t bel = b.find('\x07', i + 3);
            // The earlier terminator wins, and skip is its length: two bytes for ESC \, one for
            // BEL.
            if (bel != std::string_view::npos && (end == std::string_view::npos || bel < end)) end = bel, skip = 1;
            if (end == std::string_view::npos) break;  // not complete yet
            const std::string_view body = b.substr(i + 3, end - i - 3);
            if (body.find("i=31") != std::string_view::npos && body.find(";OK") != std::string_view::npos) a.kitty = true;
            i = end + skip;
            continue;
        }
        // The DA1 answer: ESC [ ? Pn ; ... c
        if (b.compare(i, 3, "\x1b[?") == 0) {
            size_t j = i + 3;
            while (j < b.size() && (std::isdigit(static_cast<unsigned char>(b[j])) || b[j] == ';')) ++j;
            if (j == b.size()) break;  // not complete yet
            if (b[j] == 'c') {
                std::string_view params = b.substr(i + 3, j - i - 3);
                size_t at = 0;
                // Whole parameters are compared, so "62;4" means sixel but "62;14" does not.
                while (at <= params.size()) {
                    size_t next = params.find(';', at);
                    if (next == std::string_view::npos) next = params.size();
                    if (params.substr(at, next - at) == "4") a.sixel = true;
                    at = next + 1;
                }
                a.complete = true;
                a.rest.append(b.substr(j + 1));
                return a;
            }
        }
        // Typed bytes land here, as do ESC [ ? sequences that end in something other than c.
        a.rest += b[i];
        ++i;
    }
    return a;
}

TerminalGraphics graphicsFromEnvironment(const std::function<const char*(const char*)>& getenv) {
    auto value = [&](const char* name) {
        // An unset variable reads as an empty one.
        const char* v = getenv(name);
        return std::string(v ? v : "");
    };
    const std::string term = value("TERM"), program = value("TERM_PROGRAM");
    if (term.find("kitty") != std::string::npos || !value("KITTY_WINDOW_ID").empty() || program == "WezTerm" ||
        program == "ghostty" || term.find("ghostty") != std::string::npos || !value("KONSOLE_VERSION").empty())
        return TerminalGraphics::Kitty;
    // Prefix tests, reached only when no kitty sign was found above.
    if (term.rfind("foot", 0) == 0 || term.rfind("mlterm", 0) == 0) return TerminalGraphics::Sixel;
    return TerminalGraphics::Braille;
}

}  // namespace koru

// What every fuzz target shares: the one kind of failure a reader may give
// (a FatalError with a message that names the file on one line) and the
// way a finding is reported (a message, then abort(), which libFuzzer
// records with the input that caused it).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/pc.h"

namespace koru::fuzz {

[[noreturn]] inline void finding(const std::string& what) {
    std::fprintf(stderr, "FINDING: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void check(bool ok, const std::string& what) {
    if (!ok) finding(what);
}

// A clear error: one line of printable characters, not empty, starting
// with the name of the file it is about (when the reader was given one),
// and for an error inside an expression a second line with its caret.
inline void checkClearError(const FatalError& e, std::string_view fileLabel) {
    const std::string_view whole = e.what();
    std::string_view m = whole;
    check(!m.empty(), "an empty error message");
    // An error inside an expression may add a line with a caret under the
    // place (blanks before it), after a line that shows the expression.
    if (const size_t end = m.rfind('\n'); end != std::string_view::npos) {
        const std::string_view caret = m.substr(end + 1);
        const size_t at = caret.find_first_not_of(' ');
        check(at != std::string_view::npos && caret.substr(at) == "^",
              "an error message of more than one line: " + std::string(m));
        m = m.substr(0, end);
        if (const size_t shown = m.find('\n'); shown != std::string_view::npos) {
            check(m.find('\n', shown + 1) == std::string_view::npos,
                  "an error message of more than one line: " + std::string(m));
            m = m.substr(0, shown);
        }
    }
    check(m.find_first_of("\r\n") == std::string_view::npos,
          "an error message of more than one line: " + std::string(m));
    // Bytes of the file reach the message in quotes; a control character
    // among them would reach the terminal the message is written to.
    for (char c : whole) {
        check(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F),
              "a control character in an error message: " + std::string(whole));
    }
    if (!fileLabel.empty()) {
        check(m.substr(0, fileLabel.size()) == fileLabel,
              "an error message that does not name " + std::string(fileLabel) + ": " + std::string(m));
    }
}

inline std::string_view bytesOf(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Splits a two-file input at the first line that holds only `separator`
// (the seeds of the two-file targets are made that way).
inline std::pair<std::string_view, std::string_view> splitInput(std::string_view input,
                                                                std::string_view separator) {
    const std::string marker = "\n" + std::string(separator) + "\n";
    const size_t at = input.find(marker);
    if (at == std::string_view::npos) return {input, {}};
    return {input.substr(0, at + 1), input.substr(at + marker.size())};
}

}  // namespace koru::fuzz

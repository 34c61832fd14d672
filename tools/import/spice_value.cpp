/*
 * Reads one netlist number in a single pass from left to right, with p marking how far the text is
 * consumed. The sign, digits and exponent are copied into a buffer that std::from_chars converts,
 * and what follows is matched against the scales and must otherwise be letters. A failure at any
 * step gives nullopt, so no partial value gets out.
 */
#include "tools/import/spice_value.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace koru {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// std::isalpha is undefined for negative values, hence the cast for bytes above 127.
bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Only `text` is folded, so `prefix` must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != prefix[i]) return false;
    return true;
}

}  // namespace

std::optional<double> parseSpiceValue(std::string_view text) {
    size_t p = 0;
    std::string number;
    // A leading plus is skipped, not copied, because std::from_chars rejects it.
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
        if (text[p] == '-') number += '-';
        ++p;
    }
    // Counts digits on both sides of the point: "5." and ".5" pass, "-" and "." do not.
    size_t digits = 0;
    while (p < text.size() && isDigit(text[p])) number += text[p++], ++digits;
    if (p < text.size() && text[p] == '.') {
        number += text[p++];
        while (p < text.size() && isDigit(text[p])) number += text[p++], ++digits;
    }
    if (digits == 0) return std::nullopt;
    // An exponent only when digits follow the E (so "1e" is not a number,
    // and no scale letter starts with e).
    if (p < text.size() && lower(text[p]) == 'e') {
        size_t q = p + 1;
        if (q < text.size() && (text[q] == '+' || text[q] == '-')) ++q;
        if (q >= text.size() || !isDigit(text[q])) return std::nullopt;
        number += 'e';
        number.append(text.substr(p + 1, q - p - 1));
        p = q;
        while (p < text.size() && isDigit(text[p])) number += text[p++];
    }
    double value = 0;
    const auto r = std::from_chars(number.data(), number.data() + number.size(), value);
    // A number beyond double, such as "1e999", ends here.
    if (r.ec != std::errc() || r.ptr != number.data() + number.size()) return std::nullopt;

    const std::string_view rest = text.substr(p);
    double scale = 1;
    size_t scaleLength = 0;
    // Tested before the single letters: otherwise "10meg" would read as milli with the unit "eg",
    // 0.01 instead of 1e7.
    if (startsWithNoCase(rest, "meg")) scale = 1e6, scaleLength = 3;
    else if (startsWithNoCase(rest, "mil")) scale = 25.4e-6, scaleLength = 3;
    else if (!rest.empty()) {
        switch (lower(rest[0])) {
            case 'f': scale = 1e-15; scaleLength = 1; break;
            case 'p': scale = 1e-12; scaleLength = 1; break;
            case 'n': scale = 1e-9; scaleLength = 1; break;
            case 'u': scale = 1e-6; scaleLength = 1; break;
            case 'm': scale = 1e-3; scaleLength = 1; break;
            case 'k': scale = 1e3; scaleLength = 1; break;
            case 'g': scale = 1e9; scaleLength = 1; break;
            case 't': scale = 1e12; scaleLength = 1; break;
            default: break;
        }
    }
    for (size_t i = scaleLength; i < rest.size(); ++i)
        if (!isLetter(rest[i])) return std::nullopt;
    // Scaling can overflow a number that converted well: "1e300t" would be 1e312.
    value *= scale;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace koru

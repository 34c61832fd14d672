/*
 * Folds case by ASCII range tests on single characters, which the string conversions and both
 * comparisons share.
 */
#include "platform/text_case.h"

namespace koru {

char upperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string upperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upperCase(c);
    return out;
}

std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lowerCase(c);
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // With equal lengths, the prefix test covers both texts whole.
    return a.size() == b.size() && startsWithNoCase(a, b);
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    // Keeps text[i] in range below; an empty prefix passes and matches any text, even an empty
    // one.
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lowerCase(text[i]) != lowerCase(prefix[i])) return false;
    return true;
}

}  // namespace koru

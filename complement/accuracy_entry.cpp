#include "complement/accuracy_entry.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace koru {

std::optional<double> parseAccuracyEntry(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    if (b == e) return 0.0;

    std::string number;
    size_t i = b;
    auto digit = [&](size_t k) { return k < e && std::isdigit(static_cast<unsigned char>(text[k])); };
    if (text[i] == '+' || text[i] == '-') number += text[i++];
    size_t digits = 0;
    while (digit(i)) number += text[i++], ++digits;
    if (i < e && text[i] == '.') {
        number += text[i++];
        while (digit(i)) number += text[i++], ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < e && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        number += 'e';
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-')) number += text[i++];
        if (!digit(i)) return std::nullopt;
        while (digit(i)) number += text[i++];
    }
    if (i != e) return std::nullopt;
    const double value = std::strtod(number.c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

double accuracyFromEntry(double entered, double defaultValue) {
    return entered == 0 ? defaultValue : entered;
}

}  // namespace koru

/*
 * Reads written numbers in two stages. scanNumber checks the text against a dialect and rebuilds
 * the number as a plain decimal string, without blanks or a plus sign and with a lower-case e;
 * decimalValue then converts that string and tells overflow from underflow. The three whole
 * readers at the end share both stages and differ in the dialect, in what may follow the number
 * and in how they treat values out of range.
 */
#include "common/number_scan.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/text_case.h"

namespace koru {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The SPICE scale at the start of `rest`: its factor and length.
std::pair<double, size_t> spiceScaleOf(std::string_view rest) {
    // The three-letter scales must be tried first, or "meg" and "mil" would be taken as "m",
    // milli.
    if (startsWithNoCase(rest, "meg")) return {1e6, 3};
    if (startsWithNoCase(rest, "mil")) return {25.4e-6, 3};
    if (rest.empty()) return {1, 0};
    switch (lowerCase(rest[0])) {
        case 'f': return {1e-15, 1};
        case 'p': return {1e-12, 1};
        case 'n': return {1e-9, 1};
        case 'u': return {1e-6, 1};
        case 'm': return {1e-3, 1};
        case 'k': return {1e3, 1};
        case 'g': return {1e9, 1};
        case 't': return {1e12, 1};
        default: return {1, 0};
    }
}

// True when the number in plain form is at least 1 in magnitude (its
// out-of-range reading is then an overflow, not an underflow to 0).
bool magnitudeAtLeastOne(const std::string& text) {
    const size_t point = text.find('.');
    const size_t expPos = text.find('e');
    const size_t mantEnd = expPos == std::string::npos ? text.size() : expPos;
    const size_t intEnd = point == std::string::npos ? mantEnd : point;
    const size_t begin = text[0] == '-' ? 1 : 0;
    const size_t first = text.find_first_of("123456789", begin);
    // Also catches a nonzero digit found only in the exponent: in "0e5" the 5 lies past the
    // mantissa, so the number is zero.
    if (first >= mantEnd) return false;  // zero
    long long power = 0;
    if (first < intEnd) {
        // The power of ten of the first nonzero digit: "123" gives 2, and "0.001" gives -3 in the
        // branch below. With its exponent "0.001e400" comes to 397, an overflow.
        power = static_cast<long long>(intEnd - first) - 1;
    } else {
        power = -static_cast<long long>(first - intEnd);
    }
    long long exp = 0;
    if (expPos != std::string::npos) exp = std::stoll(text.substr(expPos + 1));
    return power + exp >= 0;
}

template <typename T>
Conversion convert(const std::string& text, T& value) {
    // The text must come from scanNumber, as an error other than out of range is not reported.
    // from_chars leaves value unchanged when out of range, so the zero is set here. Exact means
    // only that the value was in range; 0.1 is still rounded.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
        if (magnitudeAtLeastOne(text)) return Conversion::Overflow;
        value = text[0] == '-' ? -T(0) : T(0);
        return Conversion::Underflow;
    }
    return Conversion::Exact;
}

}  // namespace

std::optional<ScannedNumber> scanNumber(std::string_view text, const NumberSyntax& syntax) {
    ScannedNumber n;
    size_t p = 0;
    auto skip = [&] {
        if (syntax.skipBlanks)
            while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    };
    // Gives a null character past the end, so the tests below need no bounds check of their own.
    auto at = [&](size_t k) -> char { return k < text.size() ? text[k] : '\0'; };

    skip();
    if (at(p) == '+' || at(p) == '-') {
        if (at(p) == '-') n.decimal += '-';
        ++p;
    }
    size_t digits = 0;
    // Digits on both sides of the point share one count, so ".5" and "5." pass and a lone "." does
    // not.
    for (skip(); isDigit(at(p)); skip()) n.decimal += text[p++], ++digits;
    if (at(p) == '.') {
        n.decimal += text[p++];
        for (skip(); isDigit(at(p)); skip()) n.decimal += text[p++], ++digits;
    }
    if (digits == 0) return std::nullopt;
    n.length = p;

    const char letter = lowerCase(at(p));
    if (letter == 'e' || (syntax.exponentD && letter == 'd')) {
        // A separate position looks ahead; p moves only once exponent digits are found. A bare
        // "2E" thus ends after the 2 where the dialect allows it.
        size_t q = p + 1;
        auto skipAt = [&] {
            if (syntax.skipBlanks)
                while (q < text.size() && (text[q] == ' ' || text[q] == '\t')) ++q;
        };
        skipAt();
        bool negative = false;
        if (at(q) == '+' || at(q) == '-') {
            negative = at(q) == '-';
            ++q;
        }
        skipAt();
        if (isDigit(at(q))) {
            // Clamped so that a long run of digits cannot overflow; the
            // conversion still overflows or underflows.
            long long exp = 0;
            for (; isDigit(at(q)); skipAt()) exp = std::min<long long>(exp * 10 + (text[q++] - '0'), 1000000);
            n.decimal += negative ? "e-" : "e";
            n.decimal += std::to_string(exp);
            n.length = p = q;
        } else if (!syntax.exponentMayBeBare) {
            return std::nullopt;
        }
    }
    if (syntax.spiceScale) {
        // The scale comes after any exponent, so "1e3k" is 1000 times 1000. For "10uF" the length
        // becomes 3 and the F is left to the caller.
        const auto [factor, length] = spiceScaleOf(text.substr(p));
        n.scale = factor;
        n.length = p + length;
    }
    return n;
}

Conversion decimalValue(const std::string& decimal, float& value) { return convert(decimal, value); }
Conversion decimalValue(const std::string& decimal, double& value) { return convert(decimal, value); }

std::optional<double> parseNumber(std::string_view text) {
    const std::optional<ScannedNumber> n = scanNumber(text, kDataItemsSyntax);
    if (!n || n->length != text.size()) return std::nullopt;
    double value = 0;
    // Only overflow is refused here; "1e-400" underflows and is returned as 0.
    if (decimalValue(n->decimal, value) == Conversion::Overflow) return std::nullopt;
    return value;
}

double leadingNumber(std::string_view text) {
    const std::optional<ScannedNumber> n = scanNumber(text, kTypedValueSyntax);
    if (!n) return 0;
    double value = 0;
    if (decimalValue(n->decimal, value) == Conversion::Overflow) return 0;
    return value;
}

std::optional<double> parseSpiceValue(std::string_view text) {
    const std::optional<ScannedNumber> n = scanNumber(text, kSpiceSyntax);
    if (!n) return std::nullopt;
    for (size_t i = n->length; i < text.size(); ++i)
        if (!isLetter(text[i])) return std::nullopt;
    double value = 0;
    if (decimalValue(n->decimal, value) != Conversion::Exact) return std::nullopt;
    value *= n->scale;
    // Scaling can overflow a value that converted well: "1e300t" would be 1e312.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace koru

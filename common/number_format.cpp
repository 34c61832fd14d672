/*
 * Turns floats and doubles into text along two routes that both begin with std::to_chars. The
 * printed forms and the pictures break a value into a Decimal, whose digits and power of ten are
 * then laid out by generalBody or by the formatter of a Field; the file and exchange forms keep
 * the to_chars text and adjust it slightly. For pictures, applyPicture walks the text, parses a
 * Field where one starts and spends the next value on it. Zero and non-finite values are sorted
 * out before a Decimal is built, and no state is kept between calls.
 */
#include "common/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace koru {
namespace {

// A decimal number d1.d2d3... x 10^exp (digits without leading or trailing
// zeros; empty digits mean zero).
struct Decimal {
    bool negative = false;
    std::string digits;
    // The power of ten of the first digit, not of the last: 1200 is "12" with exp 3, .05 is "5"
    // with exp -2.
    int exp = 0;
};

// Parses to_chars' scientific output ("-1.2345e+07") into a Decimal.
Decimal parseScientific(std::string_view text) {
    Decimal d;
    size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        d.negative = true;
        ++i;
    }
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] >= '0' && text[i] <= '9') d.digits += text[i];
    }
    if (i < text.size()) {
        // from_chars takes a minus but refuses a plus, so a "+" is stepped over; otherwise exp
        // would stay 0 for 1e+07.
        std::from_chars(text.data() + i + 1 + (text[i + 1] == '+' ? 1 : 0),
                        text.data() + text.size(), d.exp);
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.exp = 0;
    return d;
}

template <typename T>
Decimal shortestDecimal(T value) {
    // The longest shortest form of a double has 24 characters, so 64 hold any result and r.ec is
    // not looked at.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return parseScientific(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

template <typename T>
Decimal roundedDecimal(T value, int significant) {
    char buf[64];
    // In scientific format the precision counts the digits after the point, hence one less than
    // the significant digits.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                           significant - 1);
    return parseScientific(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

// The digits of the general form: shortest, or rounded to `precision`.
template <typename T>
Decimal generalDecimal(T value, int precision) {
    // A float can need 9 digits and a double 17. The rounding starts again from the value, not
    // from the shortest digits, so it happens once: 1/3 as a float is 33333334 at its shortest, 8
    // digits, and becomes 3333333.
    Decimal d = shortestDecimal(value);
    if (static_cast<int>(d.digits.size()) > precision) d = roundedDecimal(value, precision);
    return d;
}

std::string exponentText(int exp, int minDigits) {
    std::string digits = std::to_string(std::abs(exp));
    while (static_cast<int>(digits.size()) < minDigits) digits.insert(digits.begin(), '0');
    return std::string(1, exp < 0 ? '-' : '+') + digits;
}

// The general form's body, without the sign position and trailing blank.
std::string generalBody(const Decimal& d, int precision, char exponentLetter) {
    if (d.digits.empty()) return "0";
    const int k = static_cast<int>(d.digits.size());
    // Digit places the fixed form would fill: .01234567 has exp -2 and k 7, so 1 + 7 = 8, too many
    // for a precision of 7.
    const int positions = d.exp >= 0 ? d.exp + 1 : (-d.exp - 1) + k;
    std::string out;
    if (d.exp >= 0 && positions <= precision) {
        // Integer digits, then the remaining digits after the point.
        for (int p = 0; p <= d.exp; ++p) out += p < k ? d.digits[static_cast<size_t>(p)] : '0';
        // 12.5 has k 3 and exp 1, so "5" is left from index 2 on. 1200 has k 2 and exp 3: the loop
        // has filled it up with zeros and no point follows.
        if (k > d.exp + 1) out += "." + d.digits.substr(static_cast<size_t>(d.exp + 1));
    } else if (d.exp < 0 && positions <= precision) {
        out = "." + std::string(static_cast<size_t>(-d.exp - 1), '0') + d.digits;
    } else {
        out = d.digits.substr(0, 1);
        if (k > 1) out += "." + d.digits.substr(1);
        out += exponentLetter + exponentText(d.exp, 2);
    }
    return out;
}

template <typename T>
std::string nonFinite(T value) {
    // NaN must be tested first: it compares false with 0 and would come out as "Inf".
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Inf" : "Inf";
}

template <typename T>
std::string plainGeneral(T value, int precision, char exponentLetter) {
    if (!std::isfinite(value)) return nonFinite(value);
    // True for -0 as well, which would otherwise keep its sign and print as "-0".
    if (value == 0) return "0";
    Decimal d = generalDecimal(value, precision);
    return (d.negative ? "-" : "") + generalBody(d, precision, exponentLetter);
}

template <typename T>
std::string formatGeneral(T value, int precision, char exponentLetter) {
    std::string plain = plainGeneral(value, precision, exponentLetter);
    if (plain[0] != '-') plain.insert(plain.begin(), ' ');
    return plain + " ";
}

// Shortest round-trip text for files: to_chars' shortest (fixed or
// scientific, whichever is shorter), then the file's conventions.
template <typename T>
std::string fileNumber(T value) {
    if (!std::isfinite(value)) return nonFinite(value);
    if (value == 0) return "0";
    char buf[64];
    // Without a format argument to_chars picks the shorter form, and fixed on a tie: 10000 stays
    // as it is, 100000 becomes 1E+05.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, static_cast<size_t>(r.ptr - buf));
    const size_t e = s.find('e');
    if (e != std::string::npos) s[e] = 'E';
    // "0.05" -> ".05", "-0.05" -> "-.05"
    const size_t zero = s[0] == '-' ? 1 : 0;
    if (s.size() > zero + 1 && s[zero] == '0' && s[zero + 1] == '.') s.erase(zero, 1);
    return s;
}

// ---- picture formats ---------------------------------------------------

struct Field {
    // end is one past the last character of the field, where applyPicture goes on copying.
    size_t begin = 0, end = 0;  // position in the picture
    bool plus = false;
    // Counts the # alone; the position of a leading "+" is added when the width is worked out.
    int intPositions = 0;
    bool point = false;
    int decimals = 0;
    bool exponent = false;
};

// Looks ahead so that a point or plus in ordinary text stays text: in "No. #" the field starts at
// the #.
bool isFieldStart(std::string_view p, size_t i) {
    auto at = [&](size_t k) { return k < p.size() ? p[k] : '\0'; };
    if (at(i) == '#') return true;
    if (at(i) == '.' && at(i + 1) == '#') return true;
    if (at(i) == '+') return at(i + 1) == '#' || (at(i + 1) == '.' && at(i + 2) == '#');
    return false;
}

// Expects isFieldStart to hold at i: p[i] is read unchecked, and at least one character is then
// consumed, which keeps applyPicture moving forward.
Field parseField(std::string_view p, size_t i) {
    Field f;
    f.begin = i;
    if (p[i] == '+') {
        f.plus = true;
        ++i;
    }
    while (i < p.size() && p[i] == '#') {
        ++f.intPositions;
        ++i;
    }
    // A point right after the # belongs to the field even with no # behind it: "##." prints 12 as
    // "12.".
    if (i < p.size() && p[i] == '.') {
        f.point = true;
        ++i;
        while (i < p.size() && p[i] == '#') {
            ++f.decimals;
            ++i;
        }
    }
    if (p.substr(i, 4) == "^^^^") {
        f.exponent = true;
        i += 4;
    }
    f.end = i;
    return f;
}

// Digit of d at the power of ten p (0 outside its digits).
int digitAt(const Decimal& d, int p) {
    // 12.5 is "125" with exp 1, so the power -1 gives index 2, the 5. Powers above exp give a
    // negative index and read as 0.
    const int i = d.exp - p;
    if (i < 0 || i >= static_cast<int>(d.digits.size())) return 0;
    return d.digits[static_cast<size_t>(i)] - '0';
}

// Adds one to the last digit of a digit string; returns true on carry out.
bool increment(std::string& digits) {
    // On a carry out every digit has become 0 ("99" to "00"), and the caller puts the 1 in front.
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return false;
        }
    }
    return true;
}

std::string signText(bool negative, bool plus) {
    if (negative) return "-";
    return plus ? "+" : "";
}

std::string formatFixedField(const Field& f, const Decimal& d) {
    // Digits for the powers max(exp, 0) down to -decimals, rounded half up
    // on the next digit.
    const int high = d.digits.empty() ? 0 : std::max(d.exp, 0);
    std::string digits;
    for (int p = high; p >= -f.decimals; --p) digits += static_cast<char>('0' + digitAt(d, p));
    // 9.99 in "#.#" starts as "99" with 9 as the next digit, carries to "00" and becomes "100".
    if (!d.digits.empty() && digitAt(d, -f.decimals - 1) >= 5 && increment(digits)) {
        digits.insert(digits.begin(), '1');
    }
    // Counted from the right, so a carried 1 falls to the integer part: "100" with one decimal
    // splits into "10" and "0", which overflows one position as "%10.0".
    const size_t intCount = digits.size() - static_cast<size_t>(f.decimals);
    std::string intPart = digits.substr(0, intCount);
    std::string fracPart = digits.substr(intCount);
    size_t firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? "" : intPart.substr(firstNonZero);

    const std::string sign = signText(d.negative, f.plus);
    // Positions before the point: the #s, plus the one of a leading "+".
    const size_t width = static_cast<size_t>(f.intPositions + (f.plus ? 1 : 0));
    std::string lead = sign + intPart;
    bool overflow = false;
    // -.5 in "#.##" has its one position taken by the minus and prints as "-.50" without counting
    // as overflow.
    if (intPart.empty()) {
        // A zero before the point when a position is free for it.
        if (lead.size() < width) lead += '0';
        else if (!f.point) lead += '0', overflow = true;  // "#" of -0.4: "%-0"
    }
    if (lead.size() > width) overflow = true;
    // The padding is computed only when lead fits, since the unsigned difference would wrap
    // otherwise.
    std::string out = overflow ? "%" + lead : std::string(width - lead.size(), ' ') + lead;
    if (f.point) out += "." + fracPart;
    return out;
}

std::string formatExponentField(const Field& f, Decimal d) {
    // Digits before the point and whether the sign takes a position.
    int lead = f.intPositions;
    bool signPosition = false;  // a blank or "-" printed in front
    if (!f.plus) {
        if (f.intPositions >= 2) {
            signPosition = true;
            lead = f.intPositions - 1;
        } else if (d.negative) {
            signPosition = true;
            lead = f.intPositions - 1;
        }
    }
    bool overflow = false;
    // -1000 in "#^^^^" gives its one position to the minus, so lead is 0 with no decimals; lead
    // goes back to 1 and the result is "%-1E+03".
    if (lead < 0 || lead + f.decimals == 0) {
        // No room for the sign or no digit at all: widen by one position.
        overflow = true;
        lead = std::max(lead, 0);
        if (lead + f.decimals == 0) lead = 1;
    }
    const int significant = lead + f.decimals;
    std::string digits;
    int exp = 0;
    if (!d.digits.empty()) {
        for (int k = 0; k < significant; ++k) digits += static_cast<char>('0' + digitAt(d, d.exp - k));
        exp = d.exp;
        // 9.96 in "#.#^^^^" rounds "99" up to "100"; dropping the last 0 keeps two digits, and the
        // exponent rises to 1: "1.0E+01".
        if (digitAt(d, d.exp - significant) >= 5 && increment(digits)) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exp;
        }
        // 12345 in "###.#^^^^" has two digits before the point after the sign position, so exp
        // goes from 4 to 3: " 12.3E+03". With lead 0 it goes up by one instead.
        exp -= lead - 1;  // the first digit stands in the first lead position
    } else {
        // Zero has no first digit to place, so exp stays 0 whatever lead is.
        digits.assign(static_cast<size_t>(significant), '0');
    }
    std::string expText = exponentText(exp, 2);
    // A sign and three digits no longer fit the four characters of "^^^^".
    if (expText.size() > 3) overflow = true;

    std::string out;
    if (signPosition || f.plus) out += d.negative ? "-" : (f.plus ? "+" : " ");
    out += digits.substr(0, static_cast<size_t>(lead));
    if (f.point || f.decimals > 0) out += ".";
    out += digits.substr(static_cast<size_t>(lead));
    out += "E" + expText;
    if (overflow) {
        // The % takes the place of a blank sign position; a minus or plus stays behind it.
        if (out[0] == ' ') out.erase(0, 1);
        out.insert(out.begin(), '%');
    }
    return out;
}

std::string formatField(const Field& f, const Decimal& d, bool finite, std::string_view special) {
    if (!finite) return "%" + std::string(special);
    return f.exponent ? formatExponentField(f, d) : formatFixedField(f, d);
}

// When finite is false, special holds the text to print and decimal stays unused.
struct PictureValue {
    Decimal decimal;
    bool finite = true;
    std::string special;
};

PictureValue pictureValueOf(double value) {
    PictureValue v;
    if (!std::isfinite(value)) {
        v.finite = false;
        v.special = nonFinite(value);
    } else if (value != 0) {
        // Zero skips this and keeps the default Decimal, so -0 prints without a minus, unlike a
        // small negative value rounded to 0 by the field.
        v.decimal = shortestDecimal(value);
    }
    return v;
}

PictureValue pictureValueOfSingle(float value) {
    PictureValue v;
    if (!std::isfinite(value)) {
        v.finite = false;
        v.special = nonFinite(value);
    } else if (value != 0) {
        // Rounded to 7 digits before the field rounds again; digitAt supplies zeros for places
        // beyond them.
        v.decimal = generalDecimal(value, 7);
    }
    return v;
}

std::string applyPicture(std::string_view picture, const std::vector<PictureValue>& values) {
    std::string out;
    size_t i = 0;
    size_t next = 0;
    bool anyField = false;
    while (true) {
        if (i >= picture.size()) {
            // Start the picture again while values remain, but only when it
            // has a field (a picture of plain text takes no values).
            if (next >= values.size() || !anyField) break;
            i = 0;
        }
        if (isFieldStart(picture, i)) {
            // Ends the output at the first field without a value: "#,#" with 1, 2 and 3 gives
            // "1,23,", the last comma being text before the unused field.
            if (next >= values.size()) break;
            anyField = true;
            Field f = parseField(picture, i);
            const PictureValue& v = values[next++];
            out += formatField(f, v.decimal, v.finite, v.special);
            i = f.end;
        } else {
            out += picture[i++];
        }
    }
    return out;
}

}  // namespace

std::string formatSingle(float value) { return formatGeneral(value, 7, 'E'); }
// 16 digits can be one too few to read back the same double: 0.1 + 0.2 prints as .3 here, while
// fileDouble writes .30000000000000004.
std::string formatDouble(double value) { return formatGeneral(value, 16, 'D'); }
std::string plainSingle(float value) { return plainGeneral(value, 7, 'E'); }
std::string plainDouble(double value) { return plainGeneral(value, 16, 'D'); }
std::string fileSingle(float value) { return fileNumber(value); }
std::string fileDouble(double value) { return fileNumber(value); }

void appendExchangeDouble(std::string& out, double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value + 0.0);  // -0 as 0
    out.append(buffer, result.ptr);
}

std::string exchangeDouble(double value) {
    std::string s;
    appendExchangeDouble(s, value);
    return s;
}

std::string formatPicture(std::string_view picture, double value) {
    // With a single value the output stops before a second field in the picture.
    return applyPicture(picture, {pictureValueOf(value)});
}

std::string formatPictureSingle(std::string_view picture, float value) {
    return applyPicture(picture, {pictureValueOfSingle(value)});
}

std::string formatPictureList(std::string_view picture, std::initializer_list<double> values) {
    // An empty list still prints the text before the first field.
    std::vector<PictureValue> v;
    for (double x : values) v.push_back(pictureValueOf(x));
    return applyPicture(picture, v);
}

}  // namespace koru

// The one reader of written numbers. Every number the suite reads from a
// file, a netlist, a typed line or a command line is scanned here; the
// places differ only in their dialect:
//
//   [+|-] digits [. digits] [exponent letter [+|-] digits] [SPICE scale]
//
// with at least one digit before the exponent (".5" and "5." are numbers).
//   DataItems  the data files and typed entries: exponent letter E or D in
//              either case; an exponent letter must be followed by digits.
//   TypedValue a typed line read as PC BASIC's VAL reads it: blanks
//              anywhere are skipped, an exponent letter without digits
//              ends the number before it.
//   Spice      netlist values: exponent letter E only; then an optional
//              scale in either case: f 1e-15, p 1e-12, n 1e-9, u 1e-6,
//              m 1e-3 (milli: "1M" is 0.001), k 1e3, meg 1e6, g 1e9,
//              t 1e12, mil 25.4e-6; letters after the scale are a unit
//              name and are ignored ("10uF", "4.7kOhm"; a lone "F" is
//              femto, as in SPICE).
// What may follow the number is the caller's matter (a comma in a data
// line, nothing in a typed accuracy, letters only after a SPICE scale).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace koru {

struct NumberSyntax {
    bool exponentD = true;            // D and d introduce an exponent as E and e do
    bool skipBlanks = false;          // blanks and tabs anywhere are skipped
    bool exponentMayBeBare = false;   // "2E" is 2 followed by "E", not a refused number
    bool spiceScale = false;          // a scale letter may follow the number
};

inline constexpr NumberSyntax kDataItemsSyntax{};
inline constexpr NumberSyntax kTypedValueSyntax{true, true, true, false};
inline constexpr NumberSyntax kSpiceSyntax{false, false, false, true};

struct ScannedNumber {
    // Characters taken from the text (the scale letters included, the unit
    // letters after them not); 0 when no number starts at the text.
    size_t length = 0;
    // The number in plain form for conversion ("-1.5e-3"): no plus sign,
    // the exponent with E, clamped far beyond any precision.
    std::string decimal;
    double scale = 1;  // of the SPICE scale letters, 1 without them
};

// The number at the start of `text`; nullopt when none starts there or when
// an exponent letter lacks its digits in a dialect that refuses that.
std::optional<ScannedNumber> scanNumber(std::string_view text, const NumberSyntax& syntax);

// The value of a scanned decimal in single or double precision. A value too
// large for the type gives Overflow; one too small to be held gives
// Underflow and a zero of the number's sign in `value`.
enum class Conversion { Exact, Overflow, Underflow };
Conversion decimalValue(const std::string& decimal, float& value);
Conversion decimalValue(const std::string& decimal, double& value);

// ---- the dialects as whole readers ------------------------------------------

// A text that is one number and nothing else (DataItems: "1.5", "-2E3",
// ".5D-1"), finite in double precision; nullopt otherwise. Command-line
// values and typed entries that must be a number.
std::optional<double> parseNumber(std::string_view text);

// The number a typed line starts with (TypedValue): reading stops at the
// first character that cannot continue it; no number, or one beyond the
// range of doubles, gives 0.
double leadingNumber(std::string_view text);

// A SPICE value that is the whole of `text` (letters allowed only after a
// scale); nullopt when it is not one or not finite ("1e-400" included).
std::optional<double> parseSpiceValue(std::string_view text);

}  // namespace koru

// Numbers as SPICE netlists write them: "4.7k", "10meg", "2.2uF", "1e-9",
// ".5", "-3".
//
//   [+|-] digits [. digits] [e|E [+|-] digits] [scale] [unit letters]
//
// scale (either case): f 1e-15, p 1e-12, n 1e-9, u 1e-6, m 1e-3, k 1e3,
// meg 1e6, g 1e9, t 1e12, mil 25.4e-6. Letters after the scale are a unit
// name and are ignored, as SPICE does ("10uF", "4.7kOhm"); note that a lone
// "F" is the femto scale ("1F" is 1e-15), again as in SPICE. Anything else
// after the number (digits as in "1k5", a second point, signs, brackets)
// makes the text a non-number.
#pragma once

#include <optional>
#include <string_view>

namespace koru {

// The value of `text`, or nullopt when it is not a number of the form above
// or is not finite.
std::optional<double> parseSpiceValue(std::string_view text);

}  // namespace koru

// The accuracy the user types before a computation.
#pragma once

#include <optional>
#include <string_view>

#include "analysis/complement.h"

namespace koru {

// The number in a typed accuracy entry: blanks around it are allowed, an
// empty entry is 0; otherwise the entry must be one number (optional sign,
// digits with an optional decimal point, ".5" included, an optional
// exponent with E or D in either case). Anything else, and a number outside
// the range of doubles, gives nullopt: the entry is refused and asked again.
std::optional<double> parseAccuracyEntry(std::string_view text);

// The accuracy a computation uses: 0 keeps the default rule, any other
// value (negative ones included) is the threshold typed.
Accuracy accuracyFromEntry(double entered);

}  // namespace koru

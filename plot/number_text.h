// Numbers written into a figure (marker notes, titles): few digits.
#pragma once

#include <string>

namespace koru::plot {

// The value with `digits` significant digits, as %g writes it ("1.444").
std::string shortNumber(double value, int digits = 4);

}  // namespace koru::plot

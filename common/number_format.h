// Every number the programs show, print or store is formatted here.
//
// General form (a number printed without a picture): a leading blank or a
// minus sign, the shortest decimal digits of its precision (at most 7
// significant digits for a single, 16 for a double), no zero before the
// decimal point (.05), integers without a point, exponent form with "E"
// (single) or "D" (double) when the fixed form would need more digit
// positions than the precision has, and a trailing blank.
//
// Picture formats: "#" a digit position, "." the decimal point, a leading
// "+" prints the sign always, "^^^^" a four-character exponent (E, sign, two
// digits); every other character is printed as it stands. Without a leading
// "+" the first digit position may hold a minus sign. A number that does not
// fit gets "%" in front of the digits it needs.
#pragma once

#include <string>
#include <string_view>

namespace koru {

std::string formatSingle(float value);   // " 1.5 ", "-2 ", " .05 ", " 1E+08 "
std::string formatDouble(double value);  // " .3333333333333333 ", " 1D+20 "

// The shortest digits without blanks (" 1.5 " -> "1.5"), as general form.
std::string plainSingle(float value);
std::string plainDouble(double value);

// Numbers for data files: no blanks, a positive number without a sign, the
// shortest digits that read back to the same value at their precision.
std::string fileSingle(float value);
std::string fileDouble(double value);

// A picture format applied to one number ("##.#####^^^^", "+###.###  )").
std::string formatPicture(std::string_view picture, double value);

}  // namespace koru

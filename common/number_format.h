// Every number the programs show, print or store is formatted here.
//
// General form (a number printed without a picture): a leading blank or a
// minus sign, the shortest decimal digits of its precision (at most 7
// significant digits for a single, 16 for a double), no zero before the
// decimal point (.05), integers without a point, exponent form with "E"
// (single) or "D" (double) when the fixed form would need more digit
// positions than the precision has, and a trailing blank.
//
//   Digits: the shortest digits that read back to the same value; when that
//   takes more than 7 (16) digits, the value rounded to 7 (16) significant
//   digits, trailing zeros dropped.
//   Fixed or exponent: with k significant digits and decimal exponent e
//   (value = d.ddd x 10^e), the fixed form needs e + 1 digit positions when
//   e >= 0 (the integer digits) and (-e - 1) + k when e < 0 (the zeros after
//   the point, then the digits). It is used when that is at most 7 (16);
//   otherwise the exponent form d.dddE+xx, at least two exponent digits:
//     9999999 -> " 9999999 "    1E7 -> " 1E+07 "     .0001 -> " .0001 "
//     1E-7 -> " .0000001 "      1E-8 -> " 1E-08 "    .01234567 -> " 1.234567E-02 "
//   Zero (either sign) is " 0 "; infinities and NaN, which no data file can
//   hold, are " Inf ", "-Inf " and " NaN ".
//
// Picture formats: "#" a digit position, "." the decimal point, a leading
// "+" prints the sign always, "^^^^" a four-character exponent (E, sign, two
// digits); every other character is printed as it stands. Without a leading
// "+" the first digit position may hold a minus sign. A number that does not
// fit gets "%" in front of the digits it needs.
//
//   Fields: a field is [+] #... [. #...] [^^^^], starting at a "#", at a "."
//   followed by "#", or at a "+" followed by either. Text before the field
//   and after it, up to the next field, is printed unchanged.
//   Rounding: the shortest digits of the value (as above) are rounded half
//   away from zero to the places of the field (.125 in "#.##" -> "0.13").
//   Fixed fields: the digits are right-aligned in the integer positions, a
//   "0" stands before the point when a position is free (" 0.50" in
//   "##.##", ".50" in ".##"), the sign stands right before the first digit
//   ("+###.###" of -45 -> " -45.000"). A negative value that rounds to 0
//   keeps its minus ("-0.00").
//   Exponent fields: without "+", two or more integer positions give the
//   first one to the sign (" 1.00000E+00" in "##.#####^^^^", "-1.00000E+00");
//   a single integer position holds the digit of a positive value ("1E+03"
//   in "#^^^^", "5.0E+00" in "#.#^^^^") and the minus of a negative one
//   ("-.5E+01"). With "+", every integer position holds a digit.
//   Overflow: "%" followed by the number as it needs to be printed
//   ("%123.46" in "##.##", "%-1E+03" in "#^^^^", "%1.0E+100" for an
//   exponent of three digits).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace koru {

std::string formatSingle(float value);   // " 1.5 ", "-2 ", " .05 ", " 1E+08 "
std::string formatDouble(double value);  // " .3333333333333333 ", " 1D+20 "

// The shortest digits without blanks (" 1.5 " -> "1.5"), as general form.
std::string plainSingle(float value);
std::string plainDouble(double value);

// Numbers for data files: no blanks, a positive number without a sign, the
// shortest digits that read back to the same value at their precision; no
// zero before the point (".05"), an exponent "E" form when it is shorter
// ("1E+20", "1.5E-07"). Readers take both E and D. Infinities and NaN are
// written as "Inf", "-Inf" and "NaN", which no reader accepts: writers of
// data files refuse such values before they get here.
std::string fileSingle(float value);
std::string fileDouble(double value);

// Numbers for exchange formats that other tools read (CSV, JSON): the
// shortest digits that read back to the same double, with the zero before
// the point and a lower-case exponent ("0.05", "-1.5e-07", "1e+20"), as
// JSON and every CSV reader take them. Only for finite values: the callers
// write a missing value instead of an infinity or NaN.
std::string exchangeDouble(double value);
// The same digits appended to `out` (no string of its own: for writers of
// large tables).
void appendExchangeDouble(std::string& out, double value);

// A picture format applied to one number ("##.#####^^^^", "+###.###  )").
// The value's digits are the shortest that read back to the double.
std::string formatPicture(std::string_view picture, double value);

// The same for a single-precision value: its digits are those of the
// general form (at most 7 significant), further places are zeros, so
// 1/3 in "##.#######^^^^" is " 3.3333330E-01", not the double's digits.
std::string formatPictureSingle(std::string_view picture, float value);

// A picture with several fields applied to several numbers in turn
// ("##. +#.####^^^^ +#.####^^^^" with 3 values); when the values outnumber
// the fields, the picture starts again. After the last value the text up
// to the next field is printed.
std::string formatPictureList(std::string_view picture, std::initializer_list<double> values);

}  // namespace koru

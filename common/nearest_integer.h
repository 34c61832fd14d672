// "Rounded to the nearest integer", the one rounding of the suite: scaled
// screen coordinates and text rows, printer dump rectangles and margins,
// frame steps, the 16-bit fields taken from block entries and form values.
//
// A value exactly halfway between two integers goes to the even one (the
// default rounding mode of the floating-point unit, and the conversion of a
// single to a 16-bit integer field): 332.5 -> 332, 333.5 -> 334, -2.5 -> -2.
#pragma once

#include <cstdint>

namespace koru {

// The nearest integer, halves to even; a value that is not a number gives 0,
// one beyond the range of int is clamped to it.
int nearestInteger(double value);

// The same, clamped to a 16-bit field: -32768 ... 32767.
int16_t roundToInt16(double value);

}  // namespace koru

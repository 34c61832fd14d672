/*
 * Rounds a double to an int or a 16-bit integer through one shared helper.
 */
#include "common/nearest_integer.h"

#include <climits>
#include <cmath>

namespace koru {

namespace {

double nearestClamped(double value, double low, double high) {
    if (std::isnan(value)) return 0;
    const double r = std::nearbyint(value);  // the default rounding mode: halves to even
    // Clamping is done while the value is still a double, because converting an out-of-range
    // double to an integer type is undefined in C++.
    if (r < low) return low;
    if (r > high) return high;
    return r;
}

}  // namespace

int nearestInteger(double value) { return static_cast<int>(nearestClamped(value, INT_MIN, INT_MAX)); }

int16_t roundToInt16(double value) { return static_cast<int16_t>(nearestClamped(value, -32768.0, 32767.0)); }

}  // namespace koru

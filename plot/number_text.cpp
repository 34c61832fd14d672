/*
 * Formats a number through snprintf into a fixed buffer, which bounds the text's length.
 */
#include "plot/number_text.h"

#include <cstdio>

namespace koru::plot {

std::string shortNumber(double value, int digits) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    return buffer;
}

}  // namespace koru::plot

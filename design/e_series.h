// The E series of preferred values (IEC 60063): E6, E12 and E24 as the
// standard lists them (two or three digits, not the rounded geometric
// series), E48, E96 and E192 the geometric series 10^(i/n) rounded to three
// digits, with the standard's one exception (9.20 in E192, where the
// formula gives 9.19). "exact" takes the computed value as it is.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace koru::design {

struct ESeries {
    std::string_view name;      // "E96", "exact"
    std::vector<double> decade; // the values in [1, 10), ascending; empty for exact
    bool exact() const { return decade.empty(); }
};

// "exact", "E6", "E12", "E24", "E48", "E96", "E192" (case-blind); nullopt
// for any other name.
std::optional<ESeries> eSeriesNamed(std::string_view name);

// The names the options accept, for messages.
inline constexpr std::string_view kSeriesNames = "exact, E6, E12, E24, E48, E96, E192";

// The values of the series next to x (> 0): the largest at or below it and
// the smallest at or above it (the same when x is in the series).
std::pair<double, double> seriesNeighbours(const ESeries& series, double x);

// The value of the series nearest to x in ratio.
double nearestInSeries(const ESeries& series, double x);

// The values of the series within a factor `ratio` of x (both ways), and at
// least its two neighbours, ascending.
std::vector<double> seriesWindow(const ESeries& series, double x, double ratio);

}  // namespace koru::design

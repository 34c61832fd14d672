/*
 * Turns a series name into the list of its values in one decade and finds the values next to a
 * computed part value. Tabulated or generated digits go into an ESeries, and the neighbour search
 * scales them to the decade of x. The nearest-value choice and the window both rest on that
 * search, so its precondition x > 0 holds for them too. An exact series has no list, and x itself
 * comes back.
 */
#include "design/e_series.h"

#include <algorithm>
#include <cmath>

#include "platform/text_case.h"

namespace koru::design {

namespace {

std::vector<double> geometric(int n) {
    std::vector<double> values;
    for (int i = 0; i < n; ++i) {
        double v = std::round(100 * std::pow(10.0, static_cast<double>(i) / n)) / 100;
        if (n == 192 && i == 185) v = 9.20;
        values.push_back(v);
    }
    return values;
}

}  // namespace

// Each name is a string literal, so the string_view in the result does not depend on the caller's
// text.
std::optional<ESeries> eSeriesNamed(std::string_view name) {
    if (equalsNoCase(name, "exact")) return ESeries{"exact", {}};
    if (equalsNoCase(name, "E6")) return ESeries{"E6", {1.0, 1.5, 2.2, 3.3, 4.7, 6.8}};
    if (equalsNoCase(name, "E12"))
        return ESeries{"E12", {1.0, 1.2, 1.5, 1.8, 2.2, 2.7, 3.3, 3.9, 4.7, 5.6, 6.8, 8.2}};
    if (equalsNoCase(name, "E24"))
        return ESeries{"E24", {1.0, 1.1, 1.2, 1.3, 1.5, 1.6, 1.8, 2.0, 2.2, 2.4, 2.7, 3.0,
                               3.3, 3.6, 3.9, 4.3, 4.7, 5.1, 5.6, 6.2, 6.8, 7.5, 8.2, 9.1}};
    if (equalsNoCase(name, "E48")) return ESeries{"E48", geometric(48)};
    if (equalsNoCase(name, "E96")) return ESeries{"E96", geometric(96)};
    if (equalsNoCase(name, "E192")) return ESeries{"E192", geometric(192)};
    return std::nullopt;
}

std::pair<double, double> seriesNeighbours(const ESeries& series, double x) {
    if (series.exact()) return {x, x};
    const int decade = static_cast<int>(std::floor(std::log10(x)));
    // The values of this decade and its neighbours: the three digits times
    // a power of ten, by one exact product or one rounded division, so that
    // each is the double nearest to its decimal value (1.5E-8).
    std::vector<double> candidates;
    // One decade more on each side gives x a neighbour at the decade's ends: for 9.5 in E6 the
    // upper one is 10, from the next decade.
    for (int d = decade - 1; d <= decade + 1; ++d)
        for (double v : series.decade) {
            // Rounding restores the integer digits, as v * 100 may be off in its last bits; 1.5E-8
            // is then 150 / 1E10.
            const double digits = std::round(v * 100);
            candidates.push_back(d >= 2 ? digits * std::pow(10.0, d - 2) : digits / std::pow(10.0, 2 - d));
        }
    // The outermost candidates enclose x, so both start valid and the loop only narrows them.
    double below = candidates.front(), above = candidates.back();
    for (double c : candidates) {
        // Within the rounding of the scaling a value is in the series.
        if (std::fabs(c - x) <= 1e-12 * x) return {c, c};
        if (c < x) below = std::max(below, c);
        if (c > x) above = std::min(above, c);
    }
    return {below, above};
}

double nearestInSeries(const ESeries& series, double x) {
    const auto [below, above] = seriesNeighbours(series, x);
    // Ratios decide, not differences: in E6, 1.25 lies 1.25 above 1.0 but only a factor 1.2 below
    // 1.5, so 1.5 is taken. A tie goes to the lower value.
    return x / below <= above / x ? below : above;
}

std::vector<double> seriesWindow(const ESeries& series, double x, double ratio) {
    const auto [below, above] = seriesNeighbours(series, x);
    if (series.exact()) return {x};
    std::vector<double> values{below};
    if (above != below) values.push_back(above);
    for (double v = below; v > x / ratio;) {
        // The shift of 1E-9 exceeds the 1E-12 match tolerance, so the search leaves v, yet it is
        // far smaller than a series step, so no value is skipped. For x = 2 and ratio 2, E6 gives
        // 1.0, 1.5, 2.2, 3.3.
        v = seriesNeighbours(series, v * (1 - 1e-9)).first;
        if (v >= x / ratio) values.push_back(v); else break;
    }
    for (double v = above; v < x * ratio;) {
        v = seriesNeighbours(series, v * (1 + 1e-9)).second;
        if (v <= x * ratio) values.push_back(v); else break;
    }
    std::sort(values.begin(), values.end());
    return values;
}

}  // namespace koru::design

#include "plot/ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace koru::plot {

namespace {

std::string printf1(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string printfPlaces(int places, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", places, v);
    std::string s = buf;
    if (s == "-0" || s.rfind("-0.", 0) == 0) {
        // -0.00 is 0.00: drop the sign when every digit is zero.
        if (s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    }
    return s;
}

struct Prefix {
    int exponent;
    const char* symbol;
};
// Ascending by exponent. There is no entry for 0, so values from 1 up to 1000 get no symbol.
constexpr Prefix kPrefixes[] = {{-9, "n"}, {-6, "\xC2\xB5"}, {-3, "m"}, {3, "k"}, {6, "M"}, {9, "G"}};

// value written with a metric prefix when one fits, else in exponent form,
// with `digits` significant digits (trailing zeros dropped).
std::string prefixed(double value, int digits) {
    char format[16];
    std::snprintf(format, sizeof format, "%%.%dg", std::clamp(digits, 1, 17));
    const double a = std::fabs(value);
    for (auto it = std::rbegin(kPrefixes); it != std::rend(kPrefixes); ++it) {
        const double unit = std::pow(10.0, it->exponent);
        if (a >= unit * (1 - 1e-9) && a < unit * 1000 * (1 - 1e-9)) return printf1(format, value / unit) + it->symbol;
    }
    return printf1(format, value);
}

// The decimal exponent of v's leading digit.
int leadingExponent(double v) { return int(std::floor(std::log10(std::fabs(v)) + 1e-12)); }

}  // namespace

std::string tickLabel(double value, double step, int extraDigits, double largest) {
    if (std::fabs(value) < step * 1e-6) return "0";
    const double a = std::max(std::fabs(value), std::fabs(largest));
    // A step of 2.5 times a power of ten needs one more digit.
    const double scaled = step / std::pow(10.0, std::floor(std::log10(step) + 1e-12));
    const int extra = (std::fabs(scaled - 2.5) < 1e-6 ? 1 : 0) + std::max(0, extraDigits);
    const int stepExponent = int(std::floor(std::log10(step) + 1e-9));
    if (a >= 1e5 || step < 1e-3) {
        // As many significant digits as the step needs below the value's
        // leading digit, at least three.
        return prefixed(value, std::max(3, leadingExponent(value) - stepExponent + 1 + extra));
    }
    return printfPlaces(std::max(0, -stepExponent) + extra, value);
}

std::string logTickLabel(double value) {
    if (value >= 1e-3 * (1 - 1e-9) && value < 1e4 * (1 - 1e-9)) return printf1("%.4g", value);
    return prefixed(value, 3);
}

void labelDistinctly(std::vector<Tick>& ticks, double step) {
    // One form for the whole axis: prefixed when its largest value is.
    double largest = 0;
    for (const Tick& t : ticks) largest = std::max(largest, std::fabs(t.value));
    for (int extra = 0; extra <= 17; ++extra) {
        for (Tick& t : ticks)
            if (t.major) t.label = tickLabel(t.value, step, extra, largest);
        bool distinct = true;
        const Tick* previous = nullptr;
        for (const Tick& t : ticks) {
            if (!t.major) continue;
            if (previous && previous->label == t.label) distinct = false;
            previous = &t;
        }
        if (distinct) return;
    }
}

AxisTicks linearTicks(double lo, double hi, bool snapRange, int target) {
    if (!(std::isfinite(lo) && std::isfinite(hi))) lo = 0, hi = 1;
    if (lo > hi) std::swap(lo, hi);
    // A span beyond double (-1E308 ... 1E308) is shown as the widest that has one.
    lo = std::max(lo, -1e300);
    hi = std::min(hi, 1e300);
    // Without this a range of zero width would give log10(0) below. A range of 5 to 5 becomes 4.5
    // to 5.5, and 0 to 0 becomes -1 to 1.
    if (hi - lo <= std::max(std::fabs(lo), std::fabs(hi)) * 1e-12) {
        const double pad = lo == 0 ? 1 : std::fabs(lo) * 0.1;
        lo -= pad;
        hi += pad;
    }
    // For 0 to 10 with target 6, raw is 1.67 and magnitude 1, so the step is 2 and there are six
    // ticks. A raw of 7 exceeds 5 and keeps the initial step of 10.
    const double raw = (hi - lo) / std::max(1, target);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * magnitude;
    for (double m : {1.0, 2.0, 5.0})
        if (m * magnitude >= raw * (1 - 1e-9)) {
            step = m * magnitude;
            break;
        }
    // An unsnapped range may hold fewer than three multiples of the step:
    // smaller nice steps (5 -> 2 -> 1 -> 0.5 ...) until it holds three.
    AxisTicks t = steppedTicks(lo, hi, step, snapRange);
    for (int i = 0; i < 6 && t.ticks.size() < 3; ++i) {
        const double m = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        // The factor keeps the step in the 1, 2, 5 series: 5 * 0.4 = 2, 2 * 0.5 = 1, 1 * 0.5 =
        // 0.5.
        step *= std::fabs(m - 5) < 1e-6 ? 0.4 : std::fabs(m - 2) < 1e-6 ? 0.5 : 0.5;
        t = steppedTicks(lo, hi, step, snapRange);
    }
    return t;
}

AxisTicks steppedTicks(double lo, double hi, double step, bool snapRange) {
    if (lo > hi) std::swap(lo, hi);
    if (!(step > 0) || !std::isfinite(step) || (hi - lo) / step > 1000) return linearTicks(lo, hi, snapRange);
    AxisTicks t;
    t.min = lo;
    t.max = hi;
    if (snapRange) {
        t.min = std::floor(lo / step + 1e-9) * step;
        t.max = std::ceil(hi / step - 1e-9) * step;
        if (t.max <= t.min) t.max = t.min + step;
    }
    const double from = std::ceil(t.min / step - 1e-9);
    const double to = std::floor(t.max / step + 1e-9);
    for (double k = from; k <= to + 0.5; k += 1) {
        double v = k * step;
        if (std::fabs(v) < step * 1e-9) v = 0;
        v = std::clamp(v, t.min, t.max);
        t.ticks.push_back({v, true, ""});
    }
    labelDistinctly(t.ticks, step);
    return t;
}

AxisTicks logTicks(double lo, double hi, bool snapRange) {
    // lo is repaired first because the replacement for hi depends on it: 0 to 100 becomes 10 to
    // 100.
    if (!(lo > 0 && std::isfinite(lo))) lo = hi > 0 && std::isfinite(hi) ? hi / 10 : 1;
    if (!(hi > 0 && std::isfinite(hi))) hi = lo * 10;
    if (lo > hi) std::swap(lo, hi);
    if (hi / lo < 1 + 1e-9) {
        lo /= 2;
        hi *= 2;
    }
    AxisTicks t;
    const double dlo = std::floor(std::log10(lo) + 1e-9);
    const double dhi = std::ceil(std::log10(hi) - 1e-9);
    t.min = snapRange ? std::pow(10.0, dlo) : lo;
    t.max = snapRange ? std::pow(10.0, dhi) : hi;
    const double within = 1e-9;
    auto inside = [&](double v) { return v >= t.min * (1 - within) && v <= t.max * (1 + within); };
    const int decades = int(dhi - dlo);
    // Decades with a label: every one up to 10 decades, then every n-th.
    const int every = decades <= 10 ? 1 : int(std::ceil(decades / 8.0));
    // Labelled decades are those whose exponent is divisible by `every`, wherever the range
    // starts. Over 20 decades `every` is 3, which labels 0.001, 1, 1000 and so on.
    int majors = 0;
    for (int d = int(dlo); d <= int(dhi); ++d)
        if (inside(std::pow(10.0, d)) && d % every == 0) ++majors;
    if (majors >= 2) {
        for (int d = int(dlo); d <= int(dhi); ++d) {
            const double decade = std::pow(10.0, d);
            if (inside(decade)) {
                const bool major = d % every == 0;
                t.ticks.push_back({decade, major, major ? logTickLabel(decade) : ""});
            }
            // When decades are skipped, the unlabelled decades serve as the minor ticks and the
            // multiples 2 to 9 are left out.
            if (every == 1 && decades <= 10)
                for (int m = 2; m <= 9; ++m)
                    if (inside(m * decade)) t.ticks.push_back({m * decade, false, ""});
        }
    } else {
        // Less than two labelled decades: 1, 2 and 5 as major ticks, the other
        // multiples as minor ticks; linear steps when that still gives fewer
        // than three labels.
        std::vector<Tick> ticks;
        int labelled = 0;
        for (int d = int(dlo); d <= int(dhi); ++d)
            for (int m = 1; m <= 9; ++m) {
                const double v = m * std::pow(10.0, d);
                if (!inside(v)) continue;
                const bool major = m == 1 || m == 2 || m == 5;
                labelled += major ? 1 : 0;
                ticks.push_back({v, major, major ? logTickLabel(v) : ""});
            }
        // A range of 2 to 30 has the labels 2, 5, 10 and 20 and stays here. A range of 3 to 8 has
        // only 5, so linear steps give 4, 6 and 8.
        if (labelled >= 3) {
            t.ticks = ticks;
        } else {
            // No snapping here: t.min and t.max are already settled, and the ticks have to fit
            // them.
            const AxisTicks lin = linearTicks(t.min, t.max, false, 4);
            for (const Tick& k : lin.ticks)
                if (k.value > 0) t.ticks.push_back(k);
        }
    }
    std::sort(t.ticks.begin(), t.ticks.end(), [](const Tick& a, const Tick& b) { return a.value < b.value; });
    // inside() admits values slightly beyond the ends; clamping restores the promise that ticks
    // lie within [min, max]. The labels were made earlier and stay round.
    for (Tick& k : t.ticks) k.value = std::clamp(k.value, t.min, t.max);
    return t;
}

AxisTicks axisTicks(Scale scale, double lo, double hi, bool snapRange) {
    return scale == Scale::log ? logTicks(lo, hi, snapRange) : linearTicks(lo, hi, snapRange);
}

}  // namespace koru::plot

// Axis ticks: worked cases and properties on seeded random ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "plot/ticks.h"

namespace koru::plot {
namespace {

// Only major ticks count here, since the minor ones carry no label to compare. The order of
// t.ticks is kept, so neighbours in the result are neighbouring labelled ticks and their gaps can
// be measured.
std::vector<double> majors(const AxisTicks& t) {
    std::vector<double> v;
    for (const Tick& k : t.ticks)
        if (k.major) v.push_back(k.value);
    return v;
}

// Uses the same filter and order as majors, so entry i here belongs to the value at entry i there.
std::vector<std::string> labels(const AxisTicks& t) {
    std::vector<std::string> v;
    for (const Tick& k : t.ticks)
        if (k.major) v.push_back(k.label);
    return v;
}

TEST(Ticks, LinearWorkedCases) {
    struct Case {
        double lo, hi;
        double min, max;
        std::vector<std::string> labels;
    } cases[] = {
        {0, 1, 0, 1, {"0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        {-3.7, 12.1, -5, 15, {"-5", "0", "5", "10", "15"}},
        {-182, 3, -200, 50, {"-200", "-150", "-100", "-50", "0", "50"}},
        {-60.2, -0.01, -80, 0, {"-80", "-60", "-40", "-20", "0"}},
        {1e6, 4e6, 1e6, 4e6, {"1M", "1.5M", "2M", "2.5M", "3M", "3.5M", "4M"}},
        {0.0001, 0.0004, 0.0001, 0.0004, {"100\xC2\xB5", "150\xC2\xB5", "200\xC2\xB5", "250\xC2\xB5", "300\xC2\xB5", "350\xC2\xB5", "400\xC2\xB5"}},
        // A range of zero width is widened around its value.
        {3, 3, 2.7, 3.3, {"2.7", "2.8", "2.9", "3.0", "3.1", "3.2", "3.3"}},
    };
    for (const Case& c : cases) {
        const AxisTicks t = linearTicks(c.lo, c.hi, true);
        // The tolerance follows the span, 3e-13 for the 0.0001 to 0.0004 axis and 3e-3 for the 1M
        // to 4M one; a fixed tolerance would be meaningless for one of them.
        EXPECT_NEAR(t.min, c.min, 1e-9 * std::fabs(c.max - c.min)) << c.lo << " " << c.hi;
        EXPECT_NEAR(t.max, c.max, 1e-9 * std::fabs(c.max - c.min)) << c.lo << " " << c.hi;
        EXPECT_EQ(labels(t), c.labels) << c.lo << " " << c.hi;
    }
}

TEST(Ticks, SteppedTicksOnAPhaseAxis) {
    // The caller fixes the step. -262 / 45 is about -5.8 and rounds down to -6, giving -270; -8 /
    // 45 rounds up to 0. Multiples of 45 are exact doubles, so the limits are compared without
    // tolerance.
    const AxisTicks t = steppedTicks(-262, -8, 45, true);
    EXPECT_EQ(t.min, -270);
    EXPECT_EQ(t.max, 0);
    EXPECT_EQ(labels(t), (std::vector<std::string>{"-270", "-225", "-180", "-135", "-90", "-45", "0"}));
}

TEST(Ticks, LogDecadesWithMinorTicks) {
    const AxisTicks t = logTicks(0.1, 100, false);
    EXPECT_EQ(majors(t), (std::vector<double>{0.1, 1, 10, 100}));
    EXPECT_EQ(labels(t), (std::vector<std::string>{"0.1", "1", "10", "100"}));
    // 2 ... 9 of each of the three decades.
    EXPECT_EQ(t.ticks.size(), 4u + 3u * 8u);
    // Within a decade the minor ticks are 2 ... 9 times it.
    EXPECT_DOUBLE_EQ(t.ticks[1].value, 0.2);
    EXPECT_FALSE(t.ticks[1].major);
}

TEST(Ticks, LogLabelsUseMetricPrefixesBeyondTenThousand) {
    // Pins where the label style changes: 1000 is still plain but 10000 is "10k", and 0.001 is
    // plain but 0.0001 is "100\xC2\xB5".
    const AxisTicks t = logTicks(1e3, 1e7, false);
    EXPECT_EQ(labels(t), (std::vector<std::string>{"1000", "10k", "100k", "1M", "10M"}));
    const AxisTicks small = logTicks(1e-6, 1e-2, false);
    EXPECT_EQ(labels(small), (std::vector<std::string>{"1\xC2\xB5", "10\xC2\xB5", "100\xC2\xB5", "0.001", "0.01"}));
}

TEST(Ticks, ManyDecadesLabelEveryFewDecades) {
    const AxisTicks t = logTicks(1e-6, 1e12, false);
    const std::vector<double> m = majors(t);
    // The spacing loop below has no pass with fewer than two majors, so the count must be
    // established first.
    ASSERT_GE(m.size(), 4u);
    EXPECT_LE(m.size(), 10u);
    // Every decade has a tick; only the labelled ones are major, evenly spaced.
    EXPECT_EQ(t.ticks.size(), 19u);
    // Equal factors between labels become equal differences in log10: labels three decades apart
    // give 3 for each pair.
    for (size_t i = 1; i < m.size(); ++i) EXPECT_NEAR(std::log10(m[i] / m[i - 1]), std::log10(m[1] / m[0]), 1e-9);
}

TEST(Ticks, LessThanADecade) {
    // 1, 2 and 5 times powers of ten when they give three labels.
    EXPECT_EQ(labels(logTicks(0.15, 6, false)), (std::vector<std::string>{"0.2", "0.5", "1", "2", "5"}));
    // Linear steps inside a narrow range.
    const AxisTicks t = logTicks(2.1, 3.9, false);
    // No 1, 2 or 5 times a power of ten lies between 2.1 and 3.9, so these labels can only come
    // from the linear fallback. Only their count and range are fixed, not their values.
    EXPECT_GE(majors(t).size(), 3u);
    for (double v : majors(t)) {
        EXPECT_GE(v, 2.1);
        EXPECT_LE(v, 3.9);
    }
}

// For random ranges: the axis covers the data, the ticks lie on it in
// ascending order, a handful are labelled, and linear steps are 1, 2 or 5
// times a power of ten.
TEST(Ticks, PropertiesOnRandomRanges) {
    std::mt19937_64 rng(20);
    std::uniform_real_distribution<double> exponent(-12, 12), unit(-1, 1);
    for (int trial = 0; trial < 2000; ++trial) {
        // Drawing the exponent rather than the scale spreads the ranges evenly over 24 decades. lo
        // and hi then lie within plus or minus scale, so many ranges straddle zero.
        const double scale = std::pow(10.0, exponent(rng));
        double lo = unit(rng) * scale, hi = unit(rng) * scale;
        if (lo > hi) std::swap(lo, hi);
        for (bool snap : {true, false}) {
            const AxisTicks t = linearTicks(lo, hi, snap);
            // The slack is relative to scale because rounding errors grow with the values.
            ASSERT_LE(t.min, lo + 1e-12 * scale);
            ASSERT_GE(t.max, hi - 1e-12 * scale);
            const std::vector<double> m = majors(t);
            // An axis that isn't snapped may cut off the outer steps, hence the lower minimum. Two
            // majors are also what the step computation below needs to read m[0] and m[1].
            ASSERT_GE(m.size(), snap ? 3u : 2u) << lo << " " << hi;
            ASSERT_LE(m.size(), 12u) << lo << " " << hi;
            for (size_t i = 0; i < t.ticks.size(); ++i) {
                ASSERT_GE(t.ticks[i].value, t.min);
                ASSERT_LE(t.ticks[i].value, t.max);
                if (i) {
                    ASSERT_LT(t.ticks[i - 1].value, t.ticks[i].value);
                }
            }
            const double step = m[1] - m[0];
            // The 1e-9 keeps a log10 that lands just under a whole number from dropping a decade.
            // A step of 0.05 has log10 -1.3, floor -2 and mantissa 5. Should a step still fall
            // just below a power of ten, it shows as 10, which the check accepts too.
            const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
            ASSERT_TRUE(std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 ||
                        std::fabs(mantissa - 5) < 1e-6 || std::fabs(mantissa - 10) < 1e-6)
                << step;
        }
        // Both ends are powers of ten with real exponents, hence positive as a log axis needs, and
        // they span anything from a fraction of a decade to nearly 24.
        const double a = std::pow(10.0, exponent(rng)), b = std::pow(10.0, exponent(rng));
        const AxisTicks l = logTicks(std::min(a, b), std::max(a, b), false);
        const std::vector<double> m = majors(l);
        ASSERT_GE(m.size(), 2u) << a << " " << b;
        ASSERT_LE(m.size(), 12u) << a << " " << b;
        for (size_t i = 1; i < l.ticks.size(); ++i) ASSERT_LT(l.ticks[i - 1].value, l.ticks[i].value);
    }
}


// A flat pass band: a range of 1E-5 dB around -6.02 dB is labelled with
// the digits that tell its ticks apart.
TEST(Ticks, NarrowRangesGetTheDigitsTheyNeed) {
    const AxisTicks t = linearTicks(-6.020605, -6.020595, false);
    EXPECT_EQ(labels(t), (std::vector<std::string>{"-6.020604", "-6.020602", "-6.0206", "-6.020598", "-6.020596"}));
    EXPECT_EQ(labels(linearTicks(1e9, 1e9 + 4, true)).front(), "1G");
    EXPECT_EQ(labels(linearTicks(1e9, 1e9 + 4, true))[1], "1.000000001G");
    // One form along an axis: 50k beside 100k, not 50000.
    EXPECT_EQ(labels(linearTicks(-1e5, 1e5, true)),
              (std::vector<std::string>{"-100k", "-50k", "0", "50k", "100k"}));
}

// Tick labels never repeat: seeded random ranges whose ends lie between
// 1E-9 and 1E9 in magnitude (either sign on a linear axis), from a span of
// a ten-billionth of their size up to many decades, on both scales.
TEST(Ticks, LabelsAreDistinctOnEveryRange) {
    std::mt19937_64 rng(36);
    std::uniform_real_distribution<double> exponent(-9, 9), relative(-10, 0.5), unit(0, 1);
    auto expectDistinct = [](const AxisTicks& t, const std::string& what) {
        const std::vector<std::string> l = labels(t);
        ASSERT_GE(l.size(), 2u) << what;
        for (size_t i = 1; i < l.size(); ++i) ASSERT_NE(l[i - 1], l[i]) << what << ": " << l[i];
    };
    for (int trial = 0; trial < 3000; ++trial) {
        const double centre = (unit(rng) < 0.5 ? -1 : 1) * std::pow(10.0, exponent(rng));
        const double span = std::fabs(centre) * std::pow(10.0, relative(rng));
        const double lo = centre - span * unit(rng), hi = lo + span;
        for (bool snap : {true, false}) {
            const AxisTicks t = linearTicks(lo, hi, snap);
            expectDistinct(t, "linear " + std::to_string(lo) + " ... " + std::to_string(hi));
        }
        const double a = std::pow(10.0, exponent(rng));
        const double b = std::min(1e9, a * std::pow(10.0, std::max(-9.0, relative(rng)) + unit(rng) * 18));
        if (b > a) {
            expectDistinct(logTicks(a, b, false), "log " + std::to_string(a) + " ... " + std::to_string(b));
            expectDistinct(logTicks(a, b, true), "log snapped " + std::to_string(a) + " ... " + std::to_string(b));
        }
    }
}

}  // namespace
}  // namespace koru::plot

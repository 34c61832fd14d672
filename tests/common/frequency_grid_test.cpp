#include "common/frequency_grid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace koru {
namespace {

float below(float x, int steps) {
    for (int i = 0; i < steps; ++i) x = std::nextafter(x, 0.0f);
    return x;
}
float above(float x, int steps) {
    for (int i = 0; i < steps; ++i) x = std::nextafter(x, 1e30f);
    return x;
}

TEST(DecadeBounds, FloorAndCeilingOfTheLogarithms) {
    struct Case {
        float lower, upper;
        int low, high;
    } cases[] = {
        {0.1f, 100.0f, -1, 2},  {2.5f, 30.0f, 0, 2},    {1.0f, 10.0f, 0, 1},
        {0.01f, 100.0f, -2, 2}, {1e-5f, 1e10f, -5, 10}, {0.5f, 0.7f, -1, 0},
    };
    for (const Case& c : cases) {
        DecadeBounds b = decadeBounds(c.lower, c.upper);
        EXPECT_EQ(b.lowDecade, c.low) << c.lower;
        EXPECT_EQ(b.highDecade, c.high) << c.upper;
    }
    EXPECT_EQ(decadeBounds(1e-5f, 1e10f).span(), 15);
}

// The constant is the single 0.4999999 widened (0.49999991059303284): three
// steps below 100 the logarithm is 2 - 9.9e-8, which the widened constant
// rounds to decade 1 and the plain double 0.4999999 would round to 2.
TEST(DecadeBounds, UsesTheWidenedSingleConstant) {
    EXPECT_EQ(decadeBounds(below(100.0f, 3), 1000.0f).lowDecade, 1);
    EXPECT_EQ(decadeBounds(1.0f, above(100.0f, 3)).highDecade, 3);
    // Within 1e-7 of a whole logarithm the bounds are the whole number itself.
    EXPECT_EQ(decadeBounds(below(100.0f, 1), 1000.0f).lowDecade, 2);
    EXPECT_EQ(decadeBounds(1.0f, above(100.0f, 1)).highDecade, 2);
}

TEST(FrequencyGrid, TolscanLogarithmicCoversWholeDecades) {
    SweepSettings s;
    s.lowerFrequency = 0.1f;
    s.upperFrequency = 100.0f;
    s.pointCount = 10;
    std::vector<float> f = buildFrequencyGrid(SweepVariant::Tolscan, s);
    ASSERT_EQ(f.size(), 10u);
    EXPECT_EQ(f[0], 0.1f);
    const double ratio = std::pow(10.0, 3.0 / 9.0);
    for (size_t i = 1; i < f.size(); ++i) EXPECT_NEAR(f[i] / f[i - 1], ratio, 1e-6);
    EXPECT_NEAR(f[9], 100.0f, 1e-3);

    s.lowerFrequency = 2.5f;
    s.upperFrequency = 30.0f;
    f = buildFrequencyGrid(SweepVariant::Tolscan, s);
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_NEAR(f[9], 100.0f, 1e-3);
}

TEST(FrequencyGrid, LoopcheckLogarithmicRunsFromLowerToUpper) {
    SweepSettings s;
    s.lowerFrequency = 0.1f;
    s.upperFrequency = 100.0f;
    s.pointCount = 10;
    const float ratio = frequencyRatio(0.1f, 100.0f, 10);
    EXPECT_NEAR(ratio, std::pow(1000.0, 1.0 / 9.0), 1e-6);
    std::vector<float> f = buildFrequencyGrid(SweepVariant::Loopcheck, s);
    ASSERT_EQ(f.size(), 10u);
    EXPECT_EQ(f[0], 0.1f);
    for (size_t i = 1; i < f.size(); ++i) EXPECT_EQ(f[i], f[i - 1] * ratio);  // single products
    EXPECT_NEAR(f[9], 100.0f, 1e-3);

    // 2.5 ... 30 is not widened to decades here.
    s.lowerFrequency = 2.5f;
    s.upperFrequency = 30.0f;
    f = buildFrequencyGrid(SweepVariant::Loopcheck, s);
    EXPECT_EQ(f[0], 2.5f);
    EXPECT_NEAR(f[9], 30.0f, 1e-4);
}

TEST(FrequencyGrid, LinearStepsAreAccumulated) {
    SweepSettings s;
    s.linearScale = 1;
    s.lowerFrequency = 1.0f;
    s.upperFrequency = 5.0f;
    s.pointCount = 5;
    for (SweepVariant v : {SweepVariant::Tolscan, SweepVariant::Loopcheck})
        EXPECT_EQ(buildFrequencyGrid(v, s), (std::vector<float>{1, 2, 3, 4, 5}));

    // loopcheck adds a single step, tolscan a double one; both store singles.
    s.lowerFrequency = 0.1f;
    s.upperFrequency = 1.0f;
    s.pointCount = 4;
    const float step = (1.0f - 0.1f) / 3.0f;
    std::vector<float> lc = buildFrequencyGrid(SweepVariant::Loopcheck, s);
    EXPECT_EQ(lc[1], 0.1f + step);
    EXPECT_EQ(lc[3], 0.1f + step + step + step);
    std::vector<float> ts = buildFrequencyGrid(SweepVariant::Tolscan, s);
    const double dstep = (double(1.0f) - double(0.1f)) / 3.0;
    EXPECT_EQ(ts[1], float(double(0.1f) + dstep));
}

TEST(FrequencyGrid, TooFewPointsGiveNoGrid) {
    SweepSettings s;
    s.lowerFrequency = 1;
    s.upperFrequency = 10;
    s.pointCount = 1;
    EXPECT_TRUE(buildFrequencyGrid(SweepVariant::Loopcheck, s).empty());
    EXPECT_EQ(frequencyRatio(1, 10, 1), 1.0f);
}

TEST(SweepSettings, BlockEntriesOfEachProgram) {
    ParameterBlock p;
    p[24] = 1, p[25] = 0.5f, p[26] = 50, p[27] = 300.5f, p[32] = 2.5f, p[33] = 7;
    p[28] = 1000, p[29] = 10, p[30] = 20, p[31] = 0;
    SweepSettings lc = loadSweepSettings(SweepVariant::Loopcheck, p);
    EXPECT_EQ(lc.linearScale, 1);
    EXPECT_EQ(lc.lowerFrequency, 0.5f);
    EXPECT_EQ(lc.upperFrequency, 50.0f);
    EXPECT_EQ(lc.pointCount, 300);  // halves round to even
    EXPECT_EQ(lc.xAxisScale, 2);
    EXPECT_EQ(lc.yAxisScale, 7);
    SweepSettings ts = loadSweepSettings(SweepVariant::Tolscan, p);
    EXPECT_EQ(ts.upperFrequency, 1000.0f);  // entry 28 is the upper one
    EXPECT_EQ(ts.lowerFrequency, 10.0f);
    EXPECT_EQ(ts.pointCount, 20);
    EXPECT_EQ(ts.linearScale, 0);

    ParameterBlock out = p;
    lc.pointCount = 1200;
    lc.xAxisScale = -3;
    storeSweepSettings(SweepVariant::Loopcheck, lc, out);
    EXPECT_EQ(out[27], 1200.0f);
    EXPECT_EQ(out[32], -3.0f);
    EXPECT_EQ(out[28], 1000.0f);  // tolscan's entries untouched
    ts.lowerFrequency = 3;
    storeSweepSettings(SweepVariant::Tolscan, ts, out);
    EXPECT_EQ(out[29], 3.0f);
    EXPECT_EQ(out[25], 0.5f);
    // Entries that do not fit 16 bits are clamped, not wrapped.
    p[27] = 1e9f;
    EXPECT_EQ(loadSweepSettings(SweepVariant::Loopcheck, p).pointCount, 32767);
}

TEST(SweepSettings, DefaultsReplaceZeros) {
    SweepSettings lc;
    applySweepDefaults(SweepVariant::Loopcheck, lc);
    EXPECT_EQ(lc.lowerFrequency, 0.01f);
    EXPECT_EQ(lc.upperFrequency, 100.0f);
    EXPECT_EQ(lc.pointCount, 100);
    EXPECT_EQ(lc.xAxisScale, 2);
    EXPECT_EQ(lc.yAxisScale, 2);

    // loopcheck replaces each value on its own.
    SweepSettings one;
    one.upperFrequency = 50;
    one.pointCount = 7;
    one.xAxisScale = 9;
    applySweepDefaults(SweepVariant::Loopcheck, one);
    EXPECT_EQ(one.lowerFrequency, 0.01f);
    EXPECT_EQ(one.upperFrequency, 50.0f);
    EXPECT_EQ(one.pointCount, 7);
    EXPECT_EQ(one.xAxisScale, 9);
    EXPECT_EQ(one.yAxisScale, 2);

    SweepSettings ts;
    ts.manualYScale = 1;
    applySweepDefaults(SweepVariant::Tolscan, ts);
    EXPECT_EQ(ts.lowerFrequency, 0.1f);
    EXPECT_EQ(ts.upperFrequency, 100.0f);
    EXPECT_EQ(ts.pointCount, 10);
    EXPECT_EQ(ts.manualYScale, 0);  // back to automatic every time
}

// Values the form would refuse cannot come in through the file either: a
// grid built from them would divide by zero or take the log of 0.
TEST(SweepSettings, RefusedValuesFromTheFileGiveWayToDefaults) {
    struct Case {
        SweepVariant v;
        float lower, upper;
        int points;
        float wantLower, wantUpper;
        int wantPoints;
    } cases[] = {
        {SweepVariant::Loopcheck, 1, 10, 1, 1, 10, 100},
        {SweepVariant::Loopcheck, 1, 10, 5000, 1, 10, 100},
        {SweepVariant::Tolscan, 1, 10, 201, 1, 10, 10},
        // A refused value gives way alone; the valid ones are kept.
        {SweepVariant::Tolscan, 0, 50, 500, 0.1f, 50, 10},
        {SweepVariant::Tolscan, -1, 50, 10, 0.1f, 50, 10},
        {SweepVariant::Loopcheck, 10, 1, 10, 10, 100, 10},
        {SweepVariant::Loopcheck, 1e-5f, 1e10f, 10, 1e-5f, 100, 10},
        {SweepVariant::Loopcheck, 1000, 1, 10, 0.01f, 100, 10},  // no upper default fits: both
        {SweepVariant::Tolscan, 0, 0.05f, 10, 0.1f, 100, 10},  // the upper falls below the new lower
        {SweepVariant::Loopcheck, 1e-5f, 1e9f, 10, 1e-5f, 1e9f, 10},  // 14 decades pass
    };
    for (const Case& c : cases) {
        SweepSettings s;
        s.lowerFrequency = c.lower;
        s.upperFrequency = c.upper;
        s.pointCount = static_cast<int16_t>(c.points);
        applySweepDefaults(c.v, s);
        EXPECT_EQ(s.lowerFrequency, c.wantLower) << c.lower << " " << c.upper << " " << c.points;
        EXPECT_EQ(s.upperFrequency, c.wantUpper) << c.lower << " " << c.upper << " " << c.points;
        EXPECT_EQ(s.pointCount, c.wantPoints) << c.lower << " " << c.upper << " " << c.points;
    }
    SweepSettings f;
    f.xAxisScale = 181;
    f.yAxisScale = -4;
    applySweepDefaults(SweepVariant::Loopcheck, f);
    EXPECT_EQ(f.xAxisScale, 2);
    EXPECT_EQ(f.yAxisScale, -4);  // a negative factor is accepted as typed
}

}  // namespace
}  // namespace koru

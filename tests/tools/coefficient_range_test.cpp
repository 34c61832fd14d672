// The spread of the coefficients of N/D found from the roots, against the
// coefficients formed in double (polynomialFromRoots) in the units the
// range says hold them and just outside.
#include "tools/import/coefficient_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "polynomial/from_roots.h"

namespace koru {
namespace {

// The poles of N unit RC sections: -2 (1 - cos((2k - 1) pi / (2N + 1))).
std::vector<Root> ladderPoles(int sections, double unit = 1) {
    std::vector<Root> poles;
    for (int k = 1; k <= sections; ++k)
        poles.push_back({-(2 - 2 * std::cos((2 * k - 1) * std::numbers::pi / (2 * sections + 1))) / unit, 0});
    return poles;
}

// True when every coefficient of D in the unit s / 10^t, formed in double,
// is finite and no smaller than 1E-307.
bool heldInDouble(const std::vector<Root>& poles, double t) {
    std::vector<Root> scaled = poles;
    for (Root& r : scaled) r = {r.re / std::pow(10.0, t), r.im / std::pow(10.0, t)};
    // Largest roots first: no partial product is then smaller than the
    // constant term or larger than the largest coefficient.
    std::sort(scaled.begin(), scaled.end(), [](Root a, Root b) { return std::hypot(a.re, a.im) > std::hypot(b.re, b.im); });
    for (const double c : polynomialFromRoots(scaled, 1.0))
        if (!std::isfinite(c) || std::fabs(c) < 1e-307) return false;
    return true;
}

TEST(CoefficientRange, SmallFunctionExactly) {
    // 5 / ((s + 1)(s + 2)): N = 5, D = 2 + 3 s + s^2.
    const CoefficientRange r = coefficientRange({}, {{-1, 0}, {-2, 0}}, std::log10(5.0));
    EXPECT_NEAR(r.largest, std::log10(5.0), 1e-12);
    EXPECT_EQ(r.largestPower, 0);
    EXPECT_TRUE(r.largestInNumerator);
    EXPECT_NEAR(r.smallest, 0, 1e-12);
    EXPECT_TRUE(r.fits);
    EXPECT_LE(r.lowest, 0);
    EXPECT_GE(r.highest, 0);
}

// A 1000-section ladder in its own unit overflows (1E+416), fits in a
// narrow band of units, and a 1300-section one in none (the limit lies
// near 1100 sections); the band holds wherever the unit is put.
TEST(CoefficientRange, LongLaddersFitInABandOfUnitsOrInNone) {
    for (const double unit : {1.0, 1e4}) {
        // H = D(0) / D(s): N is the constant D(0), which the same units hold.
        const std::vector<Root> poles = ladderPoles(1000, unit);
        double log10Gain = 0;
        for (const Root& p : poles) log10Gain += std::log10(-p.re);
        const CoefficientRange r = coefficientRange({}, poles, log10Gain);
        ASSERT_TRUE(r.fits);
        EXPECT_FALSE(heldInDouble(poles, 0));
        EXPECT_TRUE(heldInDouble(poles, (r.lowest + r.highest) / 2));
        EXPECT_TRUE(heldInDouble(poles, r.lowest + 0.01));
        EXPECT_TRUE(heldInDouble(poles, r.highest - 0.01));
        EXPECT_FALSE(heldInDouble(poles, r.lowest - 0.01));
        EXPECT_FALSE(heldInDouble(poles, r.highest + 0.01));
        EXPECT_NEAR((r.lowest + r.highest) / 2 + std::log10(unit), 0.26, 0.03);
    }
    const std::vector<Root> poles = ladderPoles(1300);
    const CoefficientRange r = coefficientRange({}, poles, 0);
    EXPECT_FALSE(r.fits);
    EXPECT_GT(r.largest - r.smallest, 2 * kCoefficientDecades - 100);
    for (double t = -1; t <= 1; t += 0.01) EXPECT_FALSE(heldInDouble(poles, t)) << t;
}

}  // namespace
}  // namespace koru

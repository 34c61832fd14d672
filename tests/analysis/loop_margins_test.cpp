#include "analysis/loop_margins.h"

#include <gtest/gtest.h>

#include <cmath>

#include "loop_checks.h"

namespace koru {
namespace {

using test::Poly;
using test::times;

// Margins of textbook loops: gain and phase margins at their closed-form
// frequencies, the stability margin against a dense scan of |1 + P(jw)|,
// the closed-loop verdict against the exact Routh-Hurwitz test of D + N.
TEST(ClassicMargins, TextbookLoops) {
    struct Case {
        const char* name;
        Poly num, den;
        std::vector<double> gainDb;   // expected gain margins
        std::vector<double> phaseDeg; // expected phase margins
    };
    const Case cases[] = {
        {"2/(s+1)", {2}, {1, 1}, {}, {120.0}},
        {"1/(s+1)^3", {1}, {1, 3, 3, 1}, {20 * std::log10(8.0)}, {}},
        {"4/(s+1)^3", {4}, {1, 3, 3, 1}, {20 * std::log10(2.0)},
         {180 - 3 * std::atan(std::sqrt(std::pow(4.0, 2.0 / 3) - 1)) * 180 / M_PI}},
        {"10/(s+1)^3: unstable", {10}, {1, 3, 3, 1}, {20 * std::log10(0.8)},
         {180 - 3 * std::atan(std::sqrt(std::pow(10.0, 2.0 / 3) - 1)) * 180 / M_PI}},
        {"1/(s(s+1)(s+2))", {1}, {0, 2, 3, 1}, {20 * std::log10(6.0)}, {}},
        {"pole pair on the axis 1/((s^2+1)(s+1))", {1}, {1, 1, 1, 1}, {}, {}},
        // P(0) = -1/2: the crossing at w = 0 itself, stable up to K = 2.
        {"(s-1)/((s+1)(s+2))", {-1, 1}, {2, 3, 1}, {20 * std::log10(2.0)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClassicMargins m = classicMargins(c.num, c.den);
        ASSERT_EQ(m.gain.size(), c.gainDb.size());
        for (size_t i = 0; i < c.gainDb.size(); ++i) EXPECT_NEAR(m.gain[i].marginDb, c.gainDb[i], 1e-9);
        if (!c.phaseDeg.empty()) {
            ASSERT_EQ(m.phase.size(), c.phaseDeg.size());
            for (size_t i = 0; i < c.phaseDeg.size(); ++i) EXPECT_NEAR(m.phase[i].marginDeg, c.phaseDeg[i], 1e-8);
        }
        const test::RouthResult exact = test::closedLoopRouth(c.num, c.den, -1.0);
        EXPECT_EQ(m.closedLoopStable, exact.stable);
        if (exact.regular) {
            EXPECT_EQ(m.closedLoopRhpPoles, exact.rhpRoots);
        }
        // Dense scan of |1 + P|: none below the margin, one close to it.
        double least = std::numeric_limits<double>::infinity();
        for (int i = 0; i <= 200000; ++i) {
            const double w = 1e-3 * std::pow(1e6, i / 200000.0);
            least = std::min(least, std::abs(test::loopValue(c.num, c.den, w) + 1.0));
        }
        EXPECT_LE(m.vector.distance, least * (1 + 1e-9));
        if (std::isfinite(m.vector.w) && m.vector.w > 1e-3 && m.vector.w < 1e3) {
            EXPECT_NEAR(m.vector.distance, least, 1e-6 * (1 + least));
        }
    }
}

}  // namespace
}  // namespace koru

// Closed loops: the second-order textbook T (resonance peak and bandwidth
// from their formulas), and Mt, Ms of seeded random stable loops against a
// dense evaluation of |T| and |S|.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

#include "analysis/closed_loop.h"
#include "polynomial/polynomial.h"
#include "polynomial/aberth_roots.h"
#include "loop_checks.h"

namespace koru {
namespace {

using test::Poly;
using test::times;

TEST(ClosedLoop, SecondOrderPeakAndBandwidth) {
    // P = 1/(s (s + 1)), K = 1: T = 1/(s^2 + s + 1), zeta = 1/2.
    const ClosedLoop c = computeClosedLoop({1}, {0, 1, 1}, 1, {0.1, 1, 10});
    const double zeta = 0.5;
    EXPECT_TRUE(c.stable);
    EXPECT_NEAR(c.mt.value, 1 / (2 * zeta * std::sqrt(1 - zeta * zeta)), 1E-12);
    ASSERT_TRUE(c.mt.w);
    EXPECT_NEAR(*c.mt.w, std::sqrt(1 - 2 * zeta * zeta), 1E-8);
    ASSERT_TRUE(c.bandwidth);
    EXPECT_NEAR(*c.bandwidth, std::sqrt(1 - 2 * zeta * zeta + std::sqrt(4 * std::pow(zeta, 4) - 4 * zeta * zeta + 2)),
                1E-12);
    // S = s (s + 1)/(s^2 + s + 1) tends to 1 but peaks above it first.
    ASSERT_TRUE(c.ms.w);
    EXPECT_GT(c.ms.value, 1);
    ASSERT_EQ(c.t.points.size(), 3u);
    EXPECT_NEAR(*c.t.points[1].magnitude, 1, 1E-15);  // |T(j1)| = 1
    EXPECT_NEAR(*c.s.points[1].magnitude, std::sqrt(2.0), 1E-15);
}

double denseMaximum(const Poly& num, const Poly& den, double lo, double hi) {
    double best = 0;
    for (int i = 0; i <= 200000; ++i) {
        const double w = lo * std::pow(hi / lo, i / 200000.0);
        const std::complex<double> s(0, w);
        best = std::max(best, std::abs(polynomial::evaluate(num, s) / polynomial::evaluate(den, s)));
    }
    return best;
}

TEST(ClosedLoop, PeaksAgainstDenseEvaluation) {
    std::mt19937_64 engine(35);
    auto uniform = [&](double a, double b) { return a + (b - a) * double(engine() >> 11) * 0x1.0p-53; };
    int checked = 0;
    for (int trial = 0; trial < 60 && checked < 20; ++trial) {
        Poly den{1};
        const int n = 2 + int(engine() % 4);
        while (int(den.size()) - 1 < n) {
            if (engine() % 2) {
                const double w = uniform(0.2, 5), zeta = uniform(0.05, 0.9);
                den = times(den, {w * w, 2 * zeta * w, 1});
            } else {
                den = times(den, {uniform(0, 3), 1});
            }
        }
        const Poly num{uniform(0.5, 3)};
        const double k = uniform(0.2, 2);
        const ClosedLoop c = computeClosedLoop(num, den, k, {1});
        if (!c.stable) continue;
        ++checked;
        const double mt = denseMaximum(c.tNumerator, c.denominator, 1E-3, 1E3);
        const double ms = denseMaximum(c.sNumerator, c.denominator, 1E-3, 1E3);
        // No peak of the dense grid is missed, and each peak is a value the
        // function takes, the largest about its frequency.
        EXPECT_GE(c.mt.value, mt * (1 - 1E-12));
        EXPECT_GE(c.ms.value, ms * (1 - 1E-12));
        for (const auto& pair : {std::pair{c.mt, c.tNumerator}, std::pair{c.ms, c.sNumerator}}) {
            const FunctionPeak& peak = pair.first;
            const std::vector<double>& top = pair.second;
            ASSERT_TRUE(peak.w);
            auto at = [&](double w) {
                const std::complex<double> s(0, w);
                return std::abs(polynomial::evaluate(top, s) / polynomial::evaluate(c.denominator, s));
            };
            EXPECT_NEAR(at(*peak.w), peak.value, 1E-14 * peak.value);
            EXPECT_LE(at(*peak.w * (1 + 1E-4)), peak.value);
            EXPECT_LE(at(*peak.w * (1 - 1E-4)), peak.value);
        }
    }
    EXPECT_GE(checked, 10);
}

}  // namespace
}  // namespace koru

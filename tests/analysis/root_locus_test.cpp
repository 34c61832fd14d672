// The root locus: the textbook third-order loop, the imaginary-axis
// crossings against the boundaries of the Nyquist criterion and against
// the exact Routh-Hurwitz count on either side, on textbook and seeded
// random loops; every branch point a root of D + K N, branches that start
// at the poles and move in small steps.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

#include "analysis/nyquist_intervals.h"
#include "polynomial/polynomial.h"
#include "analysis/root_locus.h"
#include "loop_checks.h"
#include "support/sanitizer.h"

namespace koru {
namespace {

using test::Poly;
using test::times;

TEST(RootLocus, TextbookThirdOrder) {
    // 1/(s (s + 1)(s + 2)): crosses at K = 6, w = sqrt(2); breaks away at
    // -1 + 1/sqrt(3); three asymptotes from -1.
    const RootLocus l = computeRootLocus({1}, {0, 2, 3, 1}, false);
    ASSERT_EQ(l.axisCrossings.size(), 1u);
    EXPECT_NEAR(l.axisCrossings[0].k, 6, 1E-12);
    EXPECT_NEAR(l.axisCrossings[0].w, std::sqrt(2.0), 1E-12);
    ASSERT_EQ(l.breakaway.size(), 1u);
    const double s = -1 + 1 / std::sqrt(3.0);
    EXPECT_NEAR(l.breakaway[0].re, s, 1E-12);
    EXPECT_NEAR(l.breakaway[0].k, -s * (s + 1) * (s + 2), 1E-12);
    EXPECT_NEAR(l.asymptoteCenter, -1, 1E-15);
    EXPECT_EQ(l.asymptoteAnglesDeg, (std::vector<double>{60, 180, 300}));
    ASSERT_EQ(l.branches.size(), 3u);
    // With K < 0 the asymptotes point at 0, 120 and 240 degrees, the branch
    // from the origin leaves to the right at once and crosses at w = 0.
    const RootLocus n = computeRootLocus({1}, {0, 2, 3, 1}, true);
    EXPECT_EQ(n.asymptoteAnglesDeg, (std::vector<double>{0, 120, 240}));
    EXPECT_TRUE(n.axisCrossings.empty());  // D(0) = 0: the root starts on the axis
}

// Every branch point is a root of D + K N; branches start at the poles and
// no step within the view moves a root by more than a tenth of the extent
// (the refinement allows 1/50, doubled by the final matching).
void expectBranches(const Poly& num, const Poly& den, const RootLocus& l) {
    for (const auto& branch : l.branches) {
        ASSERT_FALSE(branch.empty());
        for (size_t i = 0; i < branch.size(); ++i) {
            const LocusPoint& p = branch[i];
            const std::complex<double> s(p.re, p.im);
            std::vector<double> q(std::max(num.size(), den.size()), 0.0), mag = q;
            for (size_t j = 0; j < den.size(); ++j) q[j] += den[j], mag[j] += std::fabs(den[j]);
            for (size_t j = 0; j < num.size(); ++j) q[j] += p.k * num[j], mag[j] += std::fabs(p.k * num[j]);
            const double residual = std::abs(polynomial::evaluate(q, s));
            const double scale = polynomial::evaluate(mag, std::abs(s));
            EXPECT_LE(residual, 1E-9 * scale) << "k = " << p.k;
            // (A root on its way through infinity, where D + K N loses its
            // degree, moves ever faster: steps out there are not judged.)
            if (i > 0 && std::abs(s) < 100 * l.extent) {
                const std::complex<double> before(branch[i - 1].re, branch[i - 1].im);
                EXPECT_LE(std::abs(s - before), std::max(l.extent, std::abs(before)) / 10 + 1E-9) << p.k;
            }
        }
    }
}

// The crossings against the criterion (1/K' = -1/K) and Routh-Hurwitz.
void expectCrossingsAgree(const Poly& num, const Poly& den) {
    SCOPED_TRACE(testing::Message() << "N " << testing::PrintToString(num) << " D " << testing::PrintToString(den));
    const LoopCriterion c = nyquistIntervals(num, den);
    std::vector<double> boundaries;
    for (const CriterionInterval& i : c.intervals)
        if (std::isfinite(i.invKTo)) boundaries.push_back(i.invKTo);
    const LoopCrossings x = findLoopCrossings(num, den);
    for (bool negative : {false, true}) {
        const RootLocus l = computeRootLocus(num, den, negative);
        expectBranches(num, den, l);
        for (const AxisCrossingGain& a : l.axisCrossings) {
            EXPECT_EQ(a.k < 0, negative);
            bool found = false;
            for (double b : boundaries) found = found || std::fabs(b + 1 / a.k) <= 1E-9 * std::fabs(1 / a.k);
            EXPECT_TRUE(found) << "crossing at K = " << a.k << " is no boundary of the criterion";
            // Roots of D + K N in the right half plane differ on either side.
            const test::RouthResult below = test::closedLoopRouth(num, den, -1 / (a.k * (1 - 1E-6)));
            const test::RouthResult above = test::closedLoopRouth(num, den, -1 / (a.k * (1 + 1E-6)));
            if (below.regular && above.regular) EXPECT_NE(below.rhpRoots, above.rhpRoots) << "K = " << a.k;
        }
        // Every change of the Routh count along a grid of K has a crossing
        // inside that step (or a root through infinity, at -1/P(oo)).
        const double sign = negative ? -1 : 1;
        int last = -1;
        double lastK = 0;
        const int steps = test::kUnderSanitizer ? 100 : 400;
        for (int i = 0; i <= steps; ++i) {
            const double k = sign * std::pow(10.0, -4 + 8.0 * i / steps);
            const test::RouthResult r = test::closedLoopRouth(num, den, -1 / k);
            if (!r.regular) continue;
            if (last >= 0 && r.rhpRoots != last) {
                bool found = false;
                for (const AxisCrossingGain& a : l.axisCrossings)
                    found = found || (std::fabs(a.k) >= std::fabs(lastK) && std::fabs(a.k) <= std::fabs(k));
                const double infinite = -1 / x.valueAtInfinity;
                found = found || (std::fabs(infinite) >= std::fabs(lastK) && std::fabs(infinite) <= std::fabs(k));
                EXPECT_TRUE(found) << "the Routh count changes between K = " << lastK << " and " << k;
            }
            last = r.rhpRoots;
            lastK = k;
        }
    }
}

TEST(RootLocus, CrossingsAgreeOnTextbookLoops) {
    expectCrossingsAgree({1}, {0, 2, 3, 1});
    expectCrossingsAgree({1, 1}, times({0, 0, 1}, {10, 1}));                   // (s+1)/(s^2 (s+10))
    expectCrossingsAgree({2, 1}, times({1, 1}, times({2, 2, 1}, {3, 1})));     // two pairs of crossings
    expectCrossingsAgree({-1, 1}, times({1, 1}, {2, 1}));                      // zero in the right half plane
    expectCrossingsAgree({1, 0, 1}, times({4, 1, 1}, {1, 1}));                 // zeros on the axis
}

TEST(RootLocus, CrossingsAgreeOnSeededRandomLoops) {
    std::mt19937_64 engine(351);
    auto uniform = [&](double a, double b) { return a + (b - a) * double(engine() >> 11) * 0x1.0p-53; };
    auto factor = [&]() -> Poly {
        if (engine() % 3 == 0) {
            const double w = uniform(0.2, 5), zeta = uniform(-0.3, 0.9);
            return {w * w, 2 * zeta * w, 1};
        }
        return {uniform(-2, 6), 1};
    };
    // The unoptimized sanitizer build checks a quarter of them.
    const int trials = test::kUnderSanitizer ? 10 : 40;
    for (int trial = 0; trial < trials; ++trial) {
        Poly den{1}, num{uniform(0.2, 5) * (engine() % 2 ? 1 : -1)};
        const int n = 2 + int(engine() % 5);
        while (int(den.size()) - 1 < n) den = times(den, factor());
        const int m = int(engine() % 3);
        while (int(num.size()) - 1 < m) num = times(num, factor());
        expectCrossingsAgree(num, den);
    }
}

}  // namespace
}  // namespace koru

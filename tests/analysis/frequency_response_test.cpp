// The phase unwrapping of the frequency response has a bounded cost: an RC
// ladder of 200 sections, whose phase turns by thousands of degrees and is
// rounding noise where |H| falls below double's range, ends with at most
// (63 + 1024) evaluations per interval, and the phase it reports is the
// ladder's own where the coefficients hold H (w <= 0.1).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "analysis/frequency_response.h"

namespace koru {
namespace {

// The chain matrix entries A(s), B(s) of n sections (series R = 1, shunt
// C = 1), ascending coefficients; the open-ended ladder has H = 1/A.
void ladderChain(int n, std::vector<double>& a, std::vector<double>& b) {
    a = {1.0};
    b = {0.0};
    for (int k = 0; k < n; ++k) {
        // [A B] <- [A B] * [[1 + s, 1], [s, 1]]
        // (b is kept as long as a, its top coefficient zero)
        std::vector<double> a2(a.size() + 1, 0.0), b2(a.size() + 1, 0.0);
        for (std::size_t i = 0; i < a.size(); ++i) {
            a2[i] += a[i];
            a2[i + 1] += a[i] + b[i];
            b2[i] += a[i] + b[i];
        }
        a = a2;
        b = b2;
    }
}

// H(jw) of the ladder evaluated section by section in complex arithmetic.
std::complex<double> ladderValue(int n, double w) {
    const std::complex<double> s(0, w);
    std::complex<double> a = 1, b = 0;
    for (int k = 0; k < n; ++k) {
        const std::complex<double> a2 = a * (1.0 + s) + b * s;
        b = a + b;
        a = a2;
    }
    return 1.0 / a;
}

TEST(FrequencyResponse, LongLadderUnwrapsWithBoundedWork) {
    constexpr int kSections = 200;
    std::vector<double> a, b;
    ladderChain(kSections, a, b);
    ASSERT_EQ(a.size(), static_cast<std::size_t>(kSections + 1));
    std::vector<double> w;
    for (int i = 0; i <= 200; ++i) {
        w.push_back(std::pow(10.0, -4.0 + 6.0 * i / 200.0));
    }
    const FrequencyResponse r = computeFrequencyResponse({1.0}, a, w);
    ASSERT_EQ(r.points.size(), w.size());
    EXPECT_LE(r.phaseEvaluations, (w.size() - 1) * (63 + 1024));

    double last = 0;
    bool first = true;
    for (const ResponsePoint& p : r.points) {
        const std::complex<double> h = ladderValue(kSections, p.w);
        if (p.w > 0.1) {
            continue;  // beyond, N/D of degree 200 no longer holds H in double
        }
        ASSERT_TRUE(p.magnitude && p.phaseDeg) << p.w;
        EXPECT_NEAR(*p.magnitude / std::abs(h), 1.0, 1e-6) << p.w;
        // The principal value is H's, and the phase of an all-pole RC
        // function falls monotonically, never below -90 degrees per pole.
        const double principal = std::arg(h) * 180.0 / std::numbers::pi;
        EXPECT_NEAR(std::remainder(*p.phaseDeg - principal, 360.0), 0.0, 1e-3) << p.w;
        EXPECT_GE(*p.phaseDeg, -90.0 * kSections) << p.w;
        if (!first) {
            EXPECT_LE(*p.phaseDeg, last + 1e-9) << p.w;
        }
        last = *p.phaseDeg;
        first = false;
    }
    EXPECT_FALSE(first);
}

TEST(FrequencyResponse, ResonanceBetweenCoarsePointsIsFollowed) {
    // (s^2 + 0.001 s + 1)^-1 sampled at two points either side of its sharp
    // peak: the phase turns by -180 degrees, not +180.
    const FrequencyResponse r = computeFrequencyResponse({1.0}, {1.0, 0.001, 1.0}, {0.5, 2.0});
    ASSERT_TRUE(r.points[1].phaseDeg);
    EXPECT_NEAR(*r.points[1].phaseDeg, -180.0 + std::atan2(0.002, 3.0) * 180.0 / std::numbers::pi, 1e-6);
    EXPECT_LE(r.phaseEvaluations, 63u + 1024u);
}

}  // namespace
}  // namespace koru

// The phase unwrapping of the frequency response has a bounded cost: an RC
// ladder of 200 sections, whose phase turns by thousands of degrees and is
// rounding noise where |H| falls below double's range, ends with at most
// 1024 evaluations per interval, and the phase it reports is the
// ladder's own where the coefficients hold H (w <= 0.1).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "analysis/frequency_response.h"
#include "analysis/rational_value.h"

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
    EXPECT_LE(r.phaseEvaluations, (w.size() - 1) * 1024);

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
    EXPECT_LE(r.phaseEvaluations, 1024u);
}


// The phase followed by its slopes: a rational function's value and H'/H
// as a circuit's solve gives them.
FrequencyResponse bySlopes(const std::vector<double>& n, const std::vector<double>& d, const std::vector<double>& w) {
    return sweepFrequencyResponse(
        [&](double x) { return rationalAt<double>(n, d, {0.0, x}); }, w);
}

TEST(FrequencyResponse, SlopesFollowASmoothPhaseWithoutExtraSolves) {
    // The 40-section ladder on 201 points over six decades: the phase the
    // slopes give is the ladder's continuous phase (its section-by-section
    // value followed over 200 small steps per interval), and no evaluation
    // is spent between points.
    constexpr int kSections = 40;
    std::vector<double> a, b;
    ladderChain(kSections, a, b);
    std::vector<double> w;
    for (int i = 0; i <= 200; ++i) w.push_back(std::pow(10.0, -4.0 + 6.0 * i / 200.0));
    const FrequencyResponse followed = bySlopes({1.0}, a, w);
    ASSERT_EQ(followed.points.size(), w.size());
    EXPECT_EQ(followed.phaseEvaluations, 0u);
    double continuous = std::arg(ladderValue(kSections, w[0])) * 180.0 / std::numbers::pi;
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (i > 0) {
            double last = continuous;
            for (int k = 1; k <= 200; ++k) {
                const double x = w[i - 1] * std::pow(w[i] / w[i - 1], k / 200.0);
                const double principal = std::arg(ladderValue(kSections, x)) * 180.0 / std::numbers::pi;
                last += std::remainder(principal - last, 360.0);
            }
            continuous = last;
        }
        ASSERT_TRUE(followed.points[i].phaseDeg) << w[i];
        EXPECT_NEAR(*followed.points[i].phaseDeg, continuous, 1e-6 * (1 + std::abs(continuous))) << w[i];
    }
}

TEST(FrequencyResponse, SlopesRefineAroundResonances) {
    // Sharp resonances between and at coarse points, each turning the phase
    // by -180 degrees: (s^2 + 0.001 s + 1)^-1 either side of its peak, at
    // its peak, and a product of three such resonances at 1, 3 and 10 over
    // five points; against the roots' continuous phase.
    struct Case {
        std::vector<double> resonances, w;
    };
    const std::vector<Case> cases = {
        {{1.0}, {0.5, 2.0}},
        {{1.0}, {0.5, 1.0, 2.0}},
        {{1.0, 3.0, 10.0}, {0.3, 2.0, 2.9, 9.0, 40.0}},
    };
    for (const Case& c : cases) {
        std::vector<double> d = {1.0};
        for (double w0 : c.resonances) {
            const std::vector<double> f = {w0 * w0, 0.001 * w0, 1.0};
            std::vector<double> p(d.size() + 2, 0.0);
            for (std::size_t i = 0; i < d.size(); ++i)
                for (std::size_t j = 0; j < 3; ++j) p[i + j] += d[i] * f[j];
            d = p;
        }
        const FrequencyResponse r = bySlopes({d[0]}, d, c.w);
        EXPECT_LE(r.phaseEvaluations, (c.w.size() - 1) * 1024u);
        for (const ResponsePoint& p : r.points) {
            // -sum of arg(jw - pole) over the poles -sigma +- j omega, each
            // continuous in w for sigma > 0.
            double phase = 0;
            for (double w0 : c.resonances) {
                const double sigma = 0.0005 * w0, omega = std::sqrt(w0 * w0 - sigma * sigma);
                phase -= std::atan2(p.w - omega, sigma) + std::atan2(p.w + omega, sigma);
            }
            ASSERT_TRUE(p.phaseDeg) << p.w;
            EXPECT_NEAR(*p.phaseDeg, phase * 180.0 / std::numbers::pi, 1e-6) << p.w;
        }
    }
}


// Ascending coefficients of gain * prod (s - r).
std::vector<double> polynomialOf(const std::vector<Root>& roots, double gain) {
    std::vector<std::complex<double>> c = {gain};
    for (const Root& r : roots) {
        std::vector<std::complex<double>> next(c.size() + 1, 0.0);
        for (std::size_t i = 0; i < c.size(); ++i) {
            next[i + 1] += c[i];
            next[i] -= c[i] * std::complex<double>(r.re, r.im);
        }
        c = next;
    }
    std::vector<double> out;
    for (const auto& x : c) out.push_back(x.real());
    return out;
}

TEST(FrequencyResponse, RootsGiveTheContinuousPhaseOnACoarseSweep) {
    // Seeded random zeros and poles (conjugate pairs and real roots, zeros
    // in both half planes), swept over five decades in 12 points, so coarse
    // that only the roots can tell the turns: the phase is the sum of the
    // roots' arguments, continuous in w, with the first point's turn.
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<Root> zeros, poles;
        auto addRoots = [&](std::vector<Root>& list, int count, bool leftOnly) {
            while (static_cast<int>(list.size()) < count) {
                const double magnitude = std::pow(10.0, -2.0 + 4.0 * unit(random));
                const double angle = std::numbers::pi * (0.5 + 0.5 * unit(random));
                double re = magnitude * std::cos(angle);
                if (!leftOnly && unit(random) < 0.4) re = -re;
                if (unit(random) < 0.3 || static_cast<int>(list.size()) + 1 == count) {
                    list.push_back({re, 0.0});
                } else {
                    list.push_back({re, magnitude * std::sin(angle)});
                    list.push_back({re, -magnitude * std::sin(angle)});
                }
            }
        };
        addRoots(zeros, 1 + trial % 7, false);
        addRoots(poles, static_cast<int>(zeros.size()) + 1 + trial % 5, true);
        const double gain = unit(random) < 0.5 ? -2.5 : 0.7;
        const std::vector<double> n = polynomialOf(zeros, gain), d = polynomialOf(poles, 1.0);
        std::vector<double> w;
        for (int i = 0; i < 12; ++i) w.push_back(std::pow(10.0, -2.5 + 5.0 * i / 11.0));
        const FrequencyResponse r = computeFrequencyResponse(n, d, w, {zeros, poles});
        double offset = 0;
        for (std::size_t i = 0; i < w.size(); ++i) {
            double phase = gain < 0 ? std::numbers::pi : 0.0;
            for (const Root& z : zeros) phase += std::atan2(w[i] - z.im, -z.re);
            for (const Root& p : poles) phase -= std::atan2(w[i] - p.im, -p.re);
            phase *= 180.0 / std::numbers::pi;
            ASSERT_TRUE(r.points[i].phaseDeg) << trial << " " << w[i];
            if (i == 0) offset = 360.0 * std::round((*r.points[0].phaseDeg - phase) / 360.0);
            EXPECT_NEAR(*r.points[i].phaseDeg, phase + offset, 1e-6) << "trial " << trial << ", w = " << w[i];
        }
    }
}

}  // namespace
}  // namespace koru

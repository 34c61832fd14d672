// The damped Newton root finder: worked examples, failures, and residuals on
// polynomials built from known roots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>

#include "analysis/root_finder.h"
#include "support/classic_filters.h"

namespace koru {
namespace {

using Cx = std::complex<double>;

using test::fromRoots;

struct Search {
    int m;
    RootSearchOutcome outcome;
    ZeroTable zeros;
};

Search search(const std::vector<Cx>& c) {
    std::vector<double> re, im;
    for (Cx x : c) {
        re.push_back(x.real());
        im.push_back(x.imag());
    }
    Search s;
    s.m = static_cast<int>(c.size()) - 1;
    s.outcome = findZeros(s.m, re, im, s.zeros);
    return s;
}

// Entry i as the search numbers it (from 1).
Cx at(const ZeroTable& t, int i) { return {t.entries[size_t(i - 1)].re, t.entries[size_t(i - 1)].im}; }

TEST(FindZeros, DegreeOneIsTheLinearRemainder) {
    // (1 + j) s + 2: zero -2 / (1 + j) = -1 + j, no iteration.
    Search s = search({2.0, Cx(1, 1)});
    EXPECT_EQ(s.outcome.status, RootSearchStatus::found);
    EXPECT_EQ(s.m, 1);
    ASSERT_EQ(s.zeros.size(), 1);
    EXPECT_EQ(at(s.zeros, 1), Cx(-1, 1));
}

TEST(FindZeros, SquarePlusOneGivesJFirstAtTheTopEntry) {
    Search s = search({1.0, 0.0, 1.0});
    EXPECT_EQ(s.outcome.status, RootSearchStatus::found);
    EXPECT_EQ(s.m, 2);
    EXPECT_NEAR(std::abs(at(s.zeros, 2) - Cx(0, 1)), 0, 1E-15);
    EXPECT_NEAR(std::abs(at(s.zeros, 1) - Cx(0, -1)), 0, 1E-15);
}

TEST(FindZeros, OnePlusFourthPowerInStorageOrder) {
    Search s = search({1.0, 0.0, 0.0, 0.0, 1.0});
    const double h = std::sqrt(0.5);
    const Cx expected[] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};  // entries 1 ... 4
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(std::abs(at(s.zeros, i) - expected[i - 1]), 0, 1E-15) << i;
}

TEST(ComputeZeros, FourfoldZeroAtTheOriginComesOutNearIt) {
    int n = 4;
    ZeroTable t;
    const RootSearchOutcome o = computeZeros(n, {0, 0, 0, 0, 1}, t);
    EXPECT_FALSE(o.failed());
    EXPECT_EQ(n, 4);
    int positive = 0, negative = 0;
    for (const Root& z : t.entries) {
        EXPECT_EQ(z.re, 0);  // snapped
        EXPECT_GE(std::fabs(z.im), snapThreshold);
        EXPECT_LT(std::fabs(z.im), 3E-13);
        (z.im > 0 ? positive : negative)++;
    }
    EXPECT_GT(positive, 0);
    EXPECT_GT(negative, 0);
}

TEST(ComputeZeros, EighthPowerKeepsSomeRealPartsAboveTheSnap) {
    int n = 8;
    ZeroTable t;
    computeZeros(n, {0, 0, 0, 0, 0, 0, 0, 0, 1}, t);
    int realParts = 0;
    for (const Root& z : t.entries) {
        EXPECT_LT(std::hypot(z.re, z.im), 1E-12);
        if (z.re != 0) {
            ++realParts;
            EXPECT_GE(std::fabs(z.re), snapThreshold);
        }
    }
    EXPECT_GT(realParts, 0);
}

TEST(ComputeZeros, SnapsPartsBelowTheThresholdOnly) {
    // Linear polynomials give their zero exactly: 3E-14 becomes 0, 6E-14
    // and -6E-14 stay.
    const std::pair<double, double> cases[] = {{3E-14, 0}, {-3E-14, 0}, {6E-14, 6E-14},
                                               {-6E-14, -6E-14}, {0.5, 0.5}};
    for (auto [zero, shown] : cases) {
        int n = 1;
        ZeroTable t;
        computeZeros(n, {-zero, 1}, t);
        EXPECT_EQ(t.entries[0].re, shown) << zero;
    }
    EXPECT_EQ(snapThreshold, 4.99999991225835E-14);
}

TEST(ComputeZeros, DegreeZeroSearchesNothingAndLeavesCoefficients) {
    int n = 0;
    ZeroTable t;
    t.entries.resize(3);
    const std::vector<double> coef{5};
    EXPECT_FALSE(computeZeros(n, coef, t).failed());
    EXPECT_EQ(t.size(), 0);
    EXPECT_EQ(coef[0], 5);
}

TEST(FindZeros, FailureOnTheSecondZeroLeavesDegreeAndMarkers) {
    // (s^2 + 1)(s - 2)^12: the first zero (on the axis) is found, the
    // twelvefold zero cannot be resolved to the tolerance in double.
    std::vector<Cx> roots{Cx(0, 1), Cx(0, -1)};
    roots.insert(roots.end(), 12, 2.0);
    Search s = search(fromRoots(roots));
    EXPECT_EQ(s.outcome.status, RootSearchStatus::quarteringLimit);
    const int n = 14, k = 2;
    EXPECT_EQ(s.m, n - k + 1);
    EXPECT_EQ(s.outcome.zerosNotFound, s.m);
    ASSERT_EQ(s.zeros.size(), n);
    for (int i = 0; i < s.m; ++i) {
        EXPECT_EQ(s.zeros.entries[size_t(i)].re, notFoundMarker);
        EXPECT_EQ(s.zeros.entries[size_t(i)].im, notFoundMarker);
    }
    EXPECT_NEAR(std::abs(std::abs(at(s.zeros, n)) - 1), 0, 1E-12);  // +-j
    EXPECT_EQ(notFoundMarker, 9.999999790214768E+33);
}

// A zero derivative at the start point gives no direction: the step is
// treated like one that fails, with no division by zero.
TEST(FindZeros, ZeroDerivativeAtTheCurrentPoint) {
    const Cx z0(double(0.1f), 1.0);
    // Double zero exactly at the start point: residual 0, so it is accepted.
    Search hit = search(fromRoots({z0, z0}));
    EXPECT_EQ(hit.outcome.status, RootSearchStatus::found);
    EXPECT_EQ(at(hit.zeros, 2), z0);
    EXPECT_NEAR(std::abs(at(hit.zeros, 1) - z0), 0, 1E-15);

    // (s - z0)^2 + 1: p'(z0) = 0 but p(z0) = 1: a clean failure.
    std::vector<Cx> c = fromRoots({z0, z0});
    c[0] += 1.0;
    Search miss = search(c);
    EXPECT_EQ(miss.outcome.status, RootSearchStatus::quarteringLimit);
    EXPECT_EQ(miss.m, 2);
    for (const Root& z : miss.zeros.entries) EXPECT_EQ(z.re, notFoundMarker);
}

TEST(FindZeros, WorkingCoefficientsAreDeflated) {
    std::vector<double> re{-6, 11, -6, 1}, im(4, 0.0);  // (s-1)(s-2)(s-3)
    int m = 3;
    ZeroTable t;
    findZeros(m, re, im, t);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(re[3], 0);
    EXPECT_EQ(re[2], 0);
}

// Polynomials built from random roots (real, conjugate pairs, repeated) of
// the sizes the method is made for (the residual tolerance is absolute):
// every zero has a small residual and the zeros match the roots.
TEST(FindZeros, RandomPolynomialsWithKnownRoots) {
    std::mt19937 gen(12);
    std::uniform_real_distribution<double> u(-1.5, 1.5);
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<Cx> roots;
        const int wanted = 1 + static_cast<int>(gen() % 10);
        const bool repeat = trial % 4 == 0;
        while (static_cast<int>(roots.size()) < wanted) {
            // One draw after another in a fixed order (the order of the
            // arguments of a call is up to the compiler).
            const bool complexRoot = gen() % 2 != 0;
            const double im = complexRoot ? u(gen) : 0.0;
            const double re = u(gen);
            const Cx r(re, im);
            const int copies = repeat && roots.empty() ? 2 : 1;
            for (int c = 0; c < copies; ++c) {
                roots.push_back(r);
                if (r.imag() != 0) roots.push_back(std::conj(r));
            }
        }
        const std::vector<Cx> p = fromRoots(roots, 0.5 + std::fabs(u(gen)));
        Search s = search(p);
        ASSERT_EQ(s.outcome.status, RootSearchStatus::found) << trial;
        ASSERT_EQ(s.zeros.size(), static_cast<int>(roots.size()));

        double scale = 0;
        for (Cx c : p) scale += std::abs(c);
        std::vector<Cx> left = roots;
        for (int i = 1; i <= s.zeros.size(); ++i) {
            const Cx z = at(s.zeros, i);
            Cx value = 0;
            for (size_t k = p.size(); k-- > 0;) value = value * z + p[k];
            EXPECT_LT(std::abs(value), 1E-10 * scale * std::pow(1 + std::abs(z), 12)) << trial;
            auto nearest = std::min_element(left.begin(), left.end(), [&](Cx a, Cx b) {
                return std::abs(a - z) < std::abs(b - z);
            });
            EXPECT_LT(std::abs(*nearest - z), repeat ? 1E-5 : 1E-8) << trial << " zero " << i;
            left.erase(nearest);
        }
    }
}

}  // namespace
}  // namespace koru

// Zeros from the companion matrix: seeded random polynomials built from
// known zeros (simple, repeated, on the axes, spread over decades), whose
// zeros found must be the known ones and must leave rounding-level
// residuals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>

#include "polynomial/companion_roots.h"
#include "polynomial/polynomial.h"
#include "support/classic_filters.h"

namespace koru {
namespace {

using Cx = std::complex<double>;

std::vector<double> fromRoots(const std::vector<Cx>& roots, double lead) {
    return test::realFromRoots(roots, lead);
}

// Each known zero has a zero found within tol of its magnitude, one to one.
void expectZeros(const std::vector<Cx>& known, const std::vector<Cx>& found, double tol) {
    ASSERT_EQ(found.size(), known.size());
    std::vector<bool> used(found.size(), false);
    for (Cx z : known) {
        size_t best = found.size();
        for (size_t i = 0; i < found.size(); ++i)
            if (!used[i] && (best == found.size() || std::abs(found[i] - z) < std::abs(found[best] - z))) best = i;
        ASSERT_LT(best, found.size());
        used[best] = true;
        EXPECT_LE(std::abs(found[best] - z), tol * std::max(1E-300, std::abs(z))) << z << " " << found[best];
    }
}

TEST(CompanionRoots, WorkedCases) {
    EXPECT_TRUE(companionRoots({3})->empty());
    EXPECT_TRUE(companionRoots({3, 0, 0})->empty());  // trailing zeros dropped
    EXPECT_EQ(*companionRoots({-6, 2}), (std::vector<Cx>{3.0}));
    // x^3 (x^2 + 1): three exact zeros at the origin, then +-j.
    const auto r = companionRoots({0, 0, 0, 1, 0, 1});
    ASSERT_TRUE(r.has_value());
    expectZeros({0.0, 0.0, 0.0, Cx(0, 1), Cx(0, -1)}, *r, 1E-15);
    EXPECT_EQ((*r)[0], 0.0);
    EXPECT_FALSE(companionRoots({1, HUGE_VAL, 1}).has_value());
    EXPECT_FALSE(companionRoots({1, std::nan(""), 1}).has_value());
}

TEST(CompanionRoots, SeededRandomPolynomialsWithKnownZeros) {
    std::mt19937 gen(20261221);
    std::uniform_real_distribution<double> u(0, 1);
    for (int trial = 0; trial < 300; ++trial) {
        const int degree = 1 + static_cast<int>(gen() % 10);
        const double spread = trial % 3 == 0 ? 4 : 1;  // decades
        std::vector<Cx> known;
        while (static_cast<int>(known.size()) < degree) {
            const double m = std::pow(10.0, spread * (2 * u(gen) - 1));
            const double angle = 3.141592653589793 * u(gen);
            if (static_cast<int>(known.size()) + 2 <= degree && u(gen) < 0.6) {
                const Cx z = std::polar(m, angle);
                known.push_back(z);
                known.push_back(std::conj(z));
            } else {
                known.push_back(u(gen) < 0.5 ? m : -m);
            }
        }
        const std::vector<double> c = fromRoots(known, 0.5 + u(gen));
        const auto found = companionRoots(c);
        ASSERT_TRUE(found.has_value()) << trial;
        SCOPED_TRACE(trial);
        // Close zeros are less well conditioned; 1E-6 relative holds for
        // these draws.
        expectZeros(known, *found, 1E-6);
        for (Cx z : *found) {
            std::vector<double> magnitudes;
            for (double x : c) magnitudes.push_back(std::fabs(x));
            EXPECT_LE(std::abs(polynomial::evaluate(c, z)), 1E-13 * polynomial::evaluate(magnitudes, std::abs(z)));
        }
    }
}

// A repeated zero comes out as a cluster whose product of factors is still
// accurate.
TEST(CompanionRoots, RepeatedZerosClusterAroundTheTrueOne) {
    for (int multiplicity = 2; multiplicity <= 6; ++multiplicity) {
        const std::vector<Cx> known(static_cast<size_t>(multiplicity), Cx(-2, 0));
        const std::vector<double> c = fromRoots(known, 1);
        const auto found = companionRoots(c);
        ASSERT_TRUE(found.has_value());
        const double reach = 4 * std::pow(1E-15, 1.0 / multiplicity) * 2;
        for (Cx z : *found) EXPECT_LE(std::abs(z + 2.0), reach) << multiplicity;
        std::vector<Cx> asFound(found->begin(), found->end());
        const std::vector<double> again = fromRoots(asFound, 1);
        for (size_t k = 0; k < c.size(); ++k) EXPECT_NEAR(again[k], c[k], 1E-11 * 64) << multiplicity;
    }
}

}  // namespace
}  // namespace koru

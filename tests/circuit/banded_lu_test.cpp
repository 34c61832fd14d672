// The band solver against a dense LU on seeded random band matrices (with
// zero diagonals, so that rows must be exchanged), and the ordering that
// makes a circuit's matrix a band.
#include "circuit/banded_lu.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <complex>
#include <numeric>
#include <random>

namespace koru {
namespace {

using cd = std::complex<double>;
constexpr int kLanes = BandedComplexSystem::kLanes;

TEST(BandedLu, SolvesEveryLaneAsADenseLuDoes) {
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> u(-1, 1);
    struct Case {
        int n, lower, upper;
    } cases[] = {{1, 0, 0}, {7, 1, 1}, {30, 2, 3}, {40, 3, 0}, {25, 0, 2}};
    for (const Case& c : cases) {
        BandedComplexSystem band(c.n, c.lower, c.upper);
        band.clear();
        std::vector<Eigen::MatrixXcd> a(kLanes, Eigen::MatrixXcd::Zero(c.n, c.n));
        std::vector<Eigen::VectorXcd> b(kLanes, Eigen::VectorXcd::Zero(c.n));
        for (int i = 0; i < c.n; ++i) {
            for (int j = std::max(0, i - c.lower); j <= std::min(c.n - 1, i + c.upper); ++j) {
                // Every third diagonal entry is 0 where the band has room
                // on both sides: the elimination must take another row.
                const bool zero = i == j && i % 3 == 1 && c.lower > 0 && c.upper > 0 && i + 1 < c.n;
                for (int l = 0; l < kLanes; ++l) {
                    const cd v = zero ? cd(0) : cd(u(rng), u(rng));
                    a[size_t(l)](i, j) = v;
                    band.re()[band.at(i, j) * kLanes + size_t(l)] = v.real();
                    band.im()[band.at(i, j) * kLanes + size_t(l)] = v.imag();
                }
            }
            for (int l = 0; l < kLanes; ++l) {
                const cd v(u(rng), u(rng));
                b[size_t(l)](i) = v;
                band.rhsRe()[size_t(i) * kLanes + size_t(l)] = v.real();
                band.rhsIm()[size_t(i) * kLanes + size_t(l)] = v.imag();
            }
        }
        band.solve();
        for (int l = 0; l < kLanes; ++l) {
            ASSERT_TRUE(band.solved(l)) << c.n << " lane " << l;
            const Eigen::VectorXcd x = a[size_t(l)].partialPivLu().solve(b[size_t(l)]);
            for (int i = 0; i < c.n; ++i) {
                const cd got(band.rhsRe()[size_t(i) * kLanes + size_t(l)], band.rhsIm()[size_t(i) * kLanes + size_t(l)]);
                EXPECT_NEAR(std::abs(got - x(i)), 0, 1e-9 * std::max(1.0, std::abs(x(i)))) << c.n << " " << i;
            }
        }
    }
}

// A singular lane (a zero column) is reported and leaves the others alone.
TEST(BandedLu, ASingularLaneIsReportedAndTheOthersSolved) {
    const int n = 5;
    BandedComplexSystem band(n, 1, 1);
    band.clear();
    for (int i = 0; i < n; ++i)
        for (int l = 0; l < kLanes; ++l) {
            const double d = l == 3 && i == 2 ? 0 : 2.0 + l;
            band.re()[band.at(i, i) * kLanes + size_t(l)] = d;
            if (i > 0 && !(l == 3 && i == 3)) band.re()[band.at(i, i - 1) * kLanes + size_t(l)] = l == 3 ? 0 : 1;
            band.rhsRe()[size_t(i) * kLanes + size_t(l)] = d;
        }
    band.solve();
    for (int l = 0; l < kLanes; ++l) {
        EXPECT_EQ(band.solved(l), l != 3) << l;
        if (l == 3) continue;
        // (2 + l) x0 = 2 + l, then x(i-1) + (2 + l) x(i) = 2 + l.
        double x = 1;
        for (int i = 0; i < n; ++i) {
            if (i > 0) x = (2.0 + l - x) / (2.0 + l);
            EXPECT_NEAR(band.rhsRe()[size_t(i) * kLanes + size_t(l)], x, 1e-15);
        }
    }
}

// A ladder whose unknowns are numbered at random becomes a band of width
// one each side; the ordering is a permutation and its widths bound every
// entry.
TEST(BandedLu, TheOrderingMakesAShuffledLadderABand) {
    const int n = 60;
    std::vector<int> label(n);
    std::iota(label.begin(), label.end(), 0);
    std::shuffle(label.begin(), label.end(), std::mt19937(3));
    std::vector<std::pair<int, int>> entries;
    for (int k = 0; k < n; ++k) {
        entries.emplace_back(label[size_t(k)], label[size_t(k)]);
        if (k + 1 < n) {
            entries.emplace_back(label[size_t(k)], label[size_t(k + 1)]);
            entries.emplace_back(label[size_t(k + 1)], label[size_t(k)]);
        }
    }
    const BandOrdering o = bandOrdering(n, entries);
    EXPECT_EQ(o.lower, 1);
    EXPECT_EQ(o.upper, 1);
    for (int k = 0; k < n; ++k) EXPECT_EQ(o.position[size_t(o.order[size_t(k)])], k);
    // Two components and an unsymmetric entry: every entry inside the band.
    std::vector<std::pair<int, int>> two = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 2}, {3, 1}};
    const BandOrdering p = bandOrdering(4, two);
    for (const auto& [i, j] : two) {
        EXPECT_LE(p.position[size_t(j)] - p.position[size_t(i)], p.upper);
        EXPECT_LE(p.position[size_t(i)] - p.position[size_t(j)], p.lower);
    }
    EXPECT_EQ(std::max(p.lower, p.upper), 1);
}

}  // namespace
}  // namespace koru

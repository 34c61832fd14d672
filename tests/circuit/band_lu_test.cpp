/*
 * Checks a band LU solver against Eigen's dense LU, and the ordering that narrows the band. Each
 * random case builds the same matrix twice, as a dense array and as a list of positions with
 * values. The positions alone construct the solver; the values go to the factorization, and the
 * solve then replaces the right-hand side by the solution. Two small hand-made cases cover a
 * singular matrix and a chain of unknowns.
 */
#include "circuit/band_lu.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <complex>
#include <numeric>
#include <random>

namespace koru {
namespace {

using Complex = std::complex<double>;

// A matrix of band `half` around the diagonal in a hidden order (a random
// permutation of the unknowns), entries of magnitudes over `decades`
// decades, rows that need interchanges (a small diagonal beside large
// off-diagonal entries): solved as the dense LU solves it.
TEST(BandLu, SolvesAsTheDenseLuInAHiddenOrder) {
    // One generator runs through all cases, so adding or reordering a case changes the matrices of
    // those after it.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (const int n : {1, 2, 9, 60}) {
        for (const int half : {1, 3}) {
            for (const double decades : {0.0, 8.0}) {
                std::vector<int> hidden(static_cast<size_t>(n));
                std::iota(hidden.begin(), hidden.end(), 0);
                std::shuffle(hidden.begin(), hidden.end(), random);
                Eigen::MatrixXcd dense = Eigen::MatrixXcd::Zero(n, n);
                std::vector<int> rows, columns;
                std::vector<Complex> values;
                for (int i = 0; i < n; ++i)
                    for (int j = std::max(0, i - half); j <= std::min(n - 1, i + half); ++j) {
                        // The exponent runs from 0 to `decades`: with 8 decades a draw of 0 gives
                        // 1e4, and with 0 decades every size is 1.
                        const double size = std::pow(10.0, decades * (unit(random) + 1) / 2);
                        const Complex v = size * Complex(unit(random), unit(random)) * (i == j ? 1e-3 : 1.0);
                        const int r = hidden[static_cast<size_t>(i)], c = hidden[static_cast<size_t>(j)];
                        dense(r, c) += v;
                        rows.push_back(r);
                        columns.push_back(c);
                        values.push_back(v);
                    }
                BandLu lu(n, rows, columns);
                ASSERT_TRUE(lu.narrow());
                // The order found need not be the hidden one, so the bound leaves slack: 7 for a
                // half band of 3.
                EXPECT_LE(lu.lowerBandwidth(), 2 * half + 1);
                ASSERT_TRUE(lu.factor(values));
                std::vector<Complex> b(static_cast<size_t>(n));
                Eigen::VectorXcd rhs(n);
                // `rhs` keeps the right-hand side for the dense solve, since `b` is overwritten.
                for (int i = 0; i < n; ++i) rhs(i) = b[static_cast<size_t>(i)] = Complex(unit(random), unit(random));
                lu.solve(b);
                const Eigen::VectorXcd expected = dense.fullPivLu().solve(rhs);
                double error = 0;
                for (int i = 0; i < n; ++i) error = std::max(error, std::abs(b[static_cast<size_t>(i)] - expected(i)));
                // Condition number in the Frobenius norm; the allowed error grows with it.
                const double cond = dense.norm() * dense.inverse().norm();
                EXPECT_LE(error, 1e-14 * cond * expected.cwiseAbs().maxCoeff()) << "n = " << n << ", band " << half;
            }
        }
    }
}

TEST(BandLu, AZeroPivotIsSingular) {
    // [[1, 1], [1, 1]]: singular; the entries at one place add up.
    BandLu lu(2, {0, 0, 1, 1, 1}, {0, 1, 0, 1, 1});
    // The last two entries sum to 1, so eliminating the first column leaves 1 - 1 * 1 = 0 as
    // second pivot.
    EXPECT_FALSE(lu.factor({1.0, 1.0, 1.0, 0.5, 0.5}));
    // Now the sum is 1.5 and the pivot 0.5; the same object factors again after a failure.
    EXPECT_TRUE(lu.factor({1.0, 1.0, 1.0, 0.5, 1.0}));
}

TEST(BandLu, CuthillMcKeeMakesAShuffledChainTridiagonal) {
    // The chain 3 - 0 - 4 - 1 - 2.
    const std::vector<std::vector<int>> neighbours{{3, 4}, {4, 2}, {1}, {0}, {0, 1}};
    const std::vector<int> order = cuthillMcKeeOrder(neighbours);
    ASSERT_EQ(order.size(), 5u);
    std::vector<int> position(5);
    // Inverts the order. Either direction along the chain passes: 2, 1, 4, 0, 3 puts 4 at 2 and 0
    // at 3, one apart.
    for (int k = 0; k < 5; ++k) position[static_cast<size_t>(order[static_cast<size_t>(k)])] = k;
    for (int i = 0; i < 5; ++i)
        for (const int j : neighbours[static_cast<size_t>(i)])
            EXPECT_EQ(std::abs(position[static_cast<size_t>(i)] - position[static_cast<size_t>(j)]), 1);
}

}  // namespace
}  // namespace koru

// The sparse LU against a dense LU with partial pivoting (Eigen) on seeded
// random sparse complex matrices, some of whose diagonals are zero (the
// branch rows of sources), both A x = b and A^T x = b; values of one
// pattern factorized again, also where the pivots chosen first no longer
// serve; and singular matrices refused.
#include "circuit/sparse_lu.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <random>

namespace koru {
namespace {

using Complex = std::complex<double>;

struct Pattern {
    int n = 0;
    std::vector<int> start, rows;
};

// The diagonal (unless `zeroDiagonals` picks it) and about `perColumn`
// random entries per column.
Pattern randomPattern(int n, double perColumn, std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Pattern p;
    p.n = n;
    p.start.push_back(0);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            if (i == j || unit(random) < perColumn / n) p.rows.push_back(i);
        }
        p.start.push_back(static_cast<int>(p.rows.size()));
    }
    return p;
}

// Values for the pattern, a few diagonals set to 0 (the diagonal stays in
// the pattern), magnitudes over four decades; the dense matrix beside.
std::vector<Complex> randomValues(const Pattern& p, std::mt19937& random, Eigen::MatrixXcd& dense,
                                  double zeroDiagonals) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Complex> values;
    dense = Eigen::MatrixXcd::Zero(p.n, p.n);
    for (int j = 0; j < p.n; ++j) {
        for (int q = p.start[size_t(j)]; q < p.start[size_t(j) + 1]; ++q) {
            const int i = p.rows[size_t(q)];
            Complex v(std::pow(10.0, 4 * unit(random) - 2) * (unit(random) < 0.5 ? -1 : 1),
                      std::pow(10.0, 4 * unit(random) - 2) * (unit(random) < 0.5 ? -1 : 1));
            if (i == j && unit(random) < zeroDiagonals) v = 0;
            values.push_back(v);
            dense(i, j) = v;
        }
    }
    return values;
}

Eigen::VectorXcd solved(const SparseLu& lu, const Eigen::VectorXcd& b, bool transposed) {
    std::vector<Complex> x(b.data(), b.data() + b.size());
    if (transposed) lu.solveTransposed(x);
    else lu.solve(x);
    return Eigen::Map<Eigen::VectorXcd>(x.data(), static_cast<Eigen::Index>(x.size()));
}

// Both solves against the dense LU of the same matrix.
void expectSameSolutions(const SparseLu& lu, const Eigen::MatrixXcd& dense, std::mt19937& random) {
    std::normal_distribution<double> normal;
    Eigen::VectorXcd b(dense.rows());
    for (Eigen::Index i = 0; i < b.size(); ++i) b(i) = Complex(normal(random), normal(random));
    for (bool transposed : {false, true}) {
        const Eigen::MatrixXcd a = transposed ? Eigen::MatrixXcd(dense.transpose()) : dense;
        const Eigen::VectorXcd expected = a.fullPivLu().solve(b);
        const Eigen::VectorXcd x = solved(lu, b, transposed);
        const double residual = (a * x - b).norm() / (a.norm() * x.norm() + b.norm());
        EXPECT_LT(residual, 1e-13) << "n = " << dense.rows() << (transposed ? " transposed" : "");
        // The forward error is bounded by the condition number.
        const double condition = a.norm() * a.inverse().norm();
        EXPECT_LT((x - expected).norm() / expected.norm(), 1e-14 * condition + 1e-13);
    }
    // The pair in one pass gives both solves' results to the bit.
    Eigen::VectorXcd c(dense.rows());
    for (Eigen::Index i = 0; i < c.size(); ++i) c(i) = Complex(normal(random), normal(random));
    std::vector<Complex> x(b.data(), b.data() + b.size()), y(c.data(), c.data() + c.size());
    lu.solvePair(x, y);
    const Eigen::VectorXcd alone = solved(lu, b, false), transposedAlone = solved(lu, c, true);
    for (Eigen::Index i = 0; i < b.size(); ++i) {
        EXPECT_EQ(x[size_t(i)], alone(i)) << "n = " << dense.rows() << ", row " << i;
        EXPECT_EQ(y[size_t(i)], transposedAlone(i)) << "n = " << dense.rows() << ", row " << i;
    }
}

TEST(SparseLu, SolvesAsTheDenseLuOnSeededRandomMatrices) {
    std::mt19937 random(7);
    for (int n : {1, 2, 3, 8, 40, 150}) {
        for (double zeros : {0.0, 0.3}) {
            const Pattern p = randomPattern(n, 3, random);
            SparseLu lu(p.n, p.start, p.rows);
            // Several value sets of one pattern: the first chooses the
            // pivots, the others reuse them where they serve.
            for (int round = 0; round < 4; ++round) {
                Eigen::MatrixXcd dense;
                const std::vector<Complex> values = randomValues(p, random, dense, zeros);
                if (dense.fullPivLu().rank() < n) continue;
                ASSERT_TRUE(lu.factor(values)) << "n = " << n << ", round " << round;
                expectSameSolutions(lu, dense, random);
            }
        }
    }
}

TEST(SparseLu, ChoosesNewPivotsWhereTheFirstOnesNoLongerServe) {
    // Full 3 x 3 pattern. First a dominant diagonal (diagonal pivots), then
    // the same pattern with a(0,0) = 0 and then with a(0,0) tiny: the first
    // pivots cannot be kept.
    const std::vector<int> start{0, 3, 6, 9}, rows{0, 1, 2, 0, 1, 2, 0, 1, 2};
    SparseLu lu(3, start, rows);
    std::mt19937 random(3);
    auto dense = [&](const std::vector<Complex>& v) {
        Eigen::MatrixXcd a(3, 3);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) a(i, j) = v[size_t(3 * j + i)];
        return a;
    };
    const std::vector<std::vector<Complex>> cases = {
        {{10, 1}, 1, 2, 1, {10, -2}, 1, 2, 1, 10},
        {0, 1, 2, 1, {10, -2}, 1, 2, 1, 10},
        {1e-12, 1, 2, 1, {1e-12, 0}, 1, 2, 1, 1e-12},
        {{10, 1}, 1, 2, 1, {10, -2}, 1, 2, 1, 10},
    };
    for (const auto& values : cases) {
        ASSERT_TRUE(lu.factor(values));
        expectSameSolutions(lu, dense(values), random);
    }
}

TEST(SparseLu, RefusesSingularMatrices) {
    // A zero column, two equal rows, and a pattern without any entry in a
    // row's place after elimination.
    const std::vector<int> start{0, 2, 4}, rows{0, 1, 0, 1};
    SparseLu lu(2, start, rows);
    EXPECT_FALSE(lu.factor(std::vector<Complex>{0, 0, 1, 2}));
    EXPECT_FALSE(lu.factor(std::vector<Complex>{1, 1, 2, 2}));
    EXPECT_TRUE(lu.factor(std::vector<Complex>{1, 1, 2, 3}));
    // Singular again after a good factorization: the reused pivots fail
    // and the fresh choice finds the matrix singular.
    EXPECT_FALSE(lu.factor(std::vector<Complex>{1, 1, 2, 2}));
    SparseLu empty(0, {0}, {});
    EXPECT_FALSE(empty.factor({}));
}

}  // namespace
}  // namespace koru

#include "circuit/complex_matrix.h"

#include "circuit/complex_kernels.h"
#include "support/sanitizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace koru {
namespace {

ComplexMatrix randomMatrix(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(-1, 1);
    ComplexMatrix y(n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) y.set(i, j, {u(gen), u(gen)});
    return y;
}

// Largest |(A * Z - I)(i,j)| with the product formed in double.
double distanceFromIdentity(const ComplexMatrix& a, const ComplexMatrix& z) {
    const int n = a.size();
    double worst = 0;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            double re = 0, im = 0;
            for (int k = 1; k <= n; ++k) {
                re += double(a.re(i, k)) * z.re(k, j) - double(a.im(i, k)) * z.im(k, j);
                im += double(a.re(i, k)) * z.im(k, j) + double(a.im(i, k)) * z.re(k, j);
            }
            if (i == j) re -= 1;
            worst = std::max(worst, std::hypot(re, im));
        }
    }
    return worst;
}

TEST(InvertComplex, TimesTheMatrixGivesTheIdentity) {
    for (int n : {1, 2, 3, 7, 10, 40, 100}) {
        const ComplexMatrix a = randomMatrix(n, 17u + static_cast<unsigned>(n));
        ComplexMatrix z = a, work(n);
        ASSERT_TRUE(invertComplex(z, work)) << n;
        EXPECT_LT(distanceFromIdentity(a, z), 1e-6 * n * n) << "n = " << n;
        EXPECT_EQ(z.size(), n);
    }
}

TEST(InvertComplex, NeedsRowExchangesForZeroDiagonal) {
    // [[0, j], [2, 1]]: the first column's pivot is row 2.
    ComplexMatrix a(2);
    a.set(1, 2, {0, 1});
    a.set(2, 1, {2, 0});
    a.set(2, 2, {1, 0});
    ComplexMatrix z = a, work(2);
    ASSERT_TRUE(invertComplex(z, work));
    // inverse = 1/(-2j) [[1, -j], [-2, 0]] = [[.5j, .5], [-j, 0]]
    EXPECT_EQ(z.at(1, 1), (Complex32{0, .5f}));
    EXPECT_EQ(z.at(1, 2), (Complex32{.5f, 0}));
    EXPECT_EQ(z.at(2, 1), (Complex32{0, -1}));
    EXPECT_NEAR(z.re(2, 2), 0, 0);
    EXPECT_NEAR(z.im(2, 2), 0, 0);
}

TEST(InvertComplex, ColumnWithoutUsablePivotIsReported) {
    ComplexMatrix zero(3), work(3);
    EXPECT_FALSE(invertComplex(zero, work));

    // Column 2 becomes 0 below the diagonal after the first elimination.
    ComplexMatrix a(3);
    a.set(1, 1, {1, 0});
    a.set(1, 2, {2, 0});
    a.set(2, 1, {2, 0});
    a.set(2, 2, {4, 0});
    a.set(3, 3, {1, 0});
    ComplexMatrix z = a;
    EXPECT_FALSE(invertComplex(z, work));
}

TEST(ChoosePivot, TieKeepsTheFirstRowReached) {
    ComplexMatrix y(4);
    y.set(1, 1, {1, 0});
    y.set(2, 1, {0, -3});   // |.|^2 = 9
    y.set(3, 1, {-3, 0});   // 9 as well: not strictly larger
    y.set(4, 1, {2, 2});    // 8
    EXPECT_EQ(choosePivot(y, 1), 2);
    // From column 2 on only rows 2 ... n compete.
    y.set(1, 2, {100, 0});
    y.set(3, 2, {0, .5f});
    y.set(4, 2, {.5f, 0});
    EXPECT_EQ(choosePivot(y, 2), 3);
    EXPECT_EQ(choosePivot(ComplexMatrix(3), 1), 0);
}

TEST(InvertComplex, WorkMatrixTakesTheOldStorage) {
    ComplexMatrix a = randomMatrix(5, 3);
    ComplexMatrix work(5);
    const float* before = a.rowRe(1);
    const float* workBefore = work.rowRe(1);
    ASSERT_TRUE(invertComplex(a, work));
    EXPECT_EQ(a.rowRe(1), workBefore);  // no allocation, no copy
    EXPECT_EQ(work.rowRe(1), before);
}


// The AVX2 and AVX-512 builds of the row kernels give the bits of the
// portable build, on random matrices of sizes that do and do not fill whole
// vectors, and on badly scaled ones.
TEST(InvertComplex, EveryKernelBuildGivesTheSameBits) {
    std::vector<const ComplexKernels*> builds;
    for (const ComplexKernels* k : {avx2Kernels(), avx512Kernels()})
        if (k) builds.push_back(k);
    if (builds.empty()) GTEST_SKIP() << "this processor runs only the portable kernels";
    for (int n : {1, 3, 8, 15, 16, 17, 40, 63, 100}) {
        for (unsigned seed : {1u, 2u, 3u}) {
            ComplexMatrix a = randomMatrix(n, seed * 1000u + unsigned(n));
            if (seed == 3)
                for (int i = 1; i <= n; ++i) a.set(i, i, {a.re(i, i) * 1e-20f, a.im(i, i) * 1e20f});
            ComplexMatrix want = a, work(n);
            const bool invertible = invertComplex(want, work, portableKernels());
            for (const ComplexKernels* k : builds) {
                ComplexMatrix got = a, work2(n);
                ASSERT_EQ(invertComplex(got, work2, *k), invertible) << k->name;
                for (int i = 1; i <= n; ++i)
                    for (int j = 1; j <= n; ++j) {
                        ASSERT_EQ(std::bit_cast<uint32_t>(got.re(i, j)), std::bit_cast<uint32_t>(want.re(i, j)))
                            << k->name << " n " << n << " (" << i << "," << j << ")";
                        ASSERT_EQ(std::bit_cast<uint32_t>(got.im(i, j)), std::bit_cast<uint32_t>(want.im(i, j)))
                            << k->name << " n " << n << " (" << i << "," << j << ")";
                    }
            }
        }
    }
    EXPECT_NE(std::string(fastestKernels().name), "portable");
}

// The elimination exactly as complex_matrix.h states it, entry by entry:
// every row meets every pivot, every column of b is updated, nothing is
// skipped. The kernels leave out work only where it cannot change a bit.
bool plainInverse(ComplexMatrix& y, ComplexMatrix& b) {
    const int n = y.size();
    b.setIdentity();
    for (int k = 1; k <= n; ++k) {
        const int p = choosePivot(y, k);
        if (p == 0) return false;
        y.swapRows(k, p);
        b.swapRows(k, p);
        const float pRe = y.re(k, k), pIm = y.im(k, k);
        const float norm = pRe * pRe + pIm * pIm;
        for (int r = 1; r <= n; ++r) {
            if (r == k) continue;
            const float a = y.re(r, k), bb = y.im(r, k);
            const float fRe = (a * pRe + bb * pIm) / norm;
            const float fIm = (bb * pRe - a * pIm) / norm;
            auto update = [&](ComplexMatrix& m, int c) {
                const float xRe = fRe * m.re(k, c) - fIm * m.im(k, c);
                const float xIm = fRe * m.im(k, c) + fIm * m.re(k, c);
                m.re(r, c) = m.re(r, c) - xRe;
                m.im(r, c) = m.im(r, c) - xIm;
            };
            for (int c = k + 1; c <= n; ++c) update(y, c);
            for (int c = 1; c <= n; ++c) update(b, c);
        }
    }
    for (int r = 1; r <= n; ++r) {
        const float dRe = y.re(r, r), dIm = y.im(r, r);
        const float norm = dRe * dRe + dIm * dIm;
        for (int c = 1; c <= n; ++c) {
            const float xRe = b.re(r, c), xIm = b.im(r, c);
            b.re(r, c) = (xRe * dRe + xIm * dIm) / norm;
            b.im(r, c) = (xIm * dRe - xRe * dIm) / norm;
        }
    }
    swap(y, b);
    return true;
}

// Circuit-like matrices: a few entries a row, exact zeros elsewhere, some
// with entries of wild magnitude, with -0 or with an infinity or a NaN.
ComplexMatrix sparseMatrix(int n, unsigned seed, int kind) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(-1, 1);
    std::uniform_int_distribution<int> pick(1, n);
    ComplexMatrix y(n);
    for (int i = 1; i <= n; ++i) {
        y.set(i, i, {2 + u(gen), u(gen)});
        if (i > 1) y.set(i, i - 1, {u(gen), 0});
        if (i < n && kind != 1) y.set(i, i + 1, {u(gen), u(gen)});
    }
    for (int extra = 0; extra < n / 3; ++extra) y.set(pick(gen), pick(gen), {u(gen), u(gen)});
    if (kind == 2) y.set(pick(gen), pick(gen), {-0.0f, u(gen)});
    if (kind == 3) y.set(pick(gen), pick(gen), {std::numeric_limits<float>::infinity(), 0});
    if (kind == 4) y.set(pick(gen), pick(gen), {std::numeric_limits<float>::quiet_NaN(), 0});
    if (kind == 5)  // products overflow on the way
        for (int i = 1; i <= n; i += 2) y.set(i, pick(gen), {3e30f, -2e30f});
    if (kind == 6)  // tiny pivots: factors overflow
        for (int i = 1; i <= n; i += 3) y.set(i, i, {1e-40f, 0});
    if (kind == 7)  // two disconnected halves: exact zeros in the inverse
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                if ((i <= n / 2) != (j <= n / 2)) y.set(i, j, {0, 0});
    return y;
}

// Small matrices of awkward entries: mostly exact zeros of both signs, the
// rest of every magnitude from 1E-19 to 1E+30 with infinities and NaNs,
// so that factors and products are zeros, overflow or are not numbers.
ComplexMatrix awkwardMatrix(int n, std::mt19937& gen) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    static const float values[] = {0.0f, 0.0f, 0.0f, -0.0f, -0.0f, 1.0f, -1.0f, 2.0f, -0.5f,
                                   3.0f, 1e30f, -1e30f, 1e-10f, 1e-19f, -1e-19f, inf, -inf,
                                   std::numeric_limits<float>::quiet_NaN()};
    const int common = 10;  // the finite ones come first
    std::uniform_int_distribution<int> anyValue(0, int(std::size(values)) - 1), finiteValue(0, common - 1),
        chance(0, 99);
    const bool special = chance(gen) < 30;
    ComplexMatrix y(n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            if (i != j && chance(gen) < 55) continue;
            auto value = [&] { return values[special ? anyValue(gen) : finiteValue(gen)]; };
            const float re = value();
            y.set(i, j, {re, value()});
        }
    return y;
}

bool sameBits(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

TEST(InvertComplex, EveryKernelBuildGivesTheBitsOfThePlainElimination) {
    std::vector<const ComplexKernels*> builds{&portableKernels()};
    for (const ComplexKernels* k : {avx2Kernels(), avx512Kernels()})
        if (k) builds.push_back(k);
    int compared = 0;
    auto compare = [&](const ComplexMatrix& a, const std::string& what) {
        const int n = a.size();
        ComplexMatrix want = a, work(n);
        const bool invertible = plainInverse(want, work);
        for (const ComplexKernels* k : builds) {
            ComplexMatrix got = a, work2(n);
            ASSERT_EQ(invertComplex(got, work2, *k), invertible) << k->name << " " << what;
            if (!invertible) continue;
            ++compared;
            for (int i = 1; i <= n; ++i)
                for (int j = 1; j <= n; ++j)
                    ASSERT_TRUE(sameBits(got.re(i, j), want.re(i, j)) && sameBits(got.im(i, j), want.im(i, j)))
                        << k->name << " " << what << " (" << i << "," << j << "): " << got.re(i, j) << " "
                        << got.im(i, j) << " for " << want.re(i, j) << " " << want.im(i, j);
        }
    };
    for (int n : {1, 2, 5, 16, 17, 40, 101}) {
        if (test::kUnderSanitizer && n > 40) continue;
        for (int kind = -1; kind <= 7; ++kind)
            for (unsigned seed : {1u, 2u})
                compare(kind < 0 ? randomMatrix(n, seed + 50u * unsigned(n))
                                 : sparseMatrix(n, seed * 7919u + unsigned(n), kind),
                        "n " + std::to_string(n) + " kind " + std::to_string(kind) + " seed " + std::to_string(seed));
    }
    // Beyond the sizes the kernels keep their scratch on the stack for.
    if (!test::kUnderSanitizer) {
        compare(sparseMatrix(300, 11, 0), "n 300 sparse");
        compare(randomMatrix(257, 12), "n 257 dense");
    }
    std::mt19937 gen(2112);
    const int trials = test::kUnderSanitizer ? 2000 : 20000;
    for (int trial = 0; trial < trials; ++trial) {
        const int n = 2 + trial % 8;
        compare(awkwardMatrix(n, gen), "awkward trial " + std::to_string(trial));
    }
    EXPECT_GT(compared, 1000);
}

}  // namespace
}  // namespace koru

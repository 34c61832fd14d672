#include "circuit/complex_matrix.h"

#include "circuit/complex_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
}  // namespace koru

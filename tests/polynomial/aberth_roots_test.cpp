// The Aberth iteration and the complex division it uses: roots of seeded
// random polynomials with known roots, and of ill-conditioned ones (the
// crossing polynomial of a degree-50 Butterworth loop, Wilkinson's),
// whose roots rounding leaves only within a region: each root found is an
// exact root of a nearby polynomial (its residual within the rounding of
// the value there).
#include "polynomial/aberth_roots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "polynomial/complex_division.h"

namespace koru::polynomial {
namespace {

using cd = std::complex<double>;
using cl = std::complex<long double>;

Poly<double> fromRoots(const std::vector<cd>& r) {
    std::vector<cd> c{1.0};
    for (const cd z : r) {
        std::vector<cd> next(c.size() + 1, 0.0);
        for (size_t k = 0; k < c.size(); ++k) {
            next[k + 1] += c[k];
            next[k] -= z * c[k];
        }
        c = next;
    }
    Poly<double> p;
    for (const cd x : c) p.push_back(x.real());
    return p;
}

// |p(z)| over sum |p_k| |z|^k, in long double.
double relativeResidual(const Poly<double>& p, cd z) {
    cl v = 0;
    long double b = 0;
    const cl zl(z.real(), z.imag());
    for (size_t k = p.size(); k-- > 0;) {
        v = v * zl + (long double)p[k];
        b = b * std::abs(zl) + std::fabs((long double)p[k]);
    }
    return double(std::abs(v) / b);
}

TEST(ComplexDivision, WithinRoundingOfTheExactQuotientOverTheWholeRange) {
    std::mt19937_64 rng(38);
    std::uniform_real_distribution<double> mantissa(-1, 1), exponent(-300, 300);
    for (int i = 0; i < 20000; ++i) {
        const double ea = exponent(rng) / 2, eb = exponent(rng) / 2;
        const cd a(mantissa(rng) * std::pow(10.0, ea), mantissa(rng) * std::pow(10.0, ea));
        cd b(mantissa(rng) * std::pow(10.0, eb), mantissa(rng) * std::pow(10.0, eb));
        if (i % 7 == 0) b = cd(b.real(), 0);
        if (i % 11 == 0) b = cd(0, b.imag());
        const cl exact = cl(a.real(), a.imag()) / cl(b.real(), b.imag());
        const cd q = divide(a, b), r = reciprocal(b);
        const cl exactR = 1.0L / cl(b.real(), b.imag());
        const long double scale = std::abs(exact), scaleR = std::abs(exactR);
        if (scale > 1e-290L && scale < 1e290L) {
            EXPECT_LE(std::abs(cl(q.real(), q.imag()) - exact) / scale, 8e-16L) << a << " / " << b;
        }
        if (scaleR > 1e-290L && scaleR < 1e290L) {
            EXPECT_LE(std::abs(cl(r.real(), r.imag()) - exactR) / scaleR, 8e-16L) << "1 / " << b;
        }
    }
    // Where |b|^2 itself overflows or underflows, the quotient is still right.
    EXPECT_NEAR(divide(cd(3e300, 4e300), cd(1e300, 0)).real(), 3, 1e-15);
    EXPECT_NEAR(reciprocal(cd(0, 1e-300)).imag(), -1e300, 1e285);
    EXPECT_FALSE(std::isfinite(divide(cd(1, 1), cd(0, 0)).real()));
}

TEST(AberthRoots, SeededRandomPolynomialsGiveTheirRoots) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(-1, 1), scale(-2, 2);
    for (int trial = 0; trial < 60; ++trial) {
        std::vector<cd> r;
        const int pairs = 1 + trial % 6, reals = trial % 4;
        for (int i = 0; i < pairs; ++i) {
            const double m = std::pow(10.0, scale(rng));
            const cd z(m * u(rng), m * (0.2 + std::fabs(u(rng))));
            r.push_back(z);
            r.push_back(std::conj(z));
        }
        for (int i = 0; i < reals; ++i) r.push_back(std::pow(10.0, scale(rng)) * u(rng));
        const std::vector<cd> found = roots(fromRoots(r));
        ASSERT_EQ(found.size(), r.size());
        for (const cd z : r) {
            double best = std::numeric_limits<double>::infinity();
            for (const cd f : found) best = std::min(best, std::abs(f - z));
            EXPECT_LT(best, 1e-10 * std::abs(z)) << "trial " << trial << " root " << z;
        }
    }
}

// Ill-conditioned roots: all of them found (no iteration limit reached as
// far as the result shows), each an exact root of a nearby polynomial.
TEST(AberthRoots, IllConditionedRootsHaveResidualsAtRounding) {
    // Im(N(jw) conj D(jw)) of 2 / B50(s), B50 the Butterworth polynomial.
    const int n = 50;
    std::vector<cd> poles;
    for (int k = 0; k < n; ++k) {
        const double a = (2 * k + 1) * M_PI / (2 * n);
        poles.emplace_back(-std::sin(a), std::cos(a));
    }
    const Poly<double> d = fromRoots(poles);
    Poly<double> axis;  // -2 Im D(jw), ascending in w
    for (int k = 0; k <= n; ++k) axis.push_back(k % 2 ? -2 * d[size_t(k)] * (k % 4 == 1 ? 1 : -1) : 0.0);
    trim(axis);  // degree 49: the even powers are 0
    Poly<double> wilkinson{1};
    for (int k = 1; k <= 20; ++k) {
        Poly<double> next(wilkinson.size() + 1, 0.0);
        for (size_t i = 0; i < wilkinson.size(); ++i) {
            next[i + 1] += wilkinson[i];
            next[i] -= k * wilkinson[i];
        }
        wilkinson = next;
    }
    for (const Poly<double>* p : {&axis, &wilkinson}) {
        const std::vector<cd> found = roots(*p);
        ASSERT_EQ(int(found.size()), degree(*p));
        for (const cd z : found) {
            EXPECT_TRUE(std::isfinite(z.real()) && std::isfinite(z.imag()));
            if (z == cd(0)) continue;
            EXPECT_LT(relativeResidual(*p, z), 1e-13) << z;
        }
    }
}

}  // namespace
}  // namespace koru::polynomial

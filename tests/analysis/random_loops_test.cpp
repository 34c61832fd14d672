// Seeded random loop functions: every interval of 1/K has the verdict and
// the closed-loop RHP count of the exact Routh-Hurwitz test at points
// inside it, and every crossing a dense double-precision scan sees is
// listed. The functions reach degree 10 with both gain signs, poles and
// zeros at the origin and on the axis, damping down to 1E-6, pairs of
// unit-circle crossings closer than any grid step and flat |P| = 1 regions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>

#include "support/sanitizer.h"
#include "loop_checks.h"

namespace koru {
namespace {

using test::Poly;
using test::times;

// Draws from raw engine output, so that every compiler and library builds
// the same functions from a seed.
struct Draw {
    explicit Draw(uint64_t seed) : engine(seed) {}
    double uniform() { return static_cast<double>(engine() >> 11) * 0x1.0p-53; }
    int below(int n) { return static_cast<int>(engine() % static_cast<uint64_t>(n)); }
    bool chance(double p) { return uniform() < p; }
    double logUniform(double a, double b) { return a * std::pow(b / a, uniform()); }
    std::mt19937_64 engine;
};

const double dampings[] = {1e-6, 1e-5, 1e-4, 1e-3, 0.02, 0.2, 0.7, 1.5};

// A random factor of degree `room` or less; `poles` allows those factors a
// denominator may have (right half plane, on the axis, at the origin).
Poly randomFactor(Draw& d, int room, bool axisRoots) {
    const int kind = d.below(10);
    if (room >= 2 && kind < 5) {
        const double w0 = d.logUniform(0.1, 10);
        if (axisRoots && kind == 0) return {w0 * w0, 0, 1};  // +-j w0
        double zeta = dampings[d.below(8)];
        if (d.chance(0.12)) zeta = -zeta;  // right half plane
        return {w0 * w0, 2 * zeta * w0, 1};
    }
    if (axisRoots && kind == 5) return {0, 1};  // at the origin
    const double a = d.logUniform(0.05, 20);
    return {d.chance(0.15) ? -a : a, 1};
}

Poly randomPolynomial(Draw& d, int degree, bool axisRoots) {
    Poly p{1};
    while (static_cast<int>(p.size()) - 1 < degree) {
        const int room = degree - (static_cast<int>(p.size()) - 1);
        p = times(p, randomFactor(d, room, axisRoots));
    }
    return p;
}

struct Loop {
    Poly num, den;
};

// The families: general; a resonance peaking just above |P| = 1 (two
// unit-circle crossings 1E-4 apart); a Butterworth low-pass of gain +-1
// (|P| = 1 to rounding over the low frequencies); lightly damped poles
// against zeros on the axis.
Loop randomLoop(uint64_t seed) {
    Draw d(seed);
    const double gain = (d.chance(0.5) ? -1 : 1) * d.logUniform(0.05, 50);
    Loop l;
    switch (seed % 4) {
        case 0: {
            const int m = 1 + d.below(10);
            const int n = std::min(10, d.below(m + 1) + (d.chance(0.1) ? 1 : 0));
            l.den = randomPolynomial(d, m, true);
            l.num = test::scaled(randomPolynomial(d, n, true), gain);
            break;
        }
        case 1: {
            const double zeta = d.logUniform(1e-4, 0.05);
            const double w0 = d.logUniform(0.3, 3);
            const double peak = 1 + d.logUniform(1e-6, 1e-3);
            const Poly rest = randomPolynomial(d, d.below(3), false);
            const double restAtPeak = std::abs(1.0 / test::loopValue({1}, rest, w0));
            const double g = 2 * zeta * std::sqrt(1 - zeta * zeta) * w0 * w0 * restAtPeak * peak;
            l.den = times({w0 * w0, 2 * zeta * w0, 1}, rest);
            l.num = {(d.chance(0.5) ? -1 : 1) * g};
            break;
        }
        case 2: {
            const int order = 2 + d.below(9);
            const double wc = d.logUniform(0.2, 5);
            Poly den{1};
            for (int k = 0; k + 1 < order; k += 2) {
                const double theta = M_PI * (2 * k + 1 + order) / (2 * order);
                den = times(den, {1, -2 * std::cos(theta) / wc, 1 / (wc * wc)});
            }
            if (order % 2) den = times(den, {1, 1 / wc});
            l.den = den;
            l.num = {d.chance(0.5) ? -1.0 : 1.0};
            break;
        }
        default: {
            const double w0 = d.logUniform(0.3, 3);
            const double zeta = dampings[d.below(4)] * (d.chance(0.3) ? -1 : 1);
            l.den = times({w0 * w0, 2 * zeta * w0, 1}, randomPolynomial(d, 1 + d.below(5), true));
            const double wz = d.logUniform(0.1, 10);
            l.num = test::scaled(times({wz * wz, 0, 1}, randomPolynomial(d, d.below(4), true)), gain);
            break;
        }
    }
    return l;
}

std::string polynomialText(const Poly& p) {
    std::ostringstream out;
    out.precision(17);
    out << "{";
    for (size_t i = 0; i < p.size(); ++i) out << (i ? ", " : "") << p[i];
    return out.str() + "}";
}

TEST(RandomLoops, VerdictsAndCrossingsOnSeededFunctions) {
    const int seeds = test::kUnderSanitizer ? 200 : 2000;
    int failed = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
        const Loop l = randomLoop(static_cast<uint64_t>(seed));
        SCOPED_TRACE("seed " + std::to_string(seed) + ": num " + polynomialText(l.num) + " den " +
                     polynomialText(l.den));
        const int before = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        test::expectVerdictsMatchRouth(l.num, l.den, nyquistIntervals(l.num, l.den));
        test::expectCrossingsMatchScan(l.num, l.den, findLoopCrossings(l.num, l.den), 1e-2, 1e2, 20000);
        if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() != before) {
            ++failed;
        }
    }
    RecordProperty("seeds", seeds);
    RecordProperty("failedSeeds", failed);
    EXPECT_EQ(failed, 0) << "of " << seeds << " seeds";
}

}  // namespace
}  // namespace koru

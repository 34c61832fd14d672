// The network function of a circuit matrix and the roots of its
// polynomials, checked against closed forms and against their own
// properties.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <sstream>

#include "import_support.h"
#include "polynomial/from_roots.h"
#include "polynomial/companion_roots.h"
#include "tools/import/transfer_polynomials.h"

namespace koru {
namespace {

using Complex = std::complex<double>;

// Every expected root has a found root within `tolerance` of its magnitude
// (or absolutely, for a root at 0), one to one.
void expectRoots(const std::vector<Root>& found, std::vector<Complex> expected, double tolerance) {
    ASSERT_EQ(found.size(), expected.size());
    for (const Root& r : found) {
        const Complex z(r.re, r.im);
        size_t best = 0;
        for (size_t k = 1; k < expected.size(); ++k)
            if (std::abs(expected[k] - z) < std::abs(expected[best] - z)) best = k;
        EXPECT_LE(std::abs(expected[best] - z), tolerance * std::max(std::abs(expected[best]), 1e-300))
            << "found " << z << ", nearest expected " << expected[best];
        expected.erase(expected.begin() + static_cast<long>(best));
    }
}

std::vector<Root> asRoots(const std::vector<Complex>& list) {
    std::vector<Root> out;
    for (const Complex& z : list) out.push_back({z.real(), z.imag()});
    return out;
}

TEST(PolynomialRoots, KnownRootsFromTheirProduct) {
    const Complex j(0, 1);
    const struct {
        const char* what;
        std::vector<Complex> roots;
        double tolerance;
    } cases[] = {
        {"real, simple", {-1.0, -2.0, -3.0}, 1e-13},
        {"two at the origin", {0.0, 0.0, -1.0}, 1e-14},
        {"a pair and a real", {-0.1 + j, -0.1 - j, -5.0}, 1e-13},
        {"six decades apart", {-1e-3, -1e3}, 1e-13},
        {"right half plane", {0.5 + 2.0 * j, 0.5 - 2.0 * j, 3.0}, 1e-13},
        {"double real root", {-1.0, -1.0, -4.0}, 1e-7},
        {"on the axis", {3.0 * j, -3.0 * j}, 1e-14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> p = polynomialFromRoots(asRoots(c.roots), 2.5);
        const std::vector<Root> found = polynomialRoots(p);
        expectRoots(found, c.roots, c.tolerance);
        // Real roots are exactly real, pairs exactly conjugate.
        for (const Root& r : found) {
            if (r.im == 0) continue;
            bool partner = false;
            for (const Root& q : found) partner = partner || (q.re == r.re && q.im == -r.im);
            EXPECT_TRUE(partner) << r.re << "," << r.im;
        }
    }
    // Roots at the origin are exact when the low coefficients are.
    const auto atOrigin = polynomialRoots({0.0, 0.0, 2.0, 1.0});
    EXPECT_EQ(atOrigin[0], (Root{0, 0}));
    EXPECT_EQ(atOrigin[1], (Root{0, 0}));
}

TEST(PolynomialRoots, ButterworthOfDegreeTwelveLiesOnTheCircle) {
    const int n = 12;
    std::vector<Complex> poles;
    for (int k = 1; k <= n / 2; ++k) {
        const Complex p = std::polar(1e4, std::numbers::pi * (2 * k + n - 1) / (2 * n));
        poles.push_back(p);
        poles.push_back(std::conj(p));
    }
    expectRoots(polynomialRoots(polynomialFromRoots(asRoots(poles), 1.0)), poles, 1e-11);
}

// A series RLC at 10 MHz in rad/s (no normalization): the coefficients span
// 15 decades, the circle scaling brings them together, and the poles match
// the closed form of the single values.
TEST(TransferPolynomials, UnnormalizedRadioFrequencyCircuit) {
    const ImportedCircuit c = test::importText(
        "t\nV1 in 0 AC 1\nR1 in a 12.566\nL1 a b 1u\nC1 b out 253.3p\nR2 out 0 1e-3\n", "out");
    // The circuit the matrix holds: its entries 1/R, L and C in double.
    // Unknowns: in 1, a 2, b 3, out 4, the currents of V1 5 and L1 6.
    const MnaSystem& m = c.system;
    const double r1 = -1 / m.gAt(1, 2), r2 = 1 / m.gAt(4, 4);
    const double l = -m.cAt(6, 6), cap = m.cAt(3, 3);
    const double r = r1 + r2;
    // D = s^2 + (R/L) s + 1/(LC), N = R2/L s.
    ASSERT_EQ(c.function.denominator.size(), 3u);
    EXPECT_NEAR(c.function.denominator[0], 1 / (l * cap), 1e-12 / (l * cap));
    EXPECT_NEAR(c.function.denominator[1], r / l, 1e-12 * r / l);
    ASSERT_EQ(c.function.numerator.size(), 2u);
    EXPECT_EQ(c.function.numerator[0], 0.0);  // exactly: the zero at s = 0
    EXPECT_NEAR(c.function.numerator[1], r2 / l, 1e-12 * r2 / l);
    const Complex disc = std::sqrt(Complex(r * r / (l * l) - 4 / (l * cap), 0));
    expectRoots(c.function.poles, {(-r / l + disc) / 2.0, (-r / l - disc) / 2.0}, 1e-12);
    EXPECT_EQ(c.function.zeros[0], (Root{0, 0}));
    EXPECT_GT(c.frequencyScale, 1e7);
}

// A notch: the s^1 term of N is exactly 0, so its zeros lie exactly on the
// axis; the output of a divider without reactance is a constant.
TEST(TransferPolynomials, StructuralZerosAreExact) {
    const ImportedCircuit notch = test::importText(
        "t\nV1 in 0\nR1 in out 1k\nL1 out m 10m\nC1 m 0 1u\n", "out");
    ASSERT_EQ(notch.function.numerator.size(), 3u);
    EXPECT_EQ(notch.function.numerator[1], 0.0);
    for (const Root& z : notch.function.zeros) EXPECT_EQ(z.re, 0.0);
    const double w = 1 / std::sqrt(notch.values[2] * notch.values[3]);
    expectRoots(notch.function.zeros, {Complex(0, w), Complex(0, -w)}, 1e-12);

    const ImportedCircuit divider = test::importText("t\nV1 in 0\nR1 in out 3k\nR2 out 0 1k\n", "out");
    EXPECT_EQ(divider.function.denominator, std::vector<double>{1.0});
    ASSERT_EQ(divider.function.numerator.size(), 1u);
    EXPECT_NEAR(divider.function.numerator[0], 0.25, 1e-15);
    EXPECT_TRUE(divider.function.poles.empty());
    EXPECT_EQ(divider.function.params[BlockEntry::FunctionDegree], 0.0f);
}

// Band-pass LC ladders (order 4 and 8, series resonators between shunt
// ones): H ~ s^k at the origin, a k-fold zero the pencil's deflation takes
// out only in part once the values are normalized. All k zeros are exactly
// 0, with and without --normalize, and N/D is the solved matrix.
TEST(TransferPolynomials, BandPassLadderKeepsEveryZeroAtTheOrigin) {
    const struct {
        int order;
        const char* netlist;
    } ladders[] = {
        {4, "bp4\nV1 in 0\nRS in n1 10k\nC1 n1 0 22n\nL1 n1 0 693.2m\nL2 n1 m2 5.882\nC2 m2 n2 2.7n\n"
            "C3 n2 0 56n\nL3 n2 0 287.1m\nL4 n2 m4 2.436\nC4 m4 out 6.8n\nRL out 0 10k\n"},
        {8, "bp8\nV1 in 0\nRS in n1 10k\nC1 n1 0 12n\nL1 n1 0 1.36\nL2 n1 m2 3.537\nC2 m2 n2 4.7n\n"
            "C3 n2 0 56n\nL3 n2 0 319m\nL4 n2 m4 6.244\nC4 m4 n3 2.7n\nC5 n3 0 68n\nL5 n3 0 270.5m\n"
            "L6 n3 m6 5.293\nC6 m6 n4 3.3n\nC7 n4 0 33n\nL7 n4 0 477.5m\nL8 n4 m8 1.242\n"
            "C8 m8 out 15n\nRL out 0 10k\n"},
    };
    for (const auto& ladder : ladders) {
        for (const std::optional<double> normalize : {std::optional<double>(), std::optional<double>(1000.0)}) {
            SCOPED_TRACE(std::to_string(ladder.order) + (normalize ? " normalized" : ""));
            const ImportedCircuit c = test::importText(ladder.netlist, "out", normalize);
            const NetworkFunction& f = c.function;
            ASSERT_EQ(f.zeros.size(), static_cast<size_t>(ladder.order));
            for (const Root& z : f.zeros) EXPECT_EQ(std::hypot(z.re, z.im), 0.0);
            ASSERT_EQ(f.poles.size(), static_cast<size_t>(2 * ladder.order));
            const double centre = normalize ? 1.0 : 2 * std::numbers::pi * 1225;
            for (const double x : {0.01, 0.3, 0.8, 1.0, 1.2, 3.0, 50.0}) {
                const Complex s(0, x * centre);
                const Complex direct = test::solveResponse(c.system, c.table.outputIndexPlus, c.table.outputIndexMinus, s);
                EXPECT_NEAR(std::abs(test::functionResponse(f, s) / direct - 1.0), 0.0, 1e-9) << "w = " << s.imag();
            }
        }
    }
}

// A fifth-order doubly terminated LC ladder (Butterworth, 50 ohm, 1 MHz, in
// rad/s): poles on the circle of radius 2 pi 1 MHz to the precision of the
// single values, and H from N/D equal to the solved matrix.
TEST(TransferPolynomials, FifthOrderLadderInRadiansPerSecond) {
    const double w0 = 2 * std::numbers::pi * 1e6, r0 = 50;
    auto text17 = [](double v) {
        std::ostringstream out;
        out.precision(17);
        out << v;
        return out.str();
    };
    auto cap = [&](double g) { return text17(g / (w0 * r0)); };
    auto ind = [&](double g) { return text17(g * r0 / w0); };
    const std::string text = "ladder\nV1 in 0\nRS in 1 50\nC1 1 0 " + cap(0.618034) + "\nL2 1 2 " + ind(1.618034) +
                             "\nC3 2 0 " + cap(2.0) + "\nL4 2 3 " + ind(1.618034) + "\nC5 3 0 " + cap(0.618034) +
                             "\nRL 3 0 50\n";
    const ImportedCircuit c = test::importText(text, "3");
    std::vector<Complex> expected;
    for (int k = 1; k <= 5; ++k) expected.push_back(std::polar(w0, std::numbers::pi * (2 * k + 4) / 10.0));
    expectRoots(c.function.poles, expected, 2e-6);
    EXPECT_NEAR(c.function.numerator[0] / c.function.denominator[0], 0.5, 1e-6);
    for (double f : {1e3, 3e5, 9.9e5, 1e6, 1.2e6, 5e6}) {
        const Complex s(0, 2 * std::numbers::pi * f);
        const Complex direct = test::solveResponse(c.system, c.table.outputIndexPlus, c.table.outputIndexMinus, s);
        EXPECT_LE(std::abs(test::functionResponse(c.function, s) - direct), 1e-11 * std::abs(direct)) << f;
    }
    EXPECT_LT(c.residue, 1e-12);
}

// Ten equal RC sections driven by a voltage source, open at the end: the
// poles are -(1/RC) 4 sin^2((2k - 1) pi / (2 (2N + 1))), k = 1 ... N, two
// and a half decades apart, in rad/s.
TEST(TransferPolynomials, TenSectionLadderMatchesItsClosedForm) {
    const int sections = 10;
    std::string text = "ladder\nV1 n0 0\n";
    for (int k = 1; k <= sections; ++k) {
        text += "R" + std::to_string(k) + " n" + std::to_string(k - 1) + " n" + std::to_string(k) + " 1k\n";
        text += "C" + std::to_string(k) + " n" + std::to_string(k) + " 0 1n\n";
    }
    const ImportedCircuit c = test::importText(text, "n10");
    const double rc = 1 / double(c.matrix.g(1, 2)) * -1 * double(c.matrix.c(2, 2));
    std::vector<Complex> expected;
    for (int k = 1; k <= sections; ++k) {
        const double v = std::sin((2 * k - 1) * std::numbers::pi / (2 * (2 * sections + 1)));
        expected.push_back(-4 * v * v / rc);
    }
    expectRoots(c.function.poles, expected, 1e-6);
    for (double w : {1e3, 1e5, 1e6, 1e7}) {
        const Complex s(0, w);
        const Complex direct = test::solveResponse(c.system, c.table.outputIndexPlus, c.table.outputIndexMinus, s);
        EXPECT_LE(std::abs(test::functionResponse(c.function, s) - direct), 1e-10 * std::abs(direct)) << w;
    }
}

// A branch that hangs from the source (R1, C1) is a mode of the matrix the
// output never sees: its pole and the equal zero cancel.
TEST(TransferPolynomials, ModesTheOutputDoesNotSeeCancel) {
    const ImportedCircuit c = test::importText(
        "t\nV1 in 0\nR1 in x 2k\nC1 x 0 1u\nR2 in out 1k\nC2 out 0 1u\n", "out");
    EXPECT_EQ(c.cancelledPoles, 1);
    ASSERT_EQ(c.function.poles.size(), 1u);
    EXPECT_TRUE(c.function.zeros.empty());
    EXPECT_NEAR(c.function.poles[0].re, -1000, 1e-3);
    for (double w : {10.0, 1000.0, 1e5}) {
        const Complex s(0, w);
        const Complex direct = test::solveResponse(c.system, c.table.outputIndexPlus, c.table.outputIndexMinus, s);
        EXPECT_LE(std::abs(test::functionResponse(c.function, s) - direct), 1e-10 * std::abs(direct)) << w;
    }
    // Two equal stages make a double pole: cancelled once, one pole left.
    const ImportedCircuit twin = test::importText(
        "t\nV1 in 0\nR1 in x 1k\nC1 x 0 1u\nR2 in out 1k\nC2 out 0 1u\n", "out");
    EXPECT_EQ(twin.cancelledPoles, 1);
    ASSERT_EQ(twin.function.poles.size(), 1u);
    EXPECT_NEAR(twin.function.poles[0].re, -1000, 1e-3);
    EXPECT_EQ(twin.function.poles[0].im, 0.0);
    // A zero near a pole on purpose (a lead network) stays.
    const ImportedCircuit lead = test::importText(
        "t\nV1 in 0\nR1 in out 1k\nC1 in out 1u\nR2 out 0 1.01k\n", "out");
    EXPECT_EQ(lead.cancelledPoles, 0);
    EXPECT_EQ(lead.function.poles.size(), 1u);
    EXPECT_EQ(lead.function.zeros.size(), 1u);
}

}  // namespace
}  // namespace koru

namespace koru {
namespace {

// Ideal amplifiers and lossless circuits, where the pencil has blocks at
// infinity and poles on the axis: an integrator's pole exactly at 0, a
// differentiator's and a double differentiator's constant D (no pole from
// the rounding of the blocks at infinity), a lossless LC's poles exactly on
// the axis; N/D equal to the matrix solved directly.
TEST(TransferPolynomials, IdealAmplifiersAndLosslessCircuits) {
    const struct {
        const char* what;
        const char* text;
        std::vector<std::complex<double>> poles;
        size_t zeros;
    } cases[] = {
        {"integrator", "t\nV1 in 0\nR1 in m 1k\nC1 m out 1u\nO1 0 m out\n", {0.0}, 0},
        {"differentiator", "t\nV1 in 0\nC1 in m 1u\nR1 m out 1k\nO1 0 m out\n", {}, 1},
        {"double differentiator",
         "t\nV1 in 0\nC1 in m 1u\nR1 m a 1k\nO1 0 m a\nC2 a m2 1u\nR2 m2 out 1k\nO2 0 m2 out\n", {}, 2},
        {"lossless LC", "t\nV1 in 0\nL1 in out 1m\nC1 out 0 1u\n",
         {std::complex<double>(0, 31622.776601683792), std::complex<double>(0, -31622.776601683792)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportedCircuit imported = test::importText(c.text, "out");
        const NetworkFunction& nf = imported.function;
        expectRoots(nf.poles, c.poles, 1e-6);
        for (const Root& p : nf.poles) EXPECT_EQ(p.re, 0.0);  // exactly: on the axis or at 0
        EXPECT_EQ(nf.zeros.size(), c.zeros);
        for (const Root& z : nf.zeros) EXPECT_EQ(z, (Root{0, 0}));
        EXPECT_EQ(imported.cancelledPoles, 0);
        for (double w : {10.0, 1000.0, 3e4, 1e5}) {
            const Complex s(0, w);
            const Complex direct = test::solveResponse(imported.system, imported.table.outputIndexPlus,
                                                       imported.table.outputIndexMinus, s);
            EXPECT_LE(std::abs(test::functionResponse(nf, s) - direct), 1e-9 * std::abs(direct)) << w;
        }
    }
}

}  // namespace
}  // namespace koru

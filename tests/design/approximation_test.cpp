// The approximations against their closed forms: the pole formulas of
// Butterworth and Chebyshev, the Bessel polynomials, the elliptic function
// through the degree equation and its equiripple characteristic; |H| at the
// edges as each family places them; the smallest order that meets a mask.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "design/approximation.h"
#include "design/elliptic_functions.h"
#include "design/frequency_transform.h"
#include "design/prototype.h"
#include "platform/command_line.h"

namespace koru::design {
namespace {

// Builds filter functions through lowpassPrototype, transformPrototype and approximate, then holds
// their roots and decibel values against formulas worked out here. The prototype tests use a
// normalized frequency whose band edge is 1, while the mask tests state edges in hertz and
// multiply by 2 pi before evaluating. eps turns decibels into the e of the closed forms, and
// ellipticRational rebuilds the characteristic from the zeros alone, so the poles and the gain are
// checked against something they did not supply. The tests share these helpers but no state, so
// they can run in any order.
constexpr double kPi = std::numbers::pi;

// Solves 1 + e^2 = 10^(db / 10), so that |H|^2 = 1 / (1 + e^2) lies exactly db below 1. For 20 dB
// this is sqrt(99) = 9.95.
double eps(double db) { return std::sqrt(std::pow(10.0, db / 10) - 1); }

// Every root of `expected` has one in `actual` within 1E-12 relative.
void expectSameRoots(const std::vector<Complex>& actual, const std::vector<Complex>& expected) {
    // The search below runs one way and would not notice a surplus root in `actual`, so the sizes
    // must agree first. A failure here leaves this helper, not the calling test.
    ASSERT_EQ(actual.size(), expected.size());
    for (const Complex& e : expected) {
        double best = 1e300;
        // The distance is divided by |e|, so an expected root must not be 0.
        for (const Complex& a : actual) best = std::min(best, std::abs(a - e) / std::abs(e));
        EXPECT_LT(best, 1e-12) << e;
    }
}

TEST(Prototype, ButterworthPolesOnTheCircleAndMinus3DbAtTheEdge) {
    for (int n = 1; n <= kMaxOrder; ++n) {
        const Zpk h = lowpassPrototype({Family::butterworth, n});
        std::vector<Complex> expected;
        // The angles lie symmetrically about 0 and the leading minus turns the points into the
        // left half plane. For n = 2 they are -pi/4 and pi/4, giving -0.7071 +- j 0.7071.
        for (int k = 0; k < n; ++k) expected.push_back(-std::polar(1.0, kPi * (2 * k - n + 1) / (2.0 * n)));
        expectSameRoots(h.poles, expected);
        EXPECT_NEAR(zpkDb(h, 1), -10 * std::log10(2.0), 1e-12);
        EXPECT_NEAR(zpkDb(h, 0), 0, 1e-12);
    }
}

TEST(Prototype, ChebyshevPolesOnTheEllipseAndTheRippleAtTheEdge) {
    for (int n = 1; n <= kMaxOrder; ++n) {
        for (double rp : {0.1, 0.5, 1.0, 3.0}) {
            const Zpk h = lowpassPrototype({Family::chebyshev, n, rp});
            // sinh(a) and cosh(a) are the half axes of the ellipse; a smaller ripple or a lower
            // order gives a larger a and moves the poles away from the imaginary axis.
            const double a = std::asinh(1 / eps(rp)) / n;
            std::vector<Complex> expected;
            for (int k = 1; k <= n; ++k) {
                const double t = kPi * (2 * k - 1) / (2 * n);
                expected.emplace_back(-std::sinh(a) * std::sin(t), std::cosh(a) * std::cos(t));
            }
            expectSameRoots(h.poles, expected);
            EXPECT_NEAR(zpkDb(h, 1), -rp, 1e-10);
            // T_n(0) is 0 for odd n and +-1 for even n, so an even order starts at the bottom of
            // the ripple instead of at 0 dB.
            EXPECT_NEAR(zpkDb(h, 0), n % 2 ? 0 : -rp, 1e-10);
            // |H|^2 = 1 / (1 + e^2 T_n(w)^2) inside and beyond the band.
            for (double w : {0.3, 0.77, 1.6, 4.0}) {
                // acos has no real value above 1, hence the cosh form there. Both are the same
                // polynomial: for n = 2, w = 0.3 gives -0.82 and w = 1.6 gives 4.12, as 2 w^2 - 1
                // does.
                const double t = w <= 1 ? std::cos(n * std::acos(w)) : std::cosh(n * std::acosh(w));
                EXPECT_NEAR(zpkDb(h, w), -10 * std::log10(1 + eps(rp) * eps(rp) * t * t), 1e-9);
            }
        }
    }
}

TEST(Prototype, InverseChebyshevHasTheAttenuationAtTheEdge) {
    for (int n = 1; n <= kMaxOrder; ++n) {
        const double rs = 50;
        const Zpk h = lowpassPrototype({Family::inverseChebyshev, n, 1, rs});
        // The normalized edge of this family is where the stopband begins, so the value at 1 is
        // -rs and not the ripple.
        EXPECT_NEAR(zpkDb(h, 1), -rs, 1e-9);
        EXPECT_NEAR(zpkDb(h, 0), 0, 1e-10);
        std::vector<Complex> zeros;
        // For odd n the middle k makes the cosine 0, a zero at infinity, which is left out. For n
        // = 3, k = 1 and k = 3 give +-1.1547 and k = 2 is skipped.
        for (int k = 1; k <= n; ++k)
            if (2 * k - 1 != n) zeros.emplace_back(0, 1 / std::cos(kPi * (2 * k - 1) / (2 * n)));
        expectSameRoots(h.zeros, zeros);
        // The characteristic is the Chebyshev one with frequency inverted, x = 1 / w. At w = 1,
        // T_n = 1 and e^2 / (1 + e^2) = 10^(-rs / 10), which is -50 dB here.
        const double e = 1 / eps(rs);
        for (double w : {0.2, 0.9, 1.3, 7.0}) {
            const double x = 1 / w;
            const double t = x <= 1 ? std::cos(n * std::acos(x)) : std::cosh(n * std::acosh(x));
            EXPECT_NEAR(zpkDb(h, w), 10 * std::log10(e * e * t * t / (1 + e * e * t * t)), 1e-8) << n << " " << w;
        }
    }
}

TEST(EllipticFunctions, IdentitiesAndTheImaginaryArgument) {
    for (double k : {1e-6, 0.3, 0.9, 0.999999}) {
        const Modulus m = modulusOf(k);
        const double bigK = completeEllipticK(m);
        // K is the quarter period, where sn reaches 1, so this ties the complete integral to the
        // Jacobi functions.
        EXPECT_NEAR(jacobiReal(bigK, m).sn.real(), 1, 1e-13);
        for (double u : {0.1 * bigK, 0.7 * bigK, 0.99 * bigK}) {
            const JacobiValues v = jacobiReal(u, m);
            // std::norm is the squared magnitude, so these two lines are sn^2 + cn^2 = 1 and dn^2
            // + k^2 sn^2 = 1 for a real argument.
            EXPECT_NEAR(std::norm(v.sn) + std::norm(v.cn), 1, 1e-14);
            EXPECT_NEAR(std::norm(v.dn) + k * k * std::norm(v.sn), 1, 1e-13);
            // sn(j u, k) = j sc(u, k').
            const JacobiValues w = jacobiReal(u, m.complement());
            // The tolerance grows with |sc| because sc has poles where cn is 0; for k near 1, u
            // runs well past the first of them.
            EXPECT_NEAR(std::abs(jacobi(Complex(0, u), m).sn - Complex(0, w.sn.real() / w.cn.real())), 0,
                        1e-13 * std::abs(w.sn / w.cn));
            // The inverse of sc.
            EXPECT_NEAR(inverseSc(v.sn.real() / v.cn.real(), m), u, 1e-13);
        }
        // The nome and back.
        const Modulus back = modulusFromNome(nome(m));
        EXPECT_NEAR(back.k, k, 1e-14);
        // kc is compared as well because near k = 1 it is far more sensitive: at k = 0.999999 an
        // error of 1E-14 in k moves kc by about 7E-12.
        EXPECT_NEAR(back.kc, m.kc, 1e-14);
    }
    // Legendre: K(1/sqrt 2) = Gamma(1/4)^2 / (4 sqrt(pi)).
    EXPECT_NEAR(completeEllipticK(modulusOf(std::sqrt(0.5))), std::pow(std::tgamma(0.25), 2) / (4 * std::sqrt(kPi)),
                1e-14);
}

// The elliptic rational function R_n(w) = C w^r prod (w^2 - zeta^2) /
// (1 - k^2 zeta^2 w^2), R_n(1) = 1, with zeta = 1 / (k w_zero).
double ellipticRational(const Zpk& h, int n, double k, Complex w, Complex* value = nullptr) {
    // raw omits the constant C; dividing by raw(1) below supplies it and makes R_n(1) = 1.
    auto raw = [&](Complex x) {
        // An odd order has an unpaired reflection zero at 0, the factor w^r with r = 1.
        Complex r = n % 2 ? x : Complex(1);
        for (const Complex& z : h.zeros) {
            // One factor in x^2 covers a conjugate pair, so the lower zero of each pair is
            // skipped.
            if (z.imag() < 0) continue;
            // The reflection zero and the transmission zero of a factor multiply to 1 / k. With k
            // = 0.5 and a zero at 2.5, zeta is 0.8, and the denominator vanishes at 1 / (0.5 *
            // 0.8) = 2.5.
            const double zeta = 1 / (k * z.imag());
            r *= (x * x - zeta * zeta) / (1.0 - k * k * zeta * zeta * x * x);
        }
        return r;
    };
    const Complex r = raw(w) / raw(1.0);
    // The pole equation needs R_n with its phase, which the returned magnitude has lost.
    if (value) *value = r;
    return std::abs(r);
}

TEST(Prototype, EllipticMeetsTheDegreeEquationAndIsEquiripple) {
    struct Case {
        int n;
        double rp, rs;
    };
    for (const Case c : {Case{2, 1, 40}, Case{3, 0.5, 60}, Case{4, 0.1, 50}, Case{5, 1, 80}, Case{7, 0.5, 70},
                         Case{10, 0.2, 100}, Case{20, 1, 150}}) {
        const Zpk h = lowpassPrototype({Family::elliptic, c.n, c.rp, c.rs});
        // k is the passband edge over the stopband edge, so with the passband ending at 1 the
        // stopband begins at 1 / k.
        const double k = ellipticSelectivity(c.n, c.rp, c.rs);
        const Modulus m = modulusOf(k), m1 = modulusOf(eps(c.rp) / eps(c.rs));
        // n K'/K = K1'/K1.
        EXPECT_NEAR(c.n * completeEllipticK(m.complement()) / completeEllipticK(m) /
                        (completeEllipticK(m1.complement()) / completeEllipticK(m1)),
                    1, 1e-12);
        EXPECT_NEAR(zpkDb(h, 1), -c.rp, 1e-9);
        EXPECT_NEAR(zpkDb(h, 1 / k), -c.rs, 1e-8);
        // Each pole solves 1 + e_p^2 R_n(p / j)^2 = 0.
        for (const Complex& p : h.poles) {
            Complex r;
            // Dividing by j turns a pole in s into the frequency variable of R_n. At an exact pole
            // e_p^2 |R_n|^2 is 1, so the bound below is about 1E-10.
            ellipticRational(h, c.n, k, p / Complex(0, 1), &r);
            EXPECT_LT(std::abs(1.0 + eps(c.rp) * eps(c.rp) * r * r), 1e-10 * std::norm(r) * eps(c.rp) * eps(c.rp));
            // The equation holds equally for the mirrored roots in the right half plane, so the
            // sign of the real part needs its own check.
            EXPECT_LT(p.real(), 0);
        }
        // Passband between 0 and -rp, stopband at or below -rs.
        double passMax = -1e9, passMin = 1e9, stopMax = -1e9;
        for (int i = 0; i <= 4000; ++i) {
            const double w = i / 4000.0;
            passMax = std::max(passMax, zpkDb(h, w));
            passMin = std::min(passMin, zpkDb(h, w));
            // w -> 1 / (k w) carries the passband onto the stopband, so one grid scans both: with
            // k = 0.8, w = 1 goes to 1.25 and w = 0.5 to 2.5. The floor of 1E-9 keeps w = 0 from
            // dividing by zero.
            stopMax = std::max(stopMax, zpkDb(h, 1 / (k * std::max(w, 1e-9))));
        }
        EXPECT_NEAR(passMax, 0, 1e-6);
        EXPECT_NEAR(passMin, -c.rp, 1e-6);
        EXPECT_NEAR(stopMax, -c.rs, 1e-5);
    }
}

TEST(Prototype, BesselPolesAreTheRootsOfTheBesselPolynomial) {
    // theta_3 = s^3 + 6 s^2 + 15 s + 15.
    EXPECT_EQ(besselPolynomial(3), (std::vector<double>{15, 15, 6, 1}));
    for (int n = 1; n <= kMaxOrder; ++n) {
        const Zpk h = lowpassPrototype({Family::bessel, n});
        EXPECT_NEAR(zpkDb(h, 1), -10 * std::log10(2.0), 1e-12);
        EXPECT_NEAR(zpkDb(h, 0), 0, 1e-12);
        // The poles scaled back by w3 are roots of theta_n: with the -3 dB
        // point w3 of theta_n(0) / theta_n(s), the residual of p w3.
        const std::vector<double> theta = besselPolynomial(n);
        double lo = 0.1, hi = 100;
        auto db = [&](double w) {
            std::complex<long double> v = 0;
            for (int c = n; c >= 0; --c) v = v * std::complex<long double>(0, w) + static_cast<long double>(theta[c]);
            return static_cast<double>(20 * std::log10(theta[0] / std::abs(v)));
        };
        // Bisects on a logarithmic scale, using that the magnitude falls with frequency. For n = 3
        // the first midpoint 3.16 is already below -3 dB and becomes hi, and the next, 0.56,
        // becomes lo.
        for (int i = 0; i < 200; ++i) (db(std::sqrt(lo * hi)) > -10 * std::log10(2.0) ? lo : hi) = std::sqrt(lo * hi);
        const double w3 = std::sqrt(lo * hi);
        for (const Complex& p : h.poles) {
            // scale sums the magnitudes of the terms that cancel in v. Near a root v alone says
            // little, as the terms themselves grow very large with n.
            std::complex<long double> v = 0, scale = 0;
            const std::complex<long double> z(p.real() * w3, p.imag() * w3);
            for (int c = n; c >= 0; --c) {
                v = v * z + static_cast<long double>(theta[c]);
                scale = scale * std::abs(z) + static_cast<long double>(theta[c]);
            }
            EXPECT_LT(std::abs(v) / std::abs(scale), 1e-12) << n;
        }
    }
    // n = 2: -3/2 +- j sqrt(3)/2 before the scaling.
    const Zpk h2 = lowpassPrototype({Family::bessel, 2});
    // The ratio of imaginary to real part does not change with frequency scaling, so w3 is not
    // needed. The negative sign expects the upper pole of the pair first.
    EXPECT_NEAR(h2.poles[0].imag() / h2.poles[0].real(), -std::sqrt(3.0) / 3, 1e-14);
}

TEST(Transform, BandEdgesKeepTheEdgeValue) {
    const Zpk proto = lowpassPrototype({Family::chebyshev, 4, 0.5});
    const double lo = 2 * kPi * 1000, hi = 2 * kPi * 3000;
    const Zpk bp = transformPrototype(proto, FilterType::bandpass, lo, hi);
    EXPECT_EQ(bp.poles.size(), 8u);
    EXPECT_NEAR(zpkDb(bp, lo), -0.5, 1e-9);
    EXPECT_NEAR(zpkDb(bp, hi), -0.5, 1e-9);
    const Zpk bs = transformPrototype(proto, FilterType::bandstop, lo, hi);
    EXPECT_NEAR(zpkDb(bs, lo), -0.5, 1e-9);
    EXPECT_NEAR(zpkDb(bs, hi), -0.5, 1e-9);
    // The geometric centre, about 1732 Hz, corresponds to infinite frequency of the prototype,
    // where an all-pole function vanishes.
    EXPECT_LT(zpkDb(bs, std::sqrt(lo * hi)), -200);
    const Zpk hp = transformPrototype(proto, FilterType::highpass, lo);
    EXPECT_NEAR(zpkDb(hp, lo), -0.5, 1e-9);
    // Far above the edge a highpass shows the prototype's value at 0, which is -0.5 dB rather than
    // 0 because the order is even.
    EXPECT_NEAR(zpkDb(hp, 1e3 * lo), -0.5, 1e-4);
    // The transformed value at a mapped point: H_bp(jw) = H(j (w^2 - w0^2) / (B w)).
    const double w = 2 * kPi * 1500, w0 = std::sqrt(lo * hi);
    // The mapped frequency is (1500^2 - 1000 * 3000) / (2000 * 1500) = -0.25; its sign does not
    // matter, since the roots come in conjugate pairs.
    EXPECT_NEAR(zpkDb(bp, w), zpkDb(proto, (w * w - w0 * w0) / ((hi - lo) * w)), 1e-9);
}

// Butterworth and Chebyshev orders by their closed forms; every family's
// order meets the mask and the one below does not.
TEST(Prototype, TheLadderFormOfEvenOrderIsTheFunctionAlongAMonotoneMap) {
    // u = w^2 of the function, t of its ladder form: u = (a t + b) / (c t + 1)
    // with u(0) = b the lowest reflection zero (elliptic; 0 for inverse
    // Chebyshev), u(1) = 1, u(infinity) = W^2 the highest transmission zero.
    // Then |H'(j sqrt(t))| = |H(j sqrt(u(t)))| everywhere, H'(0) = 1, two
    // zeros fewer, the edge value kept and each pole a pole of H along the map.
    struct Case {
        Family family;
        int n;
        double rp, rs;
    };
    for (const Case c : {Case{Family::elliptic, 2, 1, 30}, Case{Family::elliptic, 4, 0.5, 50},
                         Case{Family::elliptic, 6, 0.1, 70}, Case{Family::elliptic, 10, 0.2, 100},
                         Case{Family::inverseChebyshev, 4, 1, 40}, Case{Family::inverseChebyshev, 8, 0.5, 60}}) {
        const Zpk h = lowpassPrototype({c.family, c.n, c.rp, c.rs});
        const Zpk m = lowpassPrototype({c.family, c.n, c.rp, c.rs, true});
        ASSERT_EQ(m.poles.size(), h.poles.size());
        ASSERT_EQ(m.zeros.size(), h.zeros.size() - 2);
        double top = 0;
        for (const Complex& z : h.zeros) top = std::max(top, z.imag());
        // The lowest reflection zero follows from the highest transmission zero by the same
        // product 1 / k as in ellipticRational, then is squared because u is w^2.
        const double b = c.family == Family::elliptic
                             ? std::pow(1 / (ellipticSelectivity(c.n, c.rp, c.rs) * top), 2)
                             : 0;
        // The lowest reflection zero: |H| = 1 there.
        EXPECT_NEAR(zpkDb(h, std::sqrt(b)), 0, 1e-9);
        // Solves a / c = W^2 together with a + b = c + 1. With b = 0.1 and W^2 = 4, c is 0.3 and a
        // is 1.2, so u(1) = 1.3 / 1.3.
        const double cc = (1 - b) / (top * top - 1), a = top * top * cc;
        auto u = [&](Complex t) { return (a * t + b) / (cc * t + 1.0); };
        EXPECT_NEAR(std::abs(evaluateZpk(m, 0)), 1, 1e-12);
        for (int i = 1; i <= 400; ++i) {
            const double w = std::pow(10.0, -2 + 4.0 * i / 400);
            const double want = std::abs(evaluateZpk(h, {0, std::sqrt(u(w * w).real())}));
            // The absolute term carries the comparison close to a transmission zero, where a
            // purely relative bound would shrink to nothing.
            EXPECT_NEAR(std::abs(evaluateZpk(m, {0, w})), want, 1e-11 * want + 1e-14) << c.n << " at " << w;
        }
        const double edge = c.family == Family::elliptic ? -c.rp : -c.rs;
        EXPECT_NEAR(zpkDb(m, 1), edge, 1e-9);
        for (const Complex& p : m.poles) {
            EXPECT_LT(p.real(), 0);
            // On s = jw, t = w^2 = -s^2, so the map is applied to -p^2. Comparing squares avoids
            // choosing a sign for the root.
            const Complex old = -u(-p * p);  // p_old^2
            double best = 1e300;
            for (const Complex& q : h.poles) best = std::min(best, std::abs(q * q - old) / std::norm(q));
            EXPECT_LT(best, 1e-12) << p;
        }
    }
}

TEST(Approximation, TheSmallestOrderThatMeetsTheMask) {
    struct Case {
        Family family;
        FilterType type;
        std::vector<double> pass, stop;
        double rp, rs;
    };
    const Case cases[] = {
        {Family::butterworth, FilterType::lowpass, {1000}, {2500}, 1, 60},
        {Family::chebyshev, FilterType::lowpass, {1000}, {2500}, 0.5, 60},
        {Family::inverseChebyshev, FilterType::lowpass, {1000}, {2500}, 0.5, 60},
        {Family::elliptic, FilterType::lowpass, {1000}, {1200}, 0.1, 80},
        {Family::bessel, FilterType::lowpass, {1000}, {8000}, 1, 40},
        {Family::butterworth, FilterType::highpass, {1000}, {300}, 1, 40},
        {Family::elliptic, FilterType::bandpass, {1000, 2000}, {800, 2600}, 0.5, 50},
        {Family::chebyshev, FilterType::bandstop, {500, 3000}, {1000, 1500}, 1, 40},
        {Family::inverseChebyshev, FilterType::bandpass, {1000, 2000}, {700, 3000}, 1, 45},
    };
    for (const Case& c : cases) {
        // An empty order asks approximate to find the smallest one itself.
        FilterRequirements wanted{c.family, c.type, std::nullopt, c.pass, c.stop, c.rp, c.rs};
        const Approximation a = approximate(wanted);
        const double pass[2] = {c.pass[0], c.pass.size() > 1 ? c.pass[1] : 0};
        const double stop[2] = {c.stop[0], c.stop.size() > 1 ? c.stop[1] : 0};
        const double ratio = normalizedStopEdge(c.type, pass, stop);
        if (c.family == Family::butterworth) {
            // With 1 dB, 60 dB and a ratio of 2.5 this gives 8.28, hence order 9.
            const double n = std::log10((std::pow(10, c.rs / 10) - 1) / (std::pow(10, c.rp / 10) - 1)) /
                             (2 * std::log10(ratio));
            EXPECT_EQ(a.order, static_cast<int>(std::ceil(n)));
        }
        if (c.family == Family::chebyshev || c.family == Family::inverseChebyshev) {
            // Both Chebyshev families share this order formula; 0.5 dB, 60 dB and a ratio of 2.5
            // give 5.52, hence order 6.
            const double n = std::acosh(eps(c.rs) / eps(c.rp)) / std::acosh(ratio);
            EXPECT_EQ(a.order, static_cast<int>(std::ceil(n)));
        }
        if (c.family == Family::elliptic) {
            // The degree equation solved for n, with the selectivity fixed by the mask instead of
            // by the order.
            const Modulus k = modulusOf(1 / ratio), k1 = modulusOf(eps(c.rp) / eps(c.rs));
            const double n = completeEllipticK(k) * completeEllipticK(k1.complement()) /
                             (completeEllipticK(k.complement()) * completeEllipticK(k1));
            EXPECT_EQ(a.order, static_cast<int>(std::ceil(n)));
        }
        // The function itself on the mask.
        const std::vector<double> w = c.pass.size() == 1 ? std::vector<double>{c.pass[0]} : c.pass;
        auto db = [&](double f) { return zpkDb(a.function, 2 * kPi * f); };
        // Rounding the order up leaves a margin, and it is expected in the stopband: the passband
        // edges sit at -rp, while the stopband edges may lie lower than -rs.
        for (double f : c.pass) EXPECT_NEAR(db(f), -c.rp, 1e-8);
        for (double f : c.stop) EXPECT_LE(db(f), -c.rs + 1e-8);
        // One order less misses the stopband.
        if (a.order > 1) {
            PrototypeSpec p{c.family, a.order - 1, c.rp, c.rs};
            FilterRequirements lower = wanted;
            lower.order = a.order - 1;
            const Zpk proto = lowpassPrototype(p);
            // edge is the prototype frequency where the loss reaches rp, so edge * ratio is the
            // stopband edge. It stays 1 for the Chebyshev and elliptic families, which are
            // normalized to that point.
            double edge = 1;
            // Butterworth is normalized to -3 dB, so its rp point is where w^n = e: for 1 dB and
            // order 8 it is 0.919.
            if (c.family == Family::butterworth) edge = std::pow(eps(c.rp), 1.0 / (a.order - 1));
            if (c.family == Family::inverseChebyshev)
                edge = 1 / std::cosh(std::acosh(eps(c.rs) / eps(c.rp)) / (a.order - 1));
            if (c.family == Family::bessel) {
                double lo = 1e-3, hi = 1e3;
                // The Bessel edge has no closed form here; the bisection uses that the loss rises
                // with frequency.
                for (int i = 0; i < 200; ++i) (-zpkDb(proto, std::sqrt(lo * hi)) < c.rp ? lo : hi) = std::sqrt(lo * hi);
                edge = std::sqrt(lo * hi);
            }
            EXPECT_GT(zpkDb(proto, edge * ratio), -c.rs);
        }
    }
}

TEST(Approximation, RefusesWhatCannotBeMet) {
    FilterRequirements wanted;
    wanted.passHz = {1000};
    wanted.stopHz = {1010};
    wanted.attenuationDb = 120;
    // A consistent mask that no supported order reaches is a DesignError; the contradictory
    // requests below are UsageErrors.
    EXPECT_THROW(approximate(wanted), DesignError);
    wanted.stopHz = {900};
    EXPECT_THROW(approximate(wanted), UsageError);
    // Restores a valid stopband edge so that the ripple of 130 dB, above the attenuation of 120
    // dB, is the remaining contradiction.
    wanted.stopHz = {2000};
    wanted.rippleDb = 130;
    EXPECT_THROW(approximate(wanted), UsageError);
    FilterRequirements band;
    band.type = FilterType::bandpass;
    band.passHz = {1000, 2000};
    // 1200 Hz lies inside the passband of 1000 to 2000 Hz, so the lower stopband edge contradicts
    // it.
    band.stopHz = {1200, 3000};
    EXPECT_THROW(approximate(band), UsageError);
    band.order = 4;
    // A fixed order needs no stopband edges for this request, and the bandpass transformation
    // doubles order 4 to 8 poles.
    band.stopHz = {};
    EXPECT_EQ(approximate(band).function.poles.size(), 8u);
    // Nothing but the family differs from the request just accepted, so the refusal is due to it.
    band.family = Family::inverseChebyshev;
    EXPECT_THROW(approximate(band), UsageError);
}

}  // namespace
}  // namespace koru::design

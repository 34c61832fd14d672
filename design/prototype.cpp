#include "design/prototype.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "design/elliptic_functions.h"
#include "polynomial/companion_roots.h"

namespace koru::design {

namespace {

constexpr double kPi = std::numbers::pi;

// e of a ripple or attenuation in dB: sqrt(10^(db/10) - 1), without the
// cancellation of a small db.
double epsilonOfDb(double db) { return std::sqrt(std::expm1(db * std::log(10.0) / 10)); }

double realProduct(const std::vector<Complex>& roots) {
    Complex product = 1;
    for (const Complex& r : roots) product *= -r;
    return product.real();
}

Zpk butterworth(int n) {
    Zpk h;
    for (int k = 1; k <= n; ++k) {
        const double angle = kPi * (2 * k + n - 1) / (2.0 * n);
        // The real pole of odd n exactly on the axis.
        h.poles.push_back(2 * k - 1 == n ? Complex(-1, 0) : std::polar(1.0, angle));
    }
    return h;
}

// The Chebyshev poles of ripple factor e.
std::vector<Complex> chebyshevPoles(int n, double e) {
    const double mu = std::asinh(1 / e) / n;
    std::vector<Complex> poles;
    for (int k = 1; k <= n; ++k) {
        const double t = kPi * (2 * k - 1) / (2.0 * n);
        const double im = 2 * k - 1 == n ? 0 : std::cosh(mu) * std::cos(t);
        poles.emplace_back(-std::sinh(mu) * std::sin(t), im);
    }
    return poles;
}

Zpk chebyshev(int n, double rippleDb) {
    const double e = epsilonOfDb(rippleDb);
    Zpk h;
    h.poles = chebyshevPoles(n, e);
    h.gain = realProduct(h.poles) / (n % 2 == 0 ? std::sqrt(1 + e * e) : 1);
    return h;
}

Zpk inverseChebyshev(int n, double attenuationDb) {
    const double e = 1 / epsilonOfDb(attenuationDb);
    Zpk h;
    for (const Complex& p : chebyshevPoles(n, e)) h.poles.push_back(1.0 / p);
    for (int k = 1; k <= n; ++k) {
        if (2 * k - 1 == n) continue;  // cos t = 0: the zero at infinity
        h.zeros.emplace_back(0, 1 / std::cos(kPi * (2 * k - 1) / (2.0 * n)));
    }
    h.gain = realProduct(h.poles) / realProduct(h.zeros);
    return h;
}

Zpk elliptic(int n, double rippleDb, double attenuationDb) {
    const double ep = epsilonOfDb(rippleDb), es = epsilonOfDb(attenuationDb);
    const Modulus k1 = modulusOf(ep / es);
    const Modulus k = modulusFromNome(std::pow(nome(k1), 1.0 / n));
    const double bigK = completeEllipticK(k), bigK1 = completeEllipticK(k1);
    const double v0 = inverseSc(1 / ep, k1.complement()) / (n * bigK1);
    Zpk h;
    for (int i = 1; i <= n / 2; ++i) {
        const double u = (2.0 * i - 1) / n;
        const double zeta = jacobiCd(u * bigK, k).real();
        h.zeros.emplace_back(0, 1 / (k.k * zeta));
        h.zeros.emplace_back(0, -1 / (k.k * zeta));
        Complex p = Complex(0, 1) * jacobiCd(Complex(u, -v0) * bigK, k);
        p = Complex(-std::fabs(p.real()), std::fabs(p.imag()));
        h.poles.push_back(p);
        h.poles.push_back(std::conj(p));
    }
    if (n % 2) h.poles.emplace_back(-std::fabs((Complex(0, 1) * jacobi(Complex(0, v0 * bigK), k).sn).real()), 0);
    h.gain = realProduct(h.poles) / realProduct(h.zeros) / (n % 2 == 0 ? std::sqrt(1 + ep * ep) : 1);
    return h;
}

// log |H(jw)| of an all-pole function of DC gain 1, in long double.
long double allPoleLogMagnitude(const std::vector<Complex>& poles, long double w) {
    long double sum = 0;
    for (const Complex& p : poles) {
        const long double re = p.real(), im = p.imag();
        sum += std::log(std::hypot(re, im)) - std::log(std::hypot(re, w - im));
    }
    return sum;
}

Zpk bessel(int n) {
    const std::vector<double> theta = besselPolynomial(n);
    std::vector<Complex> poles;
    for (const Root& r : polynomialRoots(theta)) {
        // Newton steps on theta_n in long double polish each root to the
        // rounding of double.
        std::complex<long double> z(r.re, r.im);
        for (int step = 0; step < 8; ++step) {
            std::complex<long double> value = 0, slope = 0;
            for (int c = n; c >= 0; --c) {
                slope = slope * z + value;
                value = value * z + static_cast<long double>(theta[c]);
            }
            if (slope == std::complex<long double>(0)) break;
            z -= value / slope;
        }
        poles.emplace_back(static_cast<double>(z.real()), r.im == 0 ? 0.0 : static_cast<double>(z.imag()));
    }
    // The -3 dB frequency of the delay-normalized function, by bisection
    // on log |H| = -log 2 / 2 (|H| falls monotonically).
    long double lo = 0, hi = 1;
    const long double target = -std::log(2.0L) / 2;
    while (allPoleLogMagnitude(poles, hi) > target) hi *= 2;
    for (int i = 0; i < 200 && hi - lo > 1e-19L * hi; ++i) {
        const long double mid = (lo + hi) / 2;
        (allPoleLogMagnitude(poles, mid) > target ? lo : hi) = mid;
    }
    const double w3 = static_cast<double>((lo + hi) / 2);
    Zpk h;
    for (const Complex& p : poles) h.poles.push_back(p / w3);
    h.gain = realProduct(h.poles);
    return h;
}

}  // namespace

std::vector<double> besselPolynomial(int n) {
    // a_0 = (2n)! / (2^n n!), a_(k+1) = a_k 2 (n - k) / ((2n - k)(k + 1)): integers,
    // exact in double up to n = 12 and within a few units of rounding beyond.
    std::vector<double> a(n + 1);
    a[0] = 1;
    for (int j = n + 1; j <= 2 * n; ++j) a[0] *= j;
    a[0] /= std::ldexp(1.0, n);
    for (int k = 0; k < n; ++k) a[k + 1] = a[k] * 2 * (n - k) / ((2.0 * n - k) * (k + 1));
    return a;
}

double ellipticSelectivity(int order, double rippleDb, double attenuationDb) {
    const Modulus k1 = modulusOf(epsilonOfDb(rippleDb) / epsilonOfDb(attenuationDb));
    return modulusFromNome(std::pow(nome(k1), 1.0 / order)).k;
}

Zpk ladderForm(const Zpk& h, double reflection) {
    double top = 0;
    for (const Complex& z : h.zeros) top = std::max(top, std::fabs(z.imag()));
    const double b = reflection * reflection, c = (1 - b) / (top * top - 1), a = top * top * c;
    // t of u, and the root in the left half plane (on the axis, Im > 0 for
    // Im > 0) whose -s^2 it is.
    auto mapped = [&](Complex root) {
        const Complex u = -root * root;
        Complex s = std::sqrt(-(u - b) / (a - c * u));
        if (s.real() > 0) s = -s;
        if (root.real() == 0) s = Complex(0, std::copysign(std::fabs(s.imag()), root.imag()));
        return s;
    };
    Zpk out;
    for (const Complex& z : h.zeros)
        if (std::fabs(z.imag()) < top * (1 - 1e-12)) out.zeros.push_back(mapped(z));
    for (const Complex& p : h.poles) {
        Complex s = mapped(p);
        if (p.imag() == 0) s = Complex(s.real(), 0);
        out.poles.push_back(s);
    }
    // 0 dB at DC: t = 0 is u = b, where |h| = 1.
    out.gain = realProduct(out.poles) / realProduct(out.zeros);
    return out;
}

Zpk lowpassPrototype(const PrototypeSpec& wanted) {
    Zpk h;
    switch (wanted.family) {
    case Family::butterworth: h = butterworth(wanted.order); break;
    case Family::chebyshev: h = chebyshev(wanted.order, wanted.rippleDb); break;
    case Family::inverseChebyshev: h = inverseChebyshev(wanted.order, wanted.attenuationDb); break;
    case Family::elliptic: h = elliptic(wanted.order, wanted.rippleDb, wanted.attenuationDb); break;
    case Family::bessel: h = bessel(wanted.order); break;
    }
    if (wanted.ladderForm && wanted.order % 2 == 0 && !familyInfo(wanted.family).allPole) {
        // The lowest reflection zero of the elliptic function is cd((n - 1) K / n, k),
        // 1 / k times the inverse of the highest transmission zero.
        double top = 0;
        for (const Complex& z : h.zeros) top = std::max(top, z.imag());
        const double reflection =
            wanted.family == Family::elliptic
                ? 1 / (ellipticSelectivity(wanted.order, wanted.rippleDb, wanted.attenuationDb) * top)
                : 0;
        h = ladderForm(h, reflection);
    }
    sortRoots(h.zeros);
    sortRoots(h.poles);
    return h;
}

}  // namespace koru::design

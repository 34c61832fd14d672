/*
 * Evaluates elliptic integrals and Jacobi functions by fast converging iterations, and converts
 * between a modulus and its nome. The arithmetic-geometric mean serves the complete integral and
 * the nome, while the real Jacobi functions run their own copy of it because they need its
 * intermediate terms. Complex arguments are reduced to two real evaluations, one with the modulus
 * and one with its complement. The functions share no state, but they rely on k and kc belonging
 * together.
 */
#include "design/elliptic_functions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace koru::design {

// The product form avoids the cancellation of 1 - k * k when k is near 1.
Modulus modulusOf(double k) { return {k, std::sqrt((1 - k) * (1 + k))}; }

double arithmeticGeometricMean(double a, double b) {
    // The tolerance is below the spacing of doubles near a, so the loop ends on equality; the cap
    // stops it if the two keep differing in the last bit.
    for (int i = 0; i < 64 && std::fabs(a - b) > 1e-16 * a; ++i) {
        const double next = (a + b) / 2;
        b = std::sqrt(a * b);
        a = next;
    }
    return (a + b) / 2;
}

double completeEllipticK(const Modulus& m) { return std::numbers::pi / (2 * arithmeticGeometricMean(1, m.kc)); }

JacobiValues jacobiReal(double u, const Modulus& m) {
    if (m.k == 0) return {std::sin(u), std::cos(u), 1.0};
    // Descending Landen: a_n, c_n of the AGM of (1, kc), then phi from the
    // last step back to the first (Abramowitz and Stegun 16.4).
    std::vector<double> a{1}, c{m.k};
    double b = m.kc;
    while (c.size() < 64 && std::fabs(c.back()) > 1e-17 * a.back()) {
        // The old a is kept because both the new c and the new b need it after a has moved on.
        const double an = a.back();
        c.push_back((an - b) / 2);
        const double bn = std::sqrt(an * b);
        a.push_back((an + b) / 2);
        b = bn;
    }
    const size_t n = a.size() - 1;
    // Start of the way back: phi_n = 2^n a_n u.
    double phi = std::ldexp(a[n] * u, static_cast<int>(n));
    double previous = phi;
    for (size_t j = n; j > 0; --j) {
        previous = phi;
        // Rounding could push the argument just past 1, where asin gives NaN; hence the clamp.
        phi = (phi + std::asin(std::clamp(c[j] / a[j] * std::sin(phi), -1.0, 1.0))) / 2;
    }
    const double sn = std::sin(phi), cn = std::cos(phi);
    // dn = cn / cos(phi_1 - phi_0); for n = 0 (k tiny) dn = sqrt(1 - k^2 sn^2).
    const double dn = n > 0 ? cn / std::cos(previous - phi) : std::sqrt(1 - m.k * m.k * sn * sn);
    return {sn, cn, dn};
}

JacobiValues jacobi(std::complex<double> u, const Modulus& m) {
    const JacobiValues x = jacobiReal(u.real(), m);
    if (u.imag() == 0) return x;
    const JacobiValues y = jacobiReal(u.imag(), m.complement());
    const double s = x.sn.real(), c = x.cn.real(), d = x.dn.real();
    const double s1 = y.sn.real(), c1 = y.cn.real(), d1 = y.dn.real();
    const double k2 = m.k * m.k;
    // Both terms are non-negative, so den vanishes only where both do, as at u = i K(kc), a pole
    // common to sn, cn and dn.
    const double den = c1 * c1 + k2 * s * s * s1 * s1;
    return {std::complex<double>(s * d1, c * d * s1 * c1) / den,
            std::complex<double>(c * c1, -s * d * s1 * d1) / den,
            std::complex<double>(d * c1 * d1, -k2 * s * c * s1) / den};
}

std::complex<double> jacobiCd(std::complex<double> u, const Modulus& m) {
    const JacobiValues v = jacobi(u, m);
    return v.cn / v.dn;
}

double carlsonRf(double x, double y, double z) {
    // Duplication until the arguments agree to 1E-4 relative, then the
    // fifth-order series (Carlson 1995): an error near 1E-20.
    for (int i = 0; i < 100; ++i) {
        const double mu = (x + y + z) / 3;
        const double dx = 1 - x / mu, dy = 1 - y / mu, dz = 1 - z / mu;
        if (std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)}) < 1e-4) {
            // dx + dy + dz = 0, so the sum of the pairwise products shortens to dx dy - dz^2.
            const double e2 = dx * dy - dz * dz, e3 = dx * dy * dz;
            return (1 - e2 / 10 + e3 / 14 + e2 * e2 / 24 - 3 * e2 * e3 / 44) / std::sqrt(mu);
        }
        const double sx = std::sqrt(x), sy = std::sqrt(y), sz = std::sqrt(z);
        const double lambda = sx * (sy + sz) + sy * sz;
        // Adding lambda and dividing by 4 leaves RF unchanged while the differences between the
        // arguments shrink fourfold each round.
        x = (x + lambda) / 4;
        y = (y + lambda) / 4;
        z = (z + lambda) / 4;
    }
    return std::sqrt(3 / (x + y + z));
}

double inverseSc(double x, const Modulus& m) {
    // phi = atan x: sin^2 = x^2 / (1 + x^2), cos^2 = 1 / (1 + x^2).
    const double r = 1 + x * x;
    const double sinPhi = x / std::sqrt(r);
    // The second argument is 1 - k^2 sin^2 phi written with kc, which subtracts nothing. For k = 0
    // and x = 1 the result is atan 1 = pi/4.
    return sinPhi * carlsonRf(1 / r, (1 + m.kc * m.kc * x * x) / r, 1);
}

double nome(const Modulus& m) {
    // The factors pi/2 of the two K cancel, leaving a ratio of means with the moduli swapped. For
    // k = kc the nome is exp(-pi), about 0.0432.
    return std::exp(-std::numbers::pi * arithmeticGeometricMean(1, m.kc) / arithmeticGeometricMean(1, m.k));
}

Modulus modulusFromNome(double q) {
    double s2 = 0, s3 = 0, s4 = 0;
    for (int j = 0; j < 200; ++j) {
        const double t2 = std::pow(q, static_cast<double>(j) * (j + 1));
        s2 += t2;
        // The term j = 0 counts only in s2; theta3 and theta4 get theirs as the constant 1 below.
        if (j > 0) {
            const double t3 = std::pow(q, static_cast<double>(j) * j);
            s3 += t3;
            s4 += (j % 2 ? -t3 : t3);
            if (t3 < 1e-20 && t2 < 1e-20) break;
        }
    }
    const double theta2 = 2 * std::pow(q, 0.25) * s2, theta3 = 1 + 2 * s3, theta4 = 1 + 2 * s4;
    return {theta2 * theta2 / (theta3 * theta3), theta4 * theta4 / (theta3 * theta3)};
}

}  // namespace koru::design

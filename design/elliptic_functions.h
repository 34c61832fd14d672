// Jacobi elliptic functions, complete and incomplete elliptic integrals of
// the first kind, and the nome, for the elliptic approximation.
//
// Every function takes the modulus k together with its complement
// kc = sqrt(1 - k^2), so that a modulus near 1 (kc small) or near 0 keeps
// its digits: the caller knows the small one from its own formula.
//   K(k) = pi / (2 agm(1, kc))                 arithmetic-geometric mean
//   sn, cn, dn (u real)                        descending Landen (AGM)
//   sn, cn, dn (u complex)                     the addition formulas with
//                                              the functions of kc at Im u
//   F(phi, k) = sin phi RF(cos^2 phi, 1 - k^2 sin^2 phi, 1)   Carlson
//   nome q = exp(-pi K(kc) / K(k))
//   k, kc from q: k = (theta2 / theta3)^2, kc = (theta4 / theta3)^2,
//   theta2 = 2 q^(1/4) sum q^(m (m + 1)), theta3 = 1 + 2 sum q^(m^2),
//   theta4 = 1 + 2 sum (-1)^m q^(m^2)          (the nome series)
// All to about the rounding of double.
#pragma once

#include <complex>

namespace koru::design {

struct Modulus {
    double k = 0;   // 0 < k < 1
    double kc = 1;  // sqrt(1 - k^2)
    Modulus complement() const { return {kc, k}; }
};

Modulus modulusOf(double k);

double arithmeticGeometricMean(double a, double b);

// K(k).
double completeEllipticK(const Modulus& m);

struct JacobiValues {
    std::complex<double> sn, cn, dn;
};

JacobiValues jacobiReal(double u, const Modulus& m);
JacobiValues jacobi(std::complex<double> u, const Modulus& m);

// cd = cn / dn.
std::complex<double> jacobiCd(std::complex<double> u, const Modulus& m);

// Carlson's symmetric integral RF(x, y, z).
double carlsonRf(double x, double y, double z);

// The inverse of sc(u, k) for x >= 0: u with sc(u, k) = x.
double inverseSc(double x, const Modulus& m);

double nome(const Modulus& m);
Modulus modulusFromNome(double q);

}  // namespace koru::design

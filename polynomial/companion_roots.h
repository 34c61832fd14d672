// Zeros of a polynomial with real coefficients as the eigenvalues of its
// companion matrix. (polynomial/aberth_roots.h finds roots by the
// Aberth-Ehrlich iteration; this is the independent method of dualfn's
// fallback and of the importer.)
//
// Method: the zeros at the origin (low coefficients exactly 0) are split
// off exactly. The rest is made monic; its companion matrix (the negated
// coefficients in the last column, ones below the diagonal) is balanced by
// powers of two (polynomial/matrix_balance.h, so no rounding is added) and
// its eigenvalues come from Eigen's real Schur decomposition
// (EigenSolver). A real matrix gives exactly real eigenvalues and exactly
// conjugate pairs. Two ways of finishing them:
//
// companionRoots (dualfn): every eigenvalue apart from the others (by more
// than 5 % of its magnitude) is improved by Newton steps on the undeflated
// polynomial (polishRoot); the members of a cluster keep their
// eigenvalues, whose symmetric functions are accurate.
//
// polynomialRoots (the importer and typed functions): the polynomial is
// first scaled to s = r t with r = (|c_lo|/|c_hi|)^(1/d), so that its first
// and last coefficients have equal size; each eigenvalue on or above the
// axis is refined by at most 4 Newton steps on the scaled polynomial while
// they lower its residual (a real one staying real) and stands for its
// conjugate too. A conjugate pair whose imaginary part is below
// kRealPairTolerance of its magnitude is returned as two real roots at its
// real part (a double real root comes out as such a pair a few 1e-8 off
// the axis; Q - 1/2 below 1e-12 has no meaning in a circuit of
// single-precision values).
//
// Limits: a simple zero comes out to a few units of rounding of its
// condition; a zero of multiplicity k only to about the k-th root of the
// rounding (eps^(1/k) relative), as for every method working on
// coefficients, while the symmetric functions of the cluster (what a
// product of its factors needs) stay accurate.
#pragma once

#include <complex>
#include <optional>
#include <vector>

#include "common/network_function.h"

namespace koru {

inline constexpr double kRealPairTolerance = 1e-6;

// The zeros of sum c[k] x^k, k = 0 ... c.size() - 1 (trailing zeros are
// dropped first). A constant has no zeros. nullopt when the coefficients
// are not finite or the eigenvalue search fails.
std::optional<std::vector<std::complex<double>>> companionRoots(const std::vector<double>& c);

// Newton steps on sum c[k] x^k from x, each kept only when it lowers |p|;
// ends when the step is at rounding level of |x| or after 60 steps.
std::complex<double> polishRoot(const std::vector<double>& c, std::complex<double> x);

// The roots of sum c[k] s^k as the importer keeps them; c.back() must be
// non-zero (the degree is c.size() - 1). Sorted by magnitude, then real
// part, then imaginary part.
std::vector<Root> polynomialRoots(const std::vector<double>& c);

// The order of polynomialRoots: by magnitude, then real part, then
// imaginary part.
void sortByMagnitude(std::vector<Root>& roots);

}  // namespace koru

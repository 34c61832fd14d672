// Zeros of a polynomial with real coefficients as the eigenvalues of its
// companion matrix, each polished by Newton's method on the polynomial
// itself. (analysis/polynomial_roots.h finds roots by the Aberth-Ehrlich
// iteration; this is the independent method dualfn falls back on when its
// Newton search fails.)
//
// Method: the zeros at the origin (low coefficients exactly 0) are split
// off exactly. The rest is made monic; its companion matrix is balanced by
// powers of two (so no rounding is added) to bring row and column norms
// together, and its eigenvalues come from Eigen's real Schur decomposition
// (EigenSolver). Every eigenvalue apart from the others (by more than 5 %
// of its magnitude) is then improved by Newton steps on the undeflated
// polynomial, a step being taken only while it lowers |p|; the members of a
// cluster keep their eigenvalues, whose symmetric functions are accurate.
//
// Limits: a simple zero comes out to a few units of rounding of its
// condition; a zero of multiplicity k only to about the k-th root of the
// rounding (eps^(1/k) relative), as for every method, while the
// symmetric functions of the cluster (what a product of its factors needs)
// stay accurate. Non-finite coefficients, or an eigenvalue search that
// does not converge, give no result.
#pragma once

#include <complex>
#include <optional>
#include <vector>

namespace koru {

// The zeros of sum c[k] x^k, k = 0 ... c.size() - 1 (trailing zeros are
// dropped first). A constant has no zeros. nullopt when the coefficients
// are not finite or the eigenvalue search fails.
std::optional<std::vector<std::complex<double>>> companionRoots(const std::vector<double>& c);

// Newton steps on sum c[k] x^k from x, each kept only when it lowers |p|;
// ends when the step is at rounding level of |x| or after 60 steps.
std::complex<double> polishRoot(const std::vector<double>& c, std::complex<double> x);

}  // namespace koru

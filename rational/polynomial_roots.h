// Roots of a real polynomial as the eigenvalues of its companion matrix.
//
// Method: exact zero coefficients at the low end give roots at s = 0. The
// rest is scaled to s = r t with r = (|c_lo|/|c_hi|)^(1/d), so that the
// first and last coefficients have equal size, made monic, and written as
// the companion (Frobenius) matrix; the matrix is balanced by diagonal
// similarity with powers of 2 (Parlett and Reinsch), which changes no
// eigenvalue, and its eigenvalues are computed by Eigen's real Schur
// decomposition (EigenSolver). A real matrix gives exactly real roots and
// exactly conjugate pairs. Each root is then refined by Newton steps on the
// scaled polynomial as long as they reduce its residual; a pair is refined
// as one and stays conjugate.
//
// Accuracy: a simple, well separated root is found to about the rounding of
// its coefficients; a k-fold root only to about the k-th root of that, as
// for every method working on coefficients. A double real root therefore
// comes out as a pair a few 1e-8 off the axis: a conjugate pair whose
// imaginary part is below kRealPairTolerance of its magnitude is returned
// as two real roots at its real part (Q - 1/2 below 1e-12 has no meaning in
// a circuit of single-precision values).
#pragma once

#include <vector>

#include "common/network_function.h"

namespace koru {

inline constexpr double kRealPairTolerance = 1e-6;

// The roots of sum c[k] s^k; c.back() must be non-zero (the degree is
// c.size() - 1). Sorted by magnitude, then real part, then imaginary part.
std::vector<Root> polynomialRoots(const std::vector<double>& c);

// The order of polynomialRoots: by magnitude, then real part, then
// imaginary part.
void sortByMagnitude(std::vector<Root>& roots);

}  // namespace koru

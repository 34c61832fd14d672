// The network function H(s) = N(s)/D(s) of a circuit matrix, in double
// precision, for the output V(plus) - V(minus) per unit excitation.
//
// Method: D(s) = det Y(s) and N(s) = -det [Y(s) b; c^T 0] (the matrix
// bordered by the excitation b and the output selector c, which equals
// det Y(s) * c^T Y(s)^-1 b), both evaluated by LU factorization with partial
// pivoting at Np points s_k = rho * exp(2 pi i k / Np) on a circle, and
// their coefficients recovered by the inverse discrete Fourier transform:
// a_j = (1/Np) sum_k p(s_k) exp(-2 pi i j k / Np) = c_j rho^j. The degree of
// both is at most the rank of C, bounded here by its number of non-zero rows
// or columns (K); Np = 2K + 2 points leave no aliasing, and the coefficients
// above the true degree come out as rounding residue.
//
// Frequency scaling: on a circle of radius rho the scaled coefficients
// c_j rho^j of a polynomial whose roots lie near |s| = rho are of similar
// size, and the transform recovers each of them with an error of the order
// of the rounding of the largest. rho starts from the diagonal of the matrix
// (G(i,i)/C(i,i) of capacitive rows, or g/C(i,i) where G(i,i) is 0, and
// 1/(g L) of an inductor's branch row, C(k,k) = -L; g the geometric mean of
// the node conductances) and is improved to the geometric
// mean of the magnitudes of the non-zero roots of D, (|a_lo|/|a_hi|)^(1/
// (hi - lo)), until it changes by less than a factor of 2.
//
// Rounding residue: a scaled coefficient below kResidueTolerance times the
// largest scaled coefficient of the same polynomial is taken as exactly 0;
// leading ones are dropped (they lower the degree), lower ones stay as
// zeros (a zero at s = 0, or a missing odd term). Coefficients of a circuit
// whose roots spread over more than about ten decades around rho would be
// lost; such a circuit is beyond the single-precision matrix anyway.
#pragma once

#include <complex>
#include <vector>

#include "circuit/circuit_matrix.h"

namespace koru {

inline constexpr double kResidueTolerance = 1e-10;

struct TransferPolynomials {
    std::vector<double> numerator;    // ascending powers; the degree trimmed
    std::vector<double> denominator;  // ascending powers, leading coefficient 1
    double frequencyScale = 1;        // rho of the last pass
    double residue = 0;               // largest imaginary part or coefficient
                                      // above K, relative (a check of the method)
};

// The polynomials of `matrix` for the output indices `plus` and `minus`
// (0 = the reference node). Call only when D is not identically zero
// (isSingularEverywhere) and H is not identically zero (isZeroResponse).
TransferPolynomials computeTransferPolynomials(const CircuitMatrix& matrix, int plus, int minus);

// The starting radius from the diagonal of the matrix (see above).
double initialFrequencyScale(const CircuitMatrix& matrix);

// True when Y(s) is singular at every frequency: at three points of
// different magnitude and angle around |s| = rho, the ratio of the smallest
// to the largest singular value of Y(s), rows and columns equilibrated
// first, is below 1e-12. `nullVector` (when given) receives the unit vector
// (index 0 ... n - 1 for the unknowns 1 ... n) that Y maps to nearly zero at
// the first point, which names the undetermined unknowns.
bool isSingularEverywhere(const CircuitMatrix& matrix, double rho,
                          std::vector<double>* nullVector = nullptr);

// True when the output does not depend on the excitation: at three points
// |V(plus) - V(minus)| is below 1e-12 times the largest unknown.
bool isZeroResponse(const CircuitMatrix& matrix, int plus, int minus, double rho);

// Evaluates a polynomial (ascending powers) at s.
std::complex<double> evaluatePolynomial(const std::vector<double>& c, std::complex<double> s);

}  // namespace koru

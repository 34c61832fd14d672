// The network function H(s) = N(s)/D(s) of a circuit matrix, in double
// precision, for the output V(plus) - V(minus) per unit excitation.
//
// Poles: the finite eigenvalues of the pencil G + s C, found as the
// eigenvalues nu of K = (G + s0 C)^-1 C for a real shift s0 where the matrix
// is regular: (G + s C) x = 0 <=> K x = x / (s0 - s), so s = s0 - 1/nu. The
// rows and columns of G + s0 C are scaled by powers of 2 first and K is
// balanced (similarities that change no eigenvalue). An eigenvalue nu below
// `infiniteTolerance` times the norm of K belongs to no finite pole (a row
// without C: a source, an amplifier, a node without capacitors; behind
// ideal amplifiers such eigenvalues form blocks whose rounding reaches
// sqrt(eps) of the norm). A real matrix gives exactly real poles and
// exactly conjugate pairs. Rounding residue: a pole within
// kResidueTolerance of the shift's size from s = 0 is exactly 0, a real
// part below kResidueTolerance of the pole's magnitude exactly 0 (a
// lossless circuit's poles lie on the axis), a pair whose imaginary part is
// below kRealPairTolerance of its magnitude two real poles (a double pole).
// D(s) is the monic product of (s - p) over the poles, formed in real
// arithmetic. This stays accurate where coefficients do not: the 100 poles
// of a 100-section ladder spread over five decades, and their coefficients
// over tens of decades.
//
// Numerator: N(s) = H(s) D(s), with H from the matrix solved directly
// (MatrixResponse), sampled at Np points s_k = rho exp(i pi (2k + 1) / Np)
// on a circle (Np even: off the real axis, where real poles lie) and its
// coefficients recovered by the inverse discrete Fourier transform, which
// gives c_j rho^j. Np exceeds the degree bound of N (the number of poles
// plus 2, or the rank bound of C for a full sampling), so nothing aliases.
// rho starts at the geometric mean of the pole magnitudes and moves to
// (|c_lo| / |c_hi|)^(1/(hi - lo)) of the significant coefficients until it
// changes by less than a factor of 2, which makes the scaled coefficients
// of similar size.
//
// Rounding residue: a scaled coefficient of N below kResidueTolerance times
// the largest, or below ten times the rounding of the samples (what the
// refinement of the solve changed, and eps of the two node voltages whose
// difference the output is), is taken as exactly 0 (a zero at s = 0, a
// missing odd term); leading ones are dropped.
#pragma once

#include <complex>
#include <string>
#include <utility>
#include <vector>

#include "circuit/circuit_matrix.h"
#include "common/network_function.h"
#include "polynomial/companion_roots.h"

namespace koru {

inline constexpr double kResidueTolerance = 1e-10;

// How the polynomials are found: the classification of the eigenvalues,
// and a sampling of N with as many points as the rank bound of C allows
// (for a function with more zeros than poles plus two).
struct TransferMethod {
    bool fullSampling = false;
    double infiniteTolerance = 1e-7;
};

// The methods the importer tries in turn until one agrees with the matrix:
// the second for more zeros than poles, the third for a block of three or
// more at infinity (eps^(1/3) = 6E-6 of the norm).
inline constexpr TransferMethod kTransferMethods[] = {{false, 1e-7}, {true, 1e-7}, {false, 1e-4}};

struct TransferPolynomials {
    std::vector<double> numerator;    // ascending powers; the degree trimmed
    std::vector<double> denominator;  // ascending powers, leading coefficient 1
    std::vector<Root> poles;          // the zeros of `denominator`
    double frequencyScale = 1;        // rho of the last pass
    double residue = 0;               // largest imaginary part or coefficient
                                      // above the degree bound, relative
    bool finite = true;               // false: a coefficient beyond double
};

// The polynomials of `matrix` for the output indices `plus` and `minus`
// (0 = the reference node). Call only when D is not identically zero
// (isSingularEverywhere) and H is not identically zero (isZeroResponse).
TransferPolynomials computeTransferPolynomials(const CircuitMatrix& matrix, int plus, int minus,
                                               const TransferMethod& method = {});

// The starting radius from the diagonal of the matrix: G(i,i)/C(i,i) of
// capacitive rows, or g/C(i,i) where G(i,i) is 0, and 1/(g L) of an
// inductor's branch row, C(k,k) = -L; g the geometric mean of the node
// conductances. The geometric mean of these rates.
double initialFrequencyScale(const CircuitMatrix& matrix);

// The smallest and the largest of those rates ({0, 0} without any): the
// frequencies the circuit's own elements set, where a function that lost a
// pole would show it.
std::pair<double, double> diagonalFrequencyRange(const CircuitMatrix& matrix);

// True when Y(s) is singular at every frequency: at three points of
// different magnitude and angle around |s| = rho, the ratio of the smallest
// to the largest singular value of Y(s), rows and columns equilibrated
// first, is below 1e-12 (a point where the LU factors show a well
// conditioned matrix settles it at once). `nullVector` (when given)
// receives the unit vector (index 0 ... n - 1 for the unknowns 1 ... n)
// that Y maps to nearly zero at the first point, which names the
// undetermined unknowns.
bool isSingularEverywhere(const CircuitMatrix& matrix, double rho,
                          std::vector<double>* nullVector = nullptr);

// True when the output does not depend on the excitation: at three points
// around |s| = rho the solved output is exactly 0, or is below 1e-12 of the
// largest unknown and not determined by the matrix (a refinement step
// changes it by a tenth or more: what is left is rounding, as behind a
// balanced bridge). A small but determined output, however small, is a
// real attenuation.
bool isZeroResponse(const CircuitMatrix& matrix, int plus, int minus, double rho);

// Evaluates a polynomial (ascending powers) at s.
std::complex<double> evaluatePolynomial(const std::vector<double>& c, std::complex<double> s);

}  // namespace koru

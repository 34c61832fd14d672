// The network function H(s) = N(s)/D(s) of a circuit's matrix in double
// precision, for the output V(plus) - V(minus) per unit excitation, from
// the pencil G + sC itself.
//
// Poles: the finite eigenvalues of the pencil (circuit/pencil_eigenvalues.h:
// the infinite ones taken out by structural and rank-revealing deflation,
// which no scaling of impedances or frequencies changes, then QZ). Zeros:
// the finite eigenvalues of the pencil bordered with the excitation b and
// the output selector c,
//     [G  b] + s [C  0]      det = -c^T adj(G + sC) b = -N(s) (a constant
//     [c' 0]     [0  0]      factor aside).
// Every root is then polished on the matrix: a pole by Newton's method on
// 1/g(s), g = u^T Y(s)^-1 v with fixed random u and v (so that a pole the
// output hardly sees still converges), a zero by Newton's method on H(s)
// itself (H' = -c^T Y^-1 C Y^-1 b), each from one sparse LU of Y(s) per
// step. Roots closer than kClusterTolerance of their magnitude are one
// multiple root: their mean (which QZ gives far better than each of them)
// polished with the multiplicity, unless, for poles, the members settle
// apart when polished together (Ehrlich-Aberth: near-equal poles of
// separate sections). The zeros at such a cluster of poles come from the
// matrix (their count from the order of H seen from outside it, their
// place by Newton's method on H prod (s - p_k)), not from the bordered
// pencil, whose eigenvalues there sit beside the poles where H is tiny
// beside the matrix. Rounding residue: a root within
// kResidueTolerance of the frequency scale from s = 0 is exactly 0, a real
// part below kResidueTolerance of the root's magnitude exactly 0 (a
// lossless circuit's poles lie on the axis), a pair whose imaginary part is
// below kRealPairTolerance of its magnitude two real roots.
//
// Modes the output does not see: an eigenvalue of the bordered pencil
// where H does not vanish (|H| there is not below a hundredth of |H|
// beside it) is a mode, polished as a pole and cancelled with the pole
// within kCommonRootTolerance; a zero that H confirms cancels only a pole
// within kCoincidentRootTolerance (a twin-T's notch beside its pole stays).
// An eigenvalue that is neither (no zero of H, no pole of g: |g| does not
// grow towards it) is one at infinity that rounding left finite, and goes.
//
// The gain k of H = k prod (s - z) / prod (s - p) is the matrix solved
// directly (MatrixResponse) at points on the circle |s| = rho, the
// geometric mean of the root magnitudes; D is monic. Both polynomials are
// formed from their roots in real arithmetic: this stays accurate where
// coefficients found any other way do not (the 100 poles of a 100-section
// ladder spread over five decades, and their coefficients over tens).
#pragma once

#include <cmath>
#include <complex>
#include <string>
#include <utility>
#include <vector>

#include "circuit/mna_stamp.h"
#include "common/network_function.h"
#include "polynomial/companion_roots.h"

namespace koru {

inline constexpr double kResidueTolerance = 1e-10;
// Roots closer than this (relative) are taken for one multiple root.
inline constexpr double kClusterTolerance = 1e-6;
// A zero that H confirms and a pole closer than this (relative), both
// polished, are one root to double precision and cancel.
inline constexpr double kCoincidentRootTolerance = 1e-10;

struct TransferPolynomials {
    std::vector<double> numerator;    // ascending powers; k prod (s - z)
    std::vector<double> denominator;  // ascending powers, leading coefficient 1
    std::vector<Root> zeros;          // the zeros of `numerator`
    std::vector<Root> poles;          // the zeros of `denominator`
    double frequencyScale = 1;        // rho: where the gain was taken
    double residue = 0;               // imaginary part of the gain, relative
    bool finite = true;               // false: no function (see `failure`)
    enum class Failure { none, singularPencil, noGain, coefficients };
    Failure failure = Failure::none;  // singularPencil: det(G + sC) = 0 at every
                                      // s; noGain: no point of the circle |s| =
                                      // rho gives it; coefficients: one beyond
                                      // double (the roots and gain are found)
    double log10Gain = NAN;           // log10 |k| (k itself may be beyond double)
    int unpolished = 0;               // roots Newton's method did not confirm
    int cancelledPoles = 0;           // poles cancelled by equal zeros
    int dropped = 0;                  // eigenvalues that are no root of H (rounding
                                      // of ones at infinity)
};

// The function of `system` for the output indices `plus` and `minus`
// (0 = the reference node). Call only when D is not identically zero
// (isSingularEverywhere) and H is not identically zero (isZeroResponse).
TransferPolynomials computeTransferPolynomials(const MnaSystem& system, int plus, int minus);

// The starting radius from the diagonal of the matrix: G(i,i)/C(i,i) of
// capacitive rows, or g/C(i,i) where G(i,i) is 0, and 1/(g L) of an
// inductor's branch row, C(k,k) = -L; g the geometric mean of the node
// conductances. The geometric mean of these rates.
double initialFrequencyScale(const MnaSystem& system);

// The smallest and the largest of those rates ({0, 0} without any): the
// frequencies the circuit's own elements set, where a function that lost a
// pole would show it.
std::pair<double, double> diagonalFrequencyRange(const MnaSystem& system);

// True when Y(s) is singular at every frequency: at three points of
// different magnitude and angle around |s| = rho, the ratio of the smallest
// to the largest singular value of Y(s), rows and columns equilibrated
// first, is below 1e-12 (a point where the LU factors show a well
// conditioned matrix settles it at once). `nullVector` (when given)
// receives the unit vector (index 0 ... n - 1 for the unknowns 1 ... n)
// that Y maps to nearly zero at the first point, which names the
// undetermined unknowns.
bool isSingularEverywhere(const MnaSystem& system, double rho,
                          std::vector<double>* nullVector = nullptr);

// True when the output does not depend on the excitation: at three points
// around |s| = rho the solved output is exactly 0, or is below 1e-12 of the
// largest unknown and not determined by the matrix (a refinement step
// changes it by a tenth or more: what is left is rounding, as behind a
// balanced bridge). A small but determined output, however small, is a
// real attenuation.
bool isZeroResponse(const MnaSystem& system, int plus, int minus, double rho);

// Evaluates a polynomial (ascending powers) at s.
std::complex<double> evaluatePolynomial(const std::vector<double>& c, std::complex<double> s);

}  // namespace koru

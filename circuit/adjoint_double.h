// The adjoint network method in double precision, for the batch analyses:
// one LU factorization of Y(s) per frequency serves the response and the
// derivative of H by every element value.
//
// Method: Y = G + s*C of an MnaSystem (stampMnaSystem), factorized by LU
// with partial pivoting (Eigen's PartialPivLU); V solves Y V = excitation,
// W solves Y^T W = -outputSelector (the adjoint solution), H = V(plus) -
// V(minus). The derivative by the value x of one element is W^T (dY/dx) V,
// formed from the element's few matrix entries (its derivative rule of the
// table of element kinds), so it costs O(1) per element once the solve is
// done; dH/ds = W^T C V. The same quantities as the single-precision
// evaluation of tolscan (adjoint_solution.h), without its rounding.
//
// Limits: a matrix whose LU meets an exactly zero pivot is reported
// singular; a nearly singular one (an exact pole on the axis, a circuit
// beyond double precision) gives large or non-finite values, which are
// reported as no result.
#pragma once

#include <complex>
#include <optional>
#include <vector>

#include "circuit/mna_stamp.h"
#include "circuit/node_index.h"
#include "common/network_function.h"

namespace koru {

struct AdjointSolutionDouble {
    std::complex<double> s;
    std::complex<double> response;         // H(s)
    std::vector<std::complex<double>> v;   // node solution, index 0 ... n (0 = reference, 0)
    std::vector<std::complex<double>> w;   // adjoint solution, index 0 ... n
};

// Solves at s for the output pair (matrix indices, 0 = the reference node).
// nullopt when Y(s) is singular or the solution is not finite.
std::optional<AdjointSolutionDouble> solveAdjointDouble(const MnaSystem& system, int plus,
                                                        int minus, std::complex<double> s);

// dH/dx by an element value x comes from the element's few entries of
// dY/dx (valueDerivative of resolved_circuit.h). Beyond the kinds tolscan
// differentiates (R, C, L, G) the batch analyses also differentiate by the
// gain of a controlled source and the coefficient of a coupling, each from
// its stamp (mna_stamp.h), with a b c d its nodes, k its branch row, j the
// branch row of its controlling source:
//   S (E): dG(k,c) = -1, dG(k,d) = +1      T = -W(k) (V(c) - V(d))
//   Y (G): +-1 at (a|b, c|d)                T = (W(a) - W(b)) (V(c) - V(d))
//   F:     dG(a,j) = +1, dG(b,j) = -1      T = (W(a) - W(b)) V(j)
//   T (H): dG(k,j) = -1                     T = -W(k) V(j)
//   K:     dC(k1,k2) = dC(k2,k1) = -sqrt(L1 L2)
//                                           T = -s sqrt(L1 L2) (W(k1) V(k2) + W(k2) V(k1))
// An inductor that a K couples to another also moves their mutual
// inductance M = k sqrt(L1 L2): its derivative has -s (M / 2L) (W(k1) V(k2)
// + W(k2) V(k1)) for each such coupling (tolscan's single-precision stamp
// of an inductor has its own entry only).

// True when valueDerivative differentiates by the element's value.
bool hasValueDerivativeDouble(const ElementRecord& element);

// dH/ds.
std::complex<double> frequencyDerivativeDouble(const AdjointSolutionDouble& solution,
                                               const MnaSystem& system);

}  // namespace koru

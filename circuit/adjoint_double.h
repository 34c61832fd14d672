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

// dH/dx for element `element` (1-based) of `nf`, x = `value` (its value in
// the system that was solved). nullopt for a kind whose sensitivity is not
// computed (DerivativeRule::none) or an element outside the table.
std::optional<std::complex<double>> valueDerivativeDouble(const AdjointSolutionDouble& solution,
                                                          const NetworkFunction& nf,
                                                          const NodeIndexTable& table,
                                                          int element, double value);

// dH/ds.
std::complex<double> frequencyDerivativeDouble(const AdjointSolutionDouble& solution,
                                               const MnaSystem& system);

}  // namespace koru

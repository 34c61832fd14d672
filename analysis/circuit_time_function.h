// The inverse Laplace transform of a circuit's H(s) = c^T (G + sC)^-1 b
// from the circuit itself: its poles from the pencil and the residues from
// its solution, no N(s)/D(s). A ladder of hundreds of sections or an active
// filter whose poles spread over decades has coefficients that double
// precision cannot hold, yet poles and residues that it holds well.
//
// Poles: the finite eigenvalues of G + sC (circuit/pencil_eigenvalues.h).
// Each simple pole p is polished by two-sided Rayleigh quotient iteration
// on the circuit's sparse LU (x <- Y(p)^-1 C x, y <- Y(p)^-T C^T y from
// fixed pseudo-random vectors; p -= y^T Y(p) x / y^T C x), which also gives
// its right and left eigenvectors, and its residue is
//     r = (c^T x) (y^T b) / (y^T C x),
// the rank-one part of (G + sC)^-1 = x y^T / ((s - p) y^T C x) + ...
// Poles closer than 1E-3 of their size whose eigenvalue condition
// |y| |C x| / |y^T C x| exceeds 1E6 (nearly parallel eigenvectors: QZ
// splits a Jordan block of m into a cluster about eps^(1/m) wide) are one
// pole of their number's multiplicity at their mean, close but distinct
// poles (a long ladder's) keeping their own; the repeated pole's Laurent
// coefficients a_-1 ... a_-m come from H solved on a circle about it,
// inside the nearest other pole (the trapezoid rule on a circle, exact to
// the ratio of the radii to the power of the points).
//
// H(oo): 0 when the bordered pencil [G b; c^T 0] + s [C 0; 0 0] has fewer
// finite eigenvalues (zeros) than G + sC has poles; otherwise H at a
// frequency far above every pole less the pole terms there. A function
// with more zeros than poles has derivatives of delta(t), which are left
// out (TimeFunction::higherImpulses).
#pragma once

#include <string>
#include <vector>

#include "analysis/circuit_model.h"
#include "analysis/time_response.h"

namespace koru {

// H's poles and residues as a TimeFunction (impulse = H(oo)). A note is
// added where a pole could not be polished or a cluster's circle had to
// come near another pole. Throws FatalError when the pencil is singular
// (det(G + sC) = 0 at every s).
TimeFunction circuitTimeFunction(const CircuitModel& model, std::vector<std::string>& notes);

}  // namespace koru

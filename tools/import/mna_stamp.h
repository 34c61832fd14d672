// The modified nodal matrix Y(s) = G + s*C of an element table, numbered as
// tolscan numbers it: rows 1 ... m are the nodes in order of first
// appearance (buildNodeIndex), followed by the extra unknowns in the order
// of the element table (extraUnknowns / branchCurrentIndex), so that every
// derivative stamp of tolscan lands on the entries it differentiates.
//
//   R x between a, b:  G(a,a) += 1/x, G(b,b) += 1/x, G(a,b) -= 1/x, G(b,a) -= 1/x
//   C x between a, b:  the same in C with x
//   L x, branch current row k:  G(a,k) = G(k,a) = 1, G(b,k) = G(k,b) = -1,
//                      C(k,k) = -x        (V(a) - V(b) - s x I = 0)
//   V, branch current row k:  G(a,k) = G(k,a) = 1, G(b,k) = G(k,b) = -1,
//                      excitation(k) = its value (1)
//   O ideal (A = + input, B = - input, C = output), output current row k:
//                      G(k,A) = 1, G(k,B) = -1 (V(A) = V(B)), G(C,k) = 1
//                      (the output current enters the KCL of C)
// Entries are summed in double precision and rounded to single once; an
// index 0 (the reference node) falls into the unused row and column 0.
#pragma once

#include "common/network_function.h"
#include "sensitivity/circuit_matrix.h"
#include "sensitivity/node_index.h"

namespace koru {

// Size of the matrix: the nodes of `table` plus the extra unknowns.
int mnaSize(const NetworkFunction& nf, const NodeIndexTable& table);

// The matrix of the element table of `nf` (kinds R, C, L, V and ideal O;
// other kinds stamp nothing). `table` is buildNodeIndex of `nf`.
CircuitMatrix stampCircuitMatrix(const NetworkFunction& nf, const NodeIndexTable& table);

}  // namespace koru

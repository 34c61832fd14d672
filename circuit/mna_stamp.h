// The modified nodal matrix Y(s) = G + s*C of an element table, numbered as
// tolscan numbers it: rows 1 ... m are the nodes in order of first
// appearance (buildNodeIndex), followed by the extra unknowns in the order
// of the element table (extraUnknowns / branchCurrentIndex), so that every
// derivative stamp of tolscan lands on the entries it differentiates.
//
// The rules of the kinds (element_kind.h), x the element's value, k its
// branch-current row, a b c d the matrix indices of its nodes A B C D:
//   R:  G(a,a) += 1/x, G(b,b) += 1/x, G(a,b) -= 1/x, G(b,a) -= 1/x
//   G:  the same with x;  C: the same in C with x
//   L:  G(a,k) = G(k,a) = 1, G(b,k) = G(k,b) = -1, C(k,k) = -x
//                          (V(a) - V(b) - s x I = 0)
//   V:  G(a,k) = G(k,a) = 1, G(b,k) = G(k,b) = -1, excitation(k) = x
//   I:  excitation(a) -= x, excitation(b) += x (x flows from A through the
//       source to B, as in SPICE)
//   S (SPICE E):  as V, with G(k,c) -= x, G(k,d) += x
//   Y (SPICE G):  G(a,c) += x, G(a,d) -= x, G(b,c) -= x, G(b,d) += x
//   F:  G(a,j) += x, G(b,j) -= x, j the branch row of the V element its
//       code names
//   T (SPICE H):  as V, with G(k,j) -= x
//   K:  C(k1,k2) = C(k2,k1) -= x sqrt(L1 L2) for the inductors its code
//       names ("L1 L2"), k1 and k2 their rows
//   O ideal (A = + input, B = - input, C = output), output current row k:
//       G(k,a) = 1, G(k,b) = -1 (V(a) = V(b)), G(c,k) = 1
// Entries are summed in double precision; an index 0 (the reference node)
// falls into the unused row and column 0.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "circuit/circuit_matrix.h"
#include "circuit/node_index.h"
#include "common/network_function.h"

namespace koru {

// The matrix in double precision, numbered like CircuitMatrix (0 ... n,
// row-major; row and column 0 unused).
struct MnaSystem {
    int size = 0;
    std::vector<double> g, c, excitation;
    // The places of G and C a stamp wrote to, each once, by columns (rows
    // ascending): column * (size + 1) + row, 1-based. Empty where the
    // matrix was not stamped (read from a file, built by hand); every
    // entry that is not zero lies among them where it is not empty.
    std::vector<size_t> stamped;

    double& gAt(int row, int column) { return g[offset(row, column)]; }
    double& cAt(int row, int column) { return c[offset(row, column)]; }
    double gAt(int row, int column) const { return g[offset(row, column)]; }
    double cAt(int row, int column) const { return c[offset(row, column)]; }

private:
    size_t offset(int row, int column) const {
        return static_cast<size_t>(row) * static_cast<size_t>(size + 1) + static_cast<size_t>(column);
    }
};

// An entry of G or C that is not zero; row and column 1-based.
struct MnaEntry {
    int row, column;
    double g, c;
};
// The entries of G or C that are not zero, by columns, rows ascending: from
// the places the stamps wrote to where the system keeps them (a few per
// row), else by a scan of the whole matrix.
std::vector<MnaEntry> nonZeroEntries(const MnaSystem& system);

// Size of the matrix: the nodes of `table` plus the extra unknowns.
int mnaSize(const NetworkFunction& nf, const NodeIndexTable& table);

// The matrix of the element table of `nf`; `table` is buildNodeIndex of
// `nf`. `values`, when given, holds the element values in double precision
// (one per element, in table order) in place of the single values of the
// records. A controlled source or coupling that names no element of the
// right kind stamps nothing (the importer refuses it before). The stamp of
// resolved_circuit.h, which the batch analyses keep.
MnaSystem stampMnaSystem(const NetworkFunction& nf, const NodeIndexTable& table,
                         std::span<const double> values = {});

// The matrix rounded to single precision, entry by entry.
CircuitMatrix singlePrecision(const MnaSystem& system);
// A matrix read from a file (single precision) widened to double, entry by
// entry, for the double-precision analyses.
MnaSystem doublePrecision(const CircuitMatrix& matrix);

// singlePrecision(stampMnaSystem(nf, table)).
CircuitMatrix stampCircuitMatrix(const NetworkFunction& nf, const NodeIndexTable& table);

}  // namespace koru

// The derivative of the admittance matrix with respect to one element value:
// dY/dx = D0 + s*D1 for x = the value of the selected element.
//
//   kind G: D0 (a,a) = (b,b) = 1,       (a,b) = (b,a) = -1
//   kind C: D1 (a,a) = (b,b) = 1,       (a,b) = (b,a) = -1
//   kind R: D0 (a,a) = (b,b) = -1/x^2,  (a,b) = (b,a) = +1/x^2
//   kind L: D1 (m,m) = -1, m = the row of the inductor's branch current
//   any other kind: all zero
// where a and b are the matrix indices of the element's nodes A and B. The
// entries are assigned in the order (a,a), (b,b), (a,b), (b,a), so for a = b
// the last one wins; an index 0 falls into the unused row and column 0.
//
// The kind of an element and its rule come from the table of element kinds
// (element_kind.h). The branch current of an inductor: the formulation
// numbers the extra unknowns after the node rows, in the order of the
// element table, each element carrying the extra unknowns of its kind. The
// inductor's row is the node count + 1 + the extra unknowns of the elements
// before it.
#pragma once

#include <cstdint>
#include <vector>

#include "circuit/element_kind.h"
#include "common/network_function.h"
#include "circuit/node_index.h"

namespace koru {

struct DerivativeStamp {
    int16_t matrixSize = 0;   // n
    std::vector<float> d0;    // (n+1) x (n+1), row-major
    std::vector<float> d1;    // (n+1) x (n+1), row-major
    int element = 0;          // the element it was built for (1-based)
    float elementValue = 0;   // its value x

    float& at0(int row, int column) { return d0[index(row, column)]; }
    float& at1(int row, int column) { return d1[index(row, column)]; }
    float at0(int row, int column) const { return d0[index(row, column)]; }
    float at1(int row, int column) const { return d1[index(row, column)]; }

private:
    size_t index(int row, int column) const {
        return static_cast<size_t>(row) * static_cast<size_t>(matrixSize + 1) +
               static_cast<size_t>(column);
    }
};

enum class StampStatus {
    ok,
    zeroResistor,        // a resistor of value 0: its stamp would be infinite
    outsideMatrix,       // a node or branch-current row beyond the matrix size
    noSuchElement,       // the element number is not in the table
};

// Matrix row of the branch current of element `element` (1-based): node
// count + 1 + the extra unknowns of the elements before it.
int branchCurrentIndex(const NetworkFunction& nf, const NodeIndexTable& table, int element);

// Rebuilds `stamp` for element `element` (1-based) of `nf` on a matrix of
// size `matrixSize`. On any status but ok the stamp is all zero (so every
// sensitivity computed from it is 0), and the caller refuses the element.
StampStatus buildDerivativeStamp(const NetworkFunction& nf, const NodeIndexTable& table,
                                 int element, int16_t matrixSize, DerivativeStamp& stamp);

}  // namespace koru

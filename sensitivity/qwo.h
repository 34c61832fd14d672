// Q and wo of the zeros and poles and their sensitivities to the selected
// element, row by row as the Q and wo screen lists them.
//
// For a root p = (pre, pim) and element value x, factor = block entry 3:
//   wo    = sqrt(pre^2 + pim^2)                        (double, kept single)
//   Q     = sqrt(pre^2 + pim^2) / (pre * -2)           (pre != 0)
//   S(wo) = x * factor * (Re(dp/dx)*pre + Im(dp/dx)*pim) / wo^2
//   S(Q)  = S(wo) - x * Re(dp/dx) * factor / pre       (pre != 0)
// with dp/dx from rootDerivative. The expressions mix the singles with the
// double root parts and are evaluated in double, then kept in single; wo^2
// is the square of the single wo.
#pragma once

#include <optional>
#include <vector>

#include "common/network_function.h"
#include "circuit/complex_matrix.h"

namespace koru {

struct CircuitMatrix;
struct DerivativeStamp;
struct NodeIndexTable;

// Sorts a root list in place, ascending by key |im| + re: for i = count down
// to 2 the first entry with the largest key among 1 ... i (a later entry
// replaces it only when strictly larger) is exchanged with entry i. A
// conjugate pair has equal keys and so ends up adjacent unless another root
// shares the key.
void sortRoots(std::vector<Root>& roots);

enum class QwoRowKind {
    origin,            // exactly (0, 0): dashes, nothing computed
    conjugatePartner,  // the conjugate of the row above (single precision): ">>"
    values,            // Q, wo and their sensitivities
};

struct QwoRow {
    QwoRowKind kind = QwoRowKind::values;
    Root root;
    // For kind values:
    bool onImaginaryAxis = false;  // pre = 0: Q and S(Q) are infinite
    float q = 0;
    float wo = 0;
    // The sensitivities need dp/dx; absent when Y(p) is singular or the
    // derivative is not a finite number.
    bool sensitivityAvailable = false;
    float sensitivityQ = 0;
    float sensitivityWo = 0;
};

// The previous root of a list in single precision; (0, 0) before the first.
struct PreviousRoot {
    float re = 0;
    float im = 0;
};

// How the row of p is shown, given the root of the row above.
QwoRowKind classifyRoot(Root p, PreviousRoot previous);

// The values of a row of kind values (kind, root and the flags filled in).
QwoRow qwoValues(Root p, std::optional<Complex32> derivative, float elementValue, float factor);

// Every row of one root list (zeros or poles), the previous root starting at
// (0, 0) and following each row; rootDerivative is called only for rows of
// kind values.
std::vector<QwoRow> computeQwoRows(const std::vector<Root>& roots, const CircuitMatrix& matrix,
                                   const NodeIndexTable& table, const DerivativeStamp& stamp,
                                   float factor);

}  // namespace koru

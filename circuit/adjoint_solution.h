// The adjoint network method in single precision, as tolscan computes it:
// one solve per frequency, then a cheap derivative per element.
//
// Solve at a complex frequency s (once per frequency, shared by every
// element): Y = G + s*C, Z = inverse of Y (invertComplex), V = Z *
// excitation (node solution), W = -Z^T * outputSelector (adjoint solution,
// outputSelector = +1 at the first and -1 at the second output node), and
//   H = sum_i outputSelector(i) * V(i)          the response.
// Derivative by the value of one element, from a solved workspace (of order
// n^2, no inversion): dY = D0 + s*D1 of its stamp, and
//   T = sum_i [sum_j W(j) * dY(j,i)] * V(i)     dH/dx.
// Derivative by the frequency:
//   D = sum_q [sum_l W(l) * C(l,q)] * V(q)      dH/ds.
// Every sum in single precision in the order of its index; the results are
// the same to the bit whether an element's derivative follows its own solve
// or shares the solve with others.
//
// The workspace holds everything an evaluation writes; the matrix, node
// table and stamp are only read. Evaluations at several frequencies can run
// at the same time, each with its own workspace.
#pragma once

#include <optional>

#include "circuit/circuit_matrix.h"
#include "circuit/complex_matrix.h"
#include "circuit/derivative_stamp.h"
#include "circuit/node_index.h"

namespace koru {

// Storage of one evaluation, sized to the matrix on its first solve so that
// a sweep allocates nothing per point. Index 0 of the vectors is never read.
struct SensitivityWorkspace {
    ComplexMatrix y;        // Y(s), replaced by its inverse Z
    ComplexMatrix inverse;  // the identity-start matrix of the inversion
    ComplexMatrix dy;       // the nonzero rows of dY(s) = D0 + s*D1 of the last derivative
    std::vector<float> vRe, vIm;  // node solution V
    std::vector<float> wRe, wIm;  // adjoint solution W
    std::vector<float> outputSelector;
    std::vector<float> sumRe, sumIm;  // per-column inner sums of T and D
    std::vector<int> sources;         // the columns summed for V
    Complex32 s;                      // the frequency of the last solve
    Complex32 response;               // H(s) of the last solve

    SensitivityWorkspace() = default;
    explicit SensitivityWorkspace(int n) { resize(n); }
    // Sizes every array to 0 ... n, all entries 0.
    void resize(int n);
    int size() const { return y.size(); }
};

// Solves at s into `work` (Z, V, W and H). False when Y(s) has no usable
// pivot (singular to single precision) or an output index lies outside the
// matrix; the workspace is then unusable until the next solve.
bool solveAt(const CircuitMatrix& matrix, const NodeIndexTable& table, Complex32 s,
             SensitivityWorkspace& work);

// T = dH/dx for the stamp's element at the frequency of the last solve.
// Writes only the derivative storage of `work` (dy and the sums). nullopt
// when the stamp was built for a matrix of another size.
std::optional<Complex32> elementDerivative(const DerivativeStamp& stamp,
                                           SensitivityWorkspace& work);

// D = dH/ds at the frequency of the last solve; writes the sums of `work`.
Complex32 frequencyDerivative(const CircuitMatrix& matrix, SensitivityWorkspace& work);

struct Evaluation {
    Complex32 response;             // H(s)
    Complex32 derivative;           // T(s) = dH/dx
    Complex32 frequencyDerivative;  // D(s) = dH/ds, when asked for
};

// The solve, the derivative of the stamp's element and, on request, D.
// nullopt when the solve fails or the stamp was built for a matrix of
// another size.
std::optional<Evaluation> evaluateAt(const CircuitMatrix& matrix, const NodeIndexTable& table,
                                     const DerivativeStamp& stamp, Complex32 s,
                                     bool withFrequencyDerivative, SensitivityWorkspace& work);
// The same with a workspace of its own (allocated for this one call).
std::optional<Evaluation> evaluateAt(const CircuitMatrix& matrix, const NodeIndexTable& table,
                                     const DerivativeStamp& stamp, Complex32 s,
                                     bool withFrequencyDerivative);

}  // namespace koru

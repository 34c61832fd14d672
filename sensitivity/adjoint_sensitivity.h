// Response, element derivative and frequency derivative of the network
// function from one complex inversion of Y(s) (adjoint network method).
//
// At a complex frequency s: Y = G + s*C, dY = D0 + s*D1, Z = inverse of Y,
// V = Z * excitation (node solution), W = -Z^T * outputSelector (adjoint
// solution, outputSelector = +1 at the first and -1 at the second output
// node), then
//   H = sum_i outputSelector(i) * V(i)          the response
//   T = sum_i [sum_j W(j) * dY(j,i)] * V(i)     dH/dx
//   D = sum_q [sum_l W(l) * C(l,q)] * V(q)      dH/ds
// every sum in single precision in the order of its index.
#pragma once

#include <optional>

#include "common/network_function.h"
#include "sensitivity/circuit_matrix.h"
#include "sensitivity/derivative_stamp.h"
#include "sensitivity/node_index.h"

namespace koru {

struct Evaluation {
    Complex32 response;             // H(s)
    Complex32 derivative;           // T(s) = dH/dx
    Complex32 frequencyDerivative;  // D(s) = dH/ds, when asked for
};

// Evaluates at s. Returns nullopt when Y(s) has no usable pivot (singular to
// single precision), when an output index lies outside the matrix, or when
// the stamp was built for a matrix of another size; the workspace of
// `matrix` is overwritten either way.
std::optional<Evaluation> evaluateAt(CircuitMatrix& matrix, const NodeIndexTable& table,
                                     const DerivativeStamp& stamp, Complex32 s,
                                     bool withFrequencyDerivative);

// Sensitivity of |H(jw)| to the stamp's element at angular frequency w:
// Re(T / H) * x * factor, with 1/H formed as conj(H) / |H|^2 and factor =
// block entry 3. nullopt when the evaluation fails, when H is exactly 0
// (the relative change of |H| is undefined there) or when the result is not
// a finite number.
std::optional<float> sensitivityAt(CircuitMatrix& matrix, const NodeIndexTable& table,
                                   const DerivativeStamp& stamp, float factor, float w);

// dp/dx for a zero or pole p of H: s = p in single precision, evaluate with
// D, condition D part by part (above 1E+19 -> 1E+19, below -1E+19 ->
// -1E+19, exactly 0 -> 1E-19; in that order), result -T / D. A root that
// makes Y(p) exactly singular in single precision (a pole given exactly) is
// evaluated a few units in the last place beside p, on its larger part, as
// -T/D tends to dp/dx there. nullopt when no such point can be evaluated or
// the result is not finite.
std::optional<Complex32> rootDerivative(CircuitMatrix& matrix, const NodeIndexTable& table,
                                        const DerivativeStamp& stamp, Root p);

}  // namespace koru

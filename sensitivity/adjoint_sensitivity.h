// tolscan's sensitivities from the adjoint solution (circuit/adjoint_solution.h):
// the relative change of |H(jw)| and the derivative of a zero or pole by
// the value of the selected element. Each call writes only the workspace
// it is given; the forms without one use a workspace of their own.
#pragma once

#include <optional>

#include "circuit/adjoint_solution.h"
#include "common/network_function.h"

namespace koru {

// Sensitivity of |H(jw)| to the stamp's element at angular frequency w:
// Re(T / H) * x * factor, with 1/H formed as conj(H) / |H|^2 and factor =
// block entry 3. Where |H|^2 is below the smallest normal single (|H| below
// about 1E-19, deep in a stop band) it would underflow: there T and H are
// first scaled by the same power of two. nullopt when the evaluation fails,
// when H is exactly 0 (the relative change of |H| is undefined there) or
// when the result is not a finite number.
std::optional<float> sensitivityAt(const CircuitMatrix& matrix, const NodeIndexTable& table,
                                   const DerivativeStamp& stamp, float factor, float w,
                                   SensitivityWorkspace& work);
std::optional<float> sensitivityAt(const CircuitMatrix& matrix, const NodeIndexTable& table,
                                   const DerivativeStamp& stamp, float factor, float w);

// dp/dx for a zero or pole p of H: s = p in single precision, evaluate with
// D, condition D part by part (above 1E+19 -> 1E+19, below -1E+19 ->
// -1E+19, exactly 0 -> 1E-19; in that order), result -T / D. A root that
// makes Y(p) exactly singular in single precision (a pole given exactly) is
// evaluated a few units in the last place beside p, on its larger part, as
// -T/D tends to dp/dx there. nullopt when no such point can be evaluated or
// the result is not finite.
std::optional<Complex32> rootDerivative(const CircuitMatrix& matrix, const NodeIndexTable& table,
                                        const DerivativeStamp& stamp, Root p,
                                        SensitivityWorkspace& work);
std::optional<Complex32> rootDerivative(const CircuitMatrix& matrix, const NodeIndexTable& table,
                                        const DerivativeStamp& stamp, Root p);

}  // namespace koru

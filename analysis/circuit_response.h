// The frequency response of a circuit from its solve: H(jw) = V(plus) -
// V(minus) of Y(jw) V = excitation at every frequency (and at the phase
// unwrapping's samples between them), the group delay -Re(H'/H) from dH/ds
// = W^T C V of the same factorization. It needs no N/D, so it holds where
// the coefficients do not (a ladder of a thousand sections).
//
// Method: the sparse LU of circuit/adjoint_sparse.h, its pattern and
// ordering found once for the sweep; the phase followed by its slopes
// (sweepFrequencyResponse: no solve beyond the points where the
// phase is smooth, a bounded number where it is not).
#pragma once

#include <vector>

#include "analysis/circuit_model.h"
#include "analysis/frequency_response.h"

namespace koru {

FrequencyResponse circuitFrequencyResponse(const CircuitModel& model, const std::vector<double>& frequencies);

}  // namespace koru

// Whether MATRIX.DAT and DATAFILE.DAT describe the same network.
//
// tolscan takes the derivatives from the matrix and the poles and zeros
// (Q and wo) from the network function; a matrix left over from another
// circuit in the same folder would give wrong sensitivities without a word.
// The check: H(jw) of the matrix, solved as the sweep solves it (single
// precision), against N(jw)/D(jw) of the function (double) at a few
// frequencies at and below the function's first corner, where both are
// well conditioned: w1 * {0.1, 0.37, 1.13, 2.9}, w1 = |b(lo)/b(k)|^(1/(k-lo))
// for the two lowest non-zero denominator coefficients lo < k (the
// numerator's when D has one term; 1 when N has one too). A point where the
// matrix is singular or D(jw) = 0 is skipped.
//
// Disagreement at a point: |Hm - Hf| / max(|Hm|, |Hf|) (0 where both are
// 0); the pair disagrees when one point exceeds agreementTolerance, far
// above the rounding of a single-precision solve of a matching pair and far
// below the difference of two circuits.
#pragma once

#include <complex>
#include <functional>
#include <optional>
#include <string>

#include "analysis/circuit_model.h"
#include "circuit/circuit_matrix.h"
#include "circuit/node_index.h"
#include "common/network_function.h"

namespace koru {

inline constexpr double agreementTolerance = 1E-3;

struct NetworkAgreement {
    bool agree = true;
    double worst = 0;       // the largest disagreement found
    double frequency = 0;   // where
    double matrixMagnitude = 0, functionMagnitude = 0;  // |H| there
    int points = 0;         // frequencies compared
};

NetworkAgreement checkNetworkAgreement(const NetworkFunction& nf, const CircuitMatrix& matrix,
                                       const NodeIndexTable& table);

// The same check with H(jw) of the model's matrix (MATRIX.DAT's values
// widened to double) from one sparse solve per point: what a command that
// builds the model anyway uses, far cheaper on a large circuit than the
// dense single-precision inverse.
NetworkAgreement checkNetworkAgreement(const CircuitModel& model);

// The message for a disagreeing pair: both files named, where they differ,
// and how to make them agree.
std::string disagreementMessage(const NetworkAgreement& a, const std::string& matrixFile,
                                const std::string& functionFile);

}  // namespace koru

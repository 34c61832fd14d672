// |H(jw)| in dB of a circuit whose element values are changed, for the
// Monte Carlo run: the circuit's own matrix plus the change of the element
// stamps (circuit/mna_stamp.h) from their values to the new ones, so that
// the nominal circuit is exactly the one the file holds. Each solver (one
// per thread) keeps its storage from call to call and solves Y(jw) V =
// excitation in double precision: a circuit whose renumbered matrix is a
// narrow band (circuit/banded_lu.h) by elimination with partial pivoting
// inside the band, any other small circuit by Gaussian elimination with
// partial pivoting, a large one by a sparse LU (circuit/adjoint_sparse.h);
// the ordering is found once, so that a solve costs about the circuit's
// entries, not n^3.
#pragma once

#include <optional>
#include <vector>

#include "analysis/circuit_model.h"
#include "analysis/monte_carlo.h"

namespace koru {

// nullopt when the matrix is not the one its element table stamps (its
// size differs), so that changing the stamps means nothing.
std::optional<PerturbedSolverFactory> circuitResponseSolver(const CircuitModel& model,
                                                            const std::vector<double>& frequencies);

}  // namespace koru

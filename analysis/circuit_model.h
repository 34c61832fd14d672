// A circuit as the double-precision analyses take it: the network function
// with its element table, the circuit with every element resolved to matrix
// indices (resolved_circuit.h), the matrix Y(s) = G + s*C in double
// precision, the node numbering and the element values the matrix was built
// with. From a netlist the values are the netlist's own in double; from a
// data folder they are the file's single-precision values and the matrix is
// MATRIX.DAT's.
#pragma once

#include <complex>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "circuit/adjoint_double.h"
#include "circuit/mna_stamp.h"
#include "circuit/node_index.h"
#include "circuit/resolved_circuit.h"
#include "common/network_function.h"

namespace koru {

struct CircuitModel {
    NetworkFunction function;
    ResolvedCircuit circuit;
    MnaSystem system;
    NodeIndexTable table;
    std::vector<double> values;  // element values, table order, as in `system`
    double factor = 1;           // block entry 3, applied to every sensitivity
};

// The model of a network function and its matrix: the node numbering of
// its element table, and its values: `values` (double, one per element in
// table order) when given, else the table's single values widened.
// (`system` is taken by value: a caller done with its own moves it in.)
CircuitModel makeCircuitModel(const NetworkFunction& function, MnaSystem system,
                              std::span<const double> values = {});

// Elements (1-based) whose value has a derivative (R, C, L, G, the gains of
// controlled sources, couplings: hasValueDerivativeDouble), in table order.
std::vector<int> differentiableElements(const CircuitModel& model);

// The adjoint solution at s for the model's output pair.
std::optional<AdjointSolutionDouble> solveModel(const CircuitModel& model, std::complex<double> s);

// dH/dx of element `element` (1-based) from a solution of the model.
std::optional<std::complex<double>> elementDerivative(const CircuitModel& model,
                                                      const AdjointSolutionDouble& solution, int element);

// The number of workers forEachIndexInParallel uses for `count` items and
// `threads` asked for (0 = one per core): at least 1, at most count.
int workerCount(int count, int threads);

// Runs body(i, worker) for i = 0 ... count - 1 on `workers` threads, each
// index exactly once; `worker` (0 ... workers - 1) names the thread, so that
// each can keep its own working storage. The calls must be independent.
void forEachIndexInParallel(int count, int workers, const std::function<void(int, int)>& body);

}  // namespace koru

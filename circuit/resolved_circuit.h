// The circuit in double precision as the batch analyses compute on it: the
// element table with every name resolved once to matrix indices, so that
// a stamp, a derivative or a perturbed copy never looks anything up again.
//
// Each element carries its kind's stamp and derivative rules, its value in
// double precision (the netlist's own value, not the 7 digits of the data
// file, where the circuit comes from a netlist), the matrix indices of its
// nodes A ... D, its own branch-current row, the branch row of the V
// element a current-controlled source names, the two inductors a coupling
// names and, for an inductor, the couplings that name it. The numbering is
// that of mna_stamp.h (tolscan's): node rows in order of first appearance,
// then the extra unknowns in table order.
//
// A name that resolves to nothing (a controlled source naming no V element,
// a coupling naming no inductor) is left unresolved (0 / -1): the element
// then stamps nothing and has no derivative, as the importer refuses such a
// circuit before.
//
// The derivative of H by an element value x is W^T (dY/dx) V from an
// adjoint solution (adjoint_double.h), from the element's few entries (the
// rules are listed in adjoint_double.h).
#pragma once

#include <complex>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "circuit/adjoint_double.h"
#include "circuit/element_kind.h"
#include "circuit/mna_stamp.h"
#include "circuit/node_index.h"
#include "common/network_function.h"

namespace koru {

struct ResolvedElement {
    StampRule stamp = StampRule::none;           // none also for an unknown letter
    DerivativeRule derivative = DerivativeRule::none;
    bool differentiable = false;                 // hasValueDerivativeDouble
    double value = 0;
    int a = 0, b = 0, c = 0, d = 0;              // matrix indices of nodes A ... D
    int branch = 0;                              // own branch-current row, 0 = none
    int control = 0;                             // F, T: controlling branch row, 0 = none
    int first = -1, second = -1;                 // K: the inductors (0-based elements)
    std::vector<int> couplings;                  // L: the K elements (0-based) naming it
};

struct ResolvedCircuit {
    int size = 0;                          // unknowns n
    int plus = 0, minus = 0;               // output pair (matrix indices)
    std::vector<ResolvedElement> elements; // table order
};

// Resolves the element table of `nf` numbered by `table` (buildNodeIndex of
// `nf`). `values`, when given, holds the element values in double precision
// (one per element, table order) in place of the records' single values.
ResolvedCircuit resolveCircuit(const NetworkFunction& nf, const NodeIndexTable& table,
                               std::span<const double> values = {});

// The stamp of the circuit entry by entry (mna_stamp.h's rules, in table
// order): each contribution v to G(row, column), C(row, column) or the
// excitation (row; column 0), with `values`, when given, in place of the
// element values. Summing the contributions in the order given is the
// stamp of stampSystem, so that a sparse copy of the matrix has the same
// entries to the bit.
enum class StampPart { g, c, excitation };
using StampSink = std::function<void(StampPart part, int row, int column, double v)>;
void forEachStamp(const ResolvedCircuit& circuit, std::span<const double> values, const StampSink& add);

// Y(s) = G + sC and the excitation of the circuit (mna_stamp.h's rules, in
// table order, summed in double). `values`, when given, replaces the
// element values (a drawn Monte Carlo circuit).
MnaSystem stampSystem(const ResolvedCircuit& circuit, std::span<const double> values = {});

// dH/dx by the value of element `element` (1-based) from a solution of the
// circuit's system; nullopt for an element without a derivative.
std::optional<std::complex<double>> valueDerivative(const ResolvedCircuit& circuit,
                                                    const AdjointSolutionDouble& solution, int element);

// The element values in table order.
std::vector<double> elementValues(const ResolvedCircuit& circuit);

}  // namespace koru

// What koru-analyze analyses: the network function (and, where there is
// one, the circuit) named by INPUT.
//
// INPUT is a data folder holding DATAFILE.DAT (and MATRIX.DAT for the
// commands that need the circuit), found without regard to case; the
// current folder when INPUT is not given. A path to a DATAFILE.DAT itself
// stands for its folder. Any other file is a netlist, imported in memory as
// koru-import imports it (--node is koru-import's --output, --normalize the
// same), its circuit in double precision. --tf EXPR instead types the
// function (as koru-import --tf does; --normalize the same), without a
// circuit.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/circuit_model.h"
#include "analysis/frequency_response.h"
#include "circuit/circuit_matrix.h"
#include "common/network_function.h"

namespace koru::analyze {

struct AnalyzeOptions;

struct AnalysisInput {
    NetworkFunction function;
    std::string label;    // names the input in the output ("examples/rc_ladder")
    std::string folder;   // the data folder, when the input is one
    // The circuit (MATRIX.DAT with the element table), for the commands
    // that use it.
    std::optional<CircuitModel> circuit;
    // The circuit matrix as MATRIX.DAT holds it (the file read, or the
    // netlist's as koru-import writes it), beside `circuit`.
    std::optional<CircuitMatrix> matrix;
    std::string noCircuitReason;  // why there is none, when there is none
    // Why a netlist's N/D (numerator, denominator, zeros, poles) were not
    // found, where a command asked for them only as FunctionUse::attempted.
    std::string noFunctionReason;
    // A netlist's circuit holds the netlist's own values in double, so its
    // response is its solve; its function may be absent (see CircuitUse).
    bool netlist = false;
    // The files the input is made of (the netlist and its includes, or the
    // folder's DATAFILE.DAT and MATRIX.DAT), which no output may replace.
    std::vector<std::filesystem::path> files;
};

// How much a command needs the circuit.
enum class CircuitUse {
    none,      // the network function alone
    optional,  // used where there is one
    required,  // no result without it: a missing MATRIX.DAT is an error
};

// How much a command needs a netlist's network function N/D (a data folder
// and a typed function hold theirs anyway).
enum class FunctionUse {
    required,   // no result without it: a netlist whose N/D is refused fails
    attempted,  // used where it is found: the parts that need it are left out
                // otherwise (noFunctionReason says why); not computed for a
                // circuit of more than kAttemptedFunctionUnknowns unknowns
    unneeded,   // the circuit's solve answers: N/D not computed (left empty)
};

// The largest netlist circuit whose N/D an attempted use computes: beyond,
// the dense pencil of the poles would cost far more than the analyses on
// the sparse circuit.
inline constexpr int kAttemptedFunctionUnknowns = 400;

// Reads the input. A file that cannot be read or is malformed throws a
// DataFileError naming the file, the line and the item (exit status 1).
AnalysisInput loadAnalysisInput(const AnalyzeOptions& options, CircuitUse circuit = CircuitUse::none,
                                FunctionUse function = FunctionUse::required);

// The frequency response of the input: a netlist's from its circuit's solve
// (circuitFrequencyResponse), any other from its network function.
FrequencyResponse inputResponse(const AnalysisInput& input, const std::vector<double>& frequencies);

}  // namespace koru::analyze

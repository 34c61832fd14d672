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
    solved,    // the function, or a netlist's circuit solved in its place
               // (its N/D not computed: numerator and denominator empty)
    optional,  // used where there is one
    required,  // no result without it: a missing MATRIX.DAT is an error
};

// Reads the input. A file that cannot be read or is malformed throws a
// DataFileError naming the file, the line and the item (exit status 1).
AnalysisInput loadAnalysisInput(const AnalyzeOptions& options, CircuitUse circuit = CircuitUse::none);

// The frequency response of the input: a netlist's from its circuit's solve
// (circuitFrequencyResponse), any other from its network function.
FrequencyResponse inputResponse(const AnalysisInput& input, const std::vector<double>& frequencies);

}  // namespace koru::analyze

// Helpers of the import tests: a netlist imported in memory, the response
// of a written matrix solved directly in double precision, and ngspice's
// .ac of the same circuit.
#pragma once

#include "support/ngspice_run.h"

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "common/network_function.h"
#include "circuit/circuit_matrix.h"
#include "tools/import/import_circuit.h"
#include "tools/import/netlist.h"

namespace koru::test {

std::string readFile(const std::string& path);

// Parses and imports a netlist text.
ImportedCircuit importText(const std::string& text, const std::string& output,
                           std::optional<double> normalizeHz = std::nullopt,
                           const std::string& label = "test.cir", const std::string& folder = "");

// V(plus) - V(minus) of Y(s) x = excitation, solved in double precision
// (LU with partial pivoting) from the entries of the matrix.
std::complex<double> solveResponse(const MnaSystem& m, int plus, int minus, std::complex<double> s);

// N(s)/D(s) of a network function.
std::complex<double> functionResponse(const NetworkFunction& nf, std::complex<double> s);

// Runs the koru-import program in `dir` with `arguments` (shell words);
// its standard output and error together, the exit status in `status`.
std::string runImport(const std::string& dir, const std::string& arguments, int* status);

struct SpicePoint {
    double hz = 0;
    std::complex<double> value;
};

// haveNgspice() and runNgspiceRows() are in support/ngspice_run.h.

// The netlist as ngspice reads it (koru-import's ngspice copy: ideal
// amplifiers as voltage amplifiers of gain 1e9, the input at AC 1, values
// with 17 digits), for an .ac sweep of the output written as data.
std::string ngspiceNetlist(const Netlist& net, const std::string& plus, const std::string& minus,
                           double fromHz, double toHz, int perDecade);

// Runs ngspice in batch mode on that netlist; the complex output voltage
// at each frequency. Empty when ngspice failed (its log is in `log`).
std::vector<SpicePoint> runNgspice(const std::string& netlist, std::string* log);

}  // namespace koru::test

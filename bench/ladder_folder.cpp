// Writes the data folder of an RC ladder for the koru-analyze benchmark
// (bench/analyze_vs_ngspice.py) and its SPICE netlist for ngspice:
//
//   bench_ladder_folder NODES DIR
//
// NODES circuit nodes counting the reference node: the source node n0 and
// NODES - 2 sections of R = 1 kohm in series and C = 10 nF to ground, the
// output at the last section. DATAFILE.DAT holds the element table
// (normalized to f0 = 1 kHz as koru-import writes it: C times 2 pi f0) with
// a placeholder function H = 1, since a ladder of a hundred sections has
// polynomials beyond double precision and the sensitivity needs only the
// circuit; MATRIX.DAT its matrix; ladder.cir the same circuit for ngspice.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>

#include "circuit/circuit_matrix.h"
#include "circuit/mna_stamp.h"
#include "circuit/node_index.h"
#include "common/network_function.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_ladder_folder NODES DIR\n");
        return 2;
    }
    const int nodes = std::atoi(argv[1]);
    const std::string dir = argv[2];
    if (nodes < 3) {
        std::fprintf(stderr, "bench_ladder_folder: at least 3 nodes\n");
        return 2;
    }
    const int sections = nodes - 2;
    const double f0 = 1000;
    const double wo = 2 * std::numbers::pi * f0;
    koru::NetworkFunction fn;
    std::string netlist = "RC ladder of " + std::to_string(nodes) + " nodes\nV1 n0 0 AC 1\n";
    auto add = [&](const std::string& name, double value, int a, int b) {
        koru::ElementRecord e;
        e.name = name;
        e.value = static_cast<float>(value);
        e.nodes = {static_cast<int16_t>(a), static_cast<int16_t>(b), 0, 0};
        fn.elements.push_back(e);
    };
    // File nodes: n0 = 1, n1 = 2, ... (order of first appearance).
    add("V1", 1, 1, 0);
    for (int k = 1; k <= sections; ++k) {
        add("R" + std::to_string(k), 1000, k, k + 1);
        add("C" + std::to_string(k), 10e-9 * wo, k + 1, 0);
        netlist += "R" + std::to_string(k) + " n" + std::to_string(k - 1) + " n" + std::to_string(k) + " 1k\n";
        netlist += "C" + std::to_string(k) + " n" + std::to_string(k) + " 0 10n\n";
    }
    netlist += ".end\n";
    fn.elementCount = static_cast<int16_t>(fn.elements.size());
    fn.nodeCount = static_cast<int16_t>(sections + 1);
    fn.title = "RC ladder of " + std::to_string(nodes) + " nodes";
    fn.sourceFile = "ladder.cir";
    fn.params[koru::BlockEntry::FrequencyMode] = 1;
    fn.params[koru::BlockEntry::NormalizingFrequency] = static_cast<float>(f0);
    fn.params[koru::BlockEntry::SensitivityFactor] = 1;
    fn.params[koru::BlockEntry::OutputNodePlus] = static_cast<float>(sections + 1);
    fn.numerator = {1};
    fn.denominator = {1};
    koru::NodeIndexTable table;
    koru::buildNodeIndex(fn, table);
    std::ofstream(dir + "/DATAFILE.DAT", std::ios::binary) << koru::writeNetworkFunction(fn);
    std::ofstream(dir + "/MATRIX.DAT", std::ios::binary)
        << koru::formatCircuitMatrix(koru::stampCircuitMatrix(fn, table));
    std::ofstream(dir + "/ladder.cir", std::ios::binary) << netlist;
    return 0;
}

// Writes the data folder of an RC ladder for the koru-analyze benchmarks
// (bench/analyze_vs_ngspice.py, bench/noise_vs_ngspice.py) and its SPICE
// netlist for ngspice:
//
//   bench_ladder_folder NODES DIR
//
// NODES circuit nodes counting the reference node: the source node n0 and
// NODES - 2 sections of R = 1 kohm in series and C = 10 nF to ground, the
// output at the last section. DIR/ladder.cir is the netlist; DATAFILE.DAT
// and MATRIX.DAT are what koru-import ladder.cir --output nLAST --normalize
// 1000 writes (the function found from the circuit, so that the pair
// agrees: the capacitors normalized to f0 = 1 kHz bring the poles near 1,
// where the coefficients of a ladder of some hundred sections still fit in
// double precision).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tools/import/import_circuit.h"
#include "tools/import/import_files.h"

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
    std::string netlist = "RC ladder of " + std::to_string(nodes) + " nodes\nV1 n0 0 AC 1\n";
    for (int k = 1; k <= sections; ++k) {
        netlist += "R" + std::to_string(k) + " n" + std::to_string(k - 1) + " n" + std::to_string(k) + " 1k\n";
        netlist += "C" + std::to_string(k) + " n" + std::to_string(k) + " 0 10n\n";
    }
    netlist += ".end\n";
    const std::string netlistPath = dir + "/ladder.cir";
    if (!(std::ofstream(netlistPath, std::ios::binary) << netlist)) {
        std::fprintf(stderr, "bench_ladder_folder: %s cannot be written\n", netlistPath.c_str());
        return 1;
    }
    try {
        koru::ImportOptions options;
        options.outputPlus = "n" + std::to_string(sections);
        options.normalizeHz = 1000;
        const koru::ImportedCircuit circuit = koru::importNetlistFile(netlistPath, options);
        std::string error;
        if (!koru::writeFilesTogether(koru::importedFiles(circuit, dir, ""), &error)) {
            std::fprintf(stderr, "bench_ladder_folder: %s\n", error.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_ladder_folder: %s\n", e.what());
        return 1;
    }
    return 0;
}

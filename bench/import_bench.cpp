// Speed of koru-import on large circuits, and of the sensitivity of every
// element that follows it:
// - ImportLadder: the netlist text of an RC ladder (10 kohm, 1 nF a
//   section; NODES counts the source node) parsed, stamped and turned into
//   N(s)/D(s), checked against the matrix solved directly and turned into
//   the bytes of DATAFILE.DAT and MATRIX.DAT, as the program does. The
//   goal is 0.05 s at 400 nodes (bench/goals.sh measures the whole
//   process). Normalized to the circuit's own 1/(2 pi RC), at 1000 nodes to
//   1.8 times that, where its coefficients fit in double
//   (tools/import/coefficient_range.h).
// - ImportActiveCascade: the same number of nodes as sections of R, C and
//   a voltage buffer (E), each stage a block of its own.
// - Sensitivity201: every element's sensitivity of |H(jw)| at 201 points
//   (0.01 ... 100 of the normalized frequency) on the ladder's circuit in
//   memory, on one thread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/circuit_model.h"
#include "analysis/element_sensitivity.h"
#include "tools/import/import_circuit.h"
#include "tools/import/import_files.h"
#include "tools/import/netlist.h"

namespace koru {
namespace {

constexpr double ownHz = 15915.494309189535;  // 1 / (2 pi 10k 1n)

std::string ladderText(int sections) {
    std::string text = "ladder\nV1 n0 0 AC 1\n";
    for (int k = 1; k <= sections; ++k) {
        text += "R" + std::to_string(k) + " n" + std::to_string(k - 1) + " n" + std::to_string(k) + " 10k\n";
        text += "C" + std::to_string(k) + " n" + std::to_string(k) + " 0 1n\n";
    }
    return text;
}

// Sections of R into a node with C to ground, buffered by E into the next.
std::string cascadeText(int sections) {
    std::string text = "cascade\nV1 n0 0 AC 1\n";
    for (int k = 1; k <= sections; ++k) {
        const std::string from = "n" + std::to_string(k - 1), node = "m" + std::to_string(k);
        text += "R" + std::to_string(k) + " " + from + " " + node + " 10k\n";
        text += "C" + std::to_string(k) + " " + node + " 0 1n\n";
        text += "E" + std::to_string(k) + " n" + std::to_string(k) + " 0 " + node + " 0 1\n";
    }
    return text;
}

ImportOptions optionsFor(const std::string& output, int nodes) {
    ImportOptions options;
    parseOutputNodes(output, options);
    options.normalizeHz = nodes >= 1000 ? 1.8 * ownHz : ownHz;
    return options;
}

// Arguments: the number of nodes (sections + 1).
void BM_ImportLadder(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0)), sections = nodes - 1;
    const std::string text = ladderText(sections);
    const ImportOptions options = optionsFor("n" + std::to_string(sections), nodes);
    for (auto _ : state) {
        const ImportedCircuit circuit = importNetlist(parseNetlist(text, "ladder.cir"), options);
        const auto files = importedFiles(circuit, ".", "");
        benchmark::DoNotOptimize(files.data());
    }
}
BENCHMARK(BM_ImportLadder)->Arg(100)->Arg(200)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);

// Arguments: the number of nodes (two a section and the source node).
void BM_ImportActiveCascade(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0)), sections = (nodes - 1) / 2;
    const std::string text = cascadeText(sections);
    const ImportOptions options = optionsFor("n" + std::to_string(sections), nodes);
    for (auto _ : state) {
        const ImportedCircuit circuit = importNetlist(parseNetlist(text, "cascade.cir"), options);
        const auto files = importedFiles(circuit, ".", "");
        benchmark::DoNotOptimize(files.data());
    }
}
BENCHMARK(BM_ImportActiveCascade)->Arg(101)->Arg(201)->Arg(401)->Arg(1001)->Unit(benchmark::kMillisecond);

void BM_Sensitivity201(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0)), sections = nodes - 1;
    const ImportedCircuit c =
        importNetlist(parseNetlist(ladderText(sections), "ladder.cir"), optionsFor("n" + std::to_string(sections), nodes));
    const CircuitModel model = makeCircuitModel(c.function, c.system, c.values);
    std::vector<double> w;
    for (int k = 0; k < 201; ++k) w.push_back(std::pow(10.0, -2.0 + 4.0 * k / 200));
    for (auto _ : state) benchmark::DoNotOptimize(computeSensitivitySweep(model, w, {}, 1));
}
BENCHMARK(BM_Sensitivity201)->Arg(100)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace koru

BENCHMARK_MAIN();

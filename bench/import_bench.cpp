// Speed of koru-import on large ladders: the netlist text of N equal RC
// sections parsed, stamped and turned into N(s)/D(s), checked against the
// matrix solved directly and turned into the bytes of DATAFILE.DAT and
// MATRIX.DAT, as the program does. The goal is under 0.3 s for a ladder of
// 200 nodes (199 sections and the source node); the smaller sizes show how
// the time grows.
#include <benchmark/benchmark.h>

#include <string>

#include "tools/import/import_circuit.h"
#include "tools/import/import_files.h"
#include "tools/import/netlist.h"

namespace koru {
namespace {

std::string ladderText(int sections) {
    std::string text = "ladder\nV1 n0 0 AC 1\n";
    for (int k = 1; k <= sections; ++k) {
        text += "R" + std::to_string(k) + " n" + std::to_string(k - 1) + " n" + std::to_string(k) + " 10k\n";
        text += "C" + std::to_string(k) + " n" + std::to_string(k) + " 0 1n\n";
    }
    return text;
}

// Arguments: the number of nodes (sections + 1).
void BM_ImportLadder(benchmark::State& state) {
    const int sections = static_cast<int>(state.range(0)) - 1;
    const std::string text = ladderText(sections);
    ImportOptions options;
    parseOutputNodes("n" + std::to_string(sections), options);
    options.normalizeHz = 15915.494309189535;  // 1 / (2 pi 10k 1n)
    for (auto _ : state) {
        const ImportedCircuit circuit = importNetlist(parseNetlist(text, "ladder.cir"), options);
        const auto files = importedFiles(circuit, ".", "");
        benchmark::DoNotOptimize(files.data());
    }
}
BENCHMARK(BM_ImportLadder)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace koru

BENCHMARK_MAIN();

// The computations of koru-analyze response and sensitivity on a netlist,
// timed inside the process as the tool runs them (the input read once, as
// loadAnalysisInput reads it; no output written), for
// bench/python_vs_analyze.py, which times the same calls from Python:
//
//   KORU_BENCH_NETLIST=ladder.cir KORU_BENCH_NODE=n98 bench_analyze_computation_bench
//
// Response: H(jw) at 10 000 logarithmic points 0.01 ... 100 (w/wo), from
// the circuit's solve as the tool computes a netlist's;
// sensitivity: every element at 201 points over the same range. The
// netlist is normalized to 1 kHz.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis/element_sensitivity.h"
#include "analysis/frequency_response.h"
#include "tools/analyze/analysis_input.h"
#include "tools/analyze/analyze_options.h"

namespace koru {
namespace {

const analyze::AnalysisInput& ladder() {
    static const analyze::AnalysisInput input = [] {
        const char* netlist = std::getenv("KORU_BENCH_NETLIST");
        const char* node = std::getenv("KORU_BENCH_NODE");
        if (!netlist || !node) {
            std::fprintf(stderr, "bench_analyze_computation_bench: set KORU_BENCH_NETLIST and KORU_BENCH_NODE\n");
            std::exit(2);
        }
        analyze::AnalyzeOptions o;
        o.input = netlist;
        o.outputNodes = node;
        o.normalizeHz = 1000;
        return analyze::loadAnalysisInput(o, analyze::CircuitUse::required);
    }();
    return input;
}

std::vector<double> logPoints(int n) {
    std::vector<double> w;
    for (int k = 0; k < n; ++k) w.push_back(std::pow(10.0, -2.0 + 4.0 * k / (n - 1)));
    return w;
}

void Response(benchmark::State& state) {
    const analyze::AnalysisInput& input = ladder();
    const std::vector<double> w = logPoints(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(analyze::inputResponse(input, w));
}
BENCHMARK(Response)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void Sensitivity(benchmark::State& state) {
    const analyze::AnalysisInput& input = ladder();
    const std::vector<double> w = logPoints(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(computeSensitivitySweep(*input.circuit, w));
}
BENCHMARK(Sensitivity)->Arg(201)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace koru

BENCHMARK_MAIN();

// Speed of the Monte Carlo tolerance run: 10 000 circuits of the 4th-order
// active filter of examples/butterworth4 (two Sallen-Key stages, a matrix
// of 10 unknowns) with 1 % resistors and capacitors, each solved exactly
// at 50 and at 201 frequencies, samples over all cores (threads 0) and on
// one (threads 1, the cost of the work itself on a busy machine); the goal
// is well under a second for 10 000 samples on all cores. The counter
// "solves" is the rate of circuit solves (one frequency of one sample).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "analysis/frequency_points.h"
#include "analysis/monte_carlo.h"
#include "analysis/perturbed_response.h"
#include "tools/analyze/analysis_input.h"
#include "tools/analyze/analyze_options.h"

namespace koru {
namespace {

const CircuitModel& filter() {
    static const CircuitModel model = [] {
        analyze::AnalyzeOptions options;
        options.input = std::string(KORU_EXAMPLES) + "/butterworth4";
        return *analyze::loadAnalysisInput(options, analyze::CircuitUse::required).circuit;
    }();
    return model;
}

void MonteCarloOfTheFourthOrderFilter(benchmark::State& state) {
    const CircuitModel& model = filter();
    const int samples = int(state.range(0)), points = int(state.range(1)), threads = int(state.range(2));
    const std::vector<double> w = sweepFrequencies({0.1, 10, points, false});
    std::vector<double> tol;
    for (const ElementRecord& e : model.function.elements) tol.push_back(e.name[0] == 'R' || e.name[0] == 'C' ? 0.01 : 0);
    const PerturbedSolverFactory factory = *circuitResponseSolver(model, w);
    MonteCarloOptions o;
    o.samples = samples;
    o.threads = threads;
    for (auto _ : state) {
        const MonteCarloResult r = runMonteCarlo(factory, model.values, tol, w.size(), o);
        benchmark::DoNotOptimize(r.points.data());
    }
    state.counters["solves"] = benchmark::Counter(double(samples) * points, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(MonteCarloOfTheFourthOrderFilter)
    ->ArgNames({"samples", "points", "threads"})
    ->Args({10000, 50, 0})
    ->Args({10000, 201, 0})
    ->Args({10000, 201, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace koru
BENCHMARK_MAIN();

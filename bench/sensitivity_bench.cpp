// Speed of the adjoint sensitivity: one frequency, and the 200-point sweep
// that the |H(jw)| graph computes, for circuits of 10, 40 and 100 unknowns.
//
// The circuit is an RC ladder driven by a voltage source (n - 1 nodes and the
// source's branch current). One evaluation is one complex Gauss-Jordan
// inversion: for each of the n columns, n - 1 rows are updated in the
// columns right of the pivot (Y) and in all n columns (B), about 1.5 n^3
// complex multiply-subtracts, plus O(n^2) for the sums. The counters report
// the time per point and those complex operations per second: the count of
// the plain elimination, although the kernels leave out the updates that
// cannot change a bit (most of them in a ladder).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "circuit/complex_kernels.h"
#include "circuit/complex_matrix.h"
#include "sensitivity/adjoint_sensitivity.h"

namespace koru {
namespace {

struct Ladder {
    NetworkFunction nf;
    NodeIndexTable table;
    CircuitMatrix matrix;
    DerivativeStamp stamp;

    explicit Ladder(int unknowns) {
        const int nodes = unknowns - 1;
        auto add = [&](const std::string& name, float value, int a, int b) {
            ElementRecord e;
            e.name = name;
            e.value = value;
            e.nodes = {static_cast<int16_t>(a), static_cast<int16_t>(b), 0, 0};
            nf.elements.push_back(e);
        };
        add("V1", 1, 1, 0);
        for (int k = 1; k < nodes; ++k) {
            add("R" + std::to_string(k), 1.0f + 0.1f * float(k % 7), k, k + 1);
            add("C" + std::to_string(k), 0.5f + 0.05f * float(k % 5), k + 1, 0);
        }
        nf.elementCount = static_cast<int16_t>(nf.elements.size());
        nf.params[BlockEntry::SensitivityFactor] = 1;
        nf.params[BlockEntry::OutputNodePlus] = static_cast<float>(nodes);
        nf.params[BlockEntry::OutputNodeMinus] = 0;
        buildNodeIndex(nf, table);

        matrix.resize(static_cast<int16_t>(unknowns));
        const int source = unknowns;  // the branch current row
        matrix.g(1, source) = 1;
        matrix.g(source, 1) = 1;
        matrix.excitation[static_cast<size_t>(source)] = 1;
        for (size_t e = 1; e < nf.elements.size(); ++e) {
            const ElementRecord& r = nf.elements[e];
            const int a = r.nodes[0], b = r.nodes[1];
            const bool isR = r.kind() == 'R';
            const float v = isR ? 1.0f / r.value : r.value;
            auto at = [&](int i, int j) -> float& { return isR ? matrix.g(i, j) : matrix.c(i, j); };
            at(a, a) += v;
            if (b != 0) {
                at(b, b) += v;
                at(a, b) -= v;
                at(b, a) -= v;
            }
        }
        buildDerivativeStamp(nf, table, 2, matrix.matrixSize, stamp);  // R1
    }
};

double complexOperations(int n) {
    double ops = 0;
    for (int k = 1; k <= n; ++k) ops += double(n - 1) * double(2 * n - k);
    return ops;
}

void BM_SensitivityOnePoint(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Ladder ladder(n);
    SensitivityWorkspace work(n);
    for (auto _ : state) {
        auto value = sensitivityAt(ladder.matrix, ladder.table, ladder.stamp, 1, 0.7f, work);
        benchmark::DoNotOptimize(value);
    }
    state.counters["n^3"] = double(n) * n * n;
    state.counters["complex_ops/s"] = benchmark::Counter(
        complexOperations(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SensitivitySweep200(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Ladder ladder(n);
    // The logarithmic grid of 200 points over 0.01 ... 100.
    std::vector<float> grid(200);
    grid[0] = 0.01f;
    const double ratio = std::pow(1e4, 1.0 / 199);
    for (size_t i = 1; i < grid.size(); ++i) grid[i] = static_cast<float>(grid[i - 1] * ratio);
    std::vector<float> values(grid.size());
    SensitivityWorkspace work(n);
    for (auto _ : state) {
        for (size_t i = 0; i < grid.size(); ++i)
            values[i] = sensitivityAt(ladder.matrix, ladder.table, ladder.stamp, 1, grid[i], work)
                            .value_or(0.0f);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["per_point"] = benchmark::Counter(
        double(state.iterations()) * double(grid.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["complex_ops/s"] = benchmark::Counter(
        complexOperations(n) * double(grid.size()) * double(state.iterations()),
        benchmark::Counter::kIsRate);
}

// One inversion with each build of the row kernels (arg 1: 0 portable,
// 1 AVX2, 2 AVX-512); flops counted as 8 per complex multiply-subtract.
void BM_InversionKernels(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const ComplexKernels* kernels[] = {&portableKernels(), avx2Kernels(), avx512Kernels()};
    const ComplexKernels* k = kernels[state.range(1)];
    if (!k) {
        state.SkipWithError("not on this processor");
        return;
    }
    Ladder ladder(n);
    ComplexMatrix y(n), b(n);
    for (auto _ : state) {
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) y.set(i, j, {ladder.matrix.g(i, j), 0.7f * ladder.matrix.c(i, j)});
        benchmark::DoNotOptimize(invertComplex(y, b, *k));
    }
    state.SetLabel(k->name);
    state.counters["flop/s"] = benchmark::Counter(8 * complexOperations(n) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

// One inversion of a dense random matrix (nothing to skip), with the
// fastest kernels; flops counted as for the ladder.
void BM_DenseInversion(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> u(-1, 1);
    ComplexMatrix a(n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) a.set(i, j, {u(gen), u(gen)});
    ComplexMatrix y(n), b(n);
    for (auto _ : state) {
        y = a;
        benchmark::DoNotOptimize(invertComplex(y, b));
    }
    state.counters["flop/s"] = benchmark::Counter(8 * complexOperations(n) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

BENCHMARK(BM_DenseInversion)->Arg(40)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InversionKernels)->ArgsProduct({{40, 100, 200}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SensitivityOnePoint)->Arg(10)->Arg(40)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SensitivitySweep200)->Arg(10)->Arg(40)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace koru

BENCHMARK_MAIN();

// The single-precision peak of one core, measured: independent chains of
// vector multiply-adds, the most a core retires, with no memory traffic.
// bench/goals.sh divides a kernel's flops by its CPU time and by this
// benchmark's flops per CPU second (the "flops" counter), so no clock or
// width is assumed. One benchmark per instruction set the processor runs.
#include <benchmark/benchmark.h>
#include <immintrin.h>

namespace {

// Twelve accumulators cover the latency of a multiply-add (4 cycles) on two
// pipes with room to spare.
constexpr int kChains = 12;
constexpr int kSteps = 1000;

__attribute__((target("avx2,fma"))) float fmaChains256(float seed) {
    __m256 acc[kChains];
    for (int c = 0; c < kChains; ++c) acc[c] = _mm256_set1_ps(seed + float(c));
    const __m256 a = _mm256_set1_ps(0.999999f), b = _mm256_set1_ps(1e-7f);
    for (int s = 0; s < kSteps; ++s)
        for (int c = 0; c < kChains; ++c) acc[c] = _mm256_fmadd_ps(acc[c], a, b);
    __m256 sum = acc[0];
    for (int c = 1; c < kChains; ++c) sum = _mm256_add_ps(sum, acc[c]);
    return _mm256_cvtss_f32(sum);
}

__attribute__((target("avx512f"))) float fmaChains512(float seed) {
    __m512 acc[kChains];
    for (int c = 0; c < kChains; ++c) acc[c] = _mm512_set1_ps(seed + float(c));
    const __m512 a = _mm512_set1_ps(0.999999f), b = _mm512_set1_ps(1e-7f);
    for (int s = 0; s < kSteps; ++s)
        for (int c = 0; c < kChains; ++c) acc[c] = _mm512_fmadd_ps(acc[c], a, b);
    __m512 sum = acc[0];
    for (int c = 1; c < kChains; ++c) sum = _mm512_add_ps(sum, acc[c]);
    return _mm512_cvtss_f32(sum);
}

template <float (*kernel)(float), int lanes>
void peak(benchmark::State& state) {
    float seed = 1.0f;
    for (auto _ : state) benchmark::DoNotOptimize(seed = kernel(seed) * 1e-9f + 1.0f);
    // A multiply-add is two flops a lane.
    const double flops = 2.0 * lanes * kChains * kSteps * double(state.iterations());
    state.counters["flops"] = benchmark::Counter(flops, benchmark::Counter::kIsRate);
}

void BM_PeakAvx2(benchmark::State& state) {
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
        state.SkipWithError("no AVX2 with FMA");
        return;
    }
    peak<fmaChains256, 8>(state);
}

void BM_PeakAvx512(benchmark::State& state) {
    if (!__builtin_cpu_supports("avx512f")) {
        state.SkipWithError("no AVX-512");
        return;
    }
    peak<fmaChains512, 16>(state);
}

}  // namespace

BENCHMARK(BM_PeakAvx2);
BENCHMARK(BM_PeakAvx512);
BENCHMARK_MAIN();

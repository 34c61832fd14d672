// The complex inversion (circuit/complex_matrix.h) in three builds of the
// same source: portable x86-64 (SSE2), AVX2 and
// AVX-512. Each lane does the same single-precision operations in the same
// order (no fused multiply-add: -ffp-contract=off), so every build gives the
// same bits; the fastest one the processor runs is chosen once, at run
// time, so one binary runs on any x86-64.
#pragma once

namespace koru {

struct ComplexKernels {
    const char* name;
    // The inversion of ComplexMatrix on its arrays: rows of `stride` floats
    // (a multiple of 8), real and imaginary parts apart; b holds the
    // identity on entry, its padding columns +0, and the inverse on return;
    // y is overwritten. False when a column has no pivot.
    bool (*invert)(float* yRe, float* yIm, float* bRe, float* bIm, int n, int stride);
};

const ComplexKernels& portableKernels();
// nullptr where the build or the processor lacks the instructions.
const ComplexKernels* avx2Kernels();
const ComplexKernels* avx512Kernels();
// The fastest kernels this processor runs: AVX-512 where its 512-bit
// instructions keep the clock, else AVX2, else AVX-512, else the portable
// ones.
const ComplexKernels& fastestKernels();

}  // namespace koru

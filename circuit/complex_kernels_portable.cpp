#include "circuit/complex_kernels.h"

#define KORU_KERNELS portable
#include "circuit/complex_kernels.inc"

namespace koru {

const ComplexKernels& portableKernels() {
    static const ComplexKernels k{"portable", portable::invert};
    return k;
}

namespace {

// The 512-bit build is the faster one wherever 512-bit instructions run at
// the core's clock (bench/sensitivity_bench: 6 % at n = 100, 15 % at
// n = 200 on an AMD Zen 4); the Skylake-derived server cores lower their
// clock for them, and there the 256-bit build is ahead. The processor's
// report decides, so the start costs no measurement; every build gives the
// same bits.
bool wideVectorsAtFullClock() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    return !__builtin_cpu_is("skylake-avx512") && !__builtin_cpu_is("cascadelake") &&
           !__builtin_cpu_is("cooperlake");
#else
    return false;
#endif
}

}  // namespace

const ComplexKernels& fastestKernels() {
    static const ComplexKernels& k = [] () -> const ComplexKernels& {
        const ComplexKernels* avx512 = avx512Kernels();
        if (avx512 && wideVectorsAtFullClock()) return *avx512;
        if (const ComplexKernels* avx2 = avx2Kernels()) return *avx2;
        if (avx512) return *avx512;
        return portableKernels();
    }();
    return k;
}

}  // namespace koru

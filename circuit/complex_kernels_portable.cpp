#include "circuit/complex_kernels.h"

#define KORU_KERNELS portable
#include "circuit/complex_kernels.inc"

namespace koru {

const ComplexKernels& portableKernels() {
    static const ComplexKernels k{"portable", portable::invert};
    return k;
}

const ComplexKernels& fastestKernels() {
    static const ComplexKernels& k = [] () -> const ComplexKernels& {
        // AVX2 first: on the processors measured (bench/sensitivity_bench)
        // the 512-bit build ran slower at the circuit sizes of the programs.
        if (const ComplexKernels* wide = avx2Kernels()) return *wide;
        if (const ComplexKernels* wide = avx512Kernels()) return *wide;
        return portableKernels();
    }();
    return k;
}

}  // namespace koru

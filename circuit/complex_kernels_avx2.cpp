// Built with -mavx2 on x86-64 (circuit/CMakeLists.txt); elsewhere it
// offers no kernels.
#include "circuit/complex_kernels.h"

#if defined(__x86_64__) && defined(KORU_KERNELS_AVX2)
#define KORU_KERNELS avx2
#include "circuit/complex_kernels.inc"
#endif

namespace koru {

const ComplexKernels* avx2Kernels() {
#if defined(__x86_64__) && defined(KORU_KERNELS_AVX2)
    static const ComplexKernels k{"avx2", avx2::invert};
    return __builtin_cpu_supports("avx2") ? &k : nullptr;
#else
    return nullptr;
#endif
}

}  // namespace koru

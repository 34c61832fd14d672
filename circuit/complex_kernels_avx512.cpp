// Built with -mavx512f on x86-64 (circuit/CMakeLists.txt); elsewhere it
// offers no kernels.
#include "circuit/complex_kernels.h"

#if defined(__x86_64__) && defined(KORU_KERNELS_AVX512)
#define KORU_KERNELS avx512
#include "circuit/complex_kernels.inc"
#endif

namespace koru {

const ComplexKernels* avx512Kernels() {
#if defined(__x86_64__) && defined(KORU_KERNELS_AVX512)
    static const ComplexKernels k{"avx512", avx512::invert};
    return __builtin_cpu_supports("avx512f") ? &k : nullptr;
#else
    return nullptr;
#endif
}

}  // namespace koru

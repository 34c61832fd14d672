/*
 * Holds the storage side of the single-precision complex matrix and drives its inversion. The real
 * and imaginary arrays go as raw row pointers to a kernel, which builds the inverse in b while
 * using up y; a swap then puts the result in y. The fill steps also cover the padding columns,
 * because the kernel expects them to be zero on entry.
 */
#include "circuit/complex_matrix.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "circuit/complex_kernels.h"

namespace koru {

namespace {

constexpr int kRowAlignment = 8;  // floats per row are padded to this

int paddedStride(int size) {
    // Rounds up to the next multiple of 8: 9 gives (9 + 7) / 8 * 8 = 16, while 8 and 0 stay as
    // they are.
    return (size + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

}  // namespace

void ComplexMatrix::resize(int size) {
    n_ = std::max(size, 0);
    stride_ = paddedStride(n_);
    const size_t total = static_cast<size_t>(n_) * static_cast<size_t>(stride_);
    re_.assign(total, 0.0f);
    im_.assign(total, 0.0f);
}

void ComplexMatrix::clear() {
    std::fill(re_.begin(), re_.end(), 0.0f);
    std::fill(im_.begin(), im_.end(), 0.0f);
}

void ComplexMatrix::setIdentity() {
    clear();
    for (int i = 1; i <= n_; ++i) re(i, i) = 1.0f;
}

void ComplexMatrix::swapRows(int a, int b) {
    if (a == b) return;
    std::swap_ranges(rowRe(a), rowRe(a) + n_, rowRe(b));
    std::swap_ranges(rowIm(a), rowIm(a) + n_, rowIm(b));
}

bool ComplexMatrix::allFinite() const {
    // Read from the bits (all exponent bits set) so that the loop vectorizes.
    unsigned special = 0;
    for (int r = 1; r <= n_; ++r)
        for (const float* run : {rowRe(r), rowIm(r)})
            for (int c = 0; c < n_; ++c) {
                uint32_t bits;
                std::memcpy(&bits, &run[c], sizeof bits);
                special |= (bits & 0x7f800000u) == 0x7f800000u ? 1u : 0u;
            }
    return special == 0;
}

int choosePivot(const ComplexMatrix& y, int k) {
    float best = 0.0f;
    int pivot = 0;
    for (int r = k; r <= y.size(); ++r) {
        const float norm = y.re(r, k) * y.re(r, k) + y.im(r, k) * y.im(r, k);
        // A NaN norm compares false and is never chosen. Strict comparison from 0 leaves pivot at
        // 0 when no norm is positive.
        if (norm > best) {
            best = norm;
            pivot = r;
        }
    }
    return pivot;
}

bool invertComplex(ComplexMatrix& y, ComplexMatrix& b) { return invertComplex(y, b, fastestKernels()); }

bool invertComplex(ComplexMatrix& y, ComplexMatrix& b, const ComplexKernels& kernels) {
    b.setIdentity();
    if (y.size() > 0 &&
        !kernels.invert(y.rowRe(1), y.rowIm(1), b.rowRe(1), b.rowIm(1), y.size(), y.stride()))
        return false;
    swap(y, b);
    return true;
}

}  // namespace koru

#include "circuit/complex_matrix.h"

#include <algorithm>

namespace koru {

namespace {

constexpr int kRowAlignment = 8;  // floats per row are padded to this

int paddedStride(int size) {
    return (size + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

// Row r of y loses F times row k, in the columns given: the real parts and
// the imaginary parts each in one contiguous run. The rows never overlap.
void subtractScaledRow(float* __restrict rowRe, float* __restrict rowIm,
                       const float* __restrict pivotRe, const float* __restrict pivotIm,
                       int count, float fRe, float fIm) {
    for (int c = 0; c < count; ++c) {
        const float productRe = fRe * pivotRe[c] - fIm * pivotIm[c];
        const float productIm = fRe * pivotIm[c] + fIm * pivotRe[c];
        rowRe[c] = rowRe[c] - productRe;
        rowIm[c] = rowIm[c] - productIm;
    }
}

// Row of b divided by the complex number d, formed as x * conj(d) / |d|^2.
void divideRow(float* __restrict rowRe, float* __restrict rowIm, int count, float dRe,
               float dIm, float dNorm) {
    for (int c = 0; c < count; ++c) {
        const float xRe = rowRe[c];
        const float xIm = rowIm[c];
        rowRe[c] = (xRe * dRe + xIm * dIm) / dNorm;
        rowIm[c] = (xIm * dRe - xRe * dIm) / dNorm;
    }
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

int choosePivot(const ComplexMatrix& y, int k) {
    float best = 0.0f;
    int pivot = 0;
    for (int r = k; r <= y.size(); ++r) {
        const float norm = y.re(r, k) * y.re(r, k) + y.im(r, k) * y.im(r, k);
        if (norm > best) {
            best = norm;
            pivot = r;
        }
    }
    return pivot;
}

bool invertComplex(ComplexMatrix& y, ComplexMatrix& b) {
    const int n = y.size();
    b.setIdentity();
    for (int k = 1; k <= n; ++k) {
        const int p = choosePivot(y, k);
        if (p == 0) return false;
        y.swapRows(k, p);
        b.swapRows(k, p);

        const float pivotRe = y.re(k, k);
        const float pivotIm = y.im(k, k);
        const float pivotNorm = pivotRe * pivotRe + pivotIm * pivotIm;
        for (int r = 1; r <= n; ++r) {
            if (r == k) continue;
            const float a = y.re(r, k);
            const float bb = y.im(r, k);
            const float fRe = (a * pivotRe + bb * pivotIm) / pivotNorm;
            const float fIm = (bb * pivotRe - a * pivotIm) / pivotNorm;
            // Columns c > k of y; the columns up to k are never read again.
            subtractScaledRow(y.rowRe(r) + k, y.rowIm(r) + k, y.rowRe(k) + k,
                              y.rowIm(k) + k, n - k, fRe, fIm);
            subtractScaledRow(b.rowRe(r), b.rowIm(r), b.rowRe(k), b.rowIm(k), n, fRe, fIm);
        }
    }
    for (int r = 1; r <= n; ++r) {
        const float dRe = y.re(r, r);
        const float dIm = y.im(r, r);
        divideRow(b.rowRe(r), b.rowIm(r), n, dRe, dIm, dRe * dRe + dIm * dIm);
    }
    swap(y, b);
    return true;
}

}  // namespace koru

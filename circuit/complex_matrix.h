// A square complex matrix in single precision and its in-place inversion.
//
// The matrix is numbered 1 ... n like the circuit matrix. Real and imaginary
// parts live in two separate arrays, row after row, each row padded to a
// multiple of eight floats, so that a loop over the columns of one row walks
// contiguous memory and the compiler can vectorize it.
#pragma once

#include <utility>
#include <cstddef>
#include <vector>

namespace koru {

// A complex single, with the arithmetic written out part by part so that the
// order of every operation is the one stated where it is used.
struct Complex32 {
    float re = 0;
    float im = 0;
    bool operator==(const Complex32&) const = default;
};

class ComplexMatrix {
public:
    ComplexMatrix() = default;
    explicit ComplexMatrix(int size) { resize(size); }

    // Resizes to size x size, every entry 0. Allocates only when the size
    // grows beyond what the arrays already hold.
    void resize(int size);
    // Every entry 0, size unchanged.
    void clear();
    // The identity: 1 on the diagonal, 0 elsewhere.
    void setIdentity();

    int size() const { return n_; }
    int stride() const { return stride_; }

    // Entry (row, column), both 1 ... size().
    float& re(int row, int column) { return re_[offset(row, column)]; }
    float& im(int row, int column) { return im_[offset(row, column)]; }
    float re(int row, int column) const { return re_[offset(row, column)]; }
    float im(int row, int column) const { return im_[offset(row, column)]; }
    Complex32 at(int row, int column) const { return {re(row, column), im(row, column)}; }
    void set(int row, int column, Complex32 z) {
        re(row, column) = z.re;
        im(row, column) = z.im;
    }

    // Column 1 of a row; the row's columns follow contiguously.
    float* rowRe(int row) { return re_.data() + offset(row, 1); }
    float* rowIm(int row) { return im_.data() + offset(row, 1); }
    const float* rowRe(int row) const { return re_.data() + offset(row, 1); }
    const float* rowIm(int row) const { return im_.data() + offset(row, 1); }

    void swapRows(int a, int b);
    // True when no entry is an infinity or a NaN.
    bool allFinite() const;
    // Exchanges the contents (not the storage sizes) of two matrices of the
    // same size without copying.
    friend void swap(ComplexMatrix& a, ComplexMatrix& b) noexcept {
        std::swap(a.n_, b.n_);
        std::swap(a.stride_, b.stride_);
        a.re_.swap(b.re_);
        a.im_.swap(b.im_);
    }

private:
    size_t offset(int row, int column) const {
        return static_cast<size_t>(row - 1) * static_cast<size_t>(stride_) +
               static_cast<size_t>(column - 1);
    }
    int n_ = 0;
    int stride_ = 0;
    std::vector<float> re_;
    std::vector<float> im_;
};

// The row chosen as pivot for column k: the first row r = k ... n with the
// largest |Y(r,k)|^2 = re^2 + im^2 (a later row replaces it only when it is
// strictly larger). Returns 0 when every candidate is exactly 0, i.e. the
// column has no usable pivot.
int choosePivot(const ComplexMatrix& y, int k);

// Replaces y by its inverse (Gauss-Jordan with partial pivoting, single
// precision). `b` is the work matrix that starts as the identity; it must
// have the size of y and is overwritten (afterwards it holds what y held, so
// no storage is allocated or copied).
//
// Method, column k = 1 ... n: choose the pivot row p (choosePivot), exchange
// rows k and p of y and b; for every other row r, F = Y(r,k) / Y(k,k) formed
// as Y(r,k) * conj(Y(k,k)) / |Y(k,k)|^2, then Y(r,c) -= F * Y(k,c) for the
// columns c > k only and B(r,c) -= F * B(k,c) for every column. The entries
// of y in columns c <= k are left as they are; of them only the diagonal is
// read again, as the divisor of the last step: B(r,c) /= Y(r,r), formed the
// same way. Finally y takes the place of b.
//
// Returns false, leaving y and b in an unspecified state, when a column has
// no usable pivot (the matrix is singular to single precision): nothing is
// divided by zero.
bool invertComplex(ComplexMatrix& y, ComplexMatrix& b);
// The same with the row kernels given (the tests compare the builds).
struct ComplexKernels;
bool invertComplex(ComplexMatrix& y, ComplexMatrix& b, const ComplexKernels& kernels);

}  // namespace koru

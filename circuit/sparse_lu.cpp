/*
 * Splits a sparse complex matrix, stored by columns, into triangular factors and solves systems
 * with the matrix and with its transpose. The constructor derives the column order from the
 * pattern alone. factor first tries factorAgain, which refills the stored patterns, and turns to
 * factorChoosingPivots when there are none or a pivot would change; that one builds the pivot
 * rows, index lists, candidate lists and scatter tables the other methods read. The solves need a
 * factor call that returned true. Factors are numbered by elimination step; order_ and pivotRow_
 * translate steps to the matrix's own columns and rows.
 */
#include "circuit/sparse_lu.h"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCore>
#include <algorithm>
#include <cmath>

namespace koru {

namespace {

using Complex = std::complex<double>;

// |re| + |im|: within a factor sqrt 2 of the magnitude, without its root
// and without overflow; enough to compare pivots.
double magnitude(Complex z) { return std::fabs(z.real()) + std::fabs(z.imag()); }

// a - b c and 1/z in plain arithmetic: the library's forms recover
// infinities and NaNs at a cost in every operation, and a factor that is
// not finite is refused anyway. The inverse scales as Smith's division does,
// so that no square of |z| overflows.
Complex minusProduct(Complex a, Complex b, Complex c) {
    return {a.real() - (b.real() * c.real() - b.imag() * c.imag()),
            a.imag() - (b.real() * c.imag() + b.imag() * c.real())};
}
Complex product(Complex b, Complex c) {
    return {b.real() * c.real() - b.imag() * c.imag(), b.real() * c.imag() + b.imag() * c.real()};
}
// Dividing by the larger part keeps |r| at most 1. For z = 3 + 4i the second branch gives r =
// 0.75, d = 6.25 and the result 0.12 - 0.16i. A zero z would make r 0 / 0, a NaN, so the callers
// look at the pivot candidates first.
inline Complex inverseOf(Complex z) {
    if (std::fabs(z.real()) >= std::fabs(z.imag())) {
        const double r = z.imag() / z.real(), d = z.real() + z.imag() * r;
        return {1 / d, -r / d};
    }
    const double r = z.real() / z.imag(), d = z.real() * r + z.imag();
    return {r / d, -1 / d};
}

// A diagonal pivot is taken while it is at least this part of the largest
// candidate.
constexpr double diagonalThreshold = 0.1;

}  // namespace

SparseLu::SparseLu(int n, std::vector<int> columnStart, std::vector<int> rowIndex)
    : n_(n), columnStart_(std::move(columnStart)), rowIndex_(std::move(rowIndex)) {
    const size_t size = static_cast<size_t>(std::max(n_, 0));
    order_.resize(size);
    for (int j = 0; j < n_; ++j) order_[size_t(j)] = j;
    work_.assign(size, 0.0);
    pairWork_.assign(size, 0.0);
    mark_.assign(size, -1);
    stack_.resize(size);
    childPosition_.resize(size);
    reached_.resize(size);
    if (n_ <= 1) return;
    // COLAMD on the pattern (it reads the rows of each column).
    Eigen::SparseMatrix<double> pattern(n_, n_);
    pattern.resizeNonZeros(static_cast<Eigen::Index>(rowIndex_.size()));
    std::copy(columnStart_.begin(), columnStart_.end(), pattern.outerIndexPtr());
    std::copy(rowIndex_.begin(), rowIndex_.end(), pattern.innerIndexPtr());
    std::fill(pattern.valuePtr(), pattern.valuePtr() + rowIndex_.size(), 1.0);
    Eigen::COLAMDOrdering<int>::PermutationType permutation;
    Eigen::COLAMDOrdering<int>()(pattern, permutation);
    // The permutation gives the new position of each old column, while order_ needs the old column
    // at each new position, hence the inversion: indices 2, 0, 1 become order_ = 1, 2, 0.
    for (int j = 0; j < n_; ++j) order_[size_t(permutation.indices()(j))] = j;
}

bool SparseLu::factor(std::span<const Complex> values) {
    if (n_ <= 0) return false;
    // When factorAgain gives up it has already overwritten some of the stored values; the fresh
    // choice clears the factors and rebuilds them from the first column.
    if (havePivots_ && factorAgain(values)) return true;
    return factorChoosingPivots(values);
}

bool SparseLu::factorChoosingPivots(std::span<const Complex> values) {
    // Stays false until the last column is done, so that a call failing midway leaves no
    // half-built patterns for factorAgain.
    havePivots_ = false;
    const size_t n = size_t(n_);
    pivotRow_.assign(n, -1);
    stepOf_.assign(n, -1);
    // A mark is the number of the last column that reached the row. Marks of an earlier call use
    // the same numbers and would hide rows from this search.
    std::fill(mark_.begin(), mark_.end(), -1);
    lStart_.assign(1, 0);
    uStart_.assign(1, 0);
    lIndex_.clear();
    lValue_.clear();
    uIndex_.clear();
    uValue_.clear();
    uInverse_.clear();
    candidateStart_.assign(1, 0);
    candidates_.clear();
    diagonal_.clear();
    // While choosing, L's rows are rows of A (the search walks them); they
    // become steps at the end.
    for (int j = 0; j < n_; ++j) {
        const int column = order_[size_t(j)];
        // The rows reached from the column's rows through the columns of L:
        // reached_[top ... n - 1] in topological order.
        int top = n_;
        for (int p = columnStart_[size_t(column)]; p < columnStart_[size_t(column) + 1]; ++p) {
            const int start = rowIndex_[size_t(p)];
            if (mark_[size_t(start)] == j) continue;
            int head = 0;
            stack_[0] = start;
            // The depth-first search keeps its own stack: childPosition_ holds, for each depth,
            // where to go on in that column of L once a child is finished.
            while (head >= 0) {
                const int row = stack_[size_t(head)];
                const int step = stepOf_[size_t(row)];
                if (mark_[size_t(row)] != j) {
                    mark_[size_t(row)] = j;
                    childPosition_[size_t(head)] = step < 0 ? 0 : lStart_[size_t(step)];
                }
                const int end = step < 0 ? 0 : lStart_[size_t(step) + 1];
                bool done = true;
                for (int q = childPosition_[size_t(head)]; q < end; ++q) {
                    const int child = lIndex_[size_t(q)];
                    if (mark_[size_t(child)] == j) continue;
                    childPosition_[size_t(head)] = q + 1;
                    stack_[size_t(++head)] = child;
                    done = false;
                    break;
                }
                if (done) {
                    --head;
                    // A row is placed after everything it reaches, filling from the back, so a
                    // step comes before the rows it updates. If row 0 leads to row 2 and row 2 to
                    // row 5, they finish as 5, 2, 0 and are read as 0, 2, 5.
                    reached_[size_t(--top)] = row;
                }
            }
        }
        for (int p = columnStart_[size_t(column)]; p < columnStart_[size_t(column) + 1]; ++p) {
            work_[size_t(rowIndex_[size_t(p)])] = values[size_t(p)];
        }
        int best = -1;
        double largest = 0;
        // In topological order all updates to a row are made before the loop arrives at it. A row
        // with a step can therefore go straight into U, and one without can be weighed as a pivot
        // at once.
        for (int t = top; t < n_; ++t) {
            const int row = reached_[size_t(t)];
            const int step = stepOf_[size_t(row)];
            const Complex x = work_[size_t(row)];
            if (step < 0) {
                // The first of equal candidates stays. factorAgain weighs them in the same order
                // with the same comparison, so ties fall the same way there.
                if (magnitude(x) > largest) {
                    largest = magnitude(x);
                    best = row;
                }
                continue;
            }
            // The entry is stored even if it is zero now, since the pattern has to serve later
            // values too; only its updates are skipped.
            uIndex_.push_back(step);
            uValue_.push_back(x);
            if (x == 0.0) continue;
            for (int q = lStart_[size_t(step)]; q < lStart_[size_t(step) + 1]; ++q) {
                Complex& y = work_[size_t(lIndex_[size_t(q)])];
                y = minusProduct(y, lValue_[size_t(q)], x);
            }
        }
        // The diagonal row counts only if the search reached it and no earlier column took it as
        // its pivot. With a largest candidate of 2, a diagonal of 0.3 is kept, while one of 0.1
        // gives way to the largest.
        if (mark_[size_t(column)] == j && stepOf_[size_t(column)] < 0 &&
            magnitude(work_[size_t(column)]) >= diagonalThreshold * largest) {
            best = column;
        }
        const Complex pivot = best < 0 ? 0.0 : work_[size_t(best)];
        // largest is still 0 when the column has no free row left or only zeros in its free rows;
        // both end the factorization here.
        if (!(largest > 0) || !std::isfinite(largest) || !std::isfinite(magnitude(pivot))) {
            for (int t = top; t < n_; ++t) work_[size_t(reached_[size_t(t)])] = 0.0;
            return false;
        }
        pivotRow_[size_t(j)] = best;
        stepOf_[size_t(best)] = j;
        const Complex inverse = inverseOf(pivot);
        uInverse_.push_back(inverse);
        // The candidates in the order they were weighed (the pivot and the
        // diagonal among them), and L's rows.
        diagonal_.push_back(-1);
        for (int t = top; t < n_; ++t) {
            const int row = reached_[size_t(t)];
            const int step = stepOf_[size_t(row)];
            // The pivot has step j by now, which tells it from U's rows with their smaller steps.
            // It joins the candidates but not L, whose unit diagonal is implied.
            if (step < 0 || step == j) {
                if (row == column) diagonal_.back() = static_cast<int>(candidates_.size()) - candidateStart_.back();
                candidates_.push_back(row);
                if (step < 0) {
                    lIndex_.push_back(row);
                    lValue_.push_back(product(work_[size_t(row)], inverse));
                }
            }
            work_[size_t(row)] = 0.0;
        }
        candidateStart_.push_back(static_cast<int>(candidates_.size()));
        lStart_.push_back(static_cast<int>(lIndex_.size()));
        uStart_.push_back(static_cast<int>(uIndex_.size()));
    }
    // Each row has been a pivot by now and so has a step. The rows in column k of L were still
    // free after step k, so their steps lie above k, which the triangular solves rely on.
    for (int& row : lIndex_) row = stepOf_[size_t(row)];
    for (int& row : candidates_) row = stepOf_[size_t(row)];
    // Each column's entries in the order the factorization takes them:
    // where its value is and the step of its row.
    scatterStart_.assign(1, 0);
    scatterValue_.clear();
    scatterStep_.clear();
    for (int j = 0; j < n_; ++j) {
        const int column = order_[size_t(j)];
        for (int p = columnStart_[size_t(column)]; p < columnStart_[size_t(column) + 1]; ++p) {
            scatterValue_.push_back(p);
            scatterStep_.push_back(stepOf_[size_t(rowIndex_[size_t(p)])]);
        }
        scatterStart_.push_back(static_cast<int>(scatterValue_.size()));
    }
    havePivots_ = true;
    return true;
}

bool SparseLu::factorAgain(std::span<const Complex> values) {
    // The same patterns, rows as steps; plain pointers, since a column has
    // only a few entries and the loops' bookkeeping is most of the work.
    Complex* const x = work_.data();
    const Complex* const value = values.data();
    const int *const sStart = scatterStart_.data(), *const sValue = scatterValue_.data(),
              *const sStep = scatterStep_.data();
    const int *const uBegin = uStart_.data(), *const uRow = uIndex_.data();
    const int *const lBegin = lStart_.data(), *const lRow = lIndex_.data();
    const int *const cBegin = candidateStart_.data(), *const cRow = candidates_.data();
    Complex *const uV = uValue_.data(), *const lV = lValue_.data();
    for (int j = 0; j < n_; ++j) {
        for (int e = sStart[j]; e < sStart[j + 1]; ++e) x[sStep[e]] = value[sValue[e]];
        for (int q = uBegin[j]; q < uBegin[j + 1]; ++q) {
            const int step = uRow[q];
            // U's stored order makes this value final here. Clearing its place at once leaves only
            // the pivot candidates to clear at the end of the column.
            const Complex u = x[step];
            x[step] = 0.0;
            uV[q] = u;
            if (u == 0.0) continue;
            for (int l = lBegin[step]; l < lBegin[step + 1]; ++l) x[lRow[l]] = minusProduct(x[lRow[l]], lV[l], u);
        }
        // The pivot the choice would take now must be the same one, or the
        // factorization starts again.
        const int first = cBegin[j], last = cBegin[j + 1];
        const int diagonal = diagonal_[size_t(j)];
        double largest = 0, onDiagonal = 0;
        int best = -1;
        for (int t = first; t < last; ++t) {
            const double m = magnitude(x[cRow[t]]);
            if (t - first == diagonal) onDiagonal = m;
            if (m > largest) {
                largest = m;
                best = cRow[t];
            }
        }
        if (diagonal >= 0 && onDiagonal >= diagonalThreshold * largest) {
            best = cRow[first + diagonal];
        }
        // Rows are steps here, so the pivot chosen before for column j is simply j. U's places are
        // already zero, and the loop clears the remaining ones.
        if (best != j || !(largest > 0) || !std::isfinite(largest)) {
            for (int t = first; t < last; ++t) x[cRow[t]] = 0.0;
            return false;
        }
        const Complex inverse = inverseOf(x[j]);
        x[j] = 0.0;
        uInverse_[size_t(j)] = inverse;
        for (int l = lBegin[j]; l < lBegin[j + 1]; ++l) {
            lV[l] = product(x[lRow[l]], inverse);
            x[lRow[l]] = 0.0;
        }
    }
    return true;
}

void SparseLu::solve(std::span<Complex> b) const {
    Complex* const x = work_.data();
    const int *const uBegin = uStart_.data(), *const uRow = uIndex_.data();
    const int *const lBegin = lStart_.data(), *const lRow = lIndex_.data();
    const Complex *const uV = uValue_.data(), *const lV = lValue_.data(), *const inverse = uInverse_.data();
    for (int k = 0; k < n_; ++k) x[k] = b[size_t(pivotRow_[size_t(k)])];
    // Forward through L: column k changes only steps above k, so x[k] is final when it is read,
    // and a zero there has nothing to pass on.
    for (int k = 0; k < n_; ++k) {
        const Complex v = x[k];
        if (v == 0.0) continue;
        for (int l = lBegin[k]; l < lBegin[k + 1]; ++l) x[lRow[l]] = minusProduct(x[lRow[l]], lV[l], v);
    }
    for (int j = n_ - 1; j >= 0; --j) {
        const Complex v = product(x[j], inverse[j]);
        x[j] = v;
        if (v == 0.0) continue;
        for (int q = uBegin[j]; q < uBegin[j + 1]; ++q) x[uRow[q]] = minusProduct(x[uRow[q]], uV[q], v);
    }
    for (int j = 0; j < n_; ++j) b[size_t(order_[size_t(j)])] = x[j];
}

void SparseLu::solveTransposed(std::span<Complex> b) const {
    // A^T = Q U^T L^T P.
    Complex* const x = work_.data();
    const int *const uBegin = uStart_.data(), *const uRow = uIndex_.data();
    const int *const lBegin = lStart_.data(), *const lRow = lIndex_.data();
    const Complex *const uV = uValue_.data(), *const lV = lValue_.data(), *const inverse = uInverse_.data();
    // A column of U is a row of U^T, so each unknown gathers from earlier ones instead of updating
    // later ones. The permutations change places as well: b is read through order_ and written
    // through pivotRow_.
    for (int j = 0; j < n_; ++j) {
        Complex v = b[size_t(order_[size_t(j)])];
        for (int q = uBegin[j]; q < uBegin[j + 1]; ++q) v = minusProduct(v, uV[q], x[uRow[q]]);
        x[j] = product(v, inverse[j]);
    }
    // Column k of L names only steps above k, which this downward loop has finished; the unit
    // diagonal needs no inverse.
    for (int k = n_ - 1; k >= 0; --k) {
        Complex v = x[k];
        for (int l = lBegin[k]; l < lBegin[k + 1]; ++l) v = minusProduct(v, lV[l], x[lRow[l]]);
        x[k] = v;
    }
    for (int k = 0; k < n_; ++k) b[size_t(pivotRow_[size_t(k)])] = x[k];
}

// b and c must not share storage, because c's result is written last and would replace b's. Each
// pass visits a column of L and U once for both systems; x and y never mix, so each sees its
// operations in the order of the separate call.
void SparseLu::solvePair(std::span<Complex> b, std::span<Complex> c) const {
    // solve's steps on x and solveTransposed's on y, interleaved: L and
    // U^T forward, then U and L^T backward.
    Complex* const x = work_.data();
    Complex* const y = pairWork_.data();
    const int *const uBegin = uStart_.data(), *const uRow = uIndex_.data();
    const int *const lBegin = lStart_.data(), *const lRow = lIndex_.data();
    const Complex *const uV = uValue_.data(), *const lV = lValue_.data(), *const inverse = uInverse_.data();
    for (int k = 0; k < n_; ++k) x[k] = b[size_t(pivotRow_[size_t(k)])];
    for (int k = 0; k < n_; ++k) {
        const Complex v = x[k];
        if (v != 0.0) {
            for (int l = lBegin[k]; l < lBegin[k + 1]; ++l) x[lRow[l]] = minusProduct(x[lRow[l]], lV[l], v);
        }
        Complex t = c[size_t(order_[size_t(k)])];
        for (int q = uBegin[k]; q < uBegin[k + 1]; ++q) t = minusProduct(t, uV[q], y[uRow[q]]);
        y[k] = product(t, inverse[k]);
    }
    for (int j = n_ - 1; j >= 0; --j) {
        const Complex v = product(x[j], inverse[j]);
        x[j] = v;
        if (v != 0.0) {
            for (int q = uBegin[j]; q < uBegin[j + 1]; ++q) x[uRow[q]] = minusProduct(x[uRow[q]], uV[q], v);
        }
        Complex t = y[j];
        for (int l = lBegin[j]; l < lBegin[j + 1]; ++l) t = minusProduct(t, lV[l], y[lRow[l]]);
        y[j] = t;
    }
    for (int j = 0; j < n_; ++j) b[size_t(order_[size_t(j)])] = x[j];
    for (int k = 0; k < n_; ++k) c[size_t(pivotRow_[size_t(k)])] = y[k];
}

}  // namespace koru

// The LU factorization of a sparse complex matrix of one pattern with many
// values: a circuit's Y(s) = G + sC at every frequency of a sweep.
//
// Method (left-looking, Gilbert-Peierls): the columns in an order that
// keeps the fill small (COLAMD, found once from the pattern); column j of
// L and U from a sparse triangular solve with the columns of L before it,
// whose pattern is the set reached from the column's rows in the graph of
// L (a depth-first search) and its values are taken in topological order.
// The pivot of a column is its diagonal entry while that is at least a
// tenth of the largest candidate (a nodal matrix keeps its structure), else
// the largest (the zero diagonal of a source's branch row).
//
// Later values of the same pattern are factorized again with the patterns
// found before, as long as every column's rule picks the pivot it picked
// then: a sweep pays the search once, and each frequency costs only its
// arithmetic. Where the rule picks another pivot the call chooses afresh
// (and keeps the new patterns). Either way the factors are those a fresh
// choice gives, to the last bit: a result does not depend on the values
// factorized before it (nor on which thread's factorization ran it).
//
// One factorization belongs to one thread at a time (it keeps its work
// vectors).
#pragma once

#include <complex>
#include <span>
#include <vector>

namespace koru {

class SparseLu {
public:
    // The pattern of an n x n matrix, compressed by columns: the rows of
    // column j are rowIndex[columnStart[j] ... columnStart[j + 1] - 1]
    // (0-based, each at most once). Every value array given later follows
    // this layout.
    SparseLu(int n, std::vector<int> columnStart, std::vector<int> rowIndex);

    // Factorizes the matrix with these values. False when it is singular
    // (a column without a non-zero candidate) or a factor is not finite.
    bool factor(std::span<const std::complex<double>> values);

    // After a successful factor: x = A^-1 b in place, and x = A^-T b (the
    // transpose, not conjugated).
    void solve(std::span<std::complex<double>> b) const;
    void solveTransposed(std::span<std::complex<double>> b) const;
    // Both at once, b = A^-1 b and c = A^-T c (an adjoint pair), in one
    // pass over the factors: the same arithmetic as the two calls, to the
    // bit.
    void solvePair(std::span<std::complex<double>> b, std::span<std::complex<double>> c) const;

    int size() const { return n_; }

private:
    using Complex = std::complex<double>;

    bool factorChoosingPivots(std::span<const Complex> values);
    // False when a pivot is no longer acceptable (or not finite).
    bool factorAgain(std::span<const Complex> values);

    int n_ = 0;
    std::vector<int> columnStart_, rowIndex_;
    std::vector<int> order_;  // column j of the factors is column order_[j] of A
    bool havePivots_ = false;

    // Step k's pivot is row pivotRow_[k] of A; stepOf_[row] = k.
    std::vector<int> pivotRow_, stepOf_;
    // L (unit lower) by columns, rows as steps; U by columns without its
    // diagonal, rows as steps in the order the factorization takes them,
    // and the inverses of its diagonal.
    std::vector<int> lStart_, lIndex_, uStart_, uIndex_;
    std::vector<Complex> lValue_, uValue_, uInverse_;
    // The candidates for each column's pivot (steps, in the order the
    // choice weighed them: L's rows and the pivot), and where the diagonal
    // stood among them (-1: not a candidate).
    std::vector<int> candidateStart_, candidates_, diagonal_;
    // Each column's entries in the order the factorization takes them:
    // the index of the value and the step of its row.
    std::vector<int> scatterStart_, scatterValue_, scatterStep_;

    // Work: a dense column, marks and stacks of the search.
    mutable std::vector<Complex> work_, pairWork_;
    std::vector<int> mark_, stack_, childPosition_, reached_;
};

}  // namespace koru

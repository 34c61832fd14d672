// The adjoint solution of circuit/adjoint_double.h for many frequencies of
// one circuit: the same quantities (H, V, W), from a sparse LU factorization
// of Y(s) = G + s*C whose pattern and column ordering are found once, when
// the solver is made, and reused at every frequency.
//
// Method: circuit/sparse_lu.h on the entries that G or C holds (the
// diagonal always included, so the pattern does not depend on s), its
// pivots and fill found at the first frequency and reused while they stay
// sound; V solves Y V = excitation, W solves Y^T W = -outputSelector with
// the transpose of the same factors. A circuit matrix has a few entries per
// row, so a factorization costs far less than the dense n^3, which is what
// makes a sweep of every element over hundreds of frequencies cheap.
//
// One solver belongs to one thread at a time (it keeps its factors).
#pragma once

#include <complex>
#include <optional>
#include <vector>

#include "circuit/adjoint_double.h"
#include "circuit/mna_stamp.h"
#include "circuit/sparse_lu.h"

namespace koru {

class SparseAdjointSolver {
public:
    // The circuit and its output pair (matrix indices, 0 = reference node).
    SparseAdjointSolver(const MnaSystem& system, int plus, int minus);

    // As solveAdjointDouble: nullopt when Y(s) is singular or the solution
    // is not finite.
    std::optional<AdjointSolutionDouble> solve(std::complex<double> s);
    // W alone and H = -W^T excitation from it (H = c^T Y^-1 b = b^T Y^-T c),
    // `v` left empty: for an analysis that needs no V (noise), one solve
    // fewer. nullopt as solve.
    std::optional<AdjointSolutionDouble> solveAdjoint(std::complex<double> s);
    // H(s) alone (V, no adjoint), for many solves of one pattern: nullopt
    // as solve.
    std::optional<std::complex<double>> response(std::complex<double> s);

    // The values of G and C on the pattern are copied from the system when
    // the solver is made (a sweep then reads them in order, not scattered
    // over the n x n matrix); a caller that changes them (not the pattern)
    // calls this before the next solve. The excitation is read at each call.
    void readValues();

    // Y(s) from the system's values into the pattern, factorized; false
    // when singular. The factors then solve any right-hand side (an inverse
    // iteration's, say) until the next call.
    bool factorAt(std::complex<double> s);
    const SparseLu& factors() const { return lu_; }

private:

    const MnaSystem& system_;
    int plus_;
    int minus_;
    // The pattern's entries by columns: the offset of each in the system's
    // matrices, G and C there, and Y(s).
    std::vector<size_t> places_;
    std::vector<double> g_, c_;
    std::vector<std::complex<double>> values_, x_;
    SparseLu lu_;
};

}  // namespace koru

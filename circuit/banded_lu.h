// A complex band solver for the many small solves of one circuit pattern
// (the Monte Carlo run solves millions): the unknowns are renumbered once
// by reverse Cuthill-McKee so that the matrix is a narrow band (an RC
// ladder: a few entries either side of the diagonal), and each solve is
// Gaussian elimination with partial pivoting inside the band, the
// elimination applied to the right-hand side as it goes. A solve costs
// n kl (kl + ku) complex operations, kl and ku the band's widths below and
// above the diagonal; pivoting widens the upper part to kl + ku, which the
// storage holds from the start (as LAPACK's band LU does).
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace koru {

// The renumbering of a pattern and the band it gives.
struct BandOrdering {
    std::vector<int> order;     // order[new] = old unknown (0-based)
    std::vector<int> position;  // position[old] = new
    int lower = 0, upper = 0;   // kl, ku of the renumbered pattern
};

// The ordering of the n x n pattern whose non-zero entries (row, column),
// 0-based, are `entries`: reverse Cuthill-McKee of the symmetric pattern
// A + A^T, component by component from an unknown of least degree.
BandOrdering bandOrdering(int n, const std::vector<std::pair<int, int>>& entries);

// kLanes systems of the same band solved side by side (the circuit at
// several frequencies): their elimination chains are independent, so that
// the processor overlaps them, where one system alone waits on each step's
// division. Entry e of lane l is at index e * kLanes + l of the separate
// real and imaginary parts; the band is stored row-major, 2 kl + ku + 1
// entries a row. Each lane's result is that of solving it alone.
class BandedComplexSystem {
public:
    // Systems solved side by side: a fixed count, so that the compiler
    // turns the loops over the lanes into vector instructions.
    static constexpr int kLanes = 8;

    BandedComplexSystem(int n, int lower, int upper);

    int size() const { return n_; }
    // Zeroes the matrices and the right-hand sides.
    void clear();
    // The entry index of (row, column) of the renumbered matrix; the entry
    // must lie inside the band (column - row in [-kl, ku]).
    size_t at(int row, int column) const {
        return size_t(row) * size_t(width_) + size_t(column - row + lower_);
    }
    double* re() { return re_.data(); }
    double* im() { return im_.data(); }
    // Row i of lane l at index i * kLanes + l.
    double* rhsRe() { return br_.data(); }
    double* rhsIm() { return bi_.data(); }

    // Solves every lane in place: the right-hand side becomes the
    // solution. A lane whose pivot is exactly 0 (a singular matrix) is not
    // solved (solved(lane) false; its values mean nothing).
    void solve();
    bool solved(int lane) const { return singular_[size_t(lane)] == 0; }

private:
    int n_, lower_, upper_, width_;
    std::vector<double> re_, im_, br_, bi_;
    char singular_[kLanes] = {};
};

}  // namespace koru

// A complex sparse matrix of narrow band solved by band LU with partial
// pivoting, for the many solves of one circuit at many frequencies.
//
// The unknowns are put in Cuthill-McKee order (breadth first over the
// symmetric pattern from an entry of least degree), in which a ladder, a
// cascade of stages or a chain of sections with a few couplings back has a
// band of a few entries each side of the diagonal. The factorization is
// that of LAPACK's band LU (Gaussian elimination with row interchanges
// inside the band: the upper band grows by the lower one), in O(n kl (kl +
// ku)) operations with no pattern analysis at each frequency, where a
// general sparse LU spends most of its time on the symbolic work of a
// matrix this small. `narrow()` says whether the band pays: it does when
// kl + ku is at most kNarrowBand.
#pragma once

#include <complex>
#include <vector>

namespace koru {

// The Cuthill-McKee order of a symmetric pattern (each index's neighbours,
// itself not among them): breadth first from an index of least degree,
// each level by degree; every index once. A pattern that some symmetric
// permutation makes tridiagonal (a ladder) is tridiagonal in this order.
std::vector<int> cuthillMcKeeOrder(const std::vector<std::vector<int>>& neighbours);

class BandLu {
public:
    using Complex = std::complex<double>;
    static constexpr int kNarrowBand = 16;

    // The pattern: entries (rows[k], columns[k]) of an n x n matrix, in the
    // order in which factor() receives their values.
    BandLu(int n, const std::vector<int>& rows, const std::vector<int>& columns);

    bool narrow() const { return lower_ + upper_ <= kNarrowBand; }
    int lowerBandwidth() const { return lower_; }
    int upperBandwidth() const { return upper_; }

    // Factors the matrix of these entry values (entries at the same place
    // add up); false when a pivot is exactly 0 (singular).
    bool factor(const std::vector<Complex>& values);
    // Solves A x = b in place (after a successful factor()).
    void solve(std::vector<Complex>& b) const;

private:
    Complex& at(int row, int column) { return band_[static_cast<size_t>(column) * rowsPerColumn_ + static_cast<size_t>(kv_ + row - column)]; }
    const Complex& at(int row, int column) const { return band_[static_cast<size_t>(column) * rowsPerColumn_ + static_cast<size_t>(kv_ + row - column)]; }

    int n_ = 0;
    int lower_ = 0, upper_ = 0, kv_ = 0;
    size_t rowsPerColumn_ = 1;
    std::vector<int> order_;     // position k holds the unknown order_[k]
    std::vector<int> position_;  // the inverse of order_
    std::vector<int> entryRow_, entryColumn_;  // each entry's place in the order
    std::vector<Complex> band_;
    std::vector<int> pivot_;
    std::vector<Complex> inverseDiagonal_;  // 1 / U(j, j)
    std::vector<double> rowScale_;  // the exact row scaling of the factors
    mutable std::vector<Complex> work_;
};

}  // namespace koru

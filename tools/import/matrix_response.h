// The response of a circuit matrix solved directly: Y(s) x = excitation
// with Y(s) = G + s C in double precision (an MnaSystem), for the output
// V(plus) - V(minus) (indices of the unknowns, 0 = the reference node).
//
// Method: sparse LU with partial pivoting (the pattern of G and C analysed
// once, the values factorized at each s), followed by one step of iterative
// refinement whose residual b - Y x is formed in long double. The step is
// also the measure of how well the output is determined: `correction` is
// what it changed in the output. A tridiagonal ladder keeps an output of
// 1E-60 against an input of 1 to its last digits this way, where a
// comparison with the largest unknown would call it zero.
#pragma once

#include <complex>
#include <memory>

#include <vector>

#include "circuit/mna_stamp.h"

namespace koru {

class MatrixResponse {
public:
    MatrixResponse(const MnaSystem& system, int plus, int minus);
    ~MatrixResponse();
    MatrixResponse(const MatrixResponse&) = delete;
    MatrixResponse& operator=(const MatrixResponse&) = delete;

    struct Solution {
        std::complex<double> output;      // V(plus) - V(minus), refined
        std::complex<double> correction;  // the change the refinement made
        double largest = 0;               // the largest |unknown|
        double outputTerms = 0;           // |V(plus)| + |V(minus)|: the output
                                          // is their difference, so its rounding
                                          // is eps of this
        bool solved = false;              // false: Y(s) singular at s
    };
    Solution solve(std::complex<double> s);

    // g(s) = u^T Y(s)^-1 v and its derivative -u^T Y^-1 C Y^-1 v (u, v over
    // the unknowns 1 ... n, index 0 ... n - 1), from one factorization.
    struct Projection {
        std::complex<double> value, slope;
        bool solved = false;  // false: Y(s) singular at s
    };
    // How g must be accurate: `componentwise` (g may be tiny beside the
    // unknowns, as H near a zero or far above the band: the sparse LU, whose
    // order keeps such a value to its last digits) or `normwise` (g of
    // weights u and v that see every unknown, so no smaller than they are:
    // the band LU where the band is narrow, several times faster).
    enum class Accuracy { componentwise, normwise };
    Projection project(std::complex<double> s, const std::vector<double>& u, const std::vector<double>& v,
                       Accuracy accuracy = Accuracy::componentwise);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace koru

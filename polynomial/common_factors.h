// Common factors of N(s) and D(s): a zero and a pole in the same place.
//
// The determinant of the nodal matrix holds every natural mode of the
// circuit, also those the output never sees (a branch hanging from the
// source, a buffered stage off the signal path); N(s) then holds the same
// factor and H(s) = N/D has a pole and a zero in the same place. A typed
// loop may hold one too. The importer removes them from N and D; the loop
// study divides them out before it counts encirclements.
//
// The rule (findCommonRoots): the zeros on or above the axis are taken in
// order, and each is paired with the first pole not yet paired that lies
// within kCommonRootTolerance of the larger of their magnitudes. For a
// complex pair (imaginary part above `realTolerance` of the magnitude) the
// conjugate zero and the conjugate pole nearest to the mirror images go
// with it; a root closer to the axis than that stands for itself.
#pragma once

#include <algorithm>
#include <complex>
#include <cmath>
#include <utility>
#include <vector>

#include "common/network_function.h"

namespace koru {

// Far above the accuracy of simple roots (about 1e-12 relative) and of
// double roots (about 1e-8), far below any pole and zero a filter places
// on purpose.
inline constexpr double kCommonRootTolerance = 1e-6;

struct CommonRoots {
    // (zero, pole) indices, a zero on or above the axis each, in order.
    std::vector<std::pair<size_t, size_t>> pairs;
    // Every root that goes, the conjugates of the pairs included.
    std::vector<bool> zeroUsed;
    std::vector<bool> poleUsed;
};

template <typename S>
CommonRoots findCommonRoots(const std::vector<std::complex<S>>& zeros, const std::vector<std::complex<S>>& poles,
                            S realTolerance) {
    const S tolerance = S(kCommonRootTolerance);
    CommonRoots out{{}, std::vector<bool>(zeros.size(), false), std::vector<bool>(poles.size(), false)};
    for (size_t a = 0; a < zeros.size(); ++a) {
        const std::complex<S> z = zeros[a];
        if (z.imag() < 0) continue;
        for (size_t b = 0; b < poles.size(); ++b) {
            if (out.poleUsed[b]) continue;
            const std::complex<S> p = poles[b];
            if (std::abs(z - p) > tolerance * std::max(std::abs(z), std::abs(p))) continue;
            out.zeroUsed[a] = out.poleUsed[b] = true;
            out.pairs.emplace_back(a, b);
            if (std::fabs(z.imag()) > realTolerance * std::abs(z)) {
                for (size_t a2 = 0; a2 < zeros.size(); ++a2)
                    if (!out.zeroUsed[a2] && std::abs(zeros[a2] - std::conj(z)) <= tolerance * std::abs(z)) {
                        out.zeroUsed[a2] = true;
                        break;
                    }
                for (size_t b2 = 0; b2 < poles.size(); ++b2)
                    if (!out.poleUsed[b2] && std::abs(poles[b2] - std::conj(p)) <= tolerance * std::abs(p)) {
                        out.poleUsed[b2] = true;
                        break;
                    }
            }
            break;
        }
    }
    return out;
}

// Removes the common roots (findCommonRoots) from the lists and rebuilds
// both polynomials from the roots that are left and their leading
// coefficients (polynomialFromRoots); returns the number of poles removed.
int cancelCommonFactors(std::vector<double>& numerator, std::vector<Root>& zeros,
                        std::vector<double>& denominator, std::vector<Root>& poles);

}  // namespace koru

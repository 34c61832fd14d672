// Common factors of N(s) and D(s).
//
// The determinant of the nodal matrix holds every natural mode of the
// circuit, also those the output never sees (a branch hanging from the
// source, a buffered stage off the signal path); N(s) then holds the same
// factor and H(s) = N/D has a pole and a zero in the same place. They are
// cancelled: a pole and a zero closer than `tolerance` times their magnitude
// (or both exactly 0) are removed from both lists, a conjugate pair as one,
// and the two polynomials are rebuilt from the roots that are left and
// their leading coefficients.
#pragma once

#include <vector>

#include "common/network_function.h"

namespace koru {

// The tolerance of the importer: far above the accuracy of simple roots
// (about 1e-12 relative) and of double roots (about 1e-8), far below any
// pole and zero a filter places on purpose.
inline constexpr double kCommonRootTolerance = 1e-6;

// Cancels the common roots; returns the number of poles removed.
int cancelCommonFactors(std::vector<double>& numerator, std::vector<Root>& zeros,
                        std::vector<double>& denominator, std::vector<Root>& poles,
                        double tolerance = kCommonRootTolerance);

// leading * prod (s - r) over the roots, in ascending powers, formed in real
// arithmetic (a conjugate pair as s^2 - 2 Re(r) s + |r|^2). A complex root
// is paired with the root nearest to its conjugate; the list is expected to
// hold the pairs (the real polynomial's roots).
std::vector<double> polynomialFromRoots(const std::vector<Root>& roots, double leading);

}  // namespace koru

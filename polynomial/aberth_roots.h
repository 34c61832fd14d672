// All complex roots of a real polynomial by the Aberth-Ehrlich iteration
// (simultaneous Newton steps corrected by the other roots), polished by
// Newton steps on the polynomial itself. Simple roots come out to a few
// units of rounding; a root of multiplicity m to about the m-th root of
// rounding, as a cluster of m roots around it.
#pragma once

#include <complex>
#include <vector>

#include "polynomial/polynomial.h"

namespace koru::polynomial {

// Roots of p (ascending coefficients; trailing zeros are ignored). Roots at
// the origin come out as exact zeros. Instantiated for double and long
// double.
template <typename S>
std::vector<std::complex<S>> roots(const Poly<S>& p);

extern template std::vector<std::complex<double>> roots(const Poly<double>&);
extern template std::vector<std::complex<long double>> roots(const Poly<long double>&);

}  // namespace koru::polynomial

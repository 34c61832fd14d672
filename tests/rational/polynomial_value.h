// The value of a polynomial (ascending powers) by Horner's rule, for the
// checks of the typed functions.
#pragma once

#include <complex>
#include <vector>

namespace koru::test {

inline std::complex<double> polynomialValue(const std::vector<double>& c, std::complex<double> s) {
    std::complex<double> v = 0;
    for (size_t k = c.size(); k-- > 0;) v = v * s + c[k];
    return v;
}

}  // namespace koru::test

// Complex division written out by Smith's method: one real division and a
// ratio of the smaller part to the larger, so that neither |b|^2 nor the
// products overflow or underflow where the quotient itself does not, and
// the result is within a few units of rounding of the exact quotient. The
// root iterations divide millions of times; the library's out-of-line
// division (with its checks for infinities and scaling by powers of two)
// was most of their time. A zero divisor gives a quotient that is not
// finite, as the library's does.
#pragma once

#include <cmath>
#include <complex>

namespace koru::polynomial {

template <typename S>
inline std::complex<S> divide(std::complex<S> a, std::complex<S> b) {
    const S c = b.real(), d = b.imag();
    if (std::fabs(c) >= std::fabs(d)) {
        const S r = d / c, scale = S(1) / (c + d * r);
        return {(a.real() + a.imag() * r) * scale, (a.imag() - a.real() * r) * scale};
    }
    const S r = c / d, scale = S(1) / (c * r + d);
    return {(a.real() * r + a.imag()) * scale, (a.imag() * r - a.real()) * scale};
}

// 1 / b by the same method.
template <typename S>
inline std::complex<S> reciprocal(std::complex<S> b) {
    const S c = b.real(), d = b.imag();
    if (std::fabs(c) >= std::fabs(d)) {
        const S r = d / c, scale = S(1) / (c + d * r);
        return {scale, -r * scale};
    }
    const S r = c / d, scale = S(1) / (c * r + d);
    return {r * scale, -scale};
}

}  // namespace koru::polynomial

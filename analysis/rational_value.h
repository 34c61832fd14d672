// The value of a rational function H(s) = N(s)/D(s) (coefficients in
// ascending powers, as the network function holds them) and of its
// logarithmic derivative H'/H = N'/N - D'/D at one complex frequency.
//
// Method: Horner's rule for each polynomial and its derivative. Where
// |s| > 1 the polynomials are evaluated reversed, in u = 1/s:
//   P(s) = s^n R(u),  R(u) = sum c_k u^(n-k),  P'/P = u (n - u R'(u)/R(u)),
// and H = s^(n-m) R_N(u)/R_D(u), so that neither high powers of a large s
// nor the ratio overflow before the result itself does. Written once for
// the scalar type T (float or double).
#pragma once

#include <cmath>
#include <complex>
#include <vector>

namespace koru {

enum class RationalStatus {
    ok,          // H finite and non-zero: every value exists
    zero,        // N(s) = 0: H = 0, no logarithmic derivative
    pole,        // D(s) = 0: H infinite
    undefined,   // N(s) = D(s) = 0, no coefficients, or beyond the range of T
};

template <class T>
struct RationalValue {
    RationalStatus status = RationalStatus::undefined;
    std::complex<T> value;           // H(s), when status is ok or zero
    std::complex<T> logDerivative;   // H'(s)/H(s), when status is ok
};

namespace detail {

// Horner's rule in the variable x over the coefficients in the order given
// (first = highest power): the value and the derivative with respect to x.
template <class T, class Coefficients>
void hornerWithDerivative(const Coefficients& highFirst, std::complex<T> x,
                          std::complex<T>& value, std::complex<T>& derivative) {
    value = {};
    derivative = {};
    for (const auto c : highFirst) {
        derivative = derivative * x + value;
        value = value * x + std::complex<T>(static_cast<T>(c), 0);
    }
}

template <class T>
bool isFiniteComplex(std::complex<T> z) {
    return std::isfinite(z.real()) && std::isfinite(z.imag());
}

// Value P(s) (or R(u)) and P'/P of one polynomial; `reversed` evaluates
// R(u) = s^-n P(s) with u = 1/s. The degree is that of the list.
template <class T>
void polynomialParts(const std::vector<double>& ascending, std::complex<T> s, bool reversed,
                     std::complex<T>& value, std::complex<T>& logDerivative, bool& valueZero) {
    const int degree = static_cast<int>(ascending.size()) - 1;
    std::complex<T> derivative;
    if (!reversed) {
        std::vector<double> highFirst(ascending.rbegin(), ascending.rend());
        hornerWithDerivative<T>(highFirst, s, value, derivative);
        valueZero = value == std::complex<T>{};
        if (!valueZero) {
            logDerivative = derivative / value;
        }
    } else {
        const std::complex<T> u = std::complex<T>(1, 0) / s;
        hornerWithDerivative<T>(ascending, u, value, derivative);  // R(u), lowest power last
        valueZero = value == std::complex<T>{};
        if (!valueZero) {
            logDerivative = u * (static_cast<T>(degree) - u * derivative / value);
        }
    }
}

}  // namespace detail

template <class T>
RationalValue<T> rationalAt(const std::vector<double>& numerator,
                            const std::vector<double>& denominator, std::complex<T> s) {
    RationalValue<T> result;
    if (numerator.empty() || denominator.empty()) {
        return result;
    }
    const bool reversed = std::abs(s) > T(1);
    std::complex<T> n, nLog, d, dLog;
    bool nZero = false;
    bool dZero = false;
    detail::polynomialParts<T>(numerator, s, reversed, n, nLog, nZero);
    detail::polynomialParts<T>(denominator, s, reversed, d, dLog, dZero);
    if (!detail::isFiniteComplex(n) || !detail::isFiniteComplex(d)) {
        return result;
    }
    if (nZero && dZero) {
        return result;
    }
    if (dZero) {
        result.status = RationalStatus::pole;
        return result;
    }
    std::complex<T> h = n / d;
    if (reversed) {
        const int excess = static_cast<int>(numerator.size()) - static_cast<int>(denominator.size());
        h *= std::pow(s, excess);
    }
    if (!detail::isFiniteComplex(h)) {
        return result;
    }
    if (nZero || h == std::complex<T>{}) {
        result.status = RationalStatus::zero;
        result.value = {};
        return result;
    }
    result.value = h;
    result.logDerivative = nLog - dLog;
    result.status = detail::isFiniteComplex(result.logDerivative) ? RationalStatus::ok
                                                                   : RationalStatus::undefined;
    return result;
}

}  // namespace koru

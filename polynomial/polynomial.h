// Real polynomials in ascending powers, with the scalar type as a template
// parameter so that one algorithm serves in double and in long double.
//
// Besides the plain operations this keeps, for a computed polynomial, a
// second polynomial of the magnitudes that went into each coefficient (the
// sum of |terms|). A coefficient no larger than the rounding of that sum is
// rounding residue and is set to 0, and the sign of a value is trusted only
// where it exceeds the rounding bound of its terms.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace koru::polynomial {

template <typename S>
using Poly = std::vector<S>;

// A computed polynomial with the magnitudes of the terms of each coefficient.
template <typename S>
struct Bounded {
    Poly<S> value;
    Poly<S> magnitude;  // >= |value[k]|, the sum of |terms| of coefficient k
};

template <typename S>
constexpr S unitRoundoff() {
    return std::numeric_limits<S>::epsilon() / 2;
}

// Drops the highest coefficients that are exactly 0 (an empty result is the
// zero polynomial).
template <typename S>
void trim(Poly<S>& p) {
    while (!p.empty() && p.back() == 0) p.pop_back();
}

template <typename S>
void trim(Bounded<S>& p) {
    while (!p.value.empty() && p.value.back() == 0) {
        p.value.pop_back();
        p.magnitude.pop_back();
    }
}

template <typename S>
int degree(const Poly<S>& p) {
    return static_cast<int>(p.size()) - 1;
}

// Index of the lowest coefficient that is not 0 (0 for the zero polynomial).
template <typename S>
int lowestNonZero(const Poly<S>& p) {
    for (size_t k = 0; k < p.size(); ++k)
        if (p[k] != 0) return static_cast<int>(k);
    return 0;
}

// p / x^k for the lowest non-zero power k.
template <typename S>
Poly<S> withoutPowerOfX(const Poly<S>& p) {
    const int k = lowestNonZero(p);
    return Poly<S>(p.begin() + k, p.end());
}

template <typename S>
Bounded<S> withoutPowerOfX(const Bounded<S>& p) {
    const int k = lowestNonZero(p.value);
    return Bounded<S>{Poly<S>(p.value.begin() + k, p.value.end()),
                      Poly<S>(p.magnitude.begin() + k, p.magnitude.end())};
}

template <typename S, typename X>
X evaluate(const Poly<S>& p, X x) {
    X acc = 0;
    for (size_t k = p.size(); k-- > 0;) acc = acc * x + p[k];
    return acc;
}

template <typename S>
Poly<S> derivative(const Poly<S>& p) {
    Poly<S> d;
    for (size_t k = 1; k < p.size(); ++k) d.push_back(p[k] * static_cast<S>(k));
    return d;
}

template <typename S>
Poly<S> multiply(const Poly<S>& a, const Poly<S>& b) {
    if (a.empty() || b.empty()) return {};
    Poly<S> out(a.size() + b.size() - 1, S(0));
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) out[i + j] += a[i] * b[j];
    return out;
}

// The quotient of p by a monic factor (remainder dropped): deflation by a
// known root factor.
template <typename S>
Poly<S> quotient(const Poly<S>& p, const Poly<S>& monicFactor) {
    const int n = degree(p);
    const int f = degree(monicFactor);
    if (n < f) return {};
    Poly<S> rem = p;
    Poly<S> q(static_cast<size_t>(n - f + 1), S(0));
    for (int k = n - f; k >= 0; --k) {
        const S c = rem[static_cast<size_t>(k + f)];
        q[static_cast<size_t>(k)] = c;
        for (int j = 0; j <= f; ++j) rem[static_cast<size_t>(k + j)] -= c * monicFactor[static_cast<size_t>(j)];
    }
    return q;
}

// The quotient by a monic factor whose roots lie outside the unit circle
// (|factor(0)| > 1), taken on the reversed polynomials: dividing from the top
// by large roots amplifies rounding, dividing the reversed polynomial by
// their (small) reciprocals does not.
template <typename S>
Poly<S> stableQuotient(const Poly<S>& p, const Poly<S>& monicFactor) {
    const S low = monicFactor.empty() ? S(0) : monicFactor[0];
    if (!(std::fabs(low) > 1)) return quotient(p, monicFactor);
    Poly<S> reversedFactor(monicFactor.rbegin(), monicFactor.rend());
    for (S& c : reversedFactor) c /= low;
    const Poly<S> reversed(p.rbegin(), p.rend());
    Poly<S> q = quotient(reversed, reversedFactor);
    std::reverse(q.begin(), q.end());
    for (S& c : q) c /= low;
    return q;
}

// Sets to 0 every coefficient that is within the rounding of its terms.
template <typename S>
void dropResidue(Bounded<S>& p, S factor = 16) {
    for (size_t k = 0; k < p.value.size(); ++k)
        if (std::fabs(p.value[k]) <= factor * unitRoundoff<S>() * p.magnitude[k]) p.value[k] = 0;
    trim(p);
}

// The sign of p(x) when it exceeds the rounding bound of the evaluation and
// of the coefficients, else 0 (unknown).
template <typename S>
int reliableSign(const Bounded<S>& p, S x) {
    const S v = evaluate(p.value, x);
    const S bound = evaluate(p.magnitude, std::fabs(x)) * S(64) *
                    static_cast<S>(p.value.size() + 2) * unitRoundoff<S>();
    if (v > bound) return 1;
    if (v < -bound) return -1;
    return 0;
}

template <typename S>
int signOf(S v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

}  // namespace koru::polynomial

// Responses in closed form for the plot tests: a loop with margins, a
// Butterworth low pass, and a sweep grid.
#pragma once

#include <cmath>
#include <complex>
#include <vector>

namespace koru::test {

inline std::vector<double> logGrid(double lo, double hi, int n) {
    std::vector<double> w;
    for (int i = 0; i < n; ++i) w.push_back(lo * std::pow(hi / lo, double(i) / (n - 1)));
    return w;
}

// P(s) = 20 / ((s + 1)(s/5 + 1)(s/20 + 1)): one gain crossing and one
// phase crossing, both margins positive.
inline std::complex<double> loopP(double w) {
    const std::complex<double> s(0, w);
    return 20.0 / ((s + 1.0) * (s / 5.0 + 1.0) * (s / 20.0 + 1.0));
}

// The 4th-order Butterworth low pass with wo = 1.
inline std::complex<double> butterworth4(std::complex<double> s) {
    const double a = 2 * std::cos(M_PI / 8), b = 2 * std::cos(3 * M_PI / 8);
    return 1.0 / ((s * s + a * s + 1.0) * (s * s + b * s + 1.0));
}

inline double db(std::complex<double> h) { return 20 * std::log10(std::abs(h)); }
inline double degrees(std::complex<double> h) { return std::arg(h) * 180 / M_PI; }

// The root of f between a and b by bisection (f(a), f(b) of opposite sign).
template <class F>
double bisect(F f, double a, double b) {
    double fa = f(a);
    for (int i = 0; i < 200; ++i) {
        const double m = std::sqrt(a * b);
        const double fm = f(m);
        if ((fm < 0) == (fa < 0))
            a = m, fa = fm;
        else
            b = m;
    }
    return std::sqrt(a * b);
}

}  // namespace koru::test

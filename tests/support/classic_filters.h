// Polynomials from their roots, and classic filter functions for tests:
// Butterworth and Chebyshev low-pass functions from their poles, their
// high-pass counterparts, and copies in other units.
#pragma once

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace koru::test {

// Ascending coefficients of lead * prod (s - r).
inline std::vector<std::complex<double>> fromRoots(const std::vector<std::complex<double>>& roots,
                                                   std::complex<double> lead = 1.0) {
    std::vector<std::complex<double>> p{lead};
    for (std::complex<double> r : roots) {
        std::vector<std::complex<double>> q(p.size() + 1, 0.0);
        for (size_t k = 0; k < p.size(); ++k) {
            q[k + 1] += p[k];
            q[k] -= r * p[k];
        }
        p = q;
    }
    return p;
}

// The real parts: the coefficients when the roots come in conjugate pairs.
inline std::vector<double> realFromRoots(const std::vector<std::complex<double>>& roots, double lead = 1.0) {
    std::vector<double> c;
    for (std::complex<double> x : fromRoots(roots, lead)) c.push_back(x.real());
    return c;
}

enum class Design { butterworth, chebyshevHalfDb, chebyshevTwoDb };

struct Filter {
    std::vector<double> n, d;  // ascending
};

// Monic D from the left-half-plane poles; N the constant that makes the
// largest |H| exactly 1.
inline Filter lowPass(Design design, int order) {
    std::vector<std::complex<double>> poles;
    double ripple = 0;
    for (int k = 1; k <= order; ++k) {
        const double theta = std::numbers::pi * (2 * k - 1) / (2 * order);
        if (design == Design::butterworth) {
            poles.push_back(std::complex<double>(-std::sin(theta), std::cos(theta)));
        } else {
            const double db = design == Design::chebyshevHalfDb ? 0.5 : 2.0;
            ripple = std::sqrt(std::pow(10.0, db / 10) - 1);
            const double a = std::asinh(1 / ripple) / order;
            poles.push_back(std::complex<double>(-std::sinh(a) * std::sin(theta), std::cosh(a) * std::cos(theta)));
        }
    }
    Filter f;
    f.d = realFromRoots(poles);
    const double dc = f.d[0];
    f.n = {order % 2 == 0 && design != Design::butterworth ? dc / std::sqrt(1 + ripple * ripple) : dc};
    return f;
}

// H(1/s): coefficients reversed, N = k s^order.
inline Filter highPass(const Filter& lp) {
    Filter f;
    f.d.assign(lp.d.rbegin(), lp.d.rend());
    f.n.assign(lp.d.size(), 0.0);
    f.n.back() = lp.n[0];
    return f;
}

// s -> s / wo and N, D times a common factor.
inline Filter scaled(Filter f, double wo, double factor) {
    for (std::vector<double>* c : {&f.n, &f.d})
        for (size_t k = 0; k < c->size(); ++k) (*c)[k] *= factor / std::pow(wo, double(k));
    return f;
}

}  // namespace koru::test

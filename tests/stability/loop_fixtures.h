// Small helpers for the stability tests: network functions from coefficient
// lists, the loopcheck grid, and an independent polynomial root solver.
#pragma once

#include <cmath>
#include <complex>
#include <vector>

#include "common/network_function.h"
#include "stability/criterion.h"
#include "stability/margins.h"
#include "stability/nyquist_transform.h"
#include "stability/response.h"

namespace koru::test {

// Ascending coefficients: {c0, c1, ...}.
using Poly = std::vector<double>;

inline Poly multiply(const Poly& a, const Poly& b) {
    Poly out(a.size() + b.size() - 1, 0.0);
    for (size_t i = 0; i < a.size(); ++i) {
        for (size_t j = 0; j < b.size(); ++j) {
            out[i + j] += a[i] * b[j];
        }
    }
    return out;
}

inline Poly power(const Poly& a, int k) {
    Poly out{1.0};
    for (int i = 0; i < k; ++i) {
        out = multiply(out, a);
    }
    return out;
}

// All roots of a polynomial (ascending coefficients, leading one non-zero)
// by the Durand-Kerner iteration, polished by Newton steps. Used only to
// check verdicts, independent of the code under test.
inline std::vector<std::complex<double>> polynomialRoots(Poly c) {
    while (c.size() > 1 && c.back() == 0) {
        c.pop_back();
    }
    const size_t n = c.size() - 1;
    std::vector<std::complex<double>> z(n);
    if (n == 0) {
        return z;
    }
    const double lead = c.back();
    auto eval = [&](std::complex<double> s) {
        std::complex<double> acc = c.back() / lead;
        for (size_t k = n; k-- > 0;) {
            acc = acc * s + c[k] / lead;
        }
        return acc;
    };
    double radius = 0;
    for (size_t k = 0; k < n; ++k) {
        radius = std::max(radius, std::abs(c[k] / lead));
    }
    radius = 1 + radius;
    const std::complex<double> seed(0.4, 0.9);
    for (size_t k = 0; k < n; ++k) {
        z[k] = std::pow(seed, static_cast<double>(k)) * (radius / 2);
    }
    for (int iter = 0; iter < 2000; ++iter) {
        double change = 0;
        for (size_t k = 0; k < n; ++k) {
            std::complex<double> den = 1;
            for (size_t j = 0; j < n; ++j) {
                if (j != k) {
                    den *= z[k] - z[j];
                }
            }
            if (std::abs(den) == 0) {
                den = 1e-12;
            }
            const std::complex<double> step = eval(z[k]) / den;
            z[k] -= step;
            change = std::max(change, std::abs(step));
        }
        if (change < 1e-14) {
            break;
        }
    }
    return z;
}

inline NetworkFunction makeFunction(const Poly& numerator, const Poly& denominator) {
    NetworkFunction fn;
    fn.numerator = numerator;
    fn.denominator = denominator;
    fn.params[BlockEntry::NumeratorDegree] = static_cast<float>(numerator.size() - 1);
    fn.params[BlockEntry::DenominatorDegree] = static_cast<float>(denominator.size() - 1);
    for (const auto& p : polynomialRoots(denominator)) {
        fn.poles.push_back(Root{p.real(), p.imag()});
    }
    for (const auto& z : polynomialRoots(numerator)) {
        fn.zeros.push_back(Root{z.real(), z.imag()});
    }
    return fn;
}

// The loopcheck logarithmic grid: point 1 = lower, point i = point i - 1
// times the ratio, in single precision.
inline std::vector<float> logGrid(float lower, float upper, int n) {
    const float ratio = static_cast<float>(
        std::pow(static_cast<double>(upper / lower), static_cast<double>(1.0f / float(n - 1))));
    std::vector<float> grid(static_cast<size_t>(n));
    grid[0] = lower;
    for (int i = 1; i < n; ++i) {
        grid[static_cast<size_t>(i)] = grid[static_cast<size_t>(i - 1)] * ratio;
    }
    return grid;
}

// The loopcheck linear grid: the step in single precision, accumulated.
inline std::vector<float> linearGrid(float lower, float upper, int n) {
    const float step = (upper - lower) / static_cast<float>(n - 1);
    std::vector<float> grid(static_cast<size_t>(n));
    grid[0] = lower;
    for (int i = 1; i < n; ++i) {
        grid[static_cast<size_t>(i)] = grid[static_cast<size_t>(i - 1)] + step;
    }
    return grid;
}

// Ten lightly damped zero pairs interlaced with ten pole pairs, scaled so
// that |P| swings around 1: about twenty crossings of the unit circle
// between w = 0.05 and w = 30.
struct Ladder {
    Poly num, den;
};

inline Ladder resonanceLadder() {
    Ladder l{{std::pow(10.0, 1.4)}, {1}};
    for (int k = 0; k < 10; ++k) {
        const double a = std::pow(10.0, -1.3 + 0.28 * k);
        const double b = a * std::pow(10.0, 0.14);
        l.num = multiply(l.num, {a * a, 0.02 * a, 1});
        l.den = multiply(l.den, {b * b, 0.02 * b, 1});
    }
    return l;
}

// A function swept as the plot does it: grid, table, end rows.
struct Sweep {
    NetworkFunction fn;
    std::vector<float> grid;
    ResponseTable table;
    SweepBounds bounds;

    Sweep(const Poly& num, const Poly& den, float lower, float upper, int points, bool linear = false)
        : fn(makeFunction(num, den)),
          grid(linear ? linearGrid(lower, upper, points) : logGrid(lower, upper, points)),
          bounds{lower, upper} {
        fillResponseTable(table, fn, grid);
        computeEndRows(table, fn);
    }
    Sweep(NetworkFunction f, std::vector<float> g, SweepBounds b)
        : fn(std::move(f)), grid(std::move(g)), bounds(b) {
        fillResponseTable(table, fn, grid);
        computeEndRows(table, fn);
    }
    Margins margins() const { return findMargins(fn, grid, table, bounds); }
    CriterionTable criterion() const { return nyquistCriterion(fn, grid, table, bounds); }
};

}  // namespace koru::test

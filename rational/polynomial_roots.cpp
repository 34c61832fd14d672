/*
 * Finds the roots of a real polynomial by taking off those at zero, solving the rest in a scaled
 * variable t and multiplying by r to return to s. Refinement also works in t, on the same
 * coefficients q that fill the matrix. Eigenvalues below the real axis are skipped and each one
 * above it yields two roots, so the count still matches the degree.
 */
#include "rational/polynomial_roots.h"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <complex>

#include "rational/matrix_balance.h"

namespace koru {
namespace {

using Complex = std::complex<double>;

// Value and derivative of sum c[k] s^k (Horner).
std::pair<Complex, Complex> valueAndSlope(const std::vector<double>& c, Complex s) {
    Complex v = 0, d = 0;
    for (size_t k = c.size(); k-- > 0;) {
        // d must be updated first, as it needs v from before this step. For {2, 3, 1} at s = 1 the
        // loop ends with v = 6 and d = 5.
        d = d * s + v;
        v = v * s + c[k];
    }
    return {v, d};
}

// Newton steps while the residual shrinks (at most a few).
Complex polish(const std::vector<double>& c, Complex z, bool real) {
    double residual = std::abs(valueAndSlope(c, z).first);
    for (int step = 0; step < 4 && residual > 0; ++step) {
        const auto [v, d] = valueAndSlope(c, z);
        if (d == Complex(0)) break;
        Complex next = z - v / d;
        if (real) next = {next.real(), 0.0};
        const double r = std::abs(valueAndSlope(c, next).first);
        // Written as a negation so that a NaN residual also ends the loop; z keeps the last point
        // that was an improvement.
        if (!(r < residual)) break;
        z = next;
        residual = r;
    }
    return z;
}

}  // namespace

void sortByMagnitude(std::vector<Root>& roots) {
    std::sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) {
        const double ma = std::hypot(a.re, a.im), mb = std::hypot(b.re, b.im);
        if (ma != mb) return ma < mb;
        if (a.re != b.re) return a.re < b.re;
        // Conjugates tie on magnitude and real part, so the one with the negative imaginary part
        // comes first.
        return a.im < b.im;
    });
}

std::vector<Root> polynomialRoots(const std::vector<double>& c) {
    std::vector<Root> roots;
    size_t lo = 0;
    while (lo + 1 < c.size() && c[lo] == 0.0) {
        roots.push_back({0.0, 0.0});
        ++lo;
    }
    const int degree = static_cast<int>(c.size() - 1 - lo);
    if (degree > 0) {
        // For {0, 2, 3, 1} one root at 0 is already taken off, r = sqrt(2/1) = 1.414 and q = {1,
        // 2.121, 1}. Its roots -0.707 and -1.414 times r give -1 and -2.
        const double r = std::pow(std::fabs(c[lo]) / std::fabs(c.back()), 1.0 / degree);
        // q(t) = p(r t) / (c_hi r^d), monic, in the powers lo ... hi.
        std::vector<double> q(static_cast<size_t>(degree) + 1);
        for (int k = 0; k <= degree; ++k)
            q[static_cast<size_t>(k)] = c[lo + static_cast<size_t>(k)] * std::pow(r, k - degree) / c.back();
        q.back() = 1.0;
        Eigen::MatrixXd companion = Eigen::MatrixXd::Zero(degree, degree);
        for (int i = 1; i < degree; ++i) companion(i, i - 1) = 1.0;
        for (int i = 0; i < degree; ++i) companion(i, degree - 1) = -q[static_cast<size_t>(i)];
        balanceMatrix(companion);
        Eigen::EigenSolver<Eigen::MatrixXd> solver(companion, false);
        const auto values = solver.eigenvalues();
        for (int i = 0; i < degree; ++i) {
            const Complex z = values(i);
            if (z.imag() < 0) continue;  // its partner above the axis stands for both
            if (z.imag() > 0 && z.imag() <= kRealPairTolerance * std::abs(z)) {
                roots.push_back({z.real() * r, 0.0});
                roots.push_back({z.real() * r, 0.0});
                continue;
            }
            const bool real = z.imag() == 0.0;
            const Complex p = polish(q, z, real) * r;
            roots.push_back({p.real(), real ? 0.0 : p.imag()});
            if (!real) roots.push_back({p.real(), -p.imag()});
        }
    }
    sortByMagnitude(roots);
    return roots;
}

}  // namespace koru

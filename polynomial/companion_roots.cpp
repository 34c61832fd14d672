/*
 * Turns real coefficients into complex roots through the eigenvalues of a balanced companion
 * matrix, with two entry points that share companionEigenvalues. companionRoots strips zero
 * coefficients at both ends, solves the rest and lets polishRoot improve the isolated eigenvalues.
 * polynomialRoots scales the variable first, refines on the scaled polynomial with
 * refineKeepingAxis, multiplies the scale back in and sorts.
 */
#include "polynomial/companion_roots.h"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <limits>

#include "polynomial/matrix_balance.h"
#include "polynomial/polynomial.h"

namespace koru {

namespace {

using Complex = std::complex<double>;

// Eigenvalues closer than this fraction of their magnitude form a cluster.
constexpr double clusterReach = 0.05;

struct Eigenvalues {
    Eigen::VectorXcd values;
    bool found = false;  // the matrix was finite and the search converged
};

// The eigenvalues of the balanced companion matrix of sum p[k] x^k
// (degree n >= 1, p[n] != 0): the monic x^n + sum (p[k]/p[n]) x^k.
Eigenvalues companionEigenvalues(const std::vector<double>& p) {
    const Eigen::Index n = static_cast<Eigen::Index>(p.size()) - 1;
    Eigen::MatrixXd a = Eigen::MatrixXd::Zero(n, n);
    // For 6 - 5x + x^2 the last column is (-6, 5) with a 1 below the diagonal: trace 5 and
    // determinant 6, so the eigenvalues are 2 and 3.
    for (Eigen::Index k = 0; k < n; ++k) a(k, n - 1) = -p[static_cast<size_t>(k)] / p[static_cast<size_t>(n)];
    for (Eigen::Index k = 1; k < n; ++k) a(k, k - 1) = 1;
    Eigenvalues out;
    // Dividing by a tiny p[n] can overflow. The result then goes back with found still false and
    // no values, before balancing or the solver sees an infinity.
    if (!a.allFinite()) return out;
    balanceMatrix(a);
    Eigen::EigenSolver<Eigen::MatrixXd> solver(a, false);
    out.values = solver.eigenvalues();
    out.found = solver.info() == Eigen::Success;
    return out;
}

// Value and derivative of sum c[k] s^k (Horner).
std::pair<Complex, Complex> valueAndSlope(const std::vector<double>& c, Complex s) {
    Complex v = 0, d = 0;
    for (size_t k = c.size(); k-- > 0;) {
        // The slope comes first because it needs v from before this coefficient is added.
        d = d * s + v;
        v = v * s + c[k];
    }
    return {v, d};
}

// The importer's refinement: Newton steps while the residual shrinks (at
// most 4); `real` keeps a real root on the axis.
Complex refineKeepingAxis(const std::vector<double>& c, Complex z, bool real) {
    double residual = std::abs(valueAndSlope(c, z).first);
    for (int step = 0; step < 4 && residual > 0; ++step) {
        const auto [v, d] = valueAndSlope(c, z);
        if (d == Complex(0)) break;
        Complex next = z - v / d;
        if (real) next = {next.real(), 0.0};
        const double r = std::abs(valueAndSlope(c, next).first);
        // Written as a negation so that a NaN residual also stops the loop, with z still at the
        // last accepted point.
        if (!(r < residual)) break;
        z = next;
        residual = r;
    }
    return z;
}

}  // namespace

std::complex<double> polishRoot(const std::vector<double>& c, std::complex<double> x) {
    const double eps = std::numeric_limits<double>::epsilon();
    const std::vector<double> dc = polynomial::derivative(c);
    std::complex<double> p = polynomial::evaluate(c, x);
    for (int step = 0; step < 60 && p != 0.0; ++step) {
        const std::complex<double> dp = polynomial::evaluate(dc, x);
        if (dp == 0.0) break;
        const std::complex<double> dx = -p / dp;
        const std::complex<double> next = x + dx;
        const std::complex<double> pNext = polynomial::evaluate(c, next);
        // A step that does not lower |p|, or gives NaN, is discarded and x stays at its best
        // value.
        if (!(std::abs(pNext) < std::abs(p))) break;
        x = next;
        p = pNext;
        if (std::abs(dx) <= 2 * eps * std::abs(x)) break;
    }
    return x;
}

std::optional<std::vector<std::complex<double>>> companionRoots(const std::vector<double>& c) {
    for (double v : c)
        if (!std::isfinite(v)) return std::nullopt;
    size_t high = c.size();
    while (high > 0 && c[high - 1] == 0) --high;
    if (high <= 1) return std::vector<std::complex<double>>{};
    size_t low = 0;
    while (c[low] == 0) ++low;

    // One exact zero root for each low coefficient that is 0. {0, 0, 6, -5, 1, 0} gives high = 5
    // and low = 2, so two roots at the origin and rest = {6, -5, 1}.
    std::vector<std::complex<double>> roots(low, 0.0);
    const std::vector<double> rest(c.begin() + static_cast<long>(low), c.begin() + static_cast<long>(high));
    const Eigen::Index n = static_cast<Eigen::Index>(rest.size()) - 1;
    if (n == 1) {
        roots.emplace_back(-rest[0] / rest[1]);
        return roots;
    }
    // n is 0 for a single power such as 3x^2, where the roots at the origin are already the whole
    // answer.
    if (n >= 1) {
        const Eigenvalues eigen = companionEigenvalues(rest);
        if (!eigen.found) return std::nullopt;
        const Eigen::VectorXcd& values = eigen.values;
        for (Eigen::Index k = 0; k < n; ++k) {
            std::complex<double> z = values(k);
            // Members of a cluster keep their eigenvalues: moved one by one
            // they would lose the accuracy of the cluster as a whole.
            bool clustered = false;
            // Distances are taken between the raw eigenvalues, so polishing one root cannot change
            // how a later one is judged. Eigenvalues 1.00 and 1.03 are 0.03 apart, within 0.05 of
            // either magnitude, and both stay unpolished.
            for (Eigen::Index j = 0; j < n; ++j)
                if (j != k && std::abs(values(j) - z) <= clusterReach * std::abs(z)) clustered = true;
            if (!clustered) z = polishRoot(rest, z);
            if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) return std::nullopt;
            roots.push_back(z);
        }
    }
    return roots;
}

void sortByMagnitude(std::vector<Root>& roots) {
    std::sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) {
        const double ma = std::hypot(a.re, a.im), mb = std::hypot(b.re, b.im);
        // Conjugates tie on magnitude and real part, so the last comparison puts the one below the
        // axis first and keeps the order definite.
        if (ma != mb) return ma < mb;
        if (a.re != b.re) return a.re < b.re;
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
        // For 4 + s^2 this gives r = 2 and q = {1, 0, 1}; the roots of q are +-j, and multiplying
        // by r returns +-2j.
        const double r = std::pow(std::fabs(c[lo]) / std::fabs(c.back()), 1.0 / degree);
        // q(t) = p(r t) / (c_hi r^d), monic, in the powers lo ... hi.
        std::vector<double> q(static_cast<size_t>(degree) + 1);
        for (int k = 0; k <= degree; ++k)
            q[static_cast<size_t>(k)] = c[lo + static_cast<size_t>(k)] * std::pow(r, k - degree) / c.back();
        q.back() = 1.0;
        const Eigen::VectorXcd values = companionEigenvalues(q).values;
        for (Eigen::Index i = 0; i < values.size(); ++i) {
            const Complex z = values(i);
            if (z.imag() < 0) continue;  // its partner above the axis stands for both
            // A pair at -1 +- 5e-7j falls under the 1e-6 limit and becomes two roots at -r,
            // without refinement. Both are pushed here because the partner below the axis was
            // skipped, which keeps the root count equal to the degree.
            if (z.imag() > 0 && z.imag() <= kRealPairTolerance * std::abs(z)) {
                roots.push_back({z.real() * r, 0.0});
                roots.push_back({z.real() * r, 0.0});
                continue;
            }
            const bool real = z.imag() == 0.0;
            // Refinement runs in the scaled variable t, so the factor r is applied only
            // afterwards.
            const Complex p = refineKeepingAxis(q, z, real) * r;
            roots.push_back({p.real(), real ? 0.0 : p.imag()});
            if (!real) roots.push_back({p.real(), -p.imag()});
        }
    }
    sortByMagnitude(roots);
    return roots;
}

}  // namespace koru

#include "analysis/companion_roots.h"

#include <Eigen/Eigenvalues>
#include <cmath>
#include <limits>

#include "analysis/polynomial.h"

namespace koru {

namespace {

// Eigenvalues closer than this fraction of their magnitude form a cluster.
constexpr double clusterReach = 0.05;

// Balances A in place by similarity with a diagonal of powers of two
// (Parlett and Reinsch): each row and column pair is scaled until their
// norms outside the diagonal are within a factor two.
void balance(Eigen::MatrixXd& a) {
    const Eigen::Index n = a.rows();
    bool done = false;
    for (int sweep = 0; !done && sweep < 100; ++sweep) {
        done = true;
        for (Eigen::Index i = 0; i < n; ++i) {
            double c = 0, r = 0;
            for (Eigen::Index j = 0; j < n; ++j) {
                if (j == i) continue;
                c += std::fabs(a(j, i));
                r += std::fabs(a(i, j));
            }
            if (c == 0 || r == 0) continue;
            const double total = c + r;
            double f = 1;
            while (c < r / 2) {
                f *= 2;
                c *= 4;
            }
            while (c >= r * 2) {
                f /= 2;
                c /= 4;
            }
            if ((c + r) / f < 0.95 * total) {
                done = false;
                a.row(i) /= f;
                a.col(i) *= f;
            }
        }
    }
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

    std::vector<std::complex<double>> roots(low, 0.0);
    const std::vector<double> rest(c.begin() + static_cast<long>(low), c.begin() + static_cast<long>(high));
    const Eigen::Index n = static_cast<Eigen::Index>(rest.size()) - 1;
    if (n == 1) {
        roots.emplace_back(-rest[0] / rest[1]);
        return roots;
    }
    if (n >= 1) {
        // Companion matrix of the monic x^n + sum (rest[k]/rest[n]) x^k:
        // the negated coefficients in the last column, ones below the
        // diagonal.
        Eigen::MatrixXd a = Eigen::MatrixXd::Zero(n, n);
        for (Eigen::Index k = 0; k < n; ++k) a(k, n - 1) = -rest[static_cast<size_t>(k)] / rest[static_cast<size_t>(n)];
        for (Eigen::Index k = 1; k < n; ++k) a(k, k - 1) = 1;
        if (!a.allFinite()) return std::nullopt;
        balance(a);
        Eigen::EigenSolver<Eigen::MatrixXd> solver(a, false);
        if (solver.info() != Eigen::Success) return std::nullopt;
        const Eigen::VectorXcd& values = solver.eigenvalues();
        for (Eigen::Index k = 0; k < n; ++k) {
            std::complex<double> z = values(k);
            // Members of a cluster keep their eigenvalues: moved one by one
            // they would lose the accuracy of the cluster as a whole.
            bool clustered = false;
            for (Eigen::Index j = 0; j < n; ++j)
                if (j != k && std::abs(values(j) - z) <= clusterReach * std::abs(z)) clustered = true;
            if (!clustered) z = polishRoot(rest, z);
            if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) return std::nullopt;
            roots.push_back(z);
        }
    }
    return roots;
}

}  // namespace koru

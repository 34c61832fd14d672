#include "circuit/adjoint_sparse.h"

#include <cmath>
#include <vector>

namespace koru {

namespace {

bool finite(std::complex<double> z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

}  // namespace

SparseAdjointSolver::SparseAdjointSolver(const MnaSystem& system, int plus, int minus)
    : system_(system), plus_(plus), minus_(minus) {
    const int n = system.size;
    std::vector<Eigen::Triplet<std::complex<double>>> entries;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            if (i == j || system.gAt(i, j) != 0 || system.cAt(i, j) != 0) {
                entries.emplace_back(i - 1, j - 1, 1.0);
            }
        }
    }
    y_.resize(n, n);
    y_.setFromTriplets(entries.begin(), entries.end());
    y_.makeCompressed();
}

bool SparseAdjointSolver::factorAt(std::complex<double> s) {
    const int n = system_.size;
    if (plus_ < 0 || plus_ > n || minus_ < 0 || minus_ > n || n == 0) {
        return false;
    }
    for (int column = 0; column < n; ++column) {
        for (Eigen::SparseMatrix<std::complex<double>>::InnerIterator it(y_, column); it; ++it) {
            const int i = static_cast<int>(it.row()) + 1;
            const int j = column + 1;
            it.valueRef() = system_.gAt(i, j) + s * system_.cAt(i, j);
        }
    }
    if (!patternReady_) {
        lu_.analyzePattern(y_);
        patternReady_ = true;
    }
    lu_.factorize(y_);
    return lu_.info() == Eigen::Success;
}

std::optional<std::complex<double>> SparseAdjointSolver::response(std::complex<double> s) {
    if (!factorAt(s)) {
        return std::nullopt;
    }
    const int n = system_.size;
    b_.resize(n);
    for (int i = 1; i <= n; ++i) {
        b_(i - 1) = system_.excitation[static_cast<size_t>(i)];
    }
    x_ = lu_.solve(b_);
    auto node = [&](int index) { return index > 0 ? x_(index - 1) : std::complex<double>(0.0); };
    const std::complex<double> h = node(plus_) - node(minus_);
    if (!finite(h)) {
        return std::nullopt;
    }
    return h;
}

std::optional<AdjointSolutionDouble> SparseAdjointSolver::solve(std::complex<double> s) {
    if (!factorAt(s)) {
        return std::nullopt;
    }
    const int n = system_.size;
    Eigen::VectorXcd b(n), c = Eigen::VectorXcd::Zero(n);
    for (int i = 1; i <= n; ++i) {
        b(i - 1) = system_.excitation[static_cast<size_t>(i)];
    }
    if (plus_ > 0) c(plus_ - 1) -= 1.0;
    if (minus_ > 0) c(minus_ - 1) += 1.0;
    const Eigen::VectorXcd v = lu_.solve(b);
    const Eigen::VectorXcd w = lu_.transpose().solve(c);
    AdjointSolutionDouble out;
    out.s = s;
    out.v.assign(static_cast<size_t>(n) + 1, 0.0);
    out.w.assign(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        out.v[static_cast<size_t>(i)] = v(i - 1);
        out.w[static_cast<size_t>(i)] = w(i - 1);
        if (!finite(v(i - 1)) || !finite(w(i - 1))) {
            return std::nullopt;
        }
    }
    out.response = out.v[static_cast<size_t>(plus_)] - out.v[static_cast<size_t>(minus_)];
    return out;
}

}  // namespace koru

/*
 * Reduces a circuit's G and C to one list of entries in column order and solves G + s*C from that
 * list at each s. The constructor fixes the list and copies the values. Each of the three solving
 * methods calls factorAt first, which overwrites the previous values and factors, and then
 * substitutes with its own right-hand sides. The system is held by reference and its excitation
 * and size are read at each call, so it must outlive the solver.
 */
#include "circuit/adjoint_sparse.h"

#include <cmath>
#include <vector>

namespace koru {

namespace {

bool finite(std::complex<double> z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

// The factorization of the pattern of G and C (and the diagonal), by
// columns; `places` receives each entry's offset in the system's matrices.
SparseLu patternOf(const MnaSystem& system, std::vector<size_t>& places) {
    const int n = system.size;
    const size_t side = static_cast<size_t>(n) + 1;
    // The single cursor `next` below works only if these entries come sorted by column, and by row
    // within a column; an entry out of order would stop the cursor for good.
    const std::vector<MnaEntry> entries = nonZeroEntries(system);
    std::vector<int> start{0}, index;
    size_t next = 0;
    const auto take = [&](int row, int column) {
        index.push_back(row - 1);
        // The system counts rows and columns from 1 in a square of side n + 1, the factorization
        // from 0. With n = 3, entry (2, 3) has offset 2 * 4 + 3 = 11 and row index 1.
        places.push_back(static_cast<size_t>(row) * side + static_cast<size_t>(column));
    };
    for (int j = 1; j <= n; ++j) {
        bool diagonal = false;
        for (; next < entries.size() && entries[next].column == j; ++next) {
            const int i = entries[next].row;
            // The first entry on or below the diagonal settles it: if it lies below, the diagonal
            // goes in ahead of it, keeping the rows ascending. Column 2 with rows 1 and 3 becomes
            // 1, 2, 3.
            if (!diagonal && i >= j) {
                if (i > j) take(j, j);
                diagonal = true;
            }
            take(i, j);
        }
        // Reached when the column is empty or lies wholly above the diagonal.
        if (!diagonal) take(j, j);
        start.push_back(static_cast<int>(index.size()));
    }
    return SparseLu(n, std::move(start), std::move(index));
}

}  // namespace

// The initializer of lu_ fills places_, so places_ must stay declared before lu_ in the class.
SparseAdjointSolver::SparseAdjointSolver(const MnaSystem& system, int plus, int minus)
    : system_(system), plus_(plus), minus_(minus), lu_(patternOf(system, places_)) {
    values_.resize(places_.size());
    x_.resize(static_cast<size_t>(system.size));
    readValues();
}

void SparseAdjointSolver::readValues() {
    g_.resize(places_.size());
    c_.resize(places_.size());
    for (size_t e = 0; e < places_.size(); ++e) {
        g_[e] = system_.g[places_[e]];
        c_[e] = system_.c[places_[e]];
    }
}

bool SparseAdjointSolver::factorAt(std::complex<double> s) {
    const int n = system_.size;
    if (plus_ < 0 || plus_ > n || minus_ < 0 || minus_ > n || n == 0) {
        return false;
    }
    for (size_t e = 0; e < values_.size(); ++e) {
        values_[e] = g_[e] + s * c_[e];
    }
    return lu_.factor(values_);
}

std::optional<std::complex<double>> SparseAdjointSolver::response(std::complex<double> s) {
    if (!factorAt(s)) {
        return std::nullopt;
    }
    const int n = system_.size;
    for (int i = 1; i <= n; ++i) {
        x_[size_t(i - 1)] = system_.excitation[static_cast<size_t>(i)];
    }
    lu_.solve(x_);
    auto node = [&](int index) { return index > 0 ? x_[size_t(index - 1)] : std::complex<double>(0.0); };
    const std::complex<double> h = node(plus_) - node(minus_);
    // A factorization that succeeds can still give an overflowing solution, hence this second
    // test.
    if (!finite(h)) {
        return std::nullopt;
    }
    return h;
}

std::optional<AdjointSolutionDouble> SparseAdjointSolver::solveAdjoint(std::complex<double> s) {
    if (!factorAt(s)) {
        return std::nullopt;
    }
    const size_t n = static_cast<size_t>(system_.size);
    AdjointSolutionDouble out;
    out.s = s;
    // Solved in place, shifted by one: index 0 (the reference node) stays 0.
    out.w.assign(n + 1, 0.0);
    // Subtracting and adding, not assigning, lets equal output nodes cancel to a zero right-hand
    // side.
    if (plus_ > 0) out.w[size_t(plus_)] -= 1.0;
    if (minus_ > 0) out.w[size_t(minus_)] += 1.0;
    lu_.solveTransposed(std::span(out.w).subspan(1));
    std::complex<double> h = 0.0;
    for (size_t i = 1; i <= n; ++i) {
        if (!finite(out.w[i])) {
            return std::nullopt;
        }
        // With one unknown, Y = 2, excitation 6 and output node 1, W is -0.5 and h becomes 3, the
        // same as V.
        h -= out.w[i] * system_.excitation[i];
    }
    if (!finite(h)) {
        return std::nullopt;
    }
    out.response = h;
    return out;
}

std::optional<AdjointSolutionDouble> SparseAdjointSolver::solve(std::complex<double> s) {
    if (!factorAt(s)) {
        return std::nullopt;
    }
    const size_t n = static_cast<size_t>(system_.size);
    AdjointSolutionDouble out;
    out.s = s;
    // Solved in place, shifted by one: index 0 (the reference node) stays 0.
    out.v.assign(system_.excitation.begin(), system_.excitation.begin() + static_cast<std::ptrdiff_t>(n + 1));
    // An output node of 0 reads this element in the response below, so it must be zero whatever
    // the excitation holds there.
    out.v[0] = 0.0;
    out.w.assign(n + 1, 0.0);
    if (plus_ > 0) out.w[size_t(plus_)] -= 1.0;
    if (minus_ > 0) out.w[size_t(minus_)] += 1.0;
    lu_.solvePair(std::span(out.v).subspan(1), std::span(out.w).subspan(1));
    for (size_t i = 1; i <= n; ++i) {
        if (!finite(out.v[i]) || !finite(out.w[i])) {
            return std::nullopt;
        }
    }
    out.response = out.v[static_cast<size_t>(plus_)] - out.v[static_cast<size_t>(minus_)];
    return out;
}

}  // namespace koru

#include "circuit/band_lu.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

namespace koru {

std::vector<int> cuthillMcKeeOrder(const std::vector<std::vector<int>>& neighbours) {
    const int n = static_cast<int>(neighbours.size());
    auto degree = [&](int k) { return neighbours[static_cast<size_t>(k)].size(); };
    std::vector<int> order;
    order.reserve(static_cast<size_t>(n));
    std::vector<char> seen(static_cast<size_t>(n), 0);
    while (static_cast<int>(order.size()) < n) {
        int start = -1;
        for (int k = 0; k < n; ++k)
            if (!seen[static_cast<size_t>(k)] && (start < 0 || degree(k) < degree(start))) start = k;
        seen[static_cast<size_t>(start)] = 1;
        order.push_back(start);
        for (size_t head = order.size() - 1; head < order.size(); ++head) {
            const size_t first = order.size();
            for (const int l : neighbours[static_cast<size_t>(order[head])])
                if (!seen[static_cast<size_t>(l)]) {
                    seen[static_cast<size_t>(l)] = 1;
                    order.push_back(l);
                }
            std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(first), order.end(),
                             [&](int x, int y) { return degree(x) < degree(y); });
        }
    }
    return order;
}

BandLu::BandLu(int n, const std::vector<int>& rows, const std::vector<int>& columns)
    : n_(n), entryRow_(rows.size()), entryColumn_(rows.size()) {
    std::vector<std::vector<int>> neighbours(static_cast<size_t>(n));
    for (size_t k = 0; k < rows.size(); ++k) {
        if (rows[k] == columns[k]) continue;
        neighbours[static_cast<size_t>(rows[k])].push_back(columns[k]);
        neighbours[static_cast<size_t>(columns[k])].push_back(rows[k]);
    }
    for (std::vector<int>& list : neighbours) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    order_ = cuthillMcKeeOrder(neighbours);
    position_.assign(static_cast<size_t>(n), 0);
    for (int k = 0; k < n; ++k) position_[static_cast<size_t>(order_[static_cast<size_t>(k)])] = k;
    for (size_t k = 0; k < rows.size(); ++k) {
        const int r = position_[static_cast<size_t>(rows[k])], c = position_[static_cast<size_t>(columns[k])];
        entryRow_[k] = r;
        entryColumn_[k] = c;
        lower_ = std::max(lower_, r - c);
        upper_ = std::max(upper_, c - r);
    }
    kv_ = lower_ + upper_;
    rowsPerColumn_ = static_cast<size_t>(2 * lower_ + upper_ + 1);
    pivot_.assign(static_cast<size_t>(n), 0);
    inverseDiagonal_.assign(static_cast<size_t>(n), 0.0);
    work_.assign(static_cast<size_t>(n), 0.0);
}

namespace {

// 2^-e for the binary exponent e of x (x in [2^e, 2^(e+1))), made from its
// bits; 1 for 0, a denormal or a value that is not finite.
double inversePowerOfTwoOf(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    if (biased == 0 || biased == 0x7FF) return 1.0;
    const int e = biased - 1023;
    if (e <= -1023 || e >= 1023) return 1.0;
    return std::bit_cast<double>(static_cast<std::uint64_t>(1023 - e) << 52);
}

// x -= a b in real arithmetic (the library's product also guards the
// infinities, which the factors of a finite matrix do not reach).
inline void subtractProduct(std::complex<double>& x, std::complex<double> a, std::complex<double> b) {
    x = {x.real() - (a.real() * b.real() - a.imag() * b.imag()), x.imag() - (a.real() * b.imag() + a.imag() * b.real())};
}

// 1 / z without the library's general complex division (which guards
// against overflow that the rows scaled to 1 do not reach).
std::complex<double> reciprocal(std::complex<double> z) {
    const double norm = z.real() * z.real() + z.imag() * z.imag();
    if (!(norm >= 1e-290 && norm <= 1e290)) return 1.0 / z;
    return {z.real() / norm, -z.imag() / norm};
}

}  // namespace

bool BandLu::factor(const std::vector<Complex>& values) {
    if (!narrow()) return false;
    // Rows scaled by powers of 2 to a largest entry near 1, so that the
    // pivots compare rows of conductances with rows of branch equations and
    // amplifier gains on equal terms (the scaling itself is exact).
    rowScale_.assign(static_cast<size_t>(n_), 0.0);
    for (size_t k = 0; k < values.size(); ++k) {
        double& largest = rowScale_[static_cast<size_t>(entryRow_[k])];
        largest = std::max({largest, std::fabs(values[k].real()), std::fabs(values[k].imag())});
    }
    for (double& f : rowScale_) f = inversePowerOfTwoOf(f);
    band_.assign(rowsPerColumn_ * static_cast<size_t>(n_), 0.0);
    for (size_t k = 0; k < values.size(); ++k)
        at(entryRow_[k], entryColumn_[k]) += values[k] * rowScale_[static_cast<size_t>(entryRow_[k])];
    // Column j: the pivot is the largest of rows j ... j + kl; the rows it
    // exchanges reach at most column j + ku + kl (the fill above).
    int last = 0;  // the last column touched by the interchanges so far
    for (int j = 0; j < n_; ++j) {
        const int below = std::min(lower_, n_ - 1 - j);
        // |re| + |im| for the pivot's size, as LAPACK does (no hypot).
        auto size1 = [](Complex v) { return std::fabs(v.real()) + std::fabs(v.imag()); };
        int p = 0;
        double largest = size1(at(j, j));
        for (int t = 1; t <= below; ++t)
            if (const double size = size1(at(j + t, j)); size > largest) {
                largest = size;
                p = t;
            }
        pivot_[static_cast<size_t>(j)] = j + p;
        if (largest == 0 || !std::isfinite(largest)) return false;
        last = std::max(last, std::min(j + upper_ + p, n_ - 1));
        if (p != 0)
            for (int c = j; c <= last; ++c) std::swap(at(j, c), at(j + p, c));
        const Complex inverse = reciprocal(at(j, j));
        inverseDiagonal_[static_cast<size_t>(j)] = inverse;
        // Column j below the pivot, and each column c after it, as
        // pointers to row j (rows j + 1 ... j + below follow it).
        Complex* pivotColumn = &at(j, j);
        for (int t = 1; t <= below; ++t) pivotColumn[t] *= inverse;
        for (int c = j + 1; c <= last; ++c) {
            Complex* column = &at(j, c);
            const Complex top = column[0];
            if (top == Complex(0)) continue;
            for (int t = 1; t <= below; ++t) subtractProduct(column[t], pivotColumn[t], top);
        }
    }
    return true;
}

void BandLu::solve(std::vector<Complex>& b) const {
    Complex* x = work_.data();
    for (int k = 0; k < n_; ++k)
        x[k] = b[static_cast<size_t>(order_[static_cast<size_t>(k)])] * rowScale_[static_cast<size_t>(k)];
    for (int j = 0; j < n_; ++j) {
        const int p = pivot_[static_cast<size_t>(j)];
        if (p != j) std::swap(x[j], x[p]);
        const Complex v = x[j];
        if (v == Complex(0)) continue;
        const int below = std::min(lower_, n_ - 1 - j);
        const Complex* column = &at(j, j);
        for (int t = 1; t <= below; ++t) subtractProduct(x[j + t], column[t], v);
    }
    for (int j = n_ - 1; j >= 0; --j) {
        Complex& v = x[j];
        v *= inverseDiagonal_[static_cast<size_t>(j)];
        if (v == Complex(0)) continue;
        const int first = std::max(0, j - kv_);
        const Complex* column = &at(first, j);
        for (int r = first; r < j; ++r) subtractProduct(x[r], column[r - first], v);
    }
    for (int k = 0; k < n_; ++k) b[static_cast<size_t>(order_[static_cast<size_t>(k)])] = x[k];
}

}  // namespace koru

/*
 * Renumbers unknowns so that a sparse matrix becomes a narrow band, then eliminates eight such
 * matrices in lockstep. The caller sizes the system with the widths from bandOrdering, places
 * entries through at() by their new positions, and calls solve. Elimination overwrites both the
 * matrices and the right-hand sides, so both must be cleared and filled again before another
 * solve. The lanes share the loop bounds, but each chooses its own pivot rows.
 */
#include "circuit/banded_lu.h"

#include <algorithm>
#include <utility>

namespace koru {

BandOrdering bandOrdering(int n, const std::vector<std::pair<int, int>>& entries) {
    std::vector<std::vector<int>> neighbours(static_cast<size_t>(n));
    // Each entry is recorded in both directions, so an unsymmetric pattern is ordered as a
    // symmetric one. Diagonal entries are left out because they cannot widen the band.
    for (const auto& [i, j] : entries)
        if (i != j) neighbours[size_t(i)].push_back(j), neighbours[size_t(j)].push_back(i);
    for (std::vector<int>& list : neighbours) {
        std::sort(list.begin(), list.end());
        // Duplicates go because the list length serves as the degree; an entry present as both (i,
        // j) and (j, i) would otherwise count twice.
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    const auto degree = [&](int i) { return neighbours[size_t(i)].size(); };
    BandOrdering o;
    o.order.reserve(size_t(n));
    std::vector<char> seen(size_t(n), 0);
    std::vector<int> next;
    while (int(o.order.size()) < n) {
        // A new component starts at its unseen unknown of least degree.
        int start = -1;
        for (int i = 0; i < n; ++i)
            if (!seen[size_t(i)] && (start < 0 || degree(i) < degree(start))) start = i;
        seen[size_t(start)] = 1;
        size_t head = o.order.size();
        o.order.push_back(start);
        // The order itself is the queue of the breadth-first walk: `head` moves through it while
        // neighbours are appended, and the component is complete when it catches up.
        while (head < o.order.size()) {
            const int at = o.order[head++];
            next.clear();
            // Marking an unknown as it is queued, not when it is visited, keeps it from entering
            // twice through two neighbours.
            for (const int j : neighbours[size_t(at)])
                if (!seen[size_t(j)]) seen[size_t(j)] = 1, next.push_back(j);
            // The stable sort leaves neighbours of equal degree in ascending index, so a given
            // pattern yields the same order each time.
            std::stable_sort(next.begin(), next.end(), [&](int a, int b) { return degree(a) < degree(b); });
            o.order.insert(o.order.end(), next.begin(), next.end());
        }
    }
    std::reverse(o.order.begin(), o.order.end());
    o.position.assign(size_t(n), 0);
    for (int k = 0; k < n; ++k) o.position[size_t(o.order[size_t(k)])] = k;
    for (const auto& [i, j] : entries) {
        // Widths are measured in the final numbering. A chain 0-1-2 is ordered 2, 1, 0, so entry
        // (0, 1) moves to row 2, column 1: d is -1 and the lower width at least 1.
        const int d = o.position[size_t(j)] - o.position[size_t(i)];
        o.upper = std::max(o.upper, d);
        o.lower = std::max(o.lower, -d);
    }
    return o;
}

// Row i has room for columns i - lower to i + lower + upper. With both widths 1 that is 4 entries,
// the last one filled only through row exchanges.
BandedComplexSystem::BandedComplexSystem(int n, int lower, int upper)
    : n_(n),
      lower_(lower),
      upper_(upper),
      width_(2 * lower + upper + 1),
      re_(size_t(n) * size_t(width_) * kLanes),
      im_(size_t(n) * size_t(width_) * kLanes),
      br_(size_t(n) * kLanes),
      bi_(size_t(n) * kLanes) {}

void BandedComplexSystem::clear() {
    std::fill(re_.begin(), re_.end(), 0.0);
    std::fill(im_.begin(), im_.end(), 0.0);
    std::fill(br_.begin(), br_.end(), 0.0);
    std::fill(bi_.begin(), bi_.end(), 0.0);
}

void BandedComplexSystem::solve() {
    double* __restrict ar = re_.data();
    double* __restrict ai = im_.data();
    double* __restrict br = br_.data();
    double* __restrict bi = bi_.data();
    constexpr size_t L = kLanes;
    double invR[L], invI[L], best[L];
    int pivotRow[L];
    std::fill(singular_, singular_ + L, 0);
    // A pivot row can come from kl rows further down, and its entries reach ku columns past its
    // own diagonal, so after the exchange row k may extend to column k + kl + ku.
    const int kl = lower_, reach = lower_ + upper_;  // U's width after the row exchanges
    for (int k = 0; k < n_; ++k) {
        const int last = std::min(n_ - 1, k + kl), end = std::min(n_ - 1, k + reach);
        // The pivot: the largest |a|^2 of the column (no square roots).
        for (size_t l = 0; l < L; ++l) best[l] = -1, pivotRow[l] = k;
        for (int i = k; i <= last; ++i) {
            const size_t e = at(i, k) * L;
            for (size_t l = 0; l < L; ++l) {
                const double mag = ar[e + l] * ar[e + l] + ai[e + l] * ai[e + l];
                if (mag > best[l]) best[l] = mag, pivotRow[l] = i;
            }
        }
        for (size_t l = 0; l < L; ++l) {
            const int p = pivotRow[l];
            // Written as a negation so that it also catches the -1 left when the whole column is
            // NaN.
            if (!(best[l] > 0)) {
                // Singular: this lane goes on with a unit pivot, its values
                // unused, so that the other lanes keep their steps.
                singular_[l] = 1;
                best[l] = 1;
                ar[at(k, k) * L + l] = 1;
                ai[at(k, k) * L + l] = 0;
                continue;
            }
            if (p == k) continue;
            // Columns before k need no exchange: their multipliers are applied to the right-hand
            // side at once and never read again.
            for (int j = k; j <= end; ++j) {
                std::swap(ar[at(k, j) * L + l], ar[at(p, j) * L + l]);
                std::swap(ai[at(k, j) * L + l], ai[at(p, j) * L + l]);
            }
            std::swap(br[size_t(k) * L + l], br[size_t(p) * L + l]);
            std::swap(bi[size_t(k) * L + l], bi[size_t(p) * L + l]);
        }
        const size_t pivot = at(k, k) * L;
        // The inverse is the conjugate over the squared size, which `best` already holds. A pivot
        // of 3 + 4i has best = 25 and inverse 0.12 - 0.16i.
        for (size_t l = 0; l < L; ++l) invR[l] = ar[pivot + l] / best[l], invI[l] = -ai[pivot + l] / best[l];
        const double* ur = ar + pivot;
        const double* ui = ai + pivot;
        const double* vr = br + size_t(k) * L;
        const double* vi = bi + size_t(k) * L;
        for (int i = k + 1; i <= last; ++i) {
            double* __restrict rr = ar + at(i, k) * L;
            double* __restrict ri = ai + at(i, k) * L;
            double* __restrict sr = br + size_t(i) * L;
            double* __restrict si = bi + size_t(i) * L;
            double fr[L], fi[L];
            for (size_t l = 0; l < L; ++l) {
                const double xr = rr[l], xi = ri[l];
                fr[l] = xr * invR[l] - xi * invI[l];
                fi[l] = xr * invI[l] + xi * invR[l];
            }
            // Rows are contiguous, so j steps along the columns of both rows alike. It starts at
            // 1: the entry in column k is left stale, as no later step reads it.
            for (size_t j = 1; j <= size_t(end - k); ++j)
                for (size_t l = 0; l < L; ++l) {
                    rr[j * L + l] -= fr[l] * ur[j * L + l] - fi[l] * ui[j * L + l];
                    ri[j * L + l] -= fr[l] * ui[j * L + l] + fi[l] * ur[j * L + l];
                }
            for (size_t l = 0; l < L; ++l) {
                sr[l] -= fr[l] * vr[l] - fi[l] * vi[l];
                si[l] -= fr[l] * vi[l] + fi[l] * vr[l];
            }
        }
    }
    // Back substitution runs upwards because row k needs the unknowns after it, which by then have
    // replaced their right-hand sides.
    for (int k = n_ - 1; k >= 0; --k) {
        const int end = std::min(n_ - 1, k + reach);
        const double* ur = ar + at(k, k) * L;
        const double* ui = ai + at(k, k) * L;
        double* xr = br + size_t(k) * L;
        double* xi = bi + size_t(k) * L;
        double sr[L], si[L];
        for (size_t l = 0; l < L; ++l) sr[l] = xr[l], si[l] = xi[l];
        for (size_t j = 1; j <= size_t(end - k); ++j)
            for (size_t l = 0; l < L; ++l) {
                sr[l] -= ur[j * L + l] * xr[j * L + l] - ui[j * L + l] * xi[j * L + l];
                si[l] -= ur[j * L + l] * xi[j * L + l] + ui[j * L + l] * xr[j * L + l];
            }
        for (size_t l = 0; l < L; ++l) {
            // Row k has not changed since its own step, so a singular lane finds the unit pivot
            // set there and divides by 1.
            const double dr = ur[l], di = ui[l], d = dr * dr + di * di;
            xr[l] = (sr[l] * dr + si[l] * di) / d;
            xi[l] = (si[l] * dr - sr[l] * di) / d;
        }
    }
}

}  // namespace koru

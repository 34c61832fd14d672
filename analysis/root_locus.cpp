/*
 * Traces how the roots of D + K N move as the gain K runs from 0 to large values of one sign. The
 * sign is folded into the numerator at the start, so the steps in between work with k >= 0 and the
 * results get the sign back when stored. Asymptotes, axis crossings and break-away points come
 * first, because they set the extent and the gain range. The roots are then sampled over that
 * range, matched from one gain to the next so that each index follows one branch, and sampled more
 * densely where they move far.
 */
#include "analysis/root_locus.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "analysis/loop_crossings.h"
#include "polynomial/polynomial.h"
#include "polynomial/aberth_roots.h"

namespace koru {

namespace {

using Complex = std::complex<double>;
using Poly = std::vector<double>;

Poly trimmed(Poly p) {
    polynomial::trim(p);
    return p;
}

Poly subtract(const Poly& a, const Poly& b) {
    Poly out(std::max(a.size(), b.size()), 0.0);
    for (size_t i = 0; i < a.size(); ++i) out[i] += a[i];
    for (size_t i = 0; i < b.size(); ++i) out[i] -= b[i];
    return trimmed(out);
}

// The roots of D + k N (k >= 0 here; the sign is in N).
std::vector<Complex> closedLoopRoots(const Poly& num, const Poly& den, double k) {
    Poly q(std::max(num.size(), den.size()), 0.0);
    for (size_t i = 0; i < den.size(); ++i) q[i] += den[i];
    for (size_t i = 0; i < num.size(); ++i) q[i] += k * num[i];
    q = trimmed(q);
    // A constant or empty polynomial has no roots; callers compare the size of the result with the
    // expected count.
    if (q.size() < 2) return {};
    return polynomial::roots(q);
}

// `next` reordered so that next[i] continues previous[i]: pairs taken in
// order of distance.
std::vector<Complex> matched(const std::vector<Complex>& previous, const std::vector<Complex>& next) {
    // `next` needs at least as many entries as `previous`; callers check the root count first. The
    // closest pair wins even if another root is left with a long way: previous {0, 1} and next
    // {0.9, 2.1} give {2.1, 0.9}.
    const size_t n = previous.size();
    struct Pair {
        double d;
        size_t i, j;
    };
    std::vector<Pair> pairs;
    pairs.reserve(n * n);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) pairs.push_back({std::abs(previous[i] - next[j]), i, j});
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.d < b.d; });
    std::vector<Complex> out(n);
    std::vector<bool> usedI(n), usedJ(n);
    for (const Pair& p : pairs) {
        if (usedI[p.i] || usedJ[p.j]) continue;
        usedI[p.i] = usedJ[p.j] = true;
        out[p.i] = next[p.j];
    }
    return out;
}

struct GridPoint {
    double k;
    std::vector<Complex> roots;
};

}  // namespace

RootLocus computeRootLocus(const std::vector<double>& numIn, const std::vector<double>& denIn, bool negative,
                           int maxPoints) {
    RootLocus locus;
    Poly num = trimmed(numIn);
    const Poly den = trimmed(denIn);
    if (num.empty() || den.empty()) return locus;
    if (negative)
        for (double& c : num) c = -c;
    const int n = static_cast<int>(den.size()) - 1, m = static_cast<int>(num.size()) - 1;
    const double sign = negative ? -1 : 1;

    // Asymptotes.
    if (n > m) {
        const double poleSum = n > 0 ? -den[size_t(n - 1)] / den[size_t(n)] : 0;
        const double zeroSum = m > 0 ? -num[size_t(m - 1)] / num[size_t(m)] : 0;
        // The sign folded into num cancels in its coefficient ratio. D = s(s+1)(s+2) with constant
        // N gives -3 / 3 = -1, with angles 60, 180 and 300 degrees for positive K and 0, 120 and
        // 240 for negative.
        locus.asymptoteCenter = (poleSum - zeroSum) / (n - m);
        for (int q = 0; q < n - m; ++q)
            locus.asymptoteAnglesDeg.push_back((negative ? 2.0 * q : 2.0 * q + 1) * 180.0 / (n - m));
    }

    // Imaginary-axis crossings (num carries the sign: D + |K| num).
    const LoopCrossings crossings = findLoopCrossings(num, den);
    // D + k N = 0 means N/D = -1/k, so only negative real values count: -0.5 gives k = 2.
    for (const RealAxisCrossing& c : crossings.realAxis)
        if (c.kind == AxisPass::finite && c.value < 0) locus.axisCrossings.push_back({sign * -1 / c.value, c.w});
    if (num[0] != 0 && den[0] != 0 && -den[0] / num[0] > 0) locus.axisCrossings.push_back({sign * -den[0] / num[0], 0});
    std::sort(locus.axisCrossings.begin(), locus.axisCrossings.end(),
              [](const auto& a, const auto& b) { return std::fabs(a.k) < std::fabs(b.k); });

    // Break-away points: real roots of N D' - N' D with K of the locus' sign.
    double extent = 0;
    auto cover = [&](Complex z) {
        if (std::isfinite(std::abs(z))) extent = std::max(extent, std::abs(z));
    };
    const std::vector<Complex> poles = n > 0 ? polynomial::roots(den) : std::vector<Complex>{};
    for (Complex p : poles) cover(p);
    if (m > 0)
        for (Complex z : polynomial::roots(num)) cover(z);
    const Poly q = subtract(polynomial::multiply(num, polynomial::derivative(den)),
                            polynomial::multiply(polynomial::derivative(num), den));
    // N = s + 1 and D = s + 3 leave the constant -2, which has no roots and so no break-away
    // point.
    if (q.size() > 1) {
        for (Complex s : polynomial::roots(q)) {
            // Computed real roots can carry a small imaginary part. The inner floor keeps the
            // tolerance above zero for a root at the origin; extent covers only the poles and
            // zeros so far.
            if (std::fabs(s.imag()) > 1E-6 * std::max(std::abs(s), 1E-6 * extent)) continue;
            const double x = s.real();
            const double nx = polynomial::evaluate(num, x);
            if (nx == 0) continue;
            const double k = -polynomial::evaluate(den, x) / nx;
            if (k > 0 && std::isfinite(k)) locus.breakaway.push_back({sign * k, x});
        }
    }
    std::sort(locus.breakaway.begin(), locus.breakaway.end(), [](const auto& a, const auto& b) { return a.re < b.re; });
    for (const auto& b : locus.breakaway) cover(b.re);
    for (const auto& c : locus.axisCrossings) cover(c.w);
    if (!locus.asymptoteAnglesDeg.empty()) cover(locus.asymptoteCenter);
    if (!(extent > 0)) extent = 1;
    locus.extent = extent;

    // The range of |K|.
    const Complex at = Complex(0, extent);
    // The gain at which both terms of D + k N are equally large at the distance `extent` from the
    // origin.
    const double balance = std::abs(polynomial::evaluate(den, at)) / std::abs(polynomial::evaluate(num, at));
    // Far out |K| grows as |s|^(n-m), so the power lets roots run to about 5 times the extent; it
    // exceeds 1E4 from n - m = 6 (15625).
    double kLow = 1E-6 * balance, kHigh = std::max(1E4, std::pow(5.0, n - m)) * balance;
    for (const auto& c : locus.axisCrossings) kLow = std::min(kLow, 1E-3 * std::fabs(c.k)), kHigh = std::max(kHigh, 1E3 * std::fabs(c.k));
    for (const auto& b : locus.breakaway) kLow = std::min(kLow, 1E-3 * std::fabs(b.k)), kHigh = std::max(kHigh, 1E3 * std::fabs(b.k));
    // The negated comparisons also catch NaN, as when both polynomials vanish at the test point.
    if (!(kLow > 0) || !std::isfinite(kHigh) || !(kHigh > kLow)) kLow = 1E-6, kHigh = 1E6;

    const size_t count = static_cast<size_t>(std::max(n, m));
    std::vector<GridPoint> grid;
    grid.push_back({0, closedLoopRoots(num, den, 0)});
    // With m > n, k = 0 has only n roots, so the grid starts at kLow instead.
    if (grid[0].roots.size() != count) grid.clear();
    const int initial = 200;
    for (int i = 0; i < initial; ++i) {
        const double k = kLow * std::pow(kHigh / kLow, double(i) / (initial - 1));
        std::vector<Complex> r = closedLoopRoots(num, den, k);
        if (r.size() == count) grid.push_back({k, std::move(r)});
    }
    if (grid.empty()) return locus;
    // Must run in rising order, since each point is matched to a predecessor already put in branch
    // order.
    for (size_t i = 1; i < grid.size(); ++i) grid[i].roots = matched(grid[i - 1].roots, grid[i].roots);
    // Refinement: halve every step in which a root moves too far.
    auto tooFar = [&](const GridPoint& a, const GridPoint& b) {
        for (size_t r = 0; r < count; ++r) {
            const double scale = std::max(extent, std::abs(a.roots[r]));
            if (std::abs(a.roots[r] - b.roots[r]) > scale / 50) return true;
        }
        return false;
    };
    // maxPoints is a soft limit: it is tested before a pass, which can end above it, and the
    // initial samples are kept regardless.
    for (int pass = 0; pass < 12 && static_cast<int>(grid.size()) < maxPoints; ++pass) {
        std::vector<GridPoint> refined{grid[0]};
        bool changed = false;
        for (size_t i = 1; i < grid.size(); ++i) {
            const GridPoint a = refined.back();  // as reordered in this pass
            GridPoint b = grid[i];
            b.roots = matched(a.roots, b.roots);
            if (static_cast<int>(grid.size() + refined.size()) < 2 * maxPoints && tooFar(a, b) &&
                b.k > a.k * (1 + 1E-12)) {
                // Geometric mean, as the grid is logarithmic: 1 and 100 give 10. From k = 0 it
                // would stay 0, so b.k is halved.
                const double k = a.k > 0 ? std::sqrt(a.k * b.k) : b.k / 2;
                std::vector<Complex> r = closedLoopRoots(num, den, k);
                if (r.size() == count) {
                    refined.push_back({k, matched(a.roots, r)});
                    changed = true;
                }
            }
            refined.push_back(b);
            // The predecessor may now be the inserted midpoint, whose order can differ from that
            // of a.
            refined.back().roots = matched(refined[refined.size() - 2].roots, b.roots);
        }
        grid = std::move(refined);
        if (!changed) break;
    }
    locus.branches.assign(count, {});
    for (const GridPoint& g : grid)
        for (size_t r = 0; r < count; ++r) locus.branches[r].push_back({sign * g.k, g.roots[r].real(), g.roots[r].imag()});
    return locus;
}

}  // namespace koru

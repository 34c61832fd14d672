#include "tools/import/transfer_polynomials.h"

#include <Eigen/Dense>
#include <Eigen/Eigenvalues>
#include <Eigen/SparseCore>
#include <Eigen/SparseLU>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "circuit/pencil_eigenvalues.h"
#include "polynomial/common_factors.h"
#include "polynomial/companion_roots.h"
#include "polynomial/from_roots.h"
#include "tools/import/matrix_agreement.h"
#include "tools/import/matrix_response.h"

namespace koru {
namespace {

using Complex = std::complex<double>;
using DenseComplex = Eigen::MatrixXcd;

// Y(s) = G + s C for the unknowns 1 ... n (Eigen index 0 ... n - 1).
DenseComplex admittance(const MnaSystem& m, Complex s) {
    const int n = m.size;
    DenseComplex y(n, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            y(i - 1, j - 1) = m.gAt(i, j) + s * m.cAt(i, j);
    return y;
}

// The reciprocal condition of LU factors: Eigen's estimate, but 0 when a
// pivot is 0 or tiny beside the largest (the estimate does not see an
// exactly singular matrix).
template <typename Lu>
double luCondition(const Lu& lu) {
    const auto pivots = lu.matrixLU().diagonal().cwiseAbs();
    if (pivots.size() == 0) return 1.0;
    if (!(pivots.minCoeff() > 1e-14 * pivots.maxCoeff())) return 0.0;
    const double estimate = lu.rcond();
    return std::isfinite(estimate) ? estimate : 0.0;
}

// A power of 2 near 1/x (exact scaling).
double inversePowerOfTwo(double x) { return x > 0 ? std::exp2(-std::round(std::log2(x))) : 1.0; }

double geometricMean(const std::vector<double>& values, double fallback) {
    if (values.empty()) return fallback;
    double logSum = 0;
    for (double v : values) logSum += std::log(v);
    return std::exp(logSum / static_cast<double>(values.size()));
}

// Rows and columns scaled to a largest entry of 1 (powers of 2, so the
// scaling is exact), the form in which the singular values compare rows of
// conductances with rows of branch equations.
DenseComplex equilibrated(DenseComplex y) {
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < y.rows(); ++i) y.row(i) *= inversePowerOfTwo(y.row(i).cwiseAbs().maxCoeff());
        for (int j = 0; j < y.cols(); ++j) y.col(j) *= inversePowerOfTwo(y.col(j).cwiseAbs().maxCoeff());
    }
    return y;
}

// Points of different magnitude and angle, off the axes, for the tests of a
// property that holds at every frequency or at none.
const Complex kProbePoints[] = {std::polar(1.0, 0.37), std::polar(0.31, 1.93),
                                std::polar(2.9, -1.21)};

}  // namespace

std::complex<double> evaluatePolynomial(const std::vector<double>& c, std::complex<double> s) {
    Complex v = 0;
    for (size_t k = c.size(); k-- > 0;) v = v * s + c[k];
    return v;
}

namespace {

// The rates of the diagonal (see initialFrequencyScale).
std::vector<double> diagonalRates(const MnaSystem& m) {
    const int n = m.size;
    std::vector<double> conductances;
    for (int i = 1; i <= n; ++i)
        if (m.gAt(i, i) != 0 && m.cAt(i, i) >= 0) conductances.push_back(std::fabs(m.gAt(i, i)));
    const double typical = geometricMean(conductances, 1.0);
    std::vector<double> rates;
    for (int i = 1; i <= n; ++i) {
        const double g = std::fabs(m.gAt(i, i));
        const double c = m.cAt(i, i);
        if (c == 0) continue;
        if (c < 0) rates.push_back(1.0 / (typical * -c));  // an inductor's branch row, C = -L
        else rates.push_back((g != 0 ? g : typical) / c);  // a node with capacitors
    }
    rates.erase(std::remove_if(rates.begin(), rates.end(), [](double r) { return !(std::isfinite(r) && r > 0); }),
                rates.end());
    return rates;
}

}  // namespace

double initialFrequencyScale(const MnaSystem& m) {
    const double rho = geometricMean(diagonalRates(m), 1.0);
    return std::isfinite(rho) && rho > 0 ? rho : 1.0;
}

std::pair<double, double> diagonalFrequencyRange(const MnaSystem& m) {
    const std::vector<double> rates = diagonalRates(m);
    if (rates.empty()) return {0.0, 0.0};
    const auto [lo, hi] = std::minmax_element(rates.begin(), rates.end());
    return {*lo, *hi};
}

namespace {

using RealMatrix = Eigen::MatrixXd;

// G and C of the pencil over the unknowns (index 0 ... n - 1); bordered:
// one more row (the output selector c) and column (the excitation b).
void pencilOf(const MnaSystem& m, int plus, int minus, bool border, RealMatrix& g, RealMatrix& c) {
    const int n = m.size;
    const int size = border ? n + 1 : n;
    g = RealMatrix::Zero(size, size);
    c = RealMatrix::Zero(size, size);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            g(i - 1, j - 1) = m.gAt(i, j);
            c(i - 1, j - 1) = m.cAt(i, j);
        }
    if (!border) return;
    for (int i = 1; i <= n; ++i) g(i - 1, n) = m.excitation[static_cast<size_t>(i)];
    if (plus > 0) g(n, plus - 1) += 1;
    if (minus > 0) g(n, minus - 1) -= 1;
}

std::vector<double> outputSelector(int n, int plus, int minus) {
    std::vector<double> c(static_cast<size_t>(n), 0.0);
    if (plus > 0) c[static_cast<size_t>(plus - 1)] += 1;
    if (minus > 0) c[static_cast<size_t>(minus - 1)] -= 1;
    return c;
}

// Fixed pseudo-random weights in [1, 2) with random signs, the same every
// run (a linear congruential sequence), so that no mode is missed by them.
std::vector<double> weights(int n, unsigned seed) {
    std::vector<double> w(static_cast<size_t>(n));
    unsigned long long state = 0x9E3779B97F4A7C15ULL ^ seed;
    for (double& x : w) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double r = static_cast<double>(state >> 11) * 0x1.0p-53;
        x = (state >> 7 & 1 ? 1 : -1) * (1 + r);
    }
    return w;
}

// Newton's method on the matrix from `start` with multiplicity `m`: a pole
// is a zero of 1/g (g = u^T Y^-1 v), a zero a zero of H = c^T Y^-1 b.
// nullopt when it does not converge near the start.
// `converged` (when given) is set where the last step was a rounding of
// s, or Y(s) exactly singular.
std::optional<Complex> newton(MatrixResponse& response, const std::vector<double>& u, const std::vector<double>& v,
                              bool pole, Complex start, int multiplicity, double rho, bool* converged = nullptr) {
    constexpr double kEpsilon = 2.220446049250313e-16;
    if (converged) *converged = false;
    if (start == Complex(0)) return start;  // exactly 0: taken out of the pencil as such
    const bool real = start.imag() == 0;
    for (int m : {multiplicity, 1}) {
        Complex s = start;
        double last = HUGE_VAL;
        bool shrinking = true;
        for (int iteration = 0; iteration < 40 && shrinking; ++iteration) {
            const MatrixResponse::Projection p = response.project(
                s, u, v, pole ? MatrixResponse::Accuracy::normwise : MatrixResponse::Accuracy::componentwise);
            if (!p.solved) {  // Y(s) exactly singular: a pole here
                if (converged) *converged = pole;
                return s;
            }
            if (p.value == Complex(0)) return s;  // an exact zero
            if (p.slope == Complex(0)) break;
            Complex step = (pole ? 1.0 : -1.0) * double(m) * p.value / p.slope;
            if (real) step = step.real();
            const double size = std::abs(step);
            if (!std::isfinite(size)) break;
            s += step;
            const double scale = std::max(std::abs(s), kResidueTolerance * rho);
            if (std::abs(s - start) > 1e-3 * std::max(std::abs(start), kResidueTolerance * rho)) break;
            if (size <= 4 * kEpsilon * scale) {
                if (converged) *converged = true;
                return s;
            }
            // Near the root the steps shrink fast; a step that does not
            // shrink at all is rounding (or the wrong multiplicity). Two
            // roots d apart are determined to eps / d only.
            if (size > 0.9 * last && iteration > 2) {
                if (size <= 1e-8 * scale) return s;
                shrinking = false;
            }
            last = size;
        }
        if (m == 1) break;
    }
    return std::nullopt;
}

// Roots of the upper half plane and the real axis, each a value and its
// count; the rounding residue of the header taken out.
struct RootGroup {
    Complex value;
    int count = 1;
    std::vector<RootGroup> members;  // a cluster's own roots (empty: none)
};

std::vector<RootGroup> upperHalf(const std::vector<Complex>& roots, double rho) {
    std::vector<RootGroup> out;
    for (Complex r : roots) {
        if (r.imag() < 0) continue;
        const double magnitude = std::abs(r);
        if (magnitude <= kResidueTolerance * rho) r = 0;
        if (std::fabs(r.real()) <= kResidueTolerance * magnitude) r = {0.0, r.imag()};
        if (r.imag() != 0 && std::fabs(r.imag()) <= kRealPairTolerance * magnitude) {
            out.push_back({r.real(), 2});
            continue;
        }
        out.push_back({r, 1});
    }
    // Members of one cluster become one multiple root at their mean.
    std::vector<RootGroup> groups;
    std::vector<char> taken(out.size(), 0);
    for (size_t i = 0; i < out.size(); ++i) {
        if (taken[i]) continue;
        Complex sum = out[i].value * double(out[i].count);
        int count = out[i].count;
        for (size_t j = i + 1; j < out.size(); ++j) {
            if (taken[j]) continue;
            const double size = std::max(std::abs(out[i].value), std::abs(out[j].value));
            if (std::abs(out[j].value - out[i].value) > kClusterTolerance * size) continue;
            taken[j] = 1;
            sum += out[j].value * double(out[j].count);
            count += out[j].count;
        }
        Complex mean = sum / double(count);
        if (std::fabs(mean.imag()) <= kRealPairTolerance * std::abs(mean)) mean = mean.real();
        RootGroup group{mean, count, {}};
        if (count > out[i].count) {
            for (size_t j = i; j < out.size(); ++j)
                if (j == i || (taken[j] == 1 && std::abs(out[j].value - out[i].value) <=
                                                   kClusterTolerance * std::max(std::abs(out[i].value), std::abs(out[j].value))))
                    group.members.push_back(out[j]);
        }
        for (size_t j = i + 1; j < out.size(); ++j)
            if (taken[j] == 1) taken[j] = 2;
        groups.push_back(std::move(group));
    }
    return groups;
}

// True when H vanishes at r: |H(r)| is below a hundredth of |H| a step of
// 1E-4 (relative) beside it. Newton's method alone does not tell: at a
// mode the output does not see, H is smooth and not 0, but its computed
// derivative is rounding over (s - p)^2, so a start that close takes no
// step at all.
bool vanishesAt(MatrixResponse& response, Complex r, double rho) {
    if (r == Complex(0)) return true;  // exactly 0: taken out of the pencil as such
    const double size = std::max(std::abs(r), kResidueTolerance * rho);
    const MatrixResponse::Solution at = response.solve(r);
    const MatrixResponse::Solution beside = response.solve(r + std::polar(1e-4 * size, 1.0));
    if (!at.solved || !beside.solved) return false;
    return std::abs(at.output) <= 1e-2 * std::abs(beside.output);
}

// True when g = u^T Y^-1 v has a pole at p: Y(p) is singular, or |g| a
// step of 1E-3 (relative) beside p is below a tenth of |g(p)|. An
// eigenvalue of the pencil that rounding moved in from infinity is none.
bool blowsUpAt(MatrixResponse& response, const std::vector<double>& u, const std::vector<double>& v, Complex p,
               double rho) {
    const double size = std::max(std::abs(p), kResidueTolerance * rho);
    constexpr auto normwise = MatrixResponse::Accuracy::normwise;
    const MatrixResponse::Projection at = response.project(p, u, v, normwise);
    if (!at.solved) return true;
    const MatrixResponse::Projection beside = response.project(p + std::polar(1e-3 * size, 1.0), u, v, normwise);
    return beside.solved && std::abs(beside.value) <= 0.1 * std::abs(at.value);
}

// The order k of H at `centre` (H ~ (s - centre)^k around it), measured on
// the matrix from |H| at distances d, 10 d and 100 d in the direction
// `angle`: both slopes the same whole number within `tolerance`, else none.
std::optional<int> orderAround(MatrixResponse& response, Complex centre, double d, double angle, double tolerance) {
    double logs[3];
    for (int j = 0; j < 3; ++j) {
        const MatrixResponse::Solution at = response.solve(centre + std::polar(d * std::pow(10.0, j), angle));
        if (!at.solved || !(std::abs(at.output) > 0)) return std::nullopt;
        logs[j] = std::log10(std::abs(at.output));
    }
    const double slopes[] = {logs[1] - logs[0], logs[2] - logs[1]};
    const double k = std::round(slopes[0]);
    for (const double slope : slopes)
        if (!std::isfinite(slope) || std::fabs(slope - k) > tolerance) return std::nullopt;
    return static_cast<int>(k);
}

// The zeros of H that belong to a cluster of near-equal poles (a group with
// members), found on the matrix rather than taken from the bordered pencil.
// Near such a cluster H may be tiny beside the matrix (a lowpass far above
// its band), and the bordered pencil then has eigenvalues where H equals a
// rounding of the corner, H = delta: beside each pole, not at the zeros
// (five unity-gain inverters of a cascade: a fivefold zero at their own
// pole, the five closed-loop poles 1E-8 ... 2E-7 from it). The count of
// zeros is the count of poles plus the order of H seen from outside the
// cluster (|H| at d, 10 d and 100 d, d from 300 times its spread up: both
// slopes the same whole number); they are found by Newton's method on
// H(s) prod (s - p_k), smooth across the cluster, from its mean with that
// multiplicity. `radius` receives the neighbourhood (the largest distance
// measured) in which the bordered pencil's eigenvalues are replaced.
struct ClusterZeros {
    Complex value;
    int count = 0;
    double radius = 0;
};
std::optional<ClusterZeros> clusterZeros(MatrixResponse& response, const std::vector<double>& selector,
                                         const std::vector<double>& b, const RootGroup& cluster) {
    constexpr double kEpsilon = 2.220446049250313e-16;
    const Complex centre = cluster.value;
    const double size = std::abs(centre);
    if (cluster.members.empty() || size == 0) return std::nullopt;
    double spread = 0;
    for (const RootGroup& member : cluster.members) spread = std::max(spread, std::abs(member.value - centre));
    // The zeros may lie apart from the poles by more than the poles' spread
    // (equal sections: poles 6E-10 apart, 1.6E-7 from their zeros): the
    // smallest distance, in decades, at which the order is a whole number.
    double first = std::max(300 * spread, 1e-9 * size);
    std::optional<int> order;
    for (; !order && 100 * first <= 1e-2 * size; first *= 10) order = orderAround(response, centre, first, 1.0, 0.1);
    if (!order) return std::nullopt;
    first /= 10;
    ClusterZeros out{centre, cluster.count + *order, 100 * first};
    if (out.count < 0) return std::nullopt;
    if (out.count == 0) return out;
    // Newton's method on H prod (s - p_k): the step m / (H'/H + sum 1 / (s - p_k)).
    const bool real = centre.imag() == 0;
    Complex s = centre;
    for (int iteration = 0; iteration < 60; ++iteration) {
        const MatrixResponse::Projection p = response.project(s, selector, b);
        if (!p.solved) return std::nullopt;
        if (p.value == Complex(0)) break;  // an exact zero
        Complex logSlope = p.slope / p.value;
        for (const RootGroup& member : cluster.members) logSlope += double(member.count) / (s - member.value);
        Complex step = -double(out.count) / logSlope;
        if (real) step = step.real();
        if (!std::isfinite(std::abs(step))) return std::nullopt;
        s += step;
        if (std::abs(s - centre) > out.radius) return std::nullopt;
        if (std::abs(step) <= 4 * kEpsilon * std::abs(s)) break;
        if (iteration == 59) return std::nullopt;
    }
    if (std::fabs(s.imag()) <= kRealPairTolerance * std::abs(s)) s = s.real();
    out.value = s;
    return out;
}

// A group polished in place; false when Newton's method did not confirm it.
bool polish(RootGroup& group, MatrixResponse& response, const std::vector<double>& u, const std::vector<double>& v,
            bool pole, double rho, bool* converged = nullptr) {
    const auto polished = newton(response, u, v, pole, group.value, group.count, rho, converged);
    if (!polished) return false;
    Complex r = *polished;
    const double magnitude = std::abs(r);
    if (magnitude <= kResidueTolerance * rho) r = 0;
    if (std::fabs(r.real()) <= kResidueTolerance * magnitude) r = {0.0, r.imag()};
    group.value = r;
    return true;
}

// The distinct members of a cluster of poles polished together (the
// Ehrlich-Aberth iteration on 1/g: each Newton step deflated by the other
// members' current places), so that no two converge to one pole and none
// stands at the cluster's mean. Near-equal poles of separate sections (five
// inverters' closed-loop poles 2E-7 apart) keep their own places this way;
// taken as one multiple pole at a point that is none of them they moved the
// function by the spread over |s - p|. nullopt where members coincide or the
// iteration does not settle (a multiple pole: then polished as one).
std::optional<std::vector<RootGroup>> polishMembers(const RootGroup& group, MatrixResponse& response,
                                                    const std::vector<double>& u, const std::vector<double>& v) {
    constexpr double kEpsilon = 2.220446049250313e-16;
    std::vector<Complex> z;
    for (const RootGroup& member : group.members) {
        if (member.count != 1) return std::nullopt;
        z.push_back(member.value);
    }
    if (z.size() < 2) return std::nullopt;
    const double size = std::abs(group.value);
    std::vector<char> done(z.size(), 0);
    for (int iteration = 0; iteration < 50; ++iteration) {
        bool all = true;
        for (size_t k = 0; k < z.size(); ++k) {
            if (done[k]) continue;
            const MatrixResponse::Projection p = response.project(z[k], u, v, MatrixResponse::Accuracy::normwise);
            if (!p.solved) {  // Y exactly singular: a pole here
                done[k] = 1;
                continue;
            }
            if (p.slope == Complex(0)) return std::nullopt;
            const Complex newton = -p.value / p.slope;  // (1/g) / (1/g)'
            Complex others = 0;
            for (size_t j = 0; j < z.size(); ++j)
                if (j != k) {
                    if (z[j] == z[k]) return std::nullopt;
                    others += 1.0 / (z[k] - z[j]);
                }
            Complex step = -newton / (1.0 - newton * others);
            if (z[k].imag() == 0) step = step.real();
            if (!std::isfinite(std::abs(step))) return std::nullopt;
            z[k] += step;
            if (std::abs(z[k] - group.value) > 1e-3 * size) return std::nullopt;
            if (std::abs(step) <= 4 * kEpsilon * std::abs(z[k])) done[k] = 1;
            else all = false;
        }
        if (all) {
            std::vector<RootGroup> out;
            for (const Complex r : z) out.push_back({r, 1, {}});
            return out;
        }
    }
    return std::nullopt;
}

// A group polished as one multiple root, or, where that fails the check
// (two close simple roots: the mean is no root, and Newton's method from it
// goes astray), each of its members on its own. `confirmed` receives the
// roots that pass `check`, `others` those that do not (as they were).
template <typename Check>
void polishGroup(const RootGroup& group, MatrixResponse& response, const std::vector<double>& u,
                 const std::vector<double>& v, bool pole, double rho, const Check& check,
                 std::vector<RootGroup>& confirmed, std::vector<RootGroup>& others) {
    // A pole Newton's method reached to the rounding of s is one: 1/g
    // vanishes there to first order (a rounded infinite eigenvalue, where g
    // is smooth, takes a step of its own size). A zero needs the check: at
    // a mode the output does not see the step is rounding too.
    if (pole && !group.members.empty())
        if (const auto members = polishMembers(group, response, u, v)) {
            confirmed.insert(confirmed.end(), members->begin(), members->end());
            return;
        }
    bool converged = false;
    RootGroup whole = group;
    if (polish(whole, response, u, v, pole, rho, &converged) && ((pole && converged) || check(whole.value))) {
        whole.members.clear();
        confirmed.push_back(whole);
        return;
    }
    if (group.members.empty()) {
        others.push_back(group);
        return;
    }
    for (const RootGroup& member : group.members) {
        RootGroup one = member;
        if (polish(one, response, u, v, pole, rho) && check(one.value)) confirmed.push_back(one);
        else others.push_back(member);
    }
}

// The groups as a root list with the conjugates (a complex group of count
// m stands for m roots and their m conjugates), by magnitude.
std::vector<Root> rootList(const std::vector<RootGroup>& groups) {
    std::vector<Root> roots;
    for (const RootGroup& group : groups)
        for (int k = 0; k < group.count; ++k) {
            const Complex r = group.value;
            roots.push_back({r.real(), std::fabs(r.imag())});
            if (r.imag() != 0) roots.push_back({r.real(), -std::fabs(r.imag())});
        }
    sortByMagnitude(roots);
    return roots;
}

// leading prod (s - r) in ascending powers. Where a coefficient formed in
// the roots' own order (by magnitude, smallest first) overflows or
// underflows to 0 although the polynomial fits (a 1000-section ladder:
// the product of its 500 smallest poles is below the denormals, D(0) is
// not), the roots largest first: no partial product of such roots is then
// smaller than the constant term or larger than the largest coefficient.
std::vector<double> coefficientsOf(const std::vector<Root>& roots, double leading) {
    std::vector<double> c = polynomialFromRoots(roots, leading);
    auto faults = [](const std::vector<double>& v) {
        int count = 0;
        for (const double x : v) count += !std::isfinite(x) || x == 0;
        return count;
    };
    const int first = faults(c);
    if (first == 0) return c;
    std::vector<Root> largestFirst = roots;
    std::stable_sort(largestFirst.begin(), largestFirst.end(),
                     [](Root a, Root b) { return std::hypot(a.re, a.im) > std::hypot(b.re, b.im); });
    std::vector<double> other = polynomialFromRoots(largestFirst, leading);
    return faults(other) < first ? other : c;
}

// The order k of H at the origin (H ~ s^k there; k < 0 a pole), measured on
// the matrix from |H| at 1E-6, 1E-7 and 1E-8 of the circuit's frequency
// scale: both slopes must be the same whole number, else there is none.
std::optional<int> originOrder(MatrixResponse& response, double rho0) {
    return orderAround(response, 0, 1e-8 * rho0, std::numbers::pi / 2, 0.05);
}

// A multiple root at the origin that the deflation took out only in part
// leaves the rest scattered close around it (a band-pass ladder's s^6 as s^2
// and four roots of 2.6E-4 on a circle: the split of a fourfold root). When
// the matrix shows more zeros (or poles) at the origin than were taken out
// exactly, the missing ones are the smallest roots of that list, if they lie
// together within 1E-2 of the frequency scale and a decade below the next.
void snapOriginRoots(PencilEigenvalues& zeros, PencilEigenvalues& poles, std::optional<int> order, double rho0) {
    auto exactCount = [](const PencilEigenvalues& e) {
        return static_cast<int>(std::count(e.values.begin(), e.values.end(), Complex(0)));
    };
    const int exact = exactCount(zeros) - exactCount(poles);
    if (!order || *order == exact) return;
    PencilEigenvalues& list = *order > exact ? zeros : poles;
    const size_t missing = static_cast<size_t>(std::abs(*order - exact));
    std::vector<size_t> bySize;
    for (size_t i = 0; i < list.values.size(); ++i)
        if (list.values[i] != Complex(0)) bySize.push_back(i);
    if (bySize.size() < missing) return;
    std::stable_sort(bySize.begin(), bySize.end(),
                     [&](size_t a, size_t b) { return std::abs(list.values[a]) < std::abs(list.values[b]); });
    const double largest = std::abs(list.values[bySize[missing - 1]]);
    if (!(largest <= 1e-2 * rho0) || std::abs(list.values[bySize[0]]) < 0.1 * largest) return;
    if (bySize.size() > missing && std::abs(list.values[bySize[missing]]) < 10 * largest) return;
    for (size_t i = 0; i < missing; ++i) list.values[bySize[i]] = 0;
}

}  // namespace

TransferPolynomials computeTransferPolynomials(const MnaSystem& system, int plus, int minus) {
    TransferPolynomials out;
    const int n = system.size;
    const double rho0 = initialFrequencyScale(system);
    RealMatrix g, c;
    pencilOf(system, plus, minus, false, g, c);
    PencilEigenvalues poles = finitePencilEigenvalues(g, c, rho0);
    pencilOf(system, plus, minus, true, g, c);
    PencilEigenvalues zeros = finitePencilEigenvalues(g, c, rho0);
    if (!poles.regular || !zeros.regular) {
        out.finite = false;
        out.failure = TransferPolynomials::Failure::singularPencil;
        return out;
    }
    MatrixResponse response(system, plus, minus);
    const std::optional<int> originOrderOfH = originOrder(response, rho0);
    snapOriginRoots(zeros, poles, originOrderOfH, rho0);
    std::vector<double> magnitudes;
    for (const auto* list : {&poles.values, &zeros.values})
        for (const Complex& r : *list)
            if (std::abs(r) > kResidueTolerance * rho0 && std::isfinite(std::abs(r))) magnitudes.push_back(std::abs(r));
    const double rho = geometricMean(magnitudes, rho0);
    out.frequencyScale = rho;

    // Zeros first, by Newton's method on H. An eigenvalue of the bordered
    // pencil where H does not vanish is a mode the output does not see (or
    // the input does not reach): it is also a pole, and both go. A zero
    // that H confirms stays, however near a pole (a twin-T's notch).
    std::vector<double> b(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) b[static_cast<size_t>(i - 1)] = system.excitation[static_cast<size_t>(i)];
    const std::vector<double> selector = outputSelector(n, plus, minus);
    std::vector<RootGroup> zeroGroups = upperHalf(zeros.values, rho), poleGroups = upperHalf(poles.values, rho);
    const std::vector<double> u = weights(n, 1), v = weights(n, 2);
    // Removes from `zero` and the poles the roots they share at `value`.
    auto cancel = [&](RootGroup& zero, Complex value, double tolerance) {
        for (RootGroup& pole : poleGroups) {
            const double size = std::max(std::abs(pole.value), kResidueTolerance * rho);
            while (zero.count > 0 && pole.count > 0 && std::abs(pole.value - value) <= tolerance * size) {
                --zero.count;
                --pole.count;
                out.cancelledPoles += zero.value.imag() == 0 ? 1 : 2;
            }
        }
    };
    // Clusters of poles take their zeros from the matrix; the bordered
    // pencil's eigenvalues around them go.
    std::vector<ClusterZeros> foundAtClusters;
    for (const RootGroup& pole : poleGroups)
        if (const std::optional<ClusterZeros> found = clusterZeros(response, selector, b, pole)) {
            std::erase_if(zeroGroups, [&](const RootGroup& z) {
                if (std::abs(z.value - found->value) > 2 * found->radius &&
                    std::abs(z.value - pole.value) > found->radius)
                    return false;
                out.dropped += z.count;
                return true;
            });
            if (found->count > 0) foundAtClusters.push_back(*found);
        }
    {
        std::vector<RootGroup> confirmed, others;
        // Poles within 1E-3 of each other (QZ splits a near-multiple pole of
        // one block by eps^(1/m), and Newton's method from each piece on its
        // own may reach one pole twice): polished together, each complex
        // one with its conjugate, where they settle apart.
        std::vector<char> near(poleGroups.size(), 0);
        for (size_t i = 0; i < poleGroups.size(); ++i) {
            if (near[i] || poleGroups[i].count != 1 || poleGroups[i].value == Complex(0)) continue;
            RootGroup hood{poleGroups[i].value, 0, {}};
            std::vector<size_t> in;
            for (size_t j = i; j < poleGroups.size(); ++j)
                if (!near[j] && poleGroups[j].count == 1 &&
                    std::abs(poleGroups[j].value - poleGroups[i].value) <= 1e-3 * std::abs(poleGroups[i].value)) {
                    in.push_back(j);
                    hood.members.push_back(poleGroups[j]);
                    if (poleGroups[j].value.imag() != 0) hood.members.push_back({std::conj(poleGroups[j].value), 1, {}});
                }
            if (hood.members.size() < 2) continue;
            const auto settled = polishMembers(hood, response, u, v);
            if (!settled) continue;
            std::vector<RootGroup> upper;
            int lower = 0;
            for (RootGroup r : *settled) {
                if (std::fabs(r.value.imag()) <= kRealPairTolerance * std::abs(r.value)) r.value = r.value.real();
                if (r.value.imag() < 0) ++lower;
                else upper.push_back(r);
            }
            if (lower != static_cast<int>(std::count_if(upper.begin(), upper.end(), [](const RootGroup& r) {
                    return r.value.imag() > 0;
                })))
                continue;
            for (size_t j : in) near[j] = 1;
            confirmed.insert(confirmed.end(), upper.begin(), upper.end());
        }
        for (size_t j = poleGroups.size(); j-- > 0;)
            if (near[j]) poleGroups.erase(poleGroups.begin() + static_cast<std::ptrdiff_t>(j));
        for (const RootGroup& pole : poleGroups)
            polishGroup(pole, response, u, v, true, rho,
                        [&](Complex p) { return blowsUpAt(response, u, v, p, rho); }, confirmed, others);
        // A pole Newton's method did not confirm stays where QZ put it if g
        // grows there; otherwise it is one at infinity that rounding left.
        for (const RootGroup& pole : others) {
            if (blowsUpAt(response, u, v, pole.value, rho)) {
                out.unpolished += pole.count;
                confirmed.push_back(pole);
            } else {
                out.dropped += pole.count;
            }
        }
        poleGroups = std::move(confirmed);
    }
    std::vector<RootGroup> kept;
    for (ClusterZeros& found : foundAtClusters) {
        RootGroup zero{found.value, found.count, {}};
        cancel(zero, zero.value, kCoincidentRootTolerance);
        if (zero.count > 0) kept.push_back(zero);
    }
    for (const RootGroup& group : zeroGroups) {
        std::vector<RootGroup> confirmed, others;
        polishGroup(group, response, selector, b, false, rho,
                    [&](Complex z) { return vanishesAt(response, z, rho); }, confirmed, others);
        // A confirmed zero cancels only a pole it coincides with; an
        // eigenvalue where H does not vanish is a mode, polished as the pole
        // it is and cancelled with it, or else one at infinity.
        for (RootGroup zero : confirmed) {
            cancel(zero, zero.value, kCoincidentRootTolerance);
            if (zero.count > 0) kept.push_back(zero);
        }
        for (RootGroup zero : others) {
            RootGroup mode = zero;
            polish(mode, response, u, v, true, rho);
            cancel(zero, mode.value, kCommonRootTolerance);
            out.dropped += zero.count;
        }
    }
    std::erase_if(poleGroups, [](const RootGroup& g) { return g.count == 0; });
    // Roots at the origin the pencil lost altogether (a multiple one whose
    // rest came out far from 0, and was not confirmed there): as many as
    // the order of H at the origin shows beyond those kept.
    if (const std::optional<int> order = originOrderOfH) {
        auto atOrigin = [](std::vector<RootGroup>& groups) -> RootGroup& {
            for (RootGroup& g : groups)
                if (g.value == Complex(0)) return g;
            groups.push_back({Complex(0), 0, {}});
            return groups.back();
        };
        auto countAtOrigin = [](const std::vector<RootGroup>& groups) {
            int count = 0;
            for (const RootGroup& g : groups) count += g.value == Complex(0) ? g.count : 0;
            return count;
        };
        const int kept0 = countAtOrigin(kept) - countAtOrigin(poleGroups);
        if (*order > kept0) atOrigin(kept).count += *order - kept0;
        if (*order < kept0) atOrigin(poleGroups).count += kept0 - *order;
    }
    out.zeros = rootList(kept);
    out.poles = rootList(poleGroups);

    // The gain where the matrix gives it best: the point of the circle with
    // the smallest imaginary part of H / (prod (s - z) / prod (s - p)).
    double gain = 0;
    out.residue = HUGE_VAL;
    for (const double angle : {0.37, 1.13, 1.91, 2.71}) {
        const Complex s = std::polar(rho, angle);
        const MatrixResponse::Solution direct = response.solve(s);
        if (!direct.solved) continue;
        const Complex k = direct.output / evaluateFactored(1.0, out.zeros, out.poles, s);
        if (!std::isfinite(std::abs(k)) || k == Complex(0)) {
            // |k| beyond double: its logarithm, from the roots term by term.
            if (direct.output == Complex(0) || !std::isnan(out.log10Gain)) continue;
            double log10Gain = std::log10(std::abs(direct.output));
            for (const Root& z : out.zeros) log10Gain -= std::log10(std::abs(s - Complex(z.re, z.im)));
            for (const Root& p : out.poles) log10Gain += std::log10(std::abs(s - Complex(p.re, p.im)));
            out.log10Gain = log10Gain;
            continue;
        }
        const double residue = std::fabs(k.imag()) / std::abs(k);
        if (residue < out.residue) {
            out.residue = residue;
            gain = k.real();
        }
    }
    if (gain == 0) {
        out.finite = false;
        out.failure = std::isnan(out.log10Gain) ? TransferPolynomials::Failure::noGain
                                                : TransferPolynomials::Failure::coefficients;
        out.residue = 0;
        return out;
    }
    out.numerator = coefficientsOf(out.zeros, gain);
    out.denominator = coefficientsOf(out.poles, 1.0);
    out.log10Gain = std::log10(std::fabs(gain));
    for (const auto* list : {&out.numerator, &out.denominator})
        for (double v : *list) out.finite = out.finite && std::isfinite(v);
    if (!out.finite) out.failure = TransferPolynomials::Failure::coefficients;
    return out;
}

namespace {

using SparseComplex = Eigen::SparseMatrix<Complex>;
using SparseComplexLu = Eigen::SparseLU<SparseComplex, Eigen::COLAMDOrdering<int>>;

// A sparse LU as Eigen's condition estimator takes a decomposition (its
// solve and adjoint solve), for matrices too large to factor densely.
struct SparseLuEstimate {
    using MatrixType = DenseComplex;
    using Scalar = Complex;
    using RealScalar = double;
    SparseComplexLu* lu;
    Eigen::Index rows() const { return lu->rows(); }
    Eigen::Index cols() const { return lu->cols(); }
    Eigen::VectorXcd solve(const Eigen::VectorXcd& b) const { return lu->solve(b); }
    struct Adjoint {
        SparseComplexLu* lu;
        Eigen::VectorXcd solve(const Eigen::VectorXcd& b) const { return lu->adjoint().solve(b); }
    };
    Adjoint adjoint() const { return {lu}; }
};

// The reciprocal condition (1-norm estimate) of Y(s) equilibrated as
// `equilibrated` does, from a sparse LU: 0 where it cannot be factored or
// the estimate is not finite. The same test as luCondition's estimate, at
// the cost of a few sparse solves.
double sparseCondition(const MnaSystem& m, Complex s) {
    const int n = m.size;
    std::vector<Eigen::Triplet<Complex>> entries;
    for (const MnaEntry& e : nonZeroEntries(m)) entries.emplace_back(e.row - 1, e.column - 1, e.g + s * e.c);
    std::vector<double> row(static_cast<size_t>(n), 1.0), column(static_cast<size_t>(n), 1.0);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<double> largest(static_cast<size_t>(n), 0.0);
        for (const auto& e : entries)
            largest[static_cast<size_t>(e.row())] = std::max(largest[static_cast<size_t>(e.row())], std::abs(e.value()) * row[static_cast<size_t>(e.row())] * column[static_cast<size_t>(e.col())]);
        for (int i = 0; i < n; ++i) row[static_cast<size_t>(i)] *= inversePowerOfTwo(largest[static_cast<size_t>(i)]);
        std::fill(largest.begin(), largest.end(), 0.0);
        for (const auto& e : entries)
            largest[static_cast<size_t>(e.col())] = std::max(largest[static_cast<size_t>(e.col())], std::abs(e.value()) * row[static_cast<size_t>(e.row())] * column[static_cast<size_t>(e.col())]);
        for (int j = 0; j < n; ++j) column[static_cast<size_t>(j)] *= inversePowerOfTwo(largest[static_cast<size_t>(j)]);
    }
    for (auto& e : entries) e = {e.row(), e.col(), e.value() * row[static_cast<size_t>(e.row())] * column[static_cast<size_t>(e.col())]};
    SparseComplex y(n, n);
    y.setFromTriplets(entries.begin(), entries.end());
    y.makeCompressed();
    double norm = 0;  // the 1-norm: the largest column sum
    for (int j = 0; j < n; ++j) {
        double sum = 0;
        for (SparseComplex::InnerIterator it(y, j); it; ++it) sum += std::abs(it.value());
        norm = std::max(norm, sum);
    }
    SparseComplexLu lu;
    lu.compute(y);
    if (lu.info() != Eigen::Success) return 0.0;
    const double estimate = Eigen::internal::rcond_estimate_helper(norm, SparseLuEstimate{&lu});
    return std::isfinite(estimate) ? estimate : 0.0;
}

// Above this many unknowns the sparse estimate answers first, so that a
// well-conditioned large circuit costs no dense factorization.
constexpr int sparseConditionFrom = 200;

}  // namespace

bool isSingularEverywhere(const MnaSystem& m, double rho, std::vector<double>* nullVector) {
    const int n = m.size;
    if (n == 0) return false;
    bool first = true;
    for (const Complex& point : kProbePoints) {
        if (n >= sparseConditionFrom && sparseCondition(m, rho * point) > 1e-9) return false;
        const DenseComplex y = equilibrated(admittance(m, rho * point));
        // Well conditioned LU factors settle it without the singular values.
        if (luCondition(Eigen::PartialPivLU<DenseComplex>(y)) > 1e-9) return false;
        Eigen::BDCSVD<DenseComplex> svd(y, Eigen::ComputeFullV);
        const auto& sigma = svd.singularValues();
        const double ratio = sigma(0) > 0 ? sigma(n - 1) / sigma(0) : 0.0;
        if (ratio >= 1e-12) return false;
        if (first && nullVector) {
            nullVector->assign(static_cast<size_t>(n), 0.0);
            for (int i = 0; i < n; ++i) (*nullVector)[static_cast<size_t>(i)] = std::abs(svd.matrixV()(i, n - 1));
        }
        first = false;
    }
    return true;
}

bool isZeroResponse(const MnaSystem& m, int plus, int minus, double rho) {
    MatrixResponse response(m, plus, minus);
    for (const Complex& point : kProbePoints) {
        const MatrixResponse::Solution x = response.solve(rho * point);
        if (!x.solved) return false;
        const double h = std::abs(x.output);
        if (h == 0) continue;
        if (h <= 1e-12 * x.largest && std::abs(x.correction) >= 0.1 * h) continue;
        return false;
    }
    return true;
}

}  // namespace koru

/*
 * Solves a circuit at one complex frequency together with its adjoint, then forms derivatives of
 * the output from the two solution vectors. With Y = G + sC, Y V = B and Y^T W = -C for the output
 * selector C, a change dY moves the response by W^T dY V. One call of solveAdjointDouble therefore
 * serves the derivatives for all elements and for s, with no further solve. The circuit tables or
 * system passed later must be those the solution came from. Vectors count from 1, and entry 0 is
 * the reference node, held at zero.
 */
#include "circuit/adjoint_double.h"

#include <Eigen/Dense>
#include <cmath>

#include "circuit/derivative_stamp.h"
#include "circuit/element_kind.h"

namespace koru {
namespace {

using Complex = std::complex<double>;

bool finite(Complex z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

}  // namespace

// Gives no value for an output node out of range, an empty system, a zero pivot or a result that
// is not finite. Node 0 is allowed for plus and minus.
std::optional<AdjointSolutionDouble> solveAdjointDouble(const MnaSystem& system, int plus,
                                                        int minus, Complex s) {
    const int n = system.size;
    if (plus < 0 || plus > n || minus < 0 || minus > n || n == 0) return std::nullopt;
    Eigen::MatrixXcd y(n, n);
    Eigen::VectorXcd b(n), c = Eigen::VectorXcd::Zero(n);
    for (int i = 1; i <= n; ++i) {
        b(i - 1) = system.excitation[static_cast<size_t>(i)];
        for (int j = 1; j <= n; ++j) y(i - 1, j - 1) = system.gAt(i, j) + s * system.cAt(i, j);
    }
    // The reference node has no row, so it adds nothing to the selector. Adding instead of
    // assigning makes equal nodes cancel to zero.
    if (plus > 0) c(plus - 1) += 1.0;
    if (minus > 0) c(minus - 1) -= 1.0;
    const Eigen::PartialPivLU<Eigen::MatrixXcd> lu(y);
    // PartialPivLU does not report a singular matrix, so the pivots are checked here. Only an
    // exact zero is caught; a tiny pivot passes, and the finite test below stops it only if the
    // solution overflows.
    for (int i = 0; i < n; ++i)
        if (lu.matrixLU()(i, i) == Complex(0.0)) return std::nullopt;
    const Eigen::VectorXcd v = lu.solve(b);
    // Y^T w = -c from the same factors: P Y = L U, so Y^T = U^T L^T P.
    const auto& factors = lu.matrixLU();
    // The factors are undone from the left: U^T first, then L^T, then the permutation. It must be
    // the plain transpose, since adjoint() would conjugate the complex entries and solve another
    // system.
    const Eigen::VectorXcd z = factors.triangularView<Eigen::Upper>().transpose().solve(-c);
    // L and U share one matrix whose stored diagonal belongs to U; UnitLower takes the ones of L
    // as given.
    const Eigen::VectorXcd u = factors.triangularView<Eigen::UnitLower>().transpose().solve(z);
    const Eigen::VectorXcd w = lu.permutationP().transpose() * u;

    AdjointSolutionDouble out;
    out.s = s;
    out.v.assign(static_cast<size_t>(n) + 1, Complex(0.0));
    out.w.assign(static_cast<size_t>(n) + 1, Complex(0.0));
    for (int i = 1; i <= n; ++i) {
        out.v[static_cast<size_t>(i)] = v(i - 1);
        out.w[static_cast<size_t>(i)] = w(i - 1);
        if (!finite(v(i - 1)) || !finite(w(i - 1))) return std::nullopt;
    }
    // v[0] = 0 stands for the reference node.
    out.response = out.v[static_cast<size_t>(plus)] - out.v[static_cast<size_t>(minus)];
    return out;
}

// The result is the plain derivative by the element's value, not a normalized sensitivity.
// Elements count from 1. No value means that the derivative can't be formed, which differs from a
// derivative of zero.
std::optional<Complex> valueDerivativeDouble(const AdjointSolutionDouble& solution,
                                             const NetworkFunction& nf,
                                             const NodeIndexTable& table, int element,
                                             double value) {
    if (element < 1 || element > static_cast<int>(nf.elements.size()) ||
        element > static_cast<int>(table.nodeIndex.size()))
        return std::nullopt;
    const ElementKind* kind = findKind(nf.elements[static_cast<size_t>(element - 1)]);
    if (!kind) return std::nullopt;
    const int n = static_cast<int>(solution.v.size()) - 1;
    const int a = table.index(element, 1);
    const int b = table.index(element, 2);
    // Index 0 passes, as the reference entry is zero and drops out of the sums by itself.
    auto in = [&](int i) { return i >= 0 && i <= n; };
    // W^T P V for the pattern P = +1 at (a,a), (b,b), -1 at (a,b), (b,a).
    auto pattern = [&]() -> std::optional<Complex> {
        if (!in(a) || !in(b)) return std::nullopt;
        const auto& v = solution.v;
        const auto& w = solution.w;
        return (w[static_cast<size_t>(a)] - w[static_cast<size_t>(b)]) *
               (v[static_cast<size_t>(a)] - v[static_cast<size_t>(b)]);
    };
    switch (kind->derivative) {
        case DerivativeRule::conductance: return pattern();
        case DerivativeRule::capacitor: {
            const auto p = pattern();
            if (!p) return std::nullopt;
            return solution.s * *p;
        }
        // The matrix holds 1/R, whose derivative is -1/R^2: with R = 2 and a pattern value of 3
        // the result is -0.75.
        case DerivativeRule::resistor: {
            const auto p = pattern();
            if (!p || value == 0) return std::nullopt;
            return -*p / (value * value);
        }
        // The inductance stands as -sL on the diagonal of its own branch equation, hence the
        // single product at k.
        case DerivativeRule::inductor: {
            const int k = branchCurrentIndex(nf, table, element);
            if (!in(k)) return std::nullopt;
            Complex t = -solution.s * solution.w[static_cast<size_t>(k)] * solution.v[static_cast<size_t>(k)];
            // A coupling K of this inductor with another has the mutual
            // inductance M = k sqrt(L1 L2), which moves with L too:
            // dM/dL = M / (2 L) at the two entries of the pair.
            for (size_t other = 0; other < nf.elements.size(); ++other) {
                const ElementKind* coupling = findKind(nf.elements[other]);
                if (!coupling || coupling->stamp != StampRule::coupling) continue;
                const auto [first, second] = coupledInductors(nf, static_cast<int>(other) + 1);
                if ((first != element && second != element) || first == 0 || second == 0) continue;
                const double l1 = nf.elements[static_cast<size_t>(first - 1)].value;
                const double l2 = nf.elements[static_cast<size_t>(second - 1)].value;
                // M is built from the values stored in nf but divided by the value passed in, so
                // both must describe the same inductance. For a coupling of 0.5 with L1 = 4 and L2
                // = 1, M is 1 and dM/dL1 is 1 / 8 = 0.125.
                if (!(l1 * l2 > 0) || value == 0) continue;
                const double mutual = nf.elements[other].value * std::sqrt(l1 * l2);
                const int k1 = branchCurrentIndex(nf, table, first);
                const int k2 = branchCurrentIndex(nf, table, second);
                if (!in(k1) || !in(k2)) return std::nullopt;
                const auto& v = solution.v;
                const auto& w = solution.w;
                t -= solution.s * (mutual / (2 * value)) *
                     (w[static_cast<size_t>(k1)] * v[static_cast<size_t>(k2)] +
                      w[static_cast<size_t>(k2)] * v[static_cast<size_t>(k1)]);
            }
            return t;
        }
        // Controlled sources and couplings have no derivative rule of their own; the switch on the
        // stamp below handles them.
        case DerivativeRule::none: break;
    }
    const auto& v = solution.v;
    const auto& w = solution.w;
    auto at = [](const std::vector<Complex>& x, int i) { return x[static_cast<size_t>(i)]; };
    // Range checks for these two are left to the cases that use them, so they don't matter for
    // other kinds.
    const int c = table.index(element, 3);
    const int d = table.index(element, 4);
    switch (kind->stamp) {
        // The gain enters the branch equation as -A at the first controlling node and +A at the
        // second, which gives the leading minus.
        case StampRule::vcvs: {
            const int k = branchCurrentIndex(nf, table, element);
            if (!in(k) || !in(c) || !in(d)) return std::nullopt;
            return -at(w, k) * (at(v, c) - at(v, d));
        }
        case StampRule::vccs:
            if (!in(a) || !in(b) || !in(c) || !in(d)) return std::nullopt;
            return (at(w, a) - at(w, b)) * (at(v, c) - at(v, d));
        // The gain multiplies the controlling source's branch current, so it sits in column j of
        // rows a and b with opposite signs.
        case StampRule::cccs: {
            const int source = controllingSource(nf, element);
            if (source == 0) return std::nullopt;
            const int j = branchCurrentIndex(nf, table, source);
            if (!in(a) || !in(b) || !in(j)) return std::nullopt;
            return (at(w, a) - at(w, b)) * at(v, j);
        }
        case StampRule::ccvs: {
            const int source = controllingSource(nf, element);
            if (source == 0) return std::nullopt;
            const int k = branchCurrentIndex(nf, table, element);
            const int j = branchCurrentIndex(nf, table, source);
            if (!in(k) || !in(j)) return std::nullopt;
            return -at(w, k) * at(v, j);
        }
        // By the coupling factor, M has the derivative sqrt(L1 L2), and -sM stands at both entries
        // of the pair. A product of zero is accepted here and gives zero; the negated test also
        // rejects not a number.
        case StampRule::coupling: {
            const auto [first, second] = coupledInductors(nf, element);
            if (first == 0 || second == 0) return std::nullopt;
            const double l1 = nf.elements[static_cast<size_t>(first - 1)].value;
            const double l2 = nf.elements[static_cast<size_t>(second - 1)].value;
            const int k1 = branchCurrentIndex(nf, table, first);
            const int k2 = branchCurrentIndex(nf, table, second);
            if (!in(k1) || !in(k2) || !(l1 * l2 >= 0)) return std::nullopt;
            return -solution.s * std::sqrt(l1 * l2) * (at(w, k1) * at(v, k2) + at(w, k2) * at(v, k1));
        }
        default: return std::nullopt;
    }
}

// Must be kept in step with the two switches in valueDerivativeDouble. True speaks for the kind
// only: a resistor of value 0, for example, still yields no derivative.
bool hasValueDerivativeDouble(const ElementRecord& element) {
    const ElementKind* kind = findKind(element);
    if (!kind) return false;
    if (kind->derivative != DerivativeRule::none) return true;
    switch (kind->stamp) {
        case StampRule::vcvs:
        case StampRule::vccs:
        case StampRule::cccs:
        case StampRule::ccvs:
        case StampRule::coupling: return true;
        default: return false;
    }
}

// Since dY/ds = C, this is W^T C V, the derivative by s itself; along the jw axis the derivative
// by w is j times it. It holds for an excitation that does not depend on s.
Complex frequencyDerivativeDouble(const AdjointSolutionDouble& solution, const MnaSystem& system) {
    const int n = system.size;
    Complex total = 0;
    for (int l = 1; l <= n; ++l) {
        Complex row = 0;
        for (int q = 1; q <= n; ++q) row += system.cAt(l, q) * solution.v[static_cast<size_t>(q)];
        total += solution.w[static_cast<size_t>(l)] * row;
    }
    return total;
}

}  // namespace koru

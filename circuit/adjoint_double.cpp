/*
 * Solves a circuit's complex equations and their transpose at one s from a single LU
 * factorization, then uses both solutions for the derivative by s. The solve comes first:
 * frequencyDerivativeDouble reads v and w from its result and needs the same system. Those vectors
 * count from 1, with slot 0 for the reference node, while the Eigen ones count from 0.
 */
#include "circuit/adjoint_double.h"

#include <Eigen/Dense>
#include <cmath>

#include "circuit/element_kind.h"

namespace koru {
namespace {

using Complex = std::complex<double>;

bool finite(Complex z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

}  // namespace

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
    // The reference node has no row, so index 0 adds nothing. Accumulating instead of assigning
    // lets plus == minus cancel to a zero selector, matching a response of 0.
    if (plus > 0) c(plus - 1) += 1.0;
    if (minus > 0) c(minus - 1) -= 1.0;
    const Eigen::PartialPivLU<Eigen::MatrixXcd> lu(y);
    // PartialPivLU does not report singularity, so U's diagonal is checked before the solves
    // divide by it.
    for (int i = 0; i < n; ++i)
        if (lu.matrixLU()(i, i) == Complex(0.0)) return std::nullopt;
    const Eigen::VectorXcd v = lu.solve(b);
    // Y^T w = -c from the same factors: P Y = L U, so Y^T = U^T L^T P.
    const auto& factors = lu.matrixLU();
    const Eigen::VectorXcd z = factors.triangularView<Eigen::Upper>().transpose().solve(-c);
    const Eigen::VectorXcd u = factors.triangularView<Eigen::UnitLower>().transpose().solve(z);
    // Here u = P w, so the transposed permutation recovers w.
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

bool hasValueDerivativeDouble(const ElementRecord& element) {
    const ElementKind* kind = findKind(element);
    return kind && kind->has(ElementTrait::hasValueDerivative);
}

// Since dV/ds = -Y^-1 C V, the minus sign is already carried by w, solved from -c.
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

#include "circuit/pencil_eigenvalues.h"

#include <Eigen/Eigenvalues>
#include <Eigen/QR>
#include <cmath>

namespace koru {

namespace {

using Matrix = Eigen::MatrixXd;

// A power of 2 near 1/x (exact scaling); 1 for a zero or non-finite x.
double inversePowerOfTwo(double x) {
    return x > 0 && std::isfinite(x) ? std::exp2(-std::round(std::log2(x))) : 1.0;
}

// Rows and columns scaled by powers of 2 so that the largest of |G| and
// |weight C| in each is near 1. Only the scaling of rows and columns, so no
// eigenvalue moves.
void equilibrate(Matrix& g, Matrix& c, double weight) {
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < g.rows(); ++i) {
            const double f = inversePowerOfTwo(std::max(g.row(i).cwiseAbs().maxCoeff(),
                                                        weight * c.row(i).cwiseAbs().maxCoeff()));
            g.row(i) *= f;
            c.row(i) *= f;
        }
        for (int j = 0; j < g.cols(); ++j) {
            const double f = inversePowerOfTwo(std::max(g.col(j).cwiseAbs().maxCoeff(),
                                                        weight * c.col(j).cwiseAbs().maxCoeff()));
            g.col(j) *= f;
            c.col(j) *= f;
        }
    }
}

// The structural deflation of the header on g and c in place; the pencil
// left is returned compacted. False when a row or column is 0 in G and C
// alike (det = 0 everywhere).
bool deflateStructurally(Matrix& g, Matrix& c, int& removed) {
    const int n = static_cast<int>(g.rows());
    std::vector<char> rowAlive(static_cast<size_t>(n), 1), colAlive(static_cast<size_t>(n), 1);
    auto alive = [](const std::vector<char>& v, int k) { return v[static_cast<size_t>(k)] != 0; };
    auto rowWithoutC = [&](int i) {
        for (int l = 0; l < n; ++l)
            if (alive(colAlive, l) && c(i, l) != 0) return false;
        return true;
    };
    auto columnWithoutC = [&](int j) {
        for (int r = 0; r < n; ++r)
            if (alive(rowAlive, r) && c(r, j) != 0) return false;
        return true;
    };
    std::vector<int> lines, others;
    // Row i has no C: clear it by column operations with pivot (i, j).
    auto eliminateRow = [&](int i) {
        int j = -1;
        for (int l = 0; l < n; ++l)
            if (alive(colAlive, l) && (j < 0 || std::fabs(g(i, l)) > std::fabs(g(i, j)))) j = l;
        if (j < 0 || g(i, j) == 0) return false;
        lines.clear();
        others.clear();
        for (int l = 0; l < n; ++l)
            if (alive(colAlive, l) && l != j && g(i, l) != 0) lines.push_back(l);
        for (int r = 0; r < n; ++r)
            if (alive(rowAlive, r) && r != i && (g(r, j) != 0 || c(r, j) != 0)) others.push_back(r);
        const double pivot = g(i, j);
        for (const int l : lines) {
            const double f = g(i, l) / pivot;
            for (const int r : others) {
                g(r, l) -= f * g(r, j);
                c(r, l) -= f * c(r, j);
            }
        }
        rowAlive[static_cast<size_t>(i)] = 0;
        colAlive[static_cast<size_t>(j)] = 0;
        return true;
    };
    // Column j has no C: clear it by row operations with pivot (i, j).
    auto eliminateColumn = [&](int j) {
        int i = -1;
        for (int r = 0; r < n; ++r)
            if (alive(rowAlive, r) && (i < 0 || std::fabs(g(r, j)) > std::fabs(g(i, j)))) i = r;
        if (i < 0 || g(i, j) == 0) return false;
        lines.clear();
        others.clear();
        for (int r = 0; r < n; ++r)
            if (alive(rowAlive, r) && r != i && g(r, j) != 0) lines.push_back(r);
        for (int l = 0; l < n; ++l)
            if (alive(colAlive, l) && l != j && (g(i, l) != 0 || c(i, l) != 0)) others.push_back(l);
        const double pivot = g(i, j);
        for (const int r : lines) {
            const double f = g(r, j) / pivot;
            for (const int l : others) {
                g(r, l) -= f * g(i, l);
                c(r, l) -= f * c(i, l);
            }
        }
        rowAlive[static_cast<size_t>(i)] = 0;
        colAlive[static_cast<size_t>(j)] = 0;
        return true;
    };
    for (bool progress = true; progress;) {
        progress = false;
        for (int i = 0; i < n; ++i) {
            if (!alive(rowAlive, i) || !rowWithoutC(i)) continue;
            if (!eliminateRow(i)) return false;
            ++removed;
            progress = true;
        }
        for (int j = 0; j < n; ++j) {
            if (!alive(colAlive, j) || !columnWithoutC(j)) continue;
            if (!eliminateColumn(j)) return false;
            ++removed;
            progress = true;
        }
    }
    std::vector<int> rows, columns;
    for (int k = 0; k < n; ++k) {
        if (alive(rowAlive, k)) rows.push_back(k);
        if (alive(colAlive, k)) columns.push_back(k);
    }
    const int m = static_cast<int>(rows.size());
    Matrix gr(m, m), cr(m, m);
    for (int a = 0; a < m; ++a)
        for (int b = 0; b < m; ++b) {
            gr(a, b) = g(rows[static_cast<size_t>(a)], columns[static_cast<size_t>(b)]);
            cr(a, b) = c(rows[static_cast<size_t>(a)], columns[static_cast<size_t>(b)]);
        }
    g = std::move(gr);
    c = std::move(cr);
    return true;
}

// Takes out the eigenvalues at infinity of g + s c (with `weight` the
// frequency scale for the balancing): structural deflation, then the rank
// of c, until c is regular. False when the pencil is singular.
bool deflateInfinite(Matrix& g, Matrix& c, double weight, int& removed) {
    for (;;) {
        if (!deflateStructurally(g, c, removed)) return false;
        const int m = static_cast<int>(g.rows());
        if (m == 0) return true;
        equilibrate(g, c, weight);
        // C alone equilibrated for its rank (G follows, the eigenvalues stay).
        Matrix ce = c, ge = g;
        equilibrate(ce, ge, 0.0);
        const Eigen::ColPivHouseholderQR<Matrix> qr(ce);
        const int rank = static_cast<int>(qr.rank());
        if (rank == m) return true;
        const Matrix qt = qr.householderQ().transpose();
        g = qt * ge * qr.colsPermutation();
        c = qt * ce * qr.colsPermutation();
        c.bottomRows(m - rank).setZero();
        equilibrate(g, c, weight);
    }
}

}  // namespace

PencilEigenvalues finitePencilEigenvalues(Matrix g, Matrix c, double rho) {
    PencilEigenvalues out;
    if (!(rho > 0) || !std::isfinite(rho)) rho = 1;
    const double scale = 1.0 / inversePowerOfTwo(rho);  // a power of 2 near rho
    equilibrate(g, c, scale);
    // The eigenvalues at infinity, then those at 0: the infinite ones of the
    // reversed pencil c + (1/s) g, by the same steps with the roles swapped.
    int zeros = 0;
    if (!deflateInfinite(g, c, scale, out.infinite) || !deflateInfinite(c, g, 1 / scale, zeros)) {
        out.regular = false;
        return out;
    }
    out.values.assign(static_cast<size_t>(zeros), 0.0);
    if (g.rows() == 0) return out;
    // G x = -s C x; with C' = scale C the eigenvalue lambda = s / scale.
    const Matrix b = -scale * c;
    // The solver's info() asserts where QZ failed, so QZ alone says first
    // whether it converges.
    const Eigen::Index iterations = std::max<Eigen::Index>(400, 40 * g.rows());
    Eigen::RealQZ<Matrix> qz(g.rows());
    qz.setMaxIterations(iterations);
    qz.compute(g, b, false);
    Eigen::GeneralizedEigenSolver<Matrix> solver;
    std::vector<std::complex<double>> lambdas;
    if (qz.info() == Eigen::Success) {
        solver.setMaxIterations(iterations);
        solver.compute(g, b, false);
        for (Eigen::Index k = 0; k < solver.alphas().size(); ++k) {
            const double beta = solver.betas()(k);
            lambdas.push_back(beta == 0 ? std::complex<double>(HUGE_VAL, 0) : solver.alphas()(k) / beta);
        }
    } else {
        // QZ may not converge on a pencil of exact symmetries (double pairs
        // on the axis); C is regular here, so the eigenvalues of -C^-1 G do
        // as well before the polishing.
        const Eigen::EigenSolver<Matrix> plain(b.partialPivLu().solve(g), false);
        if (plain.info() != Eigen::Success) {
            out.regular = false;
            return out;
        }
        for (Eigen::Index k = 0; k < plain.eigenvalues().size(); ++k) lambdas.push_back(plain.eigenvalues()(k));
    }
    for (const std::complex<double>& lambda : lambdas) {
        if (!std::isfinite(lambda.real()) || !std::isfinite(lambda.imag())) {
            ++out.infinite;
            continue;
        }
        if (lambda.imag() < 0) continue;  // the pair is written from its upper half
        const std::complex<double> s = scale * lambda;
        out.values.push_back(s);
        if (s.imag() != 0) out.values.push_back(std::conj(s));
    }
    return out;
}

}  // namespace koru

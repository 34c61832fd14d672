#include "circuit/pencil_eigenvalues.h"

#include "circuit/band_lu.h"

#include <Eigen/Eigenvalues>
#include <Eigen/QR>
#include <cmath>

namespace koru {

namespace {

using Matrix = Eigen::MatrixXd;
using Complex = std::complex<double>;

// A power of 2 near 1/x (exact scaling); 1 for a zero or non-finite x.
double inversePowerOfTwo(double x) {
    return x > 0 && std::isfinite(x) ? std::exp2(-std::round(std::log2(x))) : 1.0;
}

// Rows and columns scaled by powers of 2 so that the largest of |G| and
// |weight C| in each is near 1. Only the scaling of rows and columns, so no
// eigenvalue moves.
void equilibrate(Matrix& g, Matrix& c, double weight) {
    const Eigen::Index m = g.rows();
    Eigen::VectorXd rowLargest(m), factor(m);
    for (int pass = 0; pass < 3; ++pass) {
        // Row maxima column by column (the storage order).
        rowLargest.setZero();
        for (Eigen::Index j = 0; j < m; ++j)
            for (Eigen::Index i = 0; i < m; ++i)
                rowLargest(i) = std::max({rowLargest(i), std::fabs(g(i, j)), weight * std::fabs(c(i, j))});
        for (Eigen::Index i = 0; i < m; ++i) factor(i) = inversePowerOfTwo(rowLargest(i));
        g = factor.asDiagonal() * g;
        c = factor.asDiagonal() * c;
        for (Eigen::Index j = 0; j < m; ++j) {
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
    // The C entries of each alive row and column that are not 0, kept up
    // to date through the eliminations.
    std::vector<int> rowCount(static_cast<size_t>(n), 0), colCount(static_cast<size_t>(n), 0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            if (c(i, j) != 0) {
                ++rowCount[static_cast<size_t>(i)];
                ++colCount[static_cast<size_t>(j)];
            }
    auto rowWithoutC = [&](int i) { return rowCount[static_cast<size_t>(i)] == 0; };
    auto columnWithoutC = [&](int j) { return colCount[static_cast<size_t>(j)] == 0; };
    // c(r, l) -= f * x, the counts following.
    auto updateC = [&](int r, int l, double change) {
        const bool before = c(r, l) != 0;
        c(r, l) -= change;
        const bool after = c(r, l) != 0;
        if (before == after) return;
        const int step = after ? 1 : -1;
        rowCount[static_cast<size_t>(r)] += step;
        colCount[static_cast<size_t>(l)] += step;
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
                if (c(r, j) != 0) updateC(r, l, f * c(r, j));
            }
        }
        rowAlive[static_cast<size_t>(i)] = 0;
        colAlive[static_cast<size_t>(j)] = 0;
        for (int r = 0; r < n; ++r)
            if (alive(rowAlive, r) && c(r, j) != 0) --rowCount[static_cast<size_t>(r)];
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
                if (c(i, l) != 0) updateC(r, l, f * c(i, l));
            }
        }
        rowAlive[static_cast<size_t>(i)] = 0;
        colAlive[static_cast<size_t>(j)] = 0;
        for (int l = 0; l < n; ++l)
            if (alive(colAlive, l) && c(i, l) != 0) --colCount[static_cast<size_t>(l)];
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

bool isRegularDiagonal(const Matrix& c) {
    for (Eigen::Index j = 0; j < c.cols(); ++j)
        for (Eigen::Index i = 0; i < c.rows(); ++i)
            if ((i == j) != (c(i, j) != 0)) return false;
    return true;
}

// True when c (equilibrated) is far from singular, shown without the
// O(m^3) of a pivoted QR where its pattern has a narrow band (a ladder's G,
// tridiagonal): band LU factors, and ||c^-1|| from solves of two fixed
// vectors of +-1, a lower bound that a random direction puts near the
// truth, no more than 1E8 times ||c||^-1. A rank the QR's threshold (m eps)
// would cut is a condition beyond 1E12, which such a solve shows.
bool isClearlyRegular(const Matrix& c) {
    const int m = static_cast<int>(c.rows());
    std::vector<int> rows, columns;
    std::vector<std::complex<double>> values;
    double norm = 0;
    for (int i = 0; i < m; ++i) {
        double rowSum = 0;
        for (int j = 0; j < m; ++j)
            if (c(i, j) != 0) {
                rows.push_back(i);
                columns.push_back(j);
                values.emplace_back(c(i, j), 0);
                rowSum += std::fabs(c(i, j));
            }
        norm = std::max(norm, rowSum);
    }
    BandLu lu(m, rows, columns);
    if (!lu.narrow() || !lu.factor(values)) return false;
    double inverse = 0;
    unsigned long long state = 0x2545F4914F6CDD1DULL;
    for (int trial = 0; trial < 2; ++trial) {
        std::vector<std::complex<double>> x(static_cast<size_t>(m));
        for (auto& v : x) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            v = (state >> 33) & 1 ? 1.0 : -1.0;
        }
        lu.solve(x);
        for (const auto& v : x) inverse = std::max(inverse, std::abs(v));
    }
    return std::isfinite(inverse) && norm * inverse <= 1e8;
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
        // A diagonal C without a zero on it (a capacitor to ground at every
        // node, an inductor in every branch row) is regular as it stands.
        if (isRegularDiagonal(c) || isClearlyRegular(c)) return true;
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

// The eigenvalues lambda of g x = lambda b x for a regular square pencil by
// QZ, run once; from the quasi-triangular S and triangular T it leaves: a
// 1 x 1 block gives S(k,k) / T(k,k), a 2 x 2 block the pair of
// det(S_b - lambda T_b) = 0. False where QZ does not converge.
bool qzEigenvalues(const Matrix& g, const Matrix& b, std::vector<Complex>& out) {
    const Eigen::Index m = g.rows();
    Eigen::RealQZ<Matrix> qz(m);
    qz.setMaxIterations(std::max<Eigen::Index>(400, 40 * m));
    qz.compute(g, b, false);
    if (qz.info() != Eigen::Success) return false;
    const Matrix& sm = qz.matrixS();
    const Matrix& tm = qz.matrixT();
    for (Eigen::Index k = 0; k < m; ++k) {
        if (k + 1 < m && sm(k + 1, k) != 0) {
            // det([s00 s01; s10 s11] - l [t00 t01; 0 t11]) = a l^2 + b l + c.
            const double s00 = sm(k, k), s01 = sm(k, k + 1), s10 = sm(k + 1, k), s11 = sm(k + 1, k + 1);
            const double t00 = tm(k, k), t01 = tm(k, k + 1), t11 = tm(k + 1, k + 1);
            const double qa = t00 * t11;
            const double qb = -(s00 * t11 + s11 * t00 - s10 * t01);
            const double qc = s00 * s11 - s01 * s10;
            if (qa == 0) {
                out.emplace_back(HUGE_VAL, 0);
                out.emplace_back(HUGE_VAL, 0);
            } else {
                const double re = -qb / (2 * qa);
                const double disc = qc / qa - re * re;
                if (disc > 0) {
                    out.emplace_back(re, std::sqrt(disc));
                    out.emplace_back(re, -std::sqrt(disc));
                } else {
                    out.emplace_back(re + std::sqrt(-disc), 0);
                    out.emplace_back(re - std::sqrt(-disc), 0);
                }
            }
            ++k;
            continue;
        }
        const double beta = tm(k, k);
        out.emplace_back(beta == 0 ? HUGE_VAL : sm(k, k) / beta, 0);
    }
    return true;
}

// The eigenvalues of a real quasi-triangular Schur form T.
void appendSchurEigenvalues(const Matrix& t, std::vector<Complex>& out) {
    const Eigen::Index m = t.rows();
    for (Eigen::Index k = 0; k < m; ++k) {
        if (k + 1 < m && t(k + 1, k) != 0) {
            const double re = (t(k, k) + t(k + 1, k + 1)) / 2;
            const double half = (t(k, k) - t(k + 1, k + 1)) / 2;
            const double disc = half * half + t(k, k + 1) * t(k + 1, k);
            if (disc < 0) {
                out.emplace_back(re, std::sqrt(-disc));
                out.emplace_back(re, -std::sqrt(-disc));
            } else {
                out.emplace_back(re + std::sqrt(disc), 0);
                out.emplace_back(re - std::sqrt(disc), 0);
            }
            ++k;
            continue;
        }
        out.emplace_back(t(k, k), 0);
    }
}

// The Cuthill-McKee order of the symmetric pattern of `a`.
std::vector<int> cuthillMcKee(const Matrix& a) {
    const int m = static_cast<int>(a.rows());
    std::vector<std::vector<int>> neighbours(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            if (i != j && (a(i, j) != 0 || a(j, i) != 0)) neighbours[static_cast<size_t>(i)].push_back(j);
    return cuthillMcKeeOrder(neighbours);
}

bool isTridiagonal(const Matrix& a) {
    for (Eigen::Index j = 0; j < a.cols(); ++j)
        for (Eigen::Index i = 0; i < a.rows(); ++i)
            if ((i > j + 1 || j > i + 1) && a(i, j) != 0) return false;
    return true;
}

// The eigenvalues of the standard matrix a: tridiagonal in some symmetric
// order, it is already in Hessenberg form (no reduction); with every
// product a(k,k+1) a(k+1,k) > 0 it is moreover diagonally similar to the
// symmetric tridiagonal matrix of off-diagonal sqrt(a(k,k+1) a(k+1,k)),
// whose eigenvalues the symmetric QR finds in O(m^2) (an RC ladder). A
// product of exactly 0 splits it in two.
bool standardEigenvalues(const Matrix& a, std::vector<Complex>& out) {
    const int m = static_cast<int>(a.rows());
    Matrix t = a;
    bool tridiagonal = isTridiagonal(t);
    if (!tridiagonal) {
        const std::vector<int> order = cuthillMcKee(a);
        Eigen::PermutationMatrix<Eigen::Dynamic> p(m);
        for (int k = 0; k < m; ++k) p.indices()(k) = order[static_cast<size_t>(k)];
        t = p.transpose() * a * p;
        tridiagonal = isTridiagonal(t);
    }
    if (tridiagonal) {
        bool symmetric = true;
        for (int k = 0; k + 1 < m && symmetric; ++k) symmetric = t(k, k + 1) * t(k + 1, k) >= 0;
        if (symmetric) {
            for (int from = 0; from < m;) {
                int to = from + 1;
                while (to < m && t(to - 1, to) * t(to, to - 1) > 0) ++to;
                const int size = to - from;
                Eigen::VectorXd diagonal = t.diagonal().segment(from, size);
                Eigen::VectorXd beside(std::max(size - 1, 0));
                for (int k = 0; k + 1 < size; ++k)
                    beside(k) = std::sqrt(t(from + k, from + k + 1) * t(from + k + 1, from + k));
                Eigen::SelfAdjointEigenSolver<Matrix> symmetricSolver;
                symmetricSolver.computeFromTridiagonal(diagonal, beside, Eigen::EigenvaluesOnly);
                if (symmetricSolver.info() != Eigen::Success) return false;
                for (int k = 0; k < size; ++k) out.emplace_back(symmetricSolver.eigenvalues()(k), 0);
                from = to;
            }
            return true;
        }
        Eigen::RealSchur<Matrix> schur(m);
        schur.setMaxIterations(std::max(400, 40 * m));
        schur.computeFromHessenberg(t, Matrix(), false);
        if (schur.info() != Eigen::Success) return false;
        appendSchurEigenvalues(schur.matrixT(), out);
        return true;
    }
    const Eigen::EigenSolver<Matrix> solver(a, false);
    if (solver.info() != Eigen::Success) return false;
    for (Eigen::Index k = 0; k < solver.eigenvalues().size(); ++k) out.push_back(solver.eigenvalues()(k));
    return true;
}

// The two eigenvalues of a 2 x 2 pencil, b regular, from its own entries:
// det(g - lambda b) = a lambda^2 + beta lambda + gamma. A reduction of b
// first (as QZ does) would round away what a nearly double pair is made of
// (two integrators in a loop of gain 1E9: entries equal to 1E-9).
void pairEigenvalues(const Matrix& g, const Matrix& b, std::vector<Complex>& out) {
    const double a = b(0, 0) * b(1, 1) - b(0, 1) * b(1, 0);
    const double beta = -(g(0, 0) * b(1, 1) + g(1, 1) * b(0, 0) - g(0, 1) * b(1, 0) - g(1, 0) * b(0, 1));
    const double gamma = g(0, 0) * g(1, 1) - g(0, 1) * g(1, 0);
    const double discriminant = beta * beta - 4 * a * gamma;
    if (discriminant < 0) {
        const double re = -beta / (2 * a), im = std::sqrt(-discriminant) / (2 * std::fabs(a));
        out.emplace_back(re, im);
        out.emplace_back(re, -im);
        return;
    }
    // The root of larger magnitude without cancellation, the other from
    // the product gamma / a.
    const double q = -(beta + std::copysign(std::sqrt(discriminant), beta)) / 2;
    if (q == 0) {
        out.emplace_back(0, 0);
        out.emplace_back(0, 0);
        return;
    }
    out.emplace_back(q / a, 0);
    out.emplace_back(gamma / q, 0);
}

// The diagonal blocks of a block triangular form: the strongly connected
// components of the graph with an edge i -> j where g(i,j) or c(i,j) is
// not 0 (Tarjan's algorithm, iterative). The pencil's determinant is the
// product of those of the blocks, so cascaded stages come apart.
std::vector<std::vector<int>> diagonalBlocks(const Matrix& g, const Matrix& c) {
    const int m = static_cast<int>(g.rows());
    std::vector<std::vector<int>> edges(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            if (i != j && (g(i, j) != 0 || c(i, j) != 0)) edges[static_cast<size_t>(i)].push_back(j);
    std::vector<int> index(static_cast<size_t>(m), -1), low(static_cast<size_t>(m), 0), stack;
    std::vector<char> onStack(static_cast<size_t>(m), 0);
    std::vector<std::vector<int>> blocks;
    int counter = 0;
    for (int root = 0; root < m; ++root) {
        if (index[static_cast<size_t>(root)] >= 0) continue;
        std::vector<std::pair<int, size_t>> calls{{root, 0}};
        while (!calls.empty()) {
            auto& [v, next] = calls.back();
            const size_t vi = static_cast<size_t>(v);
            if (next == 0 && index[vi] < 0) {
                index[vi] = low[vi] = counter++;
                stack.push_back(v);
                onStack[vi] = 1;
            }
            if (next < edges[vi].size()) {
                const int w = edges[vi][next++];
                const size_t wi = static_cast<size_t>(w);
                if (index[wi] < 0) calls.emplace_back(w, 0);
                else if (onStack[wi]) low[vi] = std::min(low[vi], index[wi]);
                continue;
            }
            if (low[vi] == index[vi]) {
                std::vector<int> block;
                for (int w = -1; w != v;) {
                    w = stack.back();
                    stack.pop_back();
                    onStack[static_cast<size_t>(w)] = 0;
                    block.push_back(w);
                }
                blocks.push_back(std::move(block));
            }
            const int done = v;
            calls.pop_back();
            if (!calls.empty()) {
                const size_t parent = static_cast<size_t>(calls.back().first);
                low[parent] = std::min(low[parent], low[static_cast<size_t>(done)]);
            }
        }
    }
    return blocks;
}

// The eliminations of the deflation may leave C a diagonal matrix with its
// columns permuted (a pivot taken beside the diagonal moves the columns
// after it along); the same permutation of the columns of G and C, which
// changes det(G + sC) by a sign only, makes it diagonal again.
void alignPermutedDiagonal(Matrix& g, Matrix& c) {
    const Eigen::Index m = c.rows();
    std::vector<Eigen::Index> columnOf(static_cast<size_t>(m), -1);
    std::vector<char> used(static_cast<size_t>(m), 0);
    for (Eigen::Index i = 0; i < m; ++i)
        for (Eigen::Index j = 0; j < m; ++j) {
            if (c(i, j) == 0) continue;
            if (columnOf[static_cast<size_t>(i)] >= 0 || used[static_cast<size_t>(j)]) return;
            columnOf[static_cast<size_t>(i)] = j;
            used[static_cast<size_t>(j)] = 1;
        }
    for (Eigen::Index i = 0; i < m; ++i)
        if (columnOf[static_cast<size_t>(i)] < 0) return;
    Matrix gp(m, m), cp(m, m);
    for (Eigen::Index i = 0; i < m; ++i) {
        gp.col(i) = g.col(columnOf[static_cast<size_t>(i)]);
        cp.col(i) = c.col(columnOf[static_cast<size_t>(i)]);
    }
    g = std::move(gp);
    c = std::move(cp);
}

// The eigenvalues lambda of g x = lambda b x, b regular, block by block.
// A block whose b is diagonal is the standard matrix of rows g / b (an
// exact scaling of rows, as stable as QZ); any other block goes to QZ,
// and, where QZ does not converge (a pencil of exact symmetries, double
// pairs on the axis), to the eigenvalues of b^-1 g.
bool regularEigenvalues(const Matrix& g, const Matrix& b, std::vector<Complex>& out) {
    for (const std::vector<int>& block : diagonalBlocks(g, b)) {
        const int m = static_cast<int>(block.size());
        Matrix gb(m, m), bb(m, m);
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j) {
                gb(i, j) = g(block[static_cast<size_t>(i)], block[static_cast<size_t>(j)]);
                bb(i, j) = b(block[static_cast<size_t>(i)], block[static_cast<size_t>(j)]);
            }
        if (isRegularDiagonal(bb)) {
            const Matrix a = bb.diagonal().cwiseInverse().asDiagonal() * gb;
            if (m == 1) out.emplace_back(a(0, 0), 0);
            else if (!standardEigenvalues(a, out)) return false;
            continue;
        }
        if (m == 2) {
            pairEigenvalues(gb, bb, out);
            continue;
        }
        if (qzEigenvalues(gb, bb, out)) continue;
        if (!standardEigenvalues(bb.partialPivLu().solve(gb), out)) return false;
    }
    return true;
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
    alignPermutedDiagonal(g, c);
    // G x = -s C x; with C' = scale C the eigenvalue lambda = s / scale.
    std::vector<Complex> lambdas;
    if (!regularEigenvalues(g, -scale * c, lambdas)) {
        out.regular = false;
        return out;
    }
    for (const Complex& lambda : lambdas) {
        if (!std::isfinite(lambda.real()) || !std::isfinite(lambda.imag())) {
            ++out.infinite;
            continue;
        }
        if (lambda.imag() < 0) continue;  // the pair is written from its upper half
        const Complex s = scale * lambda;
        out.values.push_back(s);
        if (s.imag() != 0) out.values.push_back(std::conj(s));
    }
    return out;
}

}  // namespace koru

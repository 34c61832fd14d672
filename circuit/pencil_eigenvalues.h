// The finite eigenvalues of a real matrix pencil G + sC: the s where
// det(G + sC) = 0, as many as the degree of that determinant.
//
// The pencil of a circuit has infinite eigenvalues besides (a row without
// C: a source, an amplifier, a node without capacitors; behind a nullor
// they form blocks). They are taken out before any eigenvalue is computed,
// by steps that do not depend on how impedances or frequencies are scaled:
//
// - Structural deflation: a row whose C entries are all exactly 0 is an
//   algebraic equation. With its largest G entry (i, j) as pivot, column
//   operations clear the rest of row i (col_l -= G(i,l)/G(i,j) col_j in G
//   and C alike, multipliers at most 1 after the rows and columns have been
//   equilibrated); row i and column j then drop out, det changes by the
//   constant factor +-G(i,j) and its degree not at all. A column of C that
//   is all 0 is the same by rows. This repeats while such a row or column
//   is left (an entry of C that is 0 stays exactly 0 through the updates).
// - Rank-revealing deflation: what is left is equilibrated (rows and
//   columns of C by powers of 2) and C factored by QR with column
//   pivoting; a diagonal entry of R below n eps of the largest is a
//   direction C does not hold (a loop of capacitors, a cut of inductors).
//   The pencil is rotated by Q^T, those rows of C set to exactly 0, and the
//   structural deflation runs again.
//
// The eigenvalues at s = 0 are the infinite ones of the reversed pencil
// C + (1/s) G, taken out by the same two steps with G in the place of C
// (a node joined by capacitors only is a row of G that is exactly 0): they
// are exactly 0, however many (a high-pass filter's zeros, an integrator's
// pole), where QZ would scatter a k-fold root over eps^(1/k) of the scale.
//
// The regular pencil left has only finite non-zero eigenvalues. Its rows
// and columns are put in block triangular form (the strongly connected
// blocks of its pattern: cascaded stages come apart) and each block solved
// on its own, after the rows and columns of G + sC have been balanced by
// powers of 2 at the frequency scale `rho`:
// - a block whose C is diagonal (a capacitor to ground at every node, an
//   inductor in every branch row) is the standard matrix -C^-1 G, an exact
//   scaling of rows. Tridiagonal in Cuthill-McKee order it needs no
//   Hessenberg reduction, and where every product of its entries beside
//   the diagonal is positive (an RC ladder) it is diagonally similar to a
//   symmetric tridiagonal matrix, solved by the symmetric QR in O(m^2);
//   otherwise the Hessenberg QR;
// - a 2 x 2 block from the quadratic of its own entries;
// - any other block by QZ (Eigen's RealQZ), or where QZ does not converge
//   by the eigenvalues of -C^-1 G, C being regular by then.
// A real pencil gives exactly real eigenvalues and exactly conjugate pairs.
// The values are accurate in the norm of the pencil; a circuit's analysis
// polishes them on its own matrix (transfer_polynomials.h).
#pragma once

#include <Eigen/Dense>
#include <complex>
#include <vector>

namespace koru {

struct PencilEigenvalues {
    bool regular = true;  // false: det(G + sC) is 0 at every s
    std::vector<std::complex<double>> values;  // finite eigenvalues (pairs adjacent)
    int infinite = 0;     // the eigenvalues taken out as infinite
};

// `rho` > 0: the frequency scale of the pencil (a typical |s|).
PencilEigenvalues finitePencilEigenvalues(Eigen::MatrixXd g, Eigen::MatrixXd c, double rho = 1);

}  // namespace koru

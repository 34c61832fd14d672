// Balancing of a real matrix before its eigenvalues are computed (Parlett
// and Reinsch): D^-1 A D with D a diagonal of powers of 2, chosen so that
// each row and the matching column have similar norms outside the diagonal
// (within a factor 2 after a sweep). A similarity: no eigenvalue changes,
// and none is rounded by the scaling itself.
//
// Method: sweeps over the rows, at most 100; a row and its column are
// scaled when that lowers the sum of their norms below 0.95 of what it was.
#pragma once

#include <Eigen/Core>

namespace koru {

void balanceMatrix(Eigen::MatrixXd& a);

}  // namespace koru

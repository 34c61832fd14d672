// Balancing of a real matrix before its eigenvalues are computed (Parlett
// and Reinsch): D^-1 A D with D a diagonal of powers of 2, chosen so that
// each row and the matching column have similar norms. A similarity: no
// eigenvalue changes, and none is rounded by the scaling itself.
#pragma once

#include <Eigen/Core>

namespace koru {

void balanceMatrix(Eigen::MatrixXd& a);

}  // namespace koru

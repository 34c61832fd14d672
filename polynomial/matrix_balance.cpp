/*
 * Evens out the row and column norms of a matrix in place, sweeping until a whole sweep changes
 * nothing or the limit is reached.
 */
#include "polynomial/matrix_balance.h"

#include <cmath>

namespace koru {

void balanceMatrix(Eigen::MatrixXd& a) {
    const Eigen::Index n = a.rows();
    bool done = false;
    for (int sweep = 0; !done && sweep < 100; ++sweep) {
        done = true;
        for (Eigen::Index i = 0; i < n; ++i) {
            double c = 0, r = 0;
            for (Eigen::Index j = 0; j < n; ++j) {
                if (j == i) continue;
                c += std::fabs(a(j, i));
                r += std::fabs(a(i, j));
            }
            // With a zero norm one of the loops below would never end.
            if (c == 0 || r == 0) continue;
            const double total = c + r;
            // c stands for the column norm times f^2, compared with the row norm.
            double f = 1;
            // c = 1, r = 16 ends at f = 4, c = 16. The new sum (16 + 16) / 4 = 8 is below 0.95 *
            // 17, so the scaling is applied.
            while (c < r / 2) {
                f *= 2;
                c *= 4;
            }
            while (c >= r * 2) {
                f /= 2;
                c /= 4;
            }
            if ((c + r) / f < 0.95 * total) {
                done = false;
                a.row(i) /= f;
                a.col(i) *= f;
            }
        }
    }
}

}  // namespace koru

/*
 * Scales a square matrix in place, one row and column pair at a time, until a sweep changes
 * nothing or 100 sweeps are done.
 */
#include "rational/matrix_balance.h"

#include <cmath>

namespace koru {

void balanceMatrix(Eigen::MatrixXd& a) {
    const int n = static_cast<int>(a.rows());
    bool changed = true;
    for (int sweep = 0; changed && sweep < 100; ++sweep) {
        changed = false;
        for (int i = 0; i < n; ++i) {
            double column = 0, row = 0;
            for (int j = 0; j < n; ++j) {
                if (j == i) continue;
                column += std::fabs(a(j, i));
                row += std::fabs(a(i, j));
            }
            if (column == 0 || row == 0) continue;
            double f = 1;
            const double total = column + row;
            while (column < row / 2) column *= 2, row /= 2, f *= 2;
            while (column > row * 2) column /= 2, row *= 2, f /= 2;
            // Column 1 and row 16 end as 4 and 4 with f = 4; the sum falls from 17 to 8, so the
            // scaling is applied. A gain of 5 percent or less is skipped, which helps the sweeps
            // end.
            if ((column + row) < 0.95 * total) {
                changed = true;
                a.row(i) /= f;
                a.col(i) *= f;
            }
        }
    }
}

}  // namespace koru

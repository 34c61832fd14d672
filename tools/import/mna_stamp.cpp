/*
 * Builds the circuit matrix and its excitation by adding up the contribution of each element. The
 * sums are formed in double arrays that have a row and a column 0, then the part from index 1 on
 * is copied to single precision. The node table must come from the same network function, because
 * elements are looked up in it by position, counted from 1.
 */
#include "tools/import/mna_stamp.h"

#include <vector>

#include "sensitivity/derivative_stamp.h"

namespace koru {

int mnaSize(const NetworkFunction& nf, const NodeIndexTable& table) {
    int n = table.nodeCount();
    for (const ElementRecord& e : nf.elements) n += extraUnknowns(e);
    return n;
}

CircuitMatrix stampCircuitMatrix(const NetworkFunction& nf, const NodeIndexTable& table) {
    const int n = mnaSize(nf, table);
    // One more than n, so that index 0 is a valid place to write and elements at the reference
    // node need no test of their own.
    const size_t side = static_cast<size_t>(n) + 1;
    std::vector<double> g(side * side, 0.0), c(side * side, 0.0), rhs(side, 0.0);
    auto at = [&](std::vector<double>& part, int row, int column) -> double& {
        return part[static_cast<size_t>(row) * side + static_cast<size_t>(column)];
    };
    // With b = 0 only the entry (a,a) reaches the final matrix. With a = b the four terms fall on
    // one entry and cancel: v + v - v - v = 0.
    auto pair = [&](std::vector<double>& part, int a, int b, double v) {
        at(part, a, a) += v;
        at(part, b, b) += v;
        at(part, a, b) -= v;
        at(part, b, a) -= v;
    };
    for (size_t k = 0; k < nf.elements.size(); ++k) {
        const ElementRecord& e = nf.elements[k];
        const int el = static_cast<int>(k) + 1;
        const int a = table.index(el, 1);
        const int b = table.index(el, 2);
        const double x = e.value;
        switch (e.kind()) {
            case 'R': pair(g, a, b, 1.0 / x); break;
            case 'G': pair(g, a, b, x); break;
            case 'C': pair(c, a, b, x); break;
            case 'L':
            case 'V': {
                const int row = branchCurrentIndex(nf, table, el);
                at(g, a, row) += 1;
                at(g, b, row) -= 1;
                at(g, row, a) += 1;
                at(g, row, b) -= 1;
                if (e.kind() == 'L') at(c, row, row) -= x;
                else rhs[static_cast<size_t>(row)] += x;
                break;
            }
            case 'O': {
                if (extraUnknowns(e) != 1) break;  // only the ideal amplifier is stamped
                const int row = branchCurrentIndex(nf, table, el);
                const int out = table.index(el, 3);
                at(g, row, a) += 1;
                at(g, row, b) -= 1;
                at(g, out, row) += 1;
                break;
            }
            default:
                break;
        }
    }
    CircuitMatrix m;
    // The size is passed as int16_t, so n must not exceed 32767.
    m.resize(static_cast<int16_t>(n));
    for (int i = 1; i <= n; ++i) {
        m.excitation[static_cast<size_t>(i)] = static_cast<float>(rhs[static_cast<size_t>(i)]);
        for (int j = 1; j <= n; ++j) {
            m.g(i, j) = static_cast<float>(at(g, i, j));
            m.c(i, j) = static_cast<float>(at(c, i, j));
        }
    }
    return m;
}

}  // namespace koru

/*
 * Builds the matrix of an element table in double precision and converts it to and from the
 * single-precision CircuitMatrix. Stamping is handed to resolveCircuit and stampSystem; rounding
 * comes last, on the finished sums. nonZeroEntries reads either kind of system, stamped or widened
 * from a file, and gives the same column order for both.
 */
#include "circuit/mna_stamp.h"

#include "circuit/element_kind.h"
#include "circuit/resolved_circuit.h"

namespace koru {

// Three nodes with one V and one L give 3 + 1 + 1 = 5 rows.
int mnaSize(const NetworkFunction& nf, const NodeIndexTable& table) {
    int n = table.nodeCount();
    for (const ElementRecord& e : nf.elements) n += extraUnknowns(e);
    return n;
}

std::vector<MnaEntry> nonZeroEntries(const MnaSystem& system) {
    const int n = system.size;
    std::vector<MnaEntry> entries;
    const auto take = [&](int row, int column) {
        const double g = system.gAt(row, column), c = system.cAt(row, column);
        // Stamps that cancel to 0 in both G and C are dropped here, so a listed place need not
        // yield an entry.
        if (g != 0 || c != 0) entries.push_back({row, column, g, c});
    };
    if (!system.stamped.empty()) {
        const size_t side = static_cast<size_t>(n) + 1;
        // Undoes column * (size + 1) + row: with size 3, place 9 is row 9 % 4 = 1, column 9 / 4 =
        // 2.
        for (const size_t place : system.stamped) take(static_cast<int>(place % side), static_cast<int>(place / side));
        return entries;
    }
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) take(i, j);
    return entries;
}

MnaSystem stampMnaSystem(const NetworkFunction& nf, const NodeIndexTable& table,
                         std::span<const double> values) {
    return stampSystem(resolveCircuit(nf, table, values));
}

CircuitMatrix singlePrecision(const MnaSystem& system) {
    const int n = system.size;
    CircuitMatrix m;
    // The size must fit int16_t; row and column 0 keep the zeros set here.
    m.resize(static_cast<int16_t>(n));
    for (int i = 1; i <= n; ++i) {
        m.excitation[static_cast<size_t>(i)] = static_cast<float>(system.excitation[static_cast<size_t>(i)]);
        for (int j = 1; j <= n; ++j) {
            m.g(i, j) = static_cast<float>(system.gAt(i, j));
            m.c(i, j) = static_cast<float>(system.cAt(i, j));
        }
    }
    return m;
}

MnaSystem doublePrecision(const CircuitMatrix& matrix) {
    const int n = matrix.matrixSize;
    MnaSystem system;
    // Set before gAt and cAt are used, since their offsets depend on it; `stamped` stays empty, so
    // nonZeroEntries scans the whole matrix.
    system.size = n;
    const size_t entries = static_cast<size_t>(n + 1) * static_cast<size_t>(n + 1);
    system.g.assign(entries, 0.0);
    system.c.assign(entries, 0.0);
    system.excitation.assign(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        system.excitation[static_cast<size_t>(i)] = matrix.excitation[static_cast<size_t>(i)];
        for (int j = 1; j <= n; ++j) {
            system.gAt(i, j) = matrix.g(i, j);
            system.cAt(i, j) = matrix.c(i, j);
        }
    }
    return system;
}

CircuitMatrix stampCircuitMatrix(const NetworkFunction& nf, const NodeIndexTable& table) {
    return singlePrecision(stampMnaSystem(nf, table));
}

}  // namespace koru

/*
 * Assembles the full system G + s*C with its excitation in double precision, then converts it to
 * or from the single-precision circuit matrix. The size is fixed first as nodes plus extra
 * unknowns; a single pass over the elements then adds their contributions. Branch rows come from
 * the same count that sets the size, so the two must change together. Row and column 0 collect the
 * reference node's entries, which the conversions leave behind.
 */
#include "circuit/mna_stamp.h"

#include <cmath>
#include <sstream>

#include "circuit/derivative_stamp.h"
#include "circuit/element_kind.h"

namespace koru {
namespace {

// The element whose name is `name` and whose stamp is `rule`, 0 if none.
int elementNamed(const NetworkFunction& nf, const std::string& name, StampRule rule) {
    for (size_t e = 0; e < nf.elements.size(); ++e) {
        const ElementRecord& r = nf.elements[e];
        const ElementKind* kind = findKind(r);
        // Names are compared exactly, case included, and the first match wins. The result is
        // 1-based, which leaves 0 free to mean that nothing was found.
        if (kind && kind->stamp == rule && r.name == name) return static_cast<int>(e) + 1;
    }
    return 0;
}

}  // namespace

int mnaSize(const NetworkFunction& nf, const NodeIndexTable& table) {
    int n = table.nodeCount();
    // With 3 nodes and the elements V, R, L this gives 3 + 1 + 0 + 1 = 5, the same row that
    // branchCurrentIndex finds for the inductor.
    for (const ElementRecord& e : nf.elements) n += extraUnknowns(e);
    return n;
}

int controllingSource(const NetworkFunction& nf, int element) {
    // The element number is 1-based and must be in the table. Its code field is looked up as the
    // name of a voltage source, whose branch current is then the controlling current.
    return elementNamed(nf, nf.elements[static_cast<size_t>(element - 1)].code,
                        StampRule::voltageSource);
}

std::pair<int, int> coupledInductors(const NetworkFunction& nf, int element) {
    // The code field carries both inductor names separated by white space, such as "L1 L2"; a name
    // that matches no inductor gives 0 in its place.
    std::istringstream names(nf.elements[static_cast<size_t>(element - 1)].code);
    std::string first, second;
    names >> first >> second;
    return {elementNamed(nf, first, StampRule::inductor),
            elementNamed(nf, second, StampRule::inductor)};
}

MnaSystem stampMnaSystem(const NetworkFunction& nf, const NodeIndexTable& table,
                         std::span<const double> values) {
    MnaSystem m;
    m.size = mnaSize(nf, table);
    const size_t side = static_cast<size_t>(m.size) + 1;
    m.g.assign(side * side, 0.0);
    m.c.assign(side * side, 0.0);
    m.excitation.assign(side, 0.0);
    // A given value replaces the record's own, matched by position; a span shorter than the table
    // leaves the remaining elements at their recorded values.
    auto valueOf = [&](int el) {
        const auto k = static_cast<size_t>(el - 1);
        return k < values.size() ? values[k] : double(nf.elements[k].value);
    };
    auto pair = [&](std::vector<double>& part, int a, int b, double v) {
        auto at = [&](int row, int column) -> double& {
            return part[static_cast<size_t>(row) * side + static_cast<size_t>(column)];
        };
        // Entries are added, not assigned, so parallel elements sum up. When a equals b the four
        // terms cancel to 0. A 2 ohm resistor from node 1 to the reference adds 0.5 at (1,1), and
        // the other three terms fall into row or column 0.
        at(a, a) += v;
        at(b, b) += v;
        at(a, b) -= v;
        at(b, a) -= v;
    };
    // The branch row of a source between a and b: its current enters the
    // KCL rows, its voltage difference is the row's equation.
    auto branch = [&](int a, int b, int row) {
        // The branch current counts as leaving node a and entering node b, hence +1 and -1 in
        // column `row`; the signs in the controlled sources below follow the same direction.
        m.gAt(a, row) += 1;
        m.gAt(b, row) -= 1;
        m.gAt(row, a) += 1;
        m.gAt(row, b) -= 1;
    };
    for (size_t k = 0; k < nf.elements.size(); ++k) {
        const ElementRecord& e = nf.elements[k];
        const ElementKind* kind = findKind(e);
        if (!kind) continue;
        const int el = static_cast<int>(k) + 1;
        const int a = table.index(el, 1);
        const int b = table.index(el, 2);
        const int c = table.index(el, 3);
        const int d = table.index(el, 4);
        const double x = valueOf(el);
        switch (kind->stamp) {
            case StampRule::resistor: pair(m.g, a, b, 1.0 / x); break;
            case StampRule::conductance: pair(m.g, a, b, x); break;
            case StampRule::capacitor: pair(m.c, a, b, x); break;
            case StampRule::inductor: {
                const int row = branchCurrentIndex(nf, table, el);
                branch(a, b, row);
                // Negative because the voltage drop is moved to the left side of the row's
                // equation; the derivative stamp's -1 relies on this sign.
                m.cAt(row, row) -= x;
                break;
            }
            case StampRule::voltageSource: {
                const int row = branchCurrentIndex(nf, table, el);
                branch(a, b, row);
                m.excitation[static_cast<size_t>(row)] += x;
                break;
            }
            case StampRule::currentSource:
                // The excitation is the right-hand side, so a current leaving node a counts as
                // negative there and positive at b.
                m.excitation[static_cast<size_t>(a)] -= x;
                m.excitation[static_cast<size_t>(b)] += x;
                break;
            case StampRule::vcvs: {
                const int row = branchCurrentIndex(nf, table, el);
                branch(a, b, row);
                // The controlling voltage is moved to the left side: with gain 10 the row reads
                // V(a) - V(b) - 10 V(c) + 10 V(d) = 0.
                m.gAt(row, c) -= x;
                m.gAt(row, d) += x;
                break;
            }
            case StampRule::vccs:
                // The output current is written directly through the controlling voltages, so this
                // kind needs no unknown of its own.
                m.gAt(a, c) += x;
                m.gAt(a, d) -= x;
                m.gAt(b, c) -= x;
                m.gAt(b, d) += x;
                break;
            case StampRule::cccs: {
                const int source = controllingSource(nf, el);
                if (source == 0) break;
                const int j = branchCurrentIndex(nf, table, source);
                // Column j is the controlling source's branch current, so x times that current
                // leaves node a and enters b without a new row.
                m.gAt(a, j) += x;
                m.gAt(b, j) -= x;
                break;
            }
            case StampRule::ccvs: {
                const int source = controllingSource(nf, el);
                if (source == 0) break;
                const int row = branchCurrentIndex(nf, table, el);
                branch(a, b, row);
                m.gAt(row, branchCurrentIndex(nf, table, source)) -= x;
                break;
            }
            case StampRule::coupling: {
                const auto [first, second] = coupledInductors(nf, el);
                // A coupling with an inductor that is not found adds nothing, and the inductors
                // keep their own stamps.
                if (first == 0 || second == 0) break;
                // Inductances of 4 and 9 with coefficient 0.5 give 0.5 * sqrt(36) = 3. Both come
                // through valueOf, so a replaced inductance changes the mutual term as well.
                const double mutual = x * std::sqrt(valueOf(first) * valueOf(second));
                const int k1 = branchCurrentIndex(nf, table, first);
                const int k2 = branchCurrentIndex(nf, table, second);
                // Subtracted like the self-inductance on the diagonal, and placed in both branch
                // rows so that C stays symmetric.
                m.cAt(k1, k2) -= mutual;
                m.cAt(k2, k1) -= mutual;
                break;
            }
            case StampRule::nullor: {
                const int row = branchCurrentIndex(nf, table, el);
                // The row forces equal input voltages, while its current appears only in the KCL
                // row of c; the inputs therefore draw none. This asymmetry is why the branch
                // helper is not used.
                m.gAt(row, a) += 1;
                m.gAt(row, b) -= 1;
                m.gAt(c, row) += 1;
                break;
            }
            case StampRule::none: break;
        }
    }
    return m;
}

CircuitMatrix singlePrecision(const MnaSystem& system) {
    const int n = system.size;
    CircuitMatrix m;
    m.resize(static_cast<int16_t>(n));
    for (int i = 1; i <= n; ++i) {
        m.excitation[static_cast<size_t>(i)] = static_cast<float>(system.excitation[static_cast<size_t>(i)]);
        for (int j = 1; j <= n; ++j) {
            // Narrowing comes after all contributions are summed, so parallel elements are rounded
            // to float once per entry rather than at each addition.
            m.g(i, j) = static_cast<float>(system.gAt(i, j));
            m.c(i, j) = static_cast<float>(system.cAt(i, j));
        }
    }
    return m;
}

MnaSystem doublePrecision(const CircuitMatrix& matrix) {
    const int n = matrix.matrixSize;
    MnaSystem system;
    system.size = n;
    const size_t entries = static_cast<size_t>(n + 1) * static_cast<size_t>(n + 1);
    system.g.assign(entries, 0.0);
    system.c.assign(entries, 0.0);
    system.excitation.assign(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        system.excitation[static_cast<size_t>(i)] = matrix.excitation[static_cast<size_t>(i)];
        for (int j = 1; j <= n; ++j) {
            // Widening is exact but restores no digits lost earlier; converting back with
            // singlePrecision gives the same finite entries in rows and columns 1 to n.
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

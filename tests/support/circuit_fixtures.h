// Small circuits for the sensitivity tests: an element table, the modified
// nodal matrix built from it by hand, and an independent double-precision
// solution of the same matrix for finite differences.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "common/network_function.h"
#include "circuit/circuit_matrix.h"
#include "circuit/derivative_stamp.h"
#include "circuit/node_index.h"

namespace koru::test {

inline ElementRecord element(std::string name, float value, int a, int b, int c = 0, int d = 0,
                             std::string code = "") {
    ElementRecord e;
    e.name = std::move(name);
    e.value = value;
    e.nodes = {static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(c),
               static_cast<int16_t>(d)};
    e.code = std::move(code);
    return e;
}

inline NetworkFunction network(std::vector<ElementRecord> elements, float outPlus,
                               float outMinus) {
    NetworkFunction nf;
    nf.elements = std::move(elements);
    nf.elementCount = static_cast<int16_t>(nf.elements.size());
    nf.params[BlockEntry::SensitivityFactor] = 1;
    nf.params[BlockEntry::OutputNodePlus] = outPlus;
    nf.params[BlockEntry::OutputNodeMinus] = outMinus;
    return nf;
}

// The modified nodal matrix of a table of R, G, C, L, V and ideal-amplifier
// (O, code IDEAL: A = +input, B = -input, C = output) elements, node rows
// numbered by the node index table and the extra unknowns after them in the
// order of the table. A voltage source V of value v drives A against B.
inline CircuitMatrix buildMatrix(const NetworkFunction& nf, const NodeIndexTable& table) {
    int n = table.nodeCount();
    for (const auto& e : nf.elements) n += extraUnknowns(e);
    CircuitMatrix m;
    m.resize(static_cast<int16_t>(n));
    int extra = table.nodeCount();
    for (size_t k = 0; k < nf.elements.size(); ++k) {
        const ElementRecord& e = nf.elements[k];
        const int el = static_cast<int>(k) + 1;
        const int a = table.index(el, 1);
        const int b = table.index(el, 2);
        auto pair = [&](std::vector<float>& part, float v) {
            auto at = [&](int i, int j) -> float& {
                return part[static_cast<size_t>(i) * static_cast<size_t>(n + 1) +
                            static_cast<size_t>(j)];
            };
            at(a, a) += v;
            at(b, b) += v;
            at(a, b) -= v;
            at(b, a) -= v;
        };
        switch (e.kind()) {
            case 'R': pair(m.conductancePart, 1.0f / e.value); break;
            case 'G': pair(m.conductancePart, e.value); break;
            case 'C': pair(m.capacitancePart, e.value); break;
            case 'L':
            case 'V': {
                const int row = ++extra;
                m.g(a, row) += 1;
                m.g(b, row) -= 1;
                m.g(row, a) += 1;
                m.g(row, b) -= 1;
                if (e.kind() == 'L') m.c(row, row) = -e.value;
                else m.excitation[static_cast<size_t>(row)] = e.value;
                break;
            }
            case 'O': {
                const int row = ++extra;
                const int out = table.index(el, 3);
                m.g(row, a) += 1;
                m.g(row, b) -= 1;
                m.g(out, row) += 1;
                if (extraUnknowns(e) == 2) ++extra;  // not used by these fixtures
                break;
            }
            default: break;
        }
    }
    // Row and column 0 belong to the reference node: clear what fell there.
    for (int i = 0; i <= n; ++i) {
        m.g(0, i) = m.g(i, 0) = 0;
        m.c(0, i) = m.c(i, 0) = 0;
    }
    m.excitation[0] = 0;
    return m;
}

using cd = std::complex<double>;

// H(s) in double: Y(s) = G + s*C from the single-precision matrix widened
// to double, with the element's value changed from its own to `value` (the
// change a circuit with that element value would have), solved by Gaussian
// elimination with partial pivoting.
inline cd responseDouble(const CircuitMatrix& m, const NetworkFunction& nf,
                         const NodeIndexTable& table, int el, double value, cd s) {
    const int n = m.matrixSize;
    std::vector<std::vector<cd>> y(static_cast<size_t>(n + 1), std::vector<cd>(static_cast<size_t>(n + 2)));
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) y[i][j] = double(m.g(i, j)) + s * double(m.c(i, j));
        y[i][n + 1] = double(m.excitation[static_cast<size_t>(i)]);
    }
    const ElementRecord& e = nf.elements[static_cast<size_t>(el - 1)];
    const double x = e.value;
    const int a = table.index(el, 1);
    const int b = table.index(el, 2);
    cd delta = 0;
    switch (e.kind()) {
        case 'R': delta = 1.0 / value - 1.0 / x; break;
        case 'G': delta = value - x; break;
        case 'C': delta = s * (value - x); break;
        default: break;
    }
    auto add = [&](int i, int j, cd v) {
        if (i > 0 && j > 0) y[i][j] += v;
    };
    if (e.kind() == 'L') {
        const int row = branchCurrentIndex(nf, table, el);
        y[row][row] += -s * (value - x);
    } else {
        add(a, a, delta);
        add(b, b, delta);
        add(a, b, -delta);
        add(b, a, -delta);
    }
    for (int k = 1; k <= n; ++k) {
        int p = k;
        for (int r = k + 1; r <= n; ++r)
            if (std::abs(y[r][k]) > std::abs(y[p][k])) p = r;
        std::swap(y[k], y[p]);
        for (int r = k + 1; r <= n; ++r) {
            const cd f = y[r][k] / y[k][k];
            for (int c = k; c <= n + 1; ++c) y[r][c] -= f * y[k][c];
        }
    }
    std::vector<cd> v(static_cast<size_t>(n + 1));
    for (int k = n; k >= 1; --k) {
        cd sum = y[k][n + 1];
        for (int c = k + 1; c <= n; ++c) sum -= y[k][c] * v[c];
        v[k] = sum / y[k][k];
    }
    cd h = 0;
    if (table.outputIndexPlus > 0) h += v[table.outputIndexPlus];
    if (table.outputIndexMinus > 0) h -= v[table.outputIndexMinus];
    return h;
}

// Gives the function file the coefficients of H = N/D (ascending) with the
// degrees in entries 8 and 9; zero and pole lists of other lengths become
// lists of that length at the origin (the screens these fixtures drive do
// not show them).
inline void setFunction(NetworkFunction& nf, std::vector<double> numerator, std::vector<double> denominator) {
    nf.params[BlockEntry::NumeratorDegree] = float(numerator.size() - 1);
    nf.params[BlockEntry::DenominatorDegree] = float(denominator.size() - 1);
    if (nf.zeros.size() != numerator.size() - 1) nf.zeros.assign(numerator.size() - 1, Root{});
    if (nf.poles.size() != denominator.size() - 1) nf.poles.assign(denominator.size() - 1, Root{});
    nf.numerator = std::move(numerator);
    nf.denominator = std::move(denominator);
}

// D(s) of a ladder of `sections` equal sections (series R = 1, shunt C = 1)
// open at its end, H = 1/D: the A entry of the chain of the sections'
// matrices [[1 + s, 1], [s, 1]].
inline std::vector<double> unitLadderDenominator(int sections) {
    std::vector<double> a{1}, b{0};
    for (int k = 0; k < sections; ++k) {
        std::vector<double> next(a.size() + 1, 0.0), nextB(a.size(), 0.0);
        for (size_t i = 0; i < a.size(); ++i) {
            next[i] += a[i];
            next[i + 1] += a[i];
            nextB[i] += a[i];
        }
        for (size_t i = 0; i < b.size(); ++i) {
            next[i + 1] += b[i];
            nextB[i] += b[i];
        }
        a = next;
        b = nextB;
    }
    return a;
}

// A circuit matrix of the given size whose response at the output index
// (against the reference) is N(s)/D(s), deg N <= deg D = m, D(0) != 0: the
// input u = 1 on the first free row, the states x1 = u/D, x(k+1) = s x(k) on
// the next m rows (controllable canonical form), the output
// y = sum c(k) x(k+1) + n(m) u with N = n(m) D + sum c(k) s^k, and every
// other row V = 0. For tests that need a pair of files that agree for a
// function of their choosing.
inline CircuitMatrix realizationMatrix(std::vector<double> numerator, std::vector<double> denominator,
                                       int size, int output) {
    const int m = static_cast<int>(denominator.size()) - 1;
    const double lead = denominator.back();
    for (double& d : denominator) d /= lead;
    for (double& c : numerator) c /= lead;
    numerator.resize(denominator.size(), 0.0);
    const double direct = numerator[static_cast<size_t>(m)];
    for (int k = 0; k <= m; ++k) numerator[static_cast<size_t>(k)] -= direct * denominator[static_cast<size_t>(k)];
    const int n = std::max(size, m + 2);
    std::vector<int> rows;
    for (int i = 1; i <= n; ++i)
        if (i != output) rows.push_back(i);
    const int u = rows[0];
    auto x = [&](int k) { return rows[static_cast<size_t>(k)]; };  // x(k), k = 1 ... m
    CircuitMatrix mx;
    mx.resize(static_cast<int16_t>(n));
    mx.g(u, u) = 1;
    mx.excitation[static_cast<size_t>(u)] = 1;
    for (int k = 1; k < m; ++k) {
        mx.c(x(k), x(k)) = 1;
        mx.g(x(k), x(k + 1)) = -1;
    }
    mx.c(x(m), x(m)) = 1;
    for (int k = 0; k < m; ++k) mx.g(x(m), x(k + 1)) += float(denominator[static_cast<size_t>(k)]);
    mx.g(x(m), u) = -1;
    mx.g(output, output) = 1;
    for (int k = 0; k < m; ++k) mx.g(output, x(k + 1)) = -float(numerator[static_cast<size_t>(k)]);
    mx.g(output, u) -= float(direct);
    for (size_t i = static_cast<size_t>(m) + 1; i < rows.size(); ++i) mx.g(rows[i], rows[i]) = 1;
    return mx;
}

// (x / |H|) d|H|/dx at s = jw by a central difference in double.
inline double sensitivityByDifference(const CircuitMatrix& m, const NetworkFunction& nf,
                                      const NodeIndexTable& table, int el, double w) {
    const double x = nf.elements[static_cast<size_t>(el - 1)].value;
    const double step = 1e-6;
    const cd s{0.0, w};
    const double up = std::abs(responseDouble(m, nf, table, el, x * (1 + step), s));
    const double down = std::abs(responseDouble(m, nf, table, el, x * (1 - step), s));
    return (std::log(up) - std::log(down)) / (2 * step);
}

}  // namespace koru::test

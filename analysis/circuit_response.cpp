/*
 * Sweeps a circuit's H(jw) by solving its matrix at the frequencies that sweepFrequencyResponse
 * asks for. The solver and the list of C's entries are set up once, and the lambda `point` uses
 * both to turn a solve into a value, a logarithmic derivative and a status.
 */
#include "analysis/circuit_response.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "circuit/adjoint_sparse.h"

namespace koru {

namespace {

struct CEntry {
    int row, column;
    double value;
};

// The entries C holds, once, by rows: dH/ds = W^T C V costs their number
// per point.
std::vector<CEntry> capacitanceEntries(const MnaSystem& system) {
    std::vector<CEntry> entries;
    for (const MnaEntry& e : nonZeroEntries(system)) {
        // Entries with a conductance part alone are dropped: the derivative of G + s*C with
        // respect to s is C.
        if (e.c != 0) entries.push_back({e.row, e.column, e.c});
    }
    std::sort(entries.begin(), entries.end(),
              [](const CEntry& a, const CEntry& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
    return entries;
}

}  // namespace

FrequencyResponse circuitFrequencyResponse(const CircuitModel& model, const std::vector<double>& frequencies) {
    SparseAdjointSolver solver(model.system, model.table.outputIndexPlus, model.table.outputIndexMinus);
    const std::vector<CEntry> c = capacitanceEntries(model.system);
    const auto point = [&](double w) {
        RationalValue<double> r;
        const std::optional<AdjointSolutionDouble> x = solver.solve({0.0, w});
        if (!x) {
            r.status = RationalStatus::pole;  // Y(jw) singular: a pole on the axis
            return r;
        }
        r.value = x->response;
        // H = 0 has no logarithmic derivative, so this return must come before the division by the
        // response below; the value is already stored.
        if (x->response == 0.0) {
            r.status = RationalStatus::zero;
            return r;
        }
        std::complex<double> slope = 0;
        for (const CEntry& e : c) {
            slope += x->w[static_cast<size_t>(e.row)] * e.value * x->v[static_cast<size_t>(e.column)];
        }
        r.logDerivative = slope / x->response;
        r.status = RationalStatus::ok;
        return r;
    };
    return sweepFrequencyResponse(point, frequencies);
}

}  // namespace koru

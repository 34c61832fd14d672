/*
 * Fills one slot per element and frequency by solving the circuit at each frequency in parallel,
 * then ranks the elements on one thread. The slots and notes get their full size before the
 * workers start, and a worker writes only at index p of its own frequency, so the shared sweep
 * needs no lock. Peaks are taken after the parallel loop because they read across all frequencies.
 */
#include "analysis/element_sensitivity.h"

#include <algorithm>
#include <cmath>

#include "circuit/adjoint_sparse.h"

namespace koru {

SensitivitySweep computeSensitivitySweep(const CircuitModel& model, const std::vector<double>& frequencies,
                                         const std::vector<int>& elements, int threads) {
    SensitivitySweep sweep;
    sweep.frequencies = frequencies;
    const std::vector<int> chosen = elements.empty() ? differentiableElements(model) : elements;
    const size_t points = frequencies.size();
    for (const int e : chosen) {
        sweep.elements.push_back({e, 0, std::vector<std::optional<double>>(points)});
    }
    sweep.notes.assign(points, "");
    // One sparse factorization per frequency; each worker keeps its solver
    // (the pattern analysed once per worker).
    const int workers = workerCount(static_cast<int>(points), threads);
    std::vector<std::optional<SparseAdjointSolver>> solvers(static_cast<size_t>(workers));
    forEachIndexInParallel(static_cast<int>(points), workers, [&](int i, int worker) {
        const size_t p = static_cast<size_t>(i);
        auto& solver = solvers[static_cast<size_t>(worker)];
        if (!solver) {
            solver.emplace(model.system, model.table.outputIndexPlus, model.table.outputIndexMinus);
        }
        const auto solution = solver->solve({0.0, frequencies[p]});
        if (!solution) {
            sweep.notes[p] = "the circuit matrix is singular here (or the solution is beyond double precision)";
            return;
        }
        if (solution->response == std::complex<double>{}) {
            sweep.notes[p] = "H = 0: the relative change of |H| does not exist";
            return;
        }
        for (ElementSensitivity& es : sweep.elements) {
            const auto t = elementDerivative(model, *solution, es.element);
            if (!t) {
                continue;
            }
            const double x = model.values[static_cast<size_t>(es.element - 1)];
            // Only the real part of (dH/dx)/H changes |H|; the imaginary part turns the phase.
            // With H = 2, dH/dx = 0.1, x = 10 and factor 1 this is 0.05 * 10 = 0.5: 1% more x
            // raises |H| by about 0.5%.
            const double s = (*t / solution->response).real() * x * model.factor;
            if (std::isfinite(s)) {
                es.values[p] = s;
            }
        }
    });
    for (ElementSensitivity& es : sweep.elements) {
        for (const auto& v : es.values) {
            if (v) {
                es.peak = std::max(es.peak, std::abs(*v));
            }
        }
    }
    // Equal peaks keep the order of `chosen`. Only finite values were stored, so no NaN can upset
    // the comparison.
    std::stable_sort(sweep.elements.begin(), sweep.elements.end(),
                     [](const ElementSensitivity& a, const ElementSensitivity& b) { return a.peak > b.peak; });
    return sweep;
}

}  // namespace koru

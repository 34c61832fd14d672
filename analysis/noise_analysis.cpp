#include "analysis/noise_analysis.h"

#include <algorithm>
#include <cmath>

#include "circuit/adjoint_sparse.h"

namespace koru {

double integrateDensity(const std::vector<double>& f, const std::vector<double>& s) {
    double sum = 0;
    for (size_t i = 0; i + 1 < f.size() && i + 1 < s.size(); ++i) {
        const double f0 = f[i], f1 = f[i + 1], s0 = s[i], s1 = s[i + 1];
        if (!(f1 > f0)) continue;
        if (!(s0 > 0) || !(s1 > 0) || !(f0 > 0)) {
            sum += (s0 + s1) / 2 * (f1 - f0);
            continue;
        }
        const double ratio = f1 / f0;
        const double a = std::log(s1 / s0) / std::log(ratio);
        if (std::fabs(a + 1) < 1E-10) {
            sum += s0 * f0 * std::log(ratio);
        } else {
            sum += s0 * f0 / (a + 1) * (std::pow(ratio, a + 1) - 1);
        }
    }
    return sum;
}

NoiseAnalysis computeNoise(const CircuitModel& model, const std::vector<double>& frequencies, double hertzPerUnit,
                           double temperature, int threads) {
    NoiseAnalysis r;
    const size_t points = frequencies.size();
    const ResolvedCircuit& circuit = model.circuit;
    // The noisy elements and their current densities 4kT/R (4kT G).
    struct Source {
        int element, a, b;
        double density;
    };
    std::vector<Source> sources;
    for (size_t e = 0; e < circuit.elements.size(); ++e) {
        const ResolvedElement& el = circuit.elements[e];
        double g = 0;
        if (el.stamp == StampRule::resistor && el.value != 0) g = 1 / el.value;
        else if (el.stamp == StampRule::conductance) g = el.value;
        else continue;
        if (!(std::fabs(g) > 0) || !std::isfinite(g)) continue;
        sources.push_back({static_cast<int>(e + 1), el.a, el.b, 4 * kBoltzmann * temperature * std::fabs(g)});
        r.contributions.push_back({static_cast<int>(e + 1), std::vector<double>(points, 0.0), 0, 0});
    }
    r.points.resize(points);
    std::vector<double> response(points, 0.0);
    std::vector<bool> solved(points, false);
    // A worker per 50000 unknowns times frequencies (unless `threads` says):
    // below that, starting threads and analysing the pattern once per
    // worker costs more than the sparse solves themselves.
    const size_t work = points * static_cast<size_t>(std::max(model.system.size, 1));
    const int wanted = threads > 0 ? threads : static_cast<int>(std::max<size_t>(1, work / 50000));
    const int workers = workerCount(static_cast<int>(std::max<size_t>(points, 1)), wanted);
    std::vector<std::optional<SparseAdjointSolver>> solvers(static_cast<size_t>(workers));
    forEachIndexInParallel(static_cast<int>(points), workers, [&](int i, int worker) {
        const size_t p = static_cast<size_t>(i);
        NoisePoint& point = r.points[p];
        point.w = frequencies[p];
        auto& solver = solvers[static_cast<size_t>(worker)];
        if (!solver) solver.emplace(model.system, model.table.outputIndexPlus, model.table.outputIndexMinus);
        const auto solution = solver->solve({0.0, frequencies[p]});
        if (!solution) {
            point.note = "the circuit matrix is singular here (or the solution is beyond double precision)";
            return;
        }
        const std::vector<std::complex<double>>& w = solution->w;
        double sum = 0;
        for (size_t k = 0; k < sources.size(); ++k) {
            const Source& src = sources[k];
            const double t = std::norm(w[size_t(src.a)] - w[size_t(src.b)]);
            const double density = t * src.density;
            r.contributions[k].density[p] = density;
            sum += density;
        }
        point.onoise = std::sqrt(sum);
        solved[p] = true;
        response[p] = std::abs(solution->response);
        if (response[p] > 0 && std::isfinite(response[p])) {
            point.inoise = *point.onoise / response[p];
        } else {
            point.note = "H = 0: no input-referred noise";
        }
    });
    std::vector<double> hertz(points);
    for (size_t p = 0; p < points; ++p) hertz[p] = frequencies[p] * hertzPerUnit;
    // Each contribution integrated on its own; the totals are their sums
    // (as a simulator sums its generators), so the shares add up to 1.
    bool everyInput = points > 0;
    std::vector<double> gain2(points, 0.0);
    for (size_t p = 0; p < points; ++p) {
        if (r.points[p].inoise) gain2[p] = response[p] * response[p];
        else everyInput = false;
    }
    double total2 = 0, input2 = 0;
    std::vector<double> integrals;
    for (NoiseContribution& c : r.contributions) {
        integrals.push_back(integrateDensity(hertz, c.density));
        total2 += integrals.back();
        if (everyInput) {
            std::vector<double> referred(points);
            for (size_t p = 0; p < points; ++p) referred[p] = c.density[p] / gain2[p];
            input2 += integrateDensity(hertz, referred);
        }
    }
    r.totalOnoise = std::sqrt(total2);
    if (everyInput) r.totalInoise = std::sqrt(input2);
    else r.notes.push_back("an input-referred density is missing in the band: no input-referred total");
    for (size_t k = 0; k < r.contributions.size(); ++k) {
        r.contributions[k].total = std::sqrt(integrals[k]);
        r.contributions[k].share = total2 > 0 ? integrals[k] / total2 : 0;
    }
    std::stable_sort(r.contributions.begin(), r.contributions.end(),
                     [](const NoiseContribution& a, const NoiseContribution& b) { return a.total > b.total; });
    if (sources.empty()) r.notes.push_back("the circuit has no resistor: no thermal noise");
    if (std::find(solved.begin(), solved.end(), false) != solved.end())
        r.notes.push_back("the circuit could not be solved at some frequencies: the totals leave them out");
    return r;
}

}  // namespace koru

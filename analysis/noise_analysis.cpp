#include "analysis/noise_analysis.h"

#include <algorithm>
#include <cmath>

#include "circuit/adjoint_sparse.h"

namespace koru {

namespace {

// The integral over [f0, f1] of the power law S = s0 (f/f0)^a through both
// ends, from a = s f at each end, L = ln(f1/f0) and x = ln(a1/a0) = (a + 1) L:
// a0 L (e^x - 1)/x, where e^x = a1/a0. Near x = 0 (a slope of -1) the
// series of (e^x - 1)/x, whose terms beyond x^5 are below 2E-16 there.
double powerLawSegment(double a0, double a1, double logRatio, double x) {
    if (std::fabs(x) < 1e-2) {
        return a0 * logRatio * (1 + x / 2 * (1 + x / 3 * (1 + x / 4 * (1 + x / 5 * (1 + x / 6)))));
    }
    return logRatio * (a1 - a0) / x;
}

// The same rule on one segment of a sampled density, with L given; a
// density of 0 at an end makes it a trapezoid.
double densitySegment(double f0, double f1, double s0, double s1, double logRatio) {
    if (!(s0 > 0) || !(s1 > 0) || !(f0 > 0)) return (s0 + s1) / 2 * (f1 - f0);
    return powerLawSegment(s0 * f0, s1 * f1, logRatio, std::log(s1 / s0) + logRatio);
}

}  // namespace

double integrateDensity(const std::vector<double>& f, const std::vector<double>& s) {
    double sum = 0;
    for (size_t i = 0; i + 1 < f.size() && i + 1 < s.size(); ++i) {
        if (!(f[i + 1] > f[i])) continue;
        sum += densitySegment(f[i], f[i + 1], s[i], s[i + 1], f[i] > 0 ? std::log(f[i + 1] / f[i]) : 0);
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
        // W and H alone: every contribution is |W(a) - W(b)|^2 4kT/R.
        const auto solution = solver->solveAdjoint({0.0, frequencies[p]});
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
    // ln(f1/f0) of each segment, shared by every density; the
    // input-referred density S/|H|^2 has the same ratios but for |H|'s.
    std::vector<double> logRatio(points, 0.0), gainLogRatio(points, 0.0);
    for (size_t p = 0; p + 1 < points; ++p) {
        if (hertz[p] > 0 && hertz[p + 1] > hertz[p]) logRatio[p] = std::log(hertz[p + 1] / hertz[p]);
        if (everyInput) gainLogRatio[p] = std::log(gain2[p + 1] / gain2[p]);
    }
    double total2 = 0, input2 = 0;
    std::vector<double> integrals;
    for (NoiseContribution& c : r.contributions) {
        const std::vector<double>& s = c.density;
        double out = 0, in = 0;
        for (size_t p = 0; p + 1 < points; ++p) {
            const double f0 = hertz[p], f1 = hertz[p + 1];
            if (!(f1 > f0)) continue;
            const double s0 = s[p], s1 = s[p + 1];
            if (!(s0 > 0) || !(s1 > 0) || !(f0 > 0)) {
                out += (s0 + s1) / 2 * (f1 - f0);
                if (everyInput) in += (s0 / gain2[p] + s1 / gain2[p + 1]) / 2 * (f1 - f0);
                continue;
            }
            const double x = std::log(s1 / s0) + logRatio[p];
            out += powerLawSegment(s0 * f0, s1 * f1, logRatio[p], x);
            if (everyInput) {
                in += powerLawSegment(s0 / gain2[p] * f0, s1 / gain2[p + 1] * f1, logRatio[p], x - gainLogRatio[p]);
            }
        }
        integrals.push_back(out);
        total2 += out;
        input2 += in;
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

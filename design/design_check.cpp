/*
 * Measures how well a design keeps its mask, first for the ideal function, then for the realized
 * circuit with its part tolerances. The functions share one array layout: passband frequencies,
 * then stopband frequencies, and in checkCircuit the plot frequencies after them; checkMask finds
 * its values by that order alone. checkCircuit starts from the result of checkFunction, replaces
 * the nominal figures with the circuit's own, and adds sensitivities, the worst-case band and the
 * Monte Carlo yield.
 */
#include "design/design_check.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "analysis/element_sensitivity.h"
#include "analysis/monte_carlo.h"
#include "analysis/perturbed_response.h"
#include "analysis/tolerance_analysis.h"
#include "analysis/tolerance_rules.h"

namespace koru::design {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Appends rather than replaces, so two spans can share one list. A span has points + 1 values with
// both ends included: 10 to 1000 with 2 points gives 10, 100, 1000. If `to` is not above `from`,
// the single value `from` is added.
void logSpan(std::vector<double>& out, double from, double to, int points) {
    if (!(to > from)) {
        out.push_back(from);
        return;
    }
    for (int i = 0; i <= points; ++i) out.push_back(from * std::pow(to / from, static_cast<double>(i) / points));
}

std::vector<double> logGrid(double from, double to, int points) {
    std::vector<double> out;
    logSpan(out, from, to, points);
    return out;
}

// The rules of --tol, those of a kind the circuit's parts lack left out (one
// list serves every topology); the tolerance of every element, 0 for an
// amplifier's inside.
std::vector<double> partTolerances(const CircuitModel& model, const std::string& text) {
    const ToleranceRules given = parseToleranceList(text);
    std::vector<std::string> names;
    // The leading # keeps an inner element whose name starts with R, C or L from counting as such
    // a part in the filter below. One name is pushed per element, so the indices match the
    // model's.
    for (const ElementRecord& e : model.function.elements)
        names.push_back(isDesignPart(e.name) ? e.name : "#" + e.name);
    ToleranceRules rules;
    for (const ToleranceRule& r : given.rules) {
        // Only one-letter keys can be dropped: an L rule goes when no part is an inductor, while a
        // longer key is passed on even if nothing bears that name.
        const bool present = r.key.size() > 1 || std::any_of(names.begin(), names.end(), [&](const std::string& n) {
                                 return !n.empty() && std::toupper(static_cast<unsigned char>(n[0])) == r.key[0];
                             });
        if (present) rules.rules.push_back(r);
    }
    return elementTolerances(names, rules);
}

}  // namespace

bool isDesignPart(const std::string& name) {
    return name.find('.') == std::string::npos && !name.empty() && (name[0] == 'R' || name[0] == 'C' || name[0] == 'L');
}

// A band without edges leaves its list empty, which checkMask takes as nothing to check. The two
// stopbands of a bandpass, and the two passbands of a bandstop, go into one list one after the
// other.
MaskGrid maskGrid(const FilterMask& mask, double fromHz, double toHz) {
    MaskGrid g;
    const int n = 150;
    const std::vector<double>& p = mask.passHz;
    const std::vector<double>& s = mask.stopHz;
    switch (mask.type) {
    case FilterType::lowpass:
        if (!p.empty()) logSpan(g.passHz, fromHz, p[0], n);
        if (!s.empty()) logSpan(g.stopHz, s[0], toHz, n);
        break;
    case FilterType::highpass:
        if (!p.empty()) logSpan(g.passHz, p[0], toHz, n);
        if (!s.empty()) logSpan(g.stopHz, fromHz, s[0], n);
        break;
    case FilterType::bandpass:
        if (!p.empty()) logSpan(g.passHz, p[0], p[1], n);
        if (!s.empty()) {
            logSpan(g.stopHz, fromHz, s[0], n);
            logSpan(g.stopHz, s[1], toHz, n);
        }
        break;
    case FilterType::bandstop:
        if (!p.empty()) {
            logSpan(g.passHz, fromHz, p[0], n);
            logSpan(g.passHz, p[1], toHz, n);
        }
        if (!s.empty()) logSpan(g.stopHz, s[0], s[1], n);
        break;
    }
    return g;
}

// db must hold one value per grid frequency, passband first, with 0 dB as the nominal passband
// level. Deviation counts both ways, so a peak of +0.5 dB weighs as much as a dip of -0.5 dB. A
// passband value that is not finite, or a NaN in the stopband, fails the mask whatever the other
// points give.
MaskCheck checkMask(const FilterMask& mask, const MaskGrid& grid, const double* db) {
    MaskCheck c;
    c.hasPass = !grid.passHz.empty();
    c.hasStop = !grid.stopHz.empty();
    c.stopbandAttenuationDb = c.hasStop ? std::numeric_limits<double>::infinity() : 0;
    bool valid = true;
    for (size_t i = 0; i < grid.passHz.size(); ++i) {
        if (!std::isfinite(db[i])) valid = false;
        else c.passbandDeviationDb = std::max(c.passbandDeviationDb, std::fabs(db[i]));
    }
    for (size_t i = 0; i < grid.stopHz.size(); ++i) {
        const double v = db[grid.passHz.size() + i];
        // |H| = 0 is infinitely far down.
        if (std::isnan(v)) valid = false;
        else c.stopbandAttenuationDb = std::min(c.stopbandAttenuationDb, -v);
    }
    c.meets = valid && (!c.hasPass || c.passbandDeviationDb <= mask.rippleDb + kMeetSlackDb) &&
              (!c.hasStop || c.stopbandAttenuationDb >= mask.attenuationDb - kMeetSlackDb);
    return c;
}

// For 95 passed of 100 this gives about 0.888 ... 0.978. Unlike an interval built on p * (1 - p)
// alone it keeps a width when every sample passes: 100 of 100 gives about 0.963 ... 1. No samples
// at all give the whole range.
std::pair<double, double> wilsonInterval(int passed, int samples) {
    if (samples <= 0) return {0, 1};
    const double z = 1.959963984540054, n = samples, p = passed / n;
    const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

namespace {

double margin(const FilterMask& mask, const MaskCheck& c) {
    double m = std::numeric_limits<double>::infinity();
    if (c.hasPass) m = std::min(m, mask.rippleDb - c.passbandDeviationDb);
    if (c.hasStop) m = std::min(m, c.stopbandAttenuationDb - mask.attenuationDb);
    return std::isfinite(m) ? m : 0;
}

}  // namespace

DesignCheck checkFunction(const Approximation& ideal, const CheckOptions& options) {
    DesignCheck check;
    const MaskGrid grid = maskGrid(ideal.mask, options.fromHz, options.toHz);
    std::vector<double> db;
    for (double f : grid.passHz) db.push_back(zpkDb(ideal.function, kTwoPi * f));
    for (double f : grid.stopHz) db.push_back(zpkDb(ideal.function, kTwoPi * f));
    check.nominal = checkMask(ideal.mask, grid, db.data());
    check.worstCaseMarginDb = margin(ideal.mask, check.nominal);
    check.hz = logGrid(options.fromHz, options.toHz, 400);
    for (double f : check.hz) check.idealDb.push_back(zpkDb(ideal.function, kTwoPi * f));
    return check;
}

DesignCheck checkCircuit(const CircuitModel& model, double normalizeHz, const Approximation& ideal,
                         const CheckOptions& options) {
    DesignCheck check = checkFunction(ideal, options);
    const MaskGrid grid = maskGrid(ideal.mask, options.fromHz, options.toHz);
    // One list of frequencies (normalized): the mask's, then the plot's.
    std::vector<double> w;
    for (double f : grid.passHz) w.push_back(f / normalizeHz);
    for (double f : grid.stopHz) w.push_back(f / normalizeHz);
    // Indices below maskCount belong to the mask, those from it on to check.hz; the slices and
    // loops below depend on this split.
    const size_t maskCount = w.size();
    for (double f : check.hz) w.push_back(f / normalizeHz);
    // Subtracted from every level so that the mask's 0 dB is the reference gain: a gain of 10
    // takes off 20 dB.
    const double offsetDb = 20 * std::log10(options.referenceGain);
    // A frequency where the model has no solution stays NaN, which fails the mask if it is one of
    // the mask's.
    std::vector<double> db(w.size(), std::nan(""));
    for (size_t k = 0; k < w.size(); ++k)
        if (const auto solution = solveModel(model, Complex(0, w[k]))) {
            const double m = std::abs(solution->response);
            db[k] = m > 0 ? 20 * std::log10(m) - offsetDb : -std::numeric_limits<double>::infinity();
        }
    check.nominal = checkMask(ideal.mask, grid, db.data());
    check.realizedDb.assign(db.begin() + static_cast<long>(maskCount), db.end());

    // Sensitivities of the parts over the passband (or the whole range).
    std::vector<int> parts;
    // The sweep numbers elements from 1, hence e + 1 here and element - 1 when the names are
    // looked up.
    for (size_t e = 0; e < model.function.elements.size(); ++e)
        if (isDesignPart(model.function.elements[e].name)) parts.push_back(static_cast<int>(e + 1));
    std::vector<double> sensitivityW;
    for (double f : grid.passHz.empty() ? check.hz : grid.passHz) sensitivityW.push_back(f / normalizeHz);
    const SensitivitySweep sweep = computeSensitivitySweep(model, sensitivityW, parts, options.threads);
    for (const ElementSensitivity& e : sweep.elements)
        check.sensitivities.push_back({model.function.elements[size_t(e.element - 1)].name, e.peak});

    std::vector<double> tolerances(model.function.elements.size(), 0);
    if (!options.tolerances.empty()) {
        tolerances = partTolerances(model, options.tolerances);
        check.hasTolerances = true;
    }
    // The worst-case band, and the mask over its edges.
    MaskCheck worst = check.nominal;
    if (check.hasTolerances) {
        const ToleranceAnalysis bands = analyzeTolerances(model, w, tolerances, {});
        std::vector<double> low(w.size()), high(w.size());
        for (size_t k = 0; k < w.size(); ++k) {
            const ToleranceBandPoint& b = bands.points[k].band;
            // A missing lower edge stands for no output at all, a missing upper edge for an
            // unknown level. In the passband either one fails the mask.
            low[k] = b.worstLowDb.value_or(-std::numeric_limits<double>::infinity()) - offsetDb;
            high[k] = b.worstHighDb.value_or(std::nan("")) - offsetDb;
        }
        // The passband deviation is the larger of the two edges' |dB|, the
        // stopband attenuation that of the upper edge.
        std::vector<double> edge(maskCount);
        // With edges of -1.4 dB and +0.3 dB the passband point becomes -1.4 dB, which breaks a 1
        // dB ripple.
        for (size_t k = 0; k < maskCount; ++k)
            edge[k] = k < grid.passHz.size() ? (std::fabs(low[k]) > std::fabs(high[k]) ? low[k] : high[k]) : high[k];
        worst = checkMask(ideal.mask, grid, edge.data());
        check.worstLowDb.assign(low.begin() + static_cast<long>(maskCount), low.end());
        check.worstHighDb.assign(high.begin() + static_cast<long>(maskCount), high.end());
    }
    check.worstCaseMarginDb = margin(ideal.mask, worst);

    if (options.monteCarlo > 0) {
        const std::optional<PerturbedSolverFactory> inner = circuitResponseSolver(model, w);
        if (!inner) throw DesignError("the realized circuit's matrix is not the one of its element table");
        std::atomic<int> passed{0};
        const FilterMask& mask = ideal.mask;
        // Wraps the circuit's solver so that passes are counted while the run goes on. Each call
        // of the factory makes its own inner solver, and the shared counter is atomic because the
        // run may use several threads.
        const PerturbedSolverFactory counting = [&]() {
            PerturbedSolver solve = (*inner)();
            return PerturbedSolver([&, solve](std::span<const double> values, size_t first, std::span<double> out) {
                solve(values, first, out);
                for (double& v : out) v -= offsetDb;
                // first == 0 marks the block that starts with the mask's frequencies. checkMask
                // reads maskCount values from it, so that block must not be split; solverOnly
                // below sees to this.
                if (first == 0 && checkMask(mask, grid, out.data()).meets) ++passed;
            });
        };
        MonteCarloOptions mc;
        mc.samples = options.monteCarlo;
        mc.seed = options.seed;
        mc.threads = options.threads;
        mc.solverOnly = maskCount;  // each sample's mask frequencies are checked in one call
        const MonteCarloResult run = runMonteCarlo(counting, model.values, tolerances, w.size(), mc);
        DesignYield y;
        y.samples = run.samples;
        y.passed = passed.load();
        y.fraction = static_cast<double>(y.passed) / y.samples;
        std::tie(y.low, y.high) = wilsonInterval(y.passed, y.samples);
        y.seed = options.seed;
        check.yield = y;
        // The plot's frequencies alone get percentiles. An invalid point is stored as NaN rather
        // than skipped, so both lists stay in step with check.hz.
        for (size_t k = maskCount; k < w.size(); ++k) {
            check.monteCarloLowDb.push_back(run.points[k].valid ? run.points[k].p1Db : std::nan(""));
            check.monteCarloHighDb.push_back(run.points[k].valid ? run.points[k].p99Db : std::nan(""));
        }
    }
    return check;
}

}  // namespace koru::design

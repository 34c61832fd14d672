/*
 * Computes first-order tolerance bands for the magnitude response and for Q and wo of the poles,
 * and can set a Monte Carlo run of the same circuit beside them. The elements with a nonzero
 * tolerance are picked first, and that one list drives both the frequency sweep and the root
 * sensitivities. The Monte Carlo part has to come last, because it compares its percentiles with
 * the finished bands and adds to their notes. Element numbers count from 1 while the tolerance and
 * value vectors count from 0, hence the shifts by one.
 */
#include "analysis/tolerance_analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/element_sensitivity.h"
#include "analysis/perturbed_response.h"
#include "analysis/root_sensitivity.h"
#include "circuit/adjoint_double.h"
#include "circuit/adjoint_sparse.h"
#include "circuit/mna_stamp.h"
#include "platform/pc.h"

namespace koru {

namespace {

// Stands in for a missing sensitivity so that the lists of a pole keep equal lengths; the spread
// is then not computed, so it enters no sum.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// A tolerance list shorter than the element table leaves the remaining elements exact, and entries
// beyond the table are ignored.
ToleranceAnalysis analyzeTolerances(const CircuitModel& model, const std::vector<double>& frequencies,
                                    const std::vector<double>& tolerances, const ToleranceAnalysisOptions& options) {
    ToleranceAnalysis result;
    const std::vector<int> differentiable = differentiableElements(model);
    std::vector<int> chosen;
    for (size_t i = 0; i < tolerances.size() && i < model.function.elements.size(); ++i) {
        // Skipped before the derivative check, so an element without a sensitivity is accepted as
        // long as its tolerance is 0.
        if (tolerances[i] == 0) continue;
        const int element = int(i) + 1;
        if (std::find(differentiable.begin(), differentiable.end(), element) == differentiable.end())
            throw FatalError("the value of " + model.function.elements[i].name +
                             " has no sensitivity: its tolerance cannot be analysed");
        chosen.push_back(element);
    }
    // The relative sensitivities proper: the sweep's values carry block
    // entry 3 as a factor.
    const double factor = model.factor != 0 && std::isfinite(model.factor) ? model.factor : 1;

    // The nominal response from the circuit, as the Monte Carlo run solves it.
    // (one sparse pattern for the sweep).
    std::vector<std::optional<double>> db(frequencies.size());
    SparseAdjointSolver nominal(model.system, model.table.outputIndexPlus, model.table.outputIndexMinus);
    for (size_t k = 0; k < frequencies.size(); ++k) {
        const std::optional<std::complex<double>> h = nominal.response({0.0, frequencies[k]});
        // A missing solution counts as magnitude 0 and fails the test below, so db[k] stays empty
        // instead of becoming minus infinity. A magnitude of 0.1 gives -20 dB.
        const double m = h ? std::abs(*h) : 0;
        if (m > 0 && std::isfinite(m)) db[k] = 20 * std::log10(m);
    }
    std::vector<std::vector<std::optional<double>>> s;
    std::vector<double> t;
    // An empty element list asks the sweep for every element, so without this test a run with no
    // tolerances would compute them all.
    if (!chosen.empty()) {
        const SensitivitySweep sweep = computeSensitivitySweep(model, frequencies, chosen, options.threads);
        for (const ElementSensitivity& es : sweep.elements) {
            std::vector<std::optional<double>> v = es.values;
            for (auto& x : v)
                if (x) *x /= factor;
            s.push_back(std::move(v));
            // Looked up by the element's own number, so that s[i] and t[i] describe the same
            // element whatever order the sweep returns.
            t.push_back(tolerances[size_t(es.element - 1)]);
        }
    }
    const std::vector<ToleranceBandPoint> bands = toleranceBands(frequencies, db, s, t, options.distribution);
    result.points.resize(frequencies.size());
    for (size_t k = 0; k < frequencies.size(); ++k) result.points[k].band = bands[k];

    // Poles: one of each conjugate pair.
    const RootSensitivities roots =
        computeRootSensitivities(&model, {}, model.function.poles, chosen, options.threads);
    for (const RootSensitivityRow& row : roots.rows) {
        // Real poles have im = 0 and stay: -1 + 2j, -1 - 2j and -3 give two entries.
        if (row.kind != RootKind::pole || row.root.im < 0) continue;
        PoleTolerance p;
        p.root = row.root;
        p.q = row.q;
        p.wo = row.wo;
        p.note = row.note;
        std::vector<double> sq, swo, tt;
        bool haveQ = p.q.has_value(), haveWo = p.wo.has_value();
        for (const RootElementSensitivity& e : row.sensitivities) {
            if (e.element < 1 || size_t(e.element) > tolerances.size()) continue;
            const double te = tolerances[size_t(e.element - 1)];
            // Must precede the haveQ and haveWo updates: an exact element without a derivative
            // would otherwise suppress the spread.
            if (te == 0) continue;
            haveQ = haveQ && e.q.has_value();
            haveWo = haveWo && e.wo.has_value();
            sq.push_back(e.q ? *e.q / factor : kNan);
            swo.push_back(e.wo ? *e.wo / factor : kNan);
            tt.push_back(te);
        }
        if (haveQ) p.qSpread = relativeSpread(sq, tt, options.distribution);
        if (haveWo) p.woSpread = relativeSpread(swo, tt, options.distribution);
        // Q and wo are judged separately, so one spread can exist without the other; a note
        // already on the row is kept.
        if ((!haveQ || !haveWo) && p.note.empty()) p.note = "a sensitivity of this pole does not exist";
        result.poles.push_back(p);
    }

    if (options.monteCarlo && options.monteCarlo->samples > 0) {
        const std::optional<PerturbedSolverFactory> solver = circuitResponseSolver(model, frequencies);
        if (!solver)
            throw FatalError("the circuit matrix is not the one its element table gives: no Monte Carlo run");
        // Changed on a copy: the draws must follow the distribution behind the bands' sigma, and a
        // thread count of 0 takes over the general setting.
        MonteCarloOptions mc = *options.monteCarlo;
        mc.distribution = options.distribution;
        if (mc.threads == 0) mc.threads = options.threads;
        std::vector<double> tol(model.values.size(), 0);
        for (size_t i = 0; i < tol.size() && i < tolerances.size(); ++i) tol[i] = tolerances[i];
        const MonteCarloResult r = runMonteCarlo(*solver, model.values, tol, frequencies.size(), mc);
        result.samples = r.samples;
        for (size_t k = 0; k < frequencies.size(); ++k) {
            // A reference into the result, so the text joins whatever the band already says. With
            // 9990 valid of 10000 samples it reports 10 of 10000.
            std::string& note = result.points[k].band.note;
            if (r.points[k].valid < r.samples) {
                const std::string what = r.points[k].valid == 0
                                             ? "no Monte Carlo circuit has a value here"
                                             : std::to_string(r.samples - r.points[k].valid) + " of " +
                                                   std::to_string(r.samples) +
                                                   " Monte Carlo circuits have no value here (singular, or |H| = 0); "
                                                   "the percentiles are those of the others";
                note += (note.empty() ? "" : "; ") + what;
            }
            // With no valid sample there are no percentiles to compare, so monteCarlo stays empty
            // and check keeps its defaults.
            if (r.points[k].valid == 0) continue;
            result.points[k].monteCarlo = r.points[k];
            result.points[k].check = checkLinearEstimate(result.points[k].band, r.points[k]);
        }
    }
    return result;
}

std::string monteCarloSizeProblem(const std::string& option, int samples, size_t points) {
    // Multiplied as doubles so that the product cannot wrap. 10000 samples at 12500 points is
    // exactly the limit and passes; 12501 points are refused.
    if (double(samples) * double(points) <= kMaxMonteCarloValues) return "";
    return option + " " + std::to_string(samples) + " at " + std::to_string(points) +
           " frequencies asks for too many values (at most 125 million samples x points)";
}

// Names are collected in table order, so entry i of the result belongs to element i, as
// analyzeTolerances expects.
std::vector<double> modelTolerances(const CircuitModel& model, const ToleranceRules& rules) {
    std::vector<std::string> names;
    for (const ElementRecord& e : model.function.elements) names.push_back(e.name);
    return elementTolerances(names, rules);
}

// The sigma stated here has to agree with elementSigma: a 3 % tolerance means 1 % for normal and
// about 1.73 % for uniform.
std::string distributionStatement(ToleranceDistribution d, bool monteCarlo) {
    std::string s = d == ToleranceDistribution::normal
                        ? "each element normal about its value, sigma = t/3 (the tolerance is three sigma)"
                        : "each element uniform within its tolerance, sigma = t/sqrt(3)";
    s += "; first-order bands: worst case sum |S| t, RSS sqrt(sum (S t)^2)";
    if (monteCarlo) s += "; Monte Carlo circuits solved exactly with the same distribution";
    return s;
}

std::string tolerancePointNote(const TolerancePoint& p) {
    std::string note = p.band.note;
    if (p.check.breaksDown) note += (note.empty() ? "" : "; ") + p.check.reason;
    return note;
}

}  // namespace koru

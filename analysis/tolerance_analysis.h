// Tolerance analysis of a circuit: the first-order bands of |H(jw)| and of
// Q and wo of every pole pair from the sensitivities of the elements that
// have a tolerance (one LU per frequency, element_sensitivity.h; root
// sensitivities, root_sensitivity.h), and, when asked, a Monte Carlo run
// of the circuit solved exactly with perturbed element values, checked
// against the bands.
//
// The perturbed circuits are solved by perturbed_response.h.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/circuit_model.h"
#include "analysis/monte_carlo.h"
#include "analysis/tolerance_band.h"
#include "analysis/tolerance_rules.h"

namespace koru {

struct TolerancePoint {
    ToleranceBandPoint band;
    std::optional<MonteCarloPoint> monteCarlo;
    LinearityCheck check;
};

// Q and wo of a pole (one of each conjugate pair, the one with Im >= 0) and
// their first-order spreads (relative).
struct PoleTolerance {
    Root root;
    std::optional<double> q, wo;
    std::optional<RelativeSpread> qSpread, woSpread;
    std::string note;
};

struct ToleranceAnalysis {
    std::vector<TolerancePoint> points;  // one per frequency
    std::vector<PoleTolerance> poles;
    int samples = 0;  // Monte Carlo samples (0: none run)
};

struct ToleranceAnalysisOptions {
    // The distribution of the element values: for the sigma of the bands
    // and the Monte Carlo draws.
    ToleranceDistribution distribution = ToleranceDistribution::uniform;
    std::optional<MonteCarloOptions> monteCarlo;
    int threads = 0;
};

// `tolerances`: one per element of the table (0: exact). Throws FatalError
// when an element with a tolerance has no derivative, or when a Monte Carlo
// run is asked and the circuit matrix is not the one of its element table.
// The largest Monte Carlo run: samples x frequencies solves (minutes of
// work on every core). Its memory is bounded apart from this: the values
// of one block of frequencies are kept (monte_carlo.h), at most 32 MB for
// the samples koru-analyze allows.
inline constexpr double kMaxMonteCarloValues = 1.25e8;

// Why a Monte Carlo run of `samples` circuits at `points` frequencies is
// refused (beyond kMaxMonteCarloValues), naming the option `option`; empty
// when it is not.
std::string monteCarloSizeProblem(const std::string& option, int samples, size_t points);

// The tolerance of every element of the model's table by the rules
// (elementTolerances).
std::vector<double> modelTolerances(const CircuitModel& model, const ToleranceRules& rules);

// The distribution and the methods as a sentence, for the output.
std::string distributionStatement(ToleranceDistribution d, bool monteCarlo);

// Why a point's first-order values are missing and, after a Monte Carlo
// run, why they no longer describe it; empty when neither.
std::string tolerancePointNote(const TolerancePoint& p);

ToleranceAnalysis analyzeTolerances(const CircuitModel& model, const std::vector<double>& frequencies,
                                    const std::vector<double>& tolerances, const ToleranceAnalysisOptions& options);

}  // namespace koru

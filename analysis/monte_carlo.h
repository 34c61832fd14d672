// Monte Carlo tolerance analysis: N circuits with element values drawn
// within their tolerances, each solved exactly at every frequency, and the
// distribution of |H| in dB at each frequency (envelope, percentiles 1, 50
// and 99, mean and standard deviation).
//
// Sampling: element i gets x_i (1 + d_i), d_i uniform in [-t_i, t_i] or
// normal with sigma t_i / 3 (the tolerance read as three sigma). Sample n
// draws its deviations from its own generator, seeded by (seed, n), so the
// result does not depend on the number of threads or their timing.
// The samples are spread over the cores; each thread solves with its own
// solver (made by the factory before the threads start).
//
// Memory: the values of all samples at a block of frequencies are kept
// (MonteCarloOptions::blockBytes), their statistics taken, and the samples
// drawn again for the next block, so that a run holds one block whatever
// its length; the statistics are exactly those of all values at once.
//
// Percentiles interpolate linearly between the order statistics of the
// samples that have a value at that frequency (p = (n - 1) q).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "analysis/tolerance_band.h"

namespace koru {

struct MonteCarloOptions {
    int samples = 1000;
    uint64_t seed = 1;
    ToleranceDistribution distribution = ToleranceDistribution::uniform;
    int threads = 0;  // 0: one per core
    // Frequencies 0 ... solverOnly - 1 are solved for the solver's own use
    // (a check of each sample's response there): in one call per sample,
    // first = 0, and without statistics (their points stay empty), so that
    // they take no memory.
    size_t solverOnly = 0;
    // The memory of the values of one block of frequencies (8 bytes each);
    // one frequency of every sample is the least a block holds.
    size_t blockBytes = size_t(32) << 20;
};

// Solves the circuit with `values` (one per element, table order) and
// writes |H| in dB at frequencies first, first + 1, ... into `db` (one per
// entry; not a number where H has no value). Called from one thread only.
using PerturbedSolver = std::function<void(std::span<const double> values, size_t first, std::span<double> db)>;
using PerturbedSolverFactory = std::function<PerturbedSolver()>;

struct MonteCarloPoint {
    int valid = 0;  // samples with a value here
    double minDb = 0, p1Db = 0, p50Db = 0, p99Db = 0, maxDb = 0;
    double meanDb = 0, sigmaDb = 0;
};

struct MonteCarloResult {
    int samples = 0;
    std::vector<MonteCarloPoint> points;  // one per frequency
};

// The relative deviations d_i of sample `sample` (0 for tolerance 0).
void sampleDeviations(uint64_t seed, uint64_t sample, std::span<const double> tolerances, ToleranceDistribution d,
                      std::span<double> deviations);

MonteCarloResult runMonteCarlo(const PerturbedSolverFactory& factory, std::span<const double> nominalValues,
                               std::span<const double> tolerances, size_t frequencyCount,
                               const MonteCarloOptions& options);

// The q-th quantile (0 ... 1) of ascending values (not empty).
double quantileOfSorted(const std::vector<double>& sorted, double q);

// Whether the first-order bands describe the Monte Carlo distribution at
// one frequency. They do not when the 1 % or 99 % percentile lies outside
// the worst-case band (to first order no sample can), when the standard
// deviation differs from the linear sigma by more than 20 % (or than the
// sampling error of N samples allows), or when the median has moved from
// the nominal value by more than a quarter sigma (a second-order shift).
// `reason` says which, with the numbers.
struct LinearityCheck {
    bool breaksDown = false;
    std::string reason;
};
LinearityCheck checkLinearEstimate(const ToleranceBandPoint& band, const MonteCarloPoint& mc);

}  // namespace koru

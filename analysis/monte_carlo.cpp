/*
 * Draws random relative deviations for a set of nominal values, solves every perturbed set over a
 * frequency grid, and reduces the dB results at a frequency to mean, sigma, extremes and
 * percentiles. A last step compares those statistics with a linear tolerance estimate and words
 * the first disagreement it finds. The deviations depend on seed and sample index alone, so
 * threads and frequency blocks can redraw a sample instead of sharing it. Solving a block must
 * finish before its statistics start.
 */
#include "analysis/monte_carlo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

namespace koru {

namespace {

// splitmix64: a small generator of full period whose outputs pass the usual
// statistical tests; seeded per sample.
struct SplitMix {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in (0, 1]: never 0, so that its logarithm exists.
    double unit() { return (double(next() >> 11) + 1) * 0x1.0p-53; }
};

// 20 / ln 10, about 8.686: a relative magnitude change of 1 % is about 0.087 dB.
constexpr double kDbPerNeper = 20 / 2.302585092994045684;

// hardware_concurrency may return 0 when the count is not known; one thread is used then.
int threadCount(int asked) {
    if (asked > 0) return asked;
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(n);
}

// Runs body(t) on `threads` threads t = 0 ... threads - 1 and waits.
template <class Body>
void onThreads(int threads, Body body) {
    if (threads <= 1) {
        body(0);
        return;
    }
    std::vector<std::thread> pool;
    // t is captured by value because the loop variable moves on while the threads start; body can
    // go by reference since the joins below outlast its use.
    for (int t = 0; t < threads; ++t) pool.emplace_back([&, t] { body(t); });
    for (std::thread& th : pool) th.join();
}

std::string format(const char* f, double a, double b = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

}  // namespace

void sampleDeviations(uint64_t seed, uint64_t sample, std::span<const double> tolerances, ToleranceDistribution d,
                      std::span<double> deviations) {
    // sample + 1 keeps the second term nonzero for sample 0.
    SplitMix rng{seed * 0xD1B54A32D192ED03ull ^ (sample + 1) * 0x9E3779B97F4A7C15ull};
    rng.next();
    for (size_t i = 0; i < tolerances.size() && i < deviations.size(); ++i) {
        const double t = tolerances[i];
        if (d == ToleranceDistribution::normal) {
            // Box-Muller: one normal number from two uniform ones.
            const double u1 = rng.unit(), u2 = rng.unit();
            const double z = std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
            // The tolerance is taken as three sigma: t = 0.03 gives a sigma of 0.01, and rare
            // draws exceed t. The random numbers are drawn even for t == 0, so zeroing one
            // tolerance leaves the deviations of the later entries unchanged.
            deviations[i] = t == 0 ? 0 : z * t / 3;
        } else {
            const double u = rng.unit();  // (0, 1]
            deviations[i] = t == 0 ? 0 : t * (2 * u - 1);
        }
    }
}

// Interpolates linearly between neighbouring ranks: 11 values and q = 0.25 give h = 2.5, halfway
// between v[2] and v[3]. v must be ascending and not empty.
double quantileOfSorted(const std::vector<double>& v, double q) {
    const double h = (double(v.size()) - 1) * q;
    const size_t lo = size_t(std::floor(h));
    if (lo + 1 >= v.size()) return v.back();
    return v[lo] + (h - double(lo)) * (v[lo + 1] - v[lo]);
}

namespace {

// The q-th quantile of the m values at `v` as quantileOfSorted gives it of
// them sorted, by selection (the order of `v` changes).
double quantileBySelection(double* v, size_t m, double q) {
    const double h = (double(m) - 1) * q;
    const size_t lo = size_t(std::floor(h));
    if (lo + 1 >= m) return *std::max_element(v, v + m);
    std::nth_element(v, v + lo, v + m);
    // After nth_element nothing behind position lo is smaller than v[lo], so the least of that
    // tail is the next value in sorted order.
    const double a = v[lo], b = *std::min_element(v + lo + 1, v + m);
    return a + (h - double(lo)) * (b - a);
}

// The statistics of the values of one frequency, in sample order (the
// order of their sums); `column` is overwritten.
void takeStatistics(double* column, size_t samples, MonteCarloPoint& p) {
    size_t m = 0;
    // Packs the finite values to the front in place; m never overtakes s, so no unread value is
    // overwritten.
    for (size_t s = 0; s < samples; ++s)
        if (std::isfinite(column[s])) column[m++] = column[s];
    p.valid = int(m);
    if (m == 0) return;
    double sum = 0;
    for (size_t i = 0; i < m; ++i) sum += column[i];
    p.meanDb = sum / double(m);
    double sq = 0;
    for (size_t i = 0; i < m; ++i) sq += (column[i] - p.meanDb) * (column[i] - p.meanDb);
    p.sigmaDb = m > 1 ? std::sqrt(sq / double(m - 1)) : 0;
    p.minDb = *std::min_element(column, column + m);
    p.maxDb = *std::max_element(column, column + m);
    // The selections reorder the column, so they come after the sums, whose rounding depends on
    // the order.
    p.p1Db = quantileBySelection(column, m, 0.01);
    p.p50Db = quantileBySelection(column, m, 0.50);
    p.p99Db = quantileBySelection(column, m, 0.99);
}

}  // namespace

MonteCarloResult runMonteCarlo(const PerturbedSolverFactory& factory, std::span<const double> nominal,
                               std::span<const double> tolerances, size_t frequencyCount,
                               const MonteCarloOptions& options) {
    MonteCarloResult result;
    result.samples = std::max(0, options.samples);
    result.points.resize(frequencyCount);
    const size_t n = size_t(result.samples), f = frequencyCount;
    if (n == 0 || f == 0) return result;
    // At least 16 samples per thread: 40 samples use at most 2 threads, fewer than 16 just one.
    const int threads = std::min<int>(threadCount(options.threads), int(std::max<size_t>(1, n / 16)));

    std::vector<PerturbedSolver> solvers;
    // One solver per thread, so that no two threads call the same one.
    for (int t = 0; t < threads; ++t) solvers.push_back(factory());

    // After the solver's own frequencies, blocks of about equal width
    // within the memory of a block.
    const size_t own = std::min(options.solverOnly, f), kept = f - own;
    // With n = 1000, room for 1000 columns and 2500 kept frequencies, this gives 3 blocks, and the
    // width evens out to 834, 834 and 832 columns.
    size_t width = std::clamp<size_t>(options.blockBytes / sizeof(double) / n, 1, std::max<size_t>(kept, 1));
    const size_t blocks = (kept + width - 1) / width;
    width = blocks > 0 ? (kept + blocks - 1) / blocks : 0;
    // Frequency-major store of a block: column k holds |H| in dB of every
    // sample at frequency first + k.
    std::vector<double> store(n * width);
    std::vector<size_t> starts;
    // The leading solver-only frequencies form one block that is solved but not stored; their
    // points keep their default statistics.
    if (own > 0) starts.push_back(0);
    for (size_t first = own; first < f; first += width) starts.push_back(first);
    for (const size_t first : starts) {
        const bool keep = first >= own;
        const size_t count = keep ? std::min(width, f - first) : own;
        std::atomic<size_t> nextChunk{0};
        constexpr size_t kChunk = 32;
        onThreads(threads, [&](int t) {
            std::vector<double> dev(nominal.size()), values(nominal.size()), db(count);
            for (;;) {
                // The atomic add hands out every range of samples once, whichever thread asks.
                const size_t from = nextChunk.fetch_add(kChunk);
                if (from >= n) break;
                for (size_t s = from; s < std::min(n, from + kChunk); ++s) {
                    // Redrawn in every block with the same seed and index, so a sample has the
                    // same values at all frequencies.
                    sampleDeviations(options.seed, s, tolerances, options.distribution, dev);
                    for (size_t i = 0; i < nominal.size(); ++i) values[i] = nominal[i] * (1 + dev[i]);
                    // db still holds the previous sample's results here, so the solver has to
                    // write all count entries.
                    solvers[size_t(t)](values, first, db);
                    // Threads write without a lock because a cell belongs to one sample and one
                    // frequency.
                    if (keep)
                        for (size_t k = 0; k < count; ++k) store[k * n + s] = db[k];
                }
            }
        });
        if (!keep) continue;
        // Statistics per frequency, frequencies spread over the threads.
        std::atomic<size_t> nextFrequency{0};
        onThreads(std::min<int>(threads, int(count)), [&](int) {
            for (;;) {
                const size_t k = nextFrequency.fetch_add(1);
                if (k >= count) break;
                takeStatistics(store.data() + k * n, n, result.points[first + k]);
            }
        });
    }
    return result;
}

LinearityCheck checkLinearEstimate(const ToleranceBandPoint& band, const MonteCarloPoint& mc) {
    LinearityCheck c;
    // Without a nominal level or with fewer than two valid samples there is nothing to compare,
    // and no breakdown is reported.
    if (!band.db || mc.valid < 2) return c;
    if (!band.worstLowDb || !band.worstHighDb) {
        c.breaksDown = true;
        c.reason = "linear estimate breaks down: the worst-case band reaches 100 %";
        return c;
    }
    // Absorbs rounding, so that percentiles equal to the band's edges pass.
    const double slack = 1e-9 * std::max(1.0, std::fabs(*band.db));
    if (mc.p1Db < *band.worstLowDb - slack || mc.p99Db > *band.worstHighDb + slack) {
        c.breaksDown = true;
        c.reason = mc.p1Db < *band.worstLowDb - slack
                       ? format("linear estimate breaks down: the Monte Carlo 1 %% percentile lies %.3g dB below the worst-case band", *band.worstLowDb - mc.p1Db)
                       : format("linear estimate breaks down: the Monte Carlo 99 %% percentile lies %.3g dB above the worst-case band", mc.p99Db - *band.worstHighDb);
        return c;
    }
    const double linearSigmaDb = kDbPerNeper * band.spread.sigma;
    const double n = double(std::max(2, mc.valid));
    // The relative standard error of a sigma from n normal samples is about 1 / sqrt(2n); five of
    // these are allowed, but at least 20 %. 100 samples allow 35 %, 1000 the 20 %.
    const double allowed = std::max(0.2, 5 / std::sqrt(2 * n));
    // The floor keeps the limits above zero when the linear sigma is 0.
    const double scale = std::max(linearSigmaDb, 1e-12 * std::max(1.0, std::fabs(*band.db)));
    if (std::fabs(mc.sigmaDb - linearSigmaDb) > allowed * scale) {
        c.breaksDown = true;
        c.reason = format("linear estimate breaks down: the Monte Carlo standard deviation is %.3g dB, the linear one %.3g dB",
                          mc.sigmaDb, linearSigmaDb);
        return c;
    }
    const double shift = mc.p50Db - *band.db;
    // The allowed shift shrinks with the sample count: 0.5 sigma at n = 400, towards 0.25 for
    // large n.
    if (std::fabs(shift) > (0.25 + 5 / std::sqrt(n)) * scale) {
        c.breaksDown = true;
        c.reason = format("linear estimate breaks down: the Monte Carlo median lies %.3g dB from the nominal value (sigma %.3g dB)",
                          shift, linearSigmaDb);
    }
    return c;
}

}  // namespace koru

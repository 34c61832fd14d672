/*
 * Estimates how component tolerances spread a frequency response, by solving it for many randomly
 * perturbed sets of values, and tests whether a linear tolerance band agrees. runMonteCarlo works
 * in two threaded passes that share one table: the first fills a row per sample, the second
 * reduces each column to order statistics, mean and standard deviation. The second pass starts
 * only after the first has joined, since a column needs the rows of all samples.
 * checkLinearEstimate then compares one such point with the band at the same frequency.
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

// 20 / ln 10, about 8.686: a small relative change of 0.01 in magnitude is about 0.087 dB.
constexpr double kDbPerNeper = 20 / 2.302585092994045684;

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
    // t is captured by value because the loop changes it while threads start; body may be captured
    // by reference because the joins below outlast its use.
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
    // The state depends on seed and sample index alone, so a sample gets the same deviations
    // whichever thread draws it and however many threads run.
    SplitMix rng{seed * 0xD1B54A32D192ED03ull ^ (sample + 1) * 0x9E3779B97F4A7C15ull};
    rng.next();
    for (size_t i = 0; i < tolerances.size() && i < deviations.size(); ++i) {
        const double t = tolerances[i];
        if (d == ToleranceDistribution::normal) {
            // Box-Muller: one normal number from two uniform ones.
            const double u1 = rng.unit(), u2 = rng.unit();
            const double z = std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
            // The tolerance is taken as three sigma and the tails are not cut: t = 0.03 gives
            // sigma 0.01, with about 0.27 % of draws beyond 0.03. The numbers are drawn even for t
            // = 0, so zeroing one tolerance leaves the other deviations unchanged.
            deviations[i] = t == 0 ? 0 : z * t / 3;
        } else {
            const double u = rng.unit();  // (0, 1]
            deviations[i] = t == 0 ? 0 : t * (2 * u - 1);
        }
    }
}

double quantileOfSorted(const std::vector<double>& v, double q) {
    // Interpolates between neighbours in rank; v must be sorted and not empty. Five values with q
    // = 0.01 give h = 0.04, hence v[0] + 0.04 (v[1] - v[0]).
    const double h = (double(v.size()) - 1) * q;
    const size_t lo = size_t(std::floor(h));
    if (lo + 1 >= v.size()) return v.back();
    return v[lo] + (h - double(lo)) * (v[lo + 1] - v[lo]);
}

MonteCarloResult runMonteCarlo(const PerturbedSolverFactory& factory, std::span<const double> nominal,
                               std::span<const double> tolerances, size_t frequencyCount,
                               const MonteCarloOptions& options) {
    MonteCarloResult result;
    result.samples = std::max(0, options.samples);
    result.points.resize(frequencyCount);
    const size_t n = size_t(result.samples), f = frequencyCount;
    if (n == 0 || f == 0) return result;
    // At most one thread per 16 samples: 40 samples use no more than two.
    const int threads = std::min<int>(threadCount(options.threads), int(std::max<size_t>(1, n / 16)));

    std::vector<PerturbedSolver> solvers;
    // One solver per thread, built here in sequence, so the workers share no solver object.
    for (int t = 0; t < threads; ++t) solvers.push_back(factory());

    // Sample-major store: row n holds |H| in dB of sample n.
    std::vector<double> store(n * f);
    std::atomic<size_t> nextChunk{0};
    constexpr size_t kChunk = 32;
    onThreads(threads, [&](int t) {
        // dev starts at zero, so a value without a matching tolerance entry stays nominal.
        std::vector<double> dev(nominal.size()), values(nominal.size());
        for (;;) {
            // The atomic add hands each thread a distinct block of samples; their rows do not
            // overlap, so the store needs no lock.
            const size_t first = nextChunk.fetch_add(kChunk);
            if (first >= n) break;
            for (size_t s = first; s < std::min(n, first + kChunk); ++s) {
                sampleDeviations(options.seed, s, tolerances, options.distribution, dev);
                for (size_t i = 0; i < nominal.size(); ++i) values[i] = nominal[i] * (1 + dev[i]);
                solvers[size_t(t)](values, std::span<double>(store.data() + s * f, f));
            }
        }
    });

    // Statistics per frequency, frequencies spread over the threads.
    std::atomic<size_t> nextFrequency{0};
    onThreads(threads, [&](int) {
        std::vector<double> column;
        column.reserve(n);
        for (;;) {
            const size_t k = nextFrequency.fetch_add(1);
            if (k >= f) break;
            column.clear();
            for (size_t s = 0; s < n; ++s) {
                const double v = store[s * f + k];
                // Infinities and NaN are left out, as NaN would break the sort order; valid counts
                // what remains.
                if (std::isfinite(v)) column.push_back(v);
            }
            MonteCarloPoint& p = result.points[k];
            p.valid = int(column.size());
            if (column.empty()) continue;
            std::sort(column.begin(), column.end());
            p.minDb = column.front();
            p.maxDb = column.back();
            p.p1Db = quantileOfSorted(column, 0.01);
            p.p50Db = quantileOfSorted(column, 0.50);
            p.p99Db = quantileOfSorted(column, 0.99);
            double sum = 0;
            for (double v : column) sum += v;
            p.meanDb = sum / double(column.size());
            double sq = 0;
            for (double v : column) sq += (v - p.meanDb) * (v - p.meanDb);
            p.sigmaDb = column.size() > 1 ? std::sqrt(sq / double(column.size() - 1)) : 0;
        }
    });
    return result;
}

LinearityCheck checkLinearEstimate(const ToleranceBandPoint& band, const MonteCarloPoint& mc) {
    LinearityCheck c;
    if (!band.db || mc.valid < 2) return c;
    if (!band.worstLowDb || !band.worstHighDb) {
        c.breaksDown = true;
        c.reason = "linear estimate breaks down: the worst-case band reaches 100 %";
        return c;
    }
    // Absorbs rounding when the limits nearly coincide, as with zero tolerances.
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
    // The relative standard error of a sigma from n normal samples is about 1/sqrt(2n); five of
    // these are allowed, but at least 20 %. n = 100 allows 35 %, n = 1000 allows 20 %.
    const double allowed = std::max(0.2, 5 / std::sqrt(2 * n));
    // The floor keeps a zero linear sigma from turning rounding noise into a breakdown.
    const double scale = std::max(linearSigmaDb, 1e-12 * std::max(1.0, std::fabs(*band.db)));
    if (std::fabs(mc.sigmaDb - linearSigmaDb) > allowed * scale) {
        c.breaksDown = true;
        c.reason = format("linear estimate breaks down: the Monte Carlo standard deviation is %.3g dB, the linear one %.3g dB",
                          mc.sigmaDb, linearSigmaDb);
        return c;
    }
    const double shift = mc.p50Db - *band.db;
    // The median may shift by a quarter sigma plus a sampling term: 0.75 sigma at n = 100, 0.3 at
    // n = 10000.
    if (std::fabs(shift) > (0.25 + 5 / std::sqrt(n)) * scale) {
        c.breaksDown = true;
        c.reason = format("linear estimate breaks down: the Monte Carlo median lies %.3g dB from the nominal value (sigma %.3g dB)",
                          shift, linearSigmaDb);
    }
    return c;
}

}  // namespace koru

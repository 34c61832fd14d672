// First-order bands and the Monte Carlo run, checked against each other
// and against the statistics of their distributions, on circuits whose
// response is known in closed form: an RC low pass and a cascade of two
// unity-gain Sallen-Key low passes (a 4th-order Butterworth filter).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <random>

#include "analysis/monte_carlo.h"
#include "analysis/tolerance_band.h"

namespace koru {
namespace {

using cd = std::complex<double>;

// Unity-gain Sallen-Key low pass: 1 / (R1 R2 C1 C2 s^2 + C2 (R1 + R2) s + 1),
// C1 the feedback capacitor, C2 the one to ground.
cd sallenKey(double r1, double r2, double c1, double c2, cd s) {
    return 1.0 / (r1 * r2 * c1 * c2 * s * s + c2 * (r1 + r2) * s + 1.0);
}

// Elements R1 R2 C1 C2 of stage 1, then of stage 2: the 4th-order
// Butterworth low pass with wo = 1 (stage Q = 0.541 and 1.307, R = 1).
std::vector<double> butterworthValues() {
    const double q1 = 1 / (2 * std::cos(M_PI / 8)), q2 = 1 / (2 * std::cos(3 * M_PI / 8));
    // With R1 = R2 = 1: wo^2 = 1/(C1 C2), Q = sqrt(C1 C2) / (2 C2).
    return {1, 1, 2 * q1, 1 / (2 * q1), 1, 1, 2 * q2, 1 / (2 * q2)};
}

double butterworthDb(std::span<const double> v, double w) {
    const cd s(0, w);
    return 20 * std::log10(std::abs(sallenKey(v[0], v[1], v[2], v[3], s) * sallenKey(v[4], v[5], v[6], v[7], s)));
}

// One Sallen-Key stage of Q = 5 (R1 = R2 = 1, C1 = 2Q, C2 = 1/(2Q)).
std::vector<double> resonantValues() { return {1, 1, 10, 0.1}; }
double resonantDb(std::span<const double> v, double w) {
    return 20 * std::log10(std::abs(sallenKey(v[0], v[1], v[2], v[3], cd(0, w))));
}

using DbFunction = double (*)(std::span<const double>, double);

// The sensitivity of |H| to element i by a central difference of ln |H|.
double sensitivityByDifference(DbFunction dbAt, std::vector<double> v, size_t i, double w) {
    const double h = 1e-6, x = v[i];
    v[i] = x * (1 + h);
    const double up = dbAt(v, w);
    v[i] = x * (1 - h);
    const double down = dbAt(v, w);
    return (up - down) / (20 / std::log(10.0)) / (std::log1p(h) - std::log1p(-h));
}

std::vector<double> logGrid(double lo, double hi, int n) {
    std::vector<double> w;
    for (int i = 0; i < n; ++i) w.push_back(lo * std::pow(hi / lo, double(i) / (n - 1)));
    return w;
}

struct Filter {
    std::vector<double> w, values, tolerances;
    std::vector<ToleranceBandPoint> bands;
};

Filter makeFilter(DbFunction dbAt, std::vector<double> values, double rTol, double cTol, ToleranceDistribution d,
                  int points) {
    Filter f;
    f.w = logGrid(0.1, 10, points);
    f.values = values;
    // Elements come as R R C C per stage.
    for (size_t i = 0; i < values.size(); ++i) f.tolerances.push_back(i % 4 < 2 ? rTol : cTol);
    std::vector<std::optional<double>> db;
    std::vector<std::vector<std::optional<double>>> s(values.size());
    for (double w : f.w) {
        db.push_back(dbAt(f.values, w));
        for (size_t i = 0; i < values.size(); ++i) s[i].push_back(sensitivityByDifference(dbAt, f.values, i, w));
    }
    f.bands = toleranceBands(f.w, db, s, f.tolerances, d);
    return f;
}

Filter butterworthFilter(double rTol, double cTol, ToleranceDistribution d, int points = 61) {
    return makeFilter(butterworthDb, butterworthValues(), rTol, cTol, d, points);
}

PerturbedSolverFactory solverOf(DbFunction dbAt, const std::vector<double>& w) {
    return [w, dbAt] {
        return PerturbedSolver([w, dbAt](std::span<const double> v, size_t first, std::span<double> db) {
            for (size_t k = 0; k < db.size(); ++k) db[k] = dbAt(v, w[first + k]);
        });
    };
}

PerturbedSolverFactory butterworthSolver(const std::vector<double>& w) { return solverOf(butterworthDb, w); }

TEST(ToleranceBand, WorkedSpreads) {
    const double s[] = {1, -2, 0.5}, t[] = {0.01, 0.05, 0};
    const RelativeSpread u = relativeSpread(s, t, ToleranceDistribution::uniform);
    EXPECT_DOUBLE_EQ(u.worst, 0.11);
    EXPECT_DOUBLE_EQ(u.rss, std::sqrt(1e-4 + 1e-2));
    EXPECT_NEAR(u.sigma, u.rss / std::sqrt(3.0), 1e-15);
    const RelativeSpread n = relativeSpread(s, t, ToleranceDistribution::normal);
    EXPECT_NEAR(n.sigma, n.rss / 3, 1e-15);
    // An element of tolerance 0 may have no sensitivity.
    const double s2[] = {1, NAN}, t2[] = {0.02, 0};
    EXPECT_DOUBLE_EQ(relativeSpread(s2, t2, ToleranceDistribution::uniform).worst, 0.02);

    const DbBand b = dbBand(-3, 0.5);
    EXPECT_DOUBLE_EQ(*b.low, -3 + 20 * std::log10(0.5));
    EXPECT_DOUBLE_EQ(*b.high, -3 + 20 * std::log10(1.5));
    EXPECT_FALSE(dbBand(-3, 1).low.has_value());
    EXPECT_TRUE(dbBand(-3, 1).high.has_value());
}

TEST(ToleranceBand, MissingValuesAreNamed) {
    const std::vector<double> w = {1, 2, 3};
    const std::vector<std::optional<double>> db = {0.0, std::nullopt, -1.0};
    const std::vector<std::vector<std::optional<double>>> s = {{0.5, 0.5, std::nullopt}, {1.0, 1.0, 1.0}};
    const auto p = toleranceBands(w, db, s, {0.01, 0.02}, ToleranceDistribution::uniform);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_TRUE(p[0].worstLowDb && p[0].rssHighDb);
    EXPECT_NEAR(p[0].spread.worst, 0.025, 1e-15);
    EXPECT_FALSE(p[1].worstLowDb);
    EXPECT_EQ(p[1].note, "no response here");
    EXPECT_FALSE(p[2].worstHighDb);
    EXPECT_EQ(p[2].note, "a sensitivity does not exist here");
}

TEST(MonteCarlo, DeviationsHaveTheirDistribution) {
    // 200 000 draws of three elements: within the tolerance (uniform), the
    // mean near 0 and the variance t^2/3 (uniform) or (t/3)^2 (normal),
    // within five standard errors.
    const double t[] = {0.01, 0.05, 0};
    for (ToleranceDistribution d : {ToleranceDistribution::uniform, ToleranceDistribution::normal}) {
        double sum[3] = {}, sq[3] = {};
        const int n = 200000;
        double dev[3];
        for (int s = 0; s < n; ++s) {
            sampleDeviations(7, uint64_t(s), t, d, dev);
            for (int i = 0; i < 3; ++i) {
                if (d == ToleranceDistribution::uniform) {
                    ASSERT_LE(std::fabs(dev[i]), t[i]);
                }
                sum[i] += dev[i];
                sq[i] += dev[i] * dev[i];
            }
        }
        for (int i = 0; i < 2; ++i) {
            const double sigma = elementSigma(t[i], d);
            EXPECT_NEAR(sum[i] / n, 0, 5 * sigma / std::sqrt(double(n)));
            // The variance of a variance estimate: (m4 - sigma^4)/n; m4 is
            // 9/5 sigma^4 (uniform) or 3 sigma^4 (normal).
            const double m4 = (d == ToleranceDistribution::uniform ? 1.8 : 3.0) * std::pow(sigma, 4);
            EXPECT_NEAR(sq[i] / n, sigma * sigma, 5 * std::sqrt((m4 - std::pow(sigma, 4)) / n));
        }
        EXPECT_EQ(sum[2], 0);
    }
    // Each sample its own stream: the same deviations for the same seed and
    // index, other ones for another seed.
    double a[3], b[3], c[3];
    sampleDeviations(7, 12, t, ToleranceDistribution::uniform, a);
    sampleDeviations(7, 12, t, ToleranceDistribution::uniform, b);
    sampleDeviations(8, 12, t, ToleranceDistribution::uniform, c);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_NE(a[0], c[0]);
}

TEST(MonteCarlo, QuantilesInterpolateBetweenOrderStatistics) {
    const std::vector<double> v = {1, 2, 3, 4, 5};
    struct Case {
        double q, want;
    } cases[] = {{0, 1}, {0.5, 3}, {1, 5}, {0.01, 1.04}, {0.99, 4.96}, {0.3, 2.2}};
    for (const Case& c : cases) EXPECT_NEAR(quantileOfSorted(v, c.q), c.want, 1e-12) << c.q;
    EXPECT_EQ(quantileOfSorted({7}, 0.99), 7);
}

TEST(MonteCarlo, TheSameResultOnAnyNumberOfThreads) {
    const std::vector<double> w = logGrid(0.1, 10, 21);
    const std::vector<double> v = butterworthValues();
    const std::vector<double> t(8, 0.05);
    MonteCarloOptions o;
    o.samples = 3000;
    o.seed = 42;
    o.threads = 1;
    const MonteCarloResult one = runMonteCarlo(butterworthSolver(w), v, t, w.size(), o);
    o.threads = 7;
    const MonteCarloResult seven = runMonteCarlo(butterworthSolver(w), v, t, w.size(), o);
    ASSERT_EQ(one.points.size(), w.size());
    for (size_t k = 0; k < w.size(); ++k) {
        EXPECT_EQ(one.points[k].p1Db, seven.points[k].p1Db);
        EXPECT_EQ(one.points[k].p99Db, seven.points[k].p99Db);
        EXPECT_EQ(one.points[k].meanDb, seven.points[k].meanDb);
        EXPECT_EQ(one.points[k].valid, 3000);
        EXPECT_LE(one.points[k].minDb, one.points[k].p1Db);
        EXPECT_LE(one.points[k].p1Db, one.points[k].p50Db);
        EXPECT_LE(one.points[k].p50Db, one.points[k].p99Db);
        EXPECT_LE(one.points[k].p99Db, one.points[k].maxDb);
    }
}

// The run keeps one block of frequencies at a time: whatever the block and
// the threads, the statistics are those of all values sorted at once.
TEST(MonteCarlo, BlocksOfFrequenciesGiveTheStatisticsOfAllValues) {
    const std::vector<double> w = logGrid(0.1, 10, 13);
    const std::vector<double> v = butterworthValues();
    const std::vector<double> t(8, 0.05);
    const int samples = 701;
    // The values by hand: every sample drawn, sorted per frequency.
    std::vector<std::vector<double>> all(w.size());
    std::vector<double> dev(v.size()), x(v.size());
    for (int s = 0; s < samples; ++s) {
        sampleDeviations(5, uint64_t(s), t, ToleranceDistribution::uniform, dev);
        for (size_t i = 0; i < v.size(); ++i) x[i] = v[i] * (1 + dev[i]);
        for (size_t k = 0; k < w.size(); ++k) all[k].push_back(butterworthDb(x, w[k]));
    }
    struct Case {
        size_t blockBytes;
        int threads;
        size_t solverOnly;
    } cases[] = {
        {8 * samples, 1, 0},      // one frequency a block
        {8 * samples * 5, 7, 0},  // blocks of 5, 5 and 3 frequencies
        {1, 3, 0},                // less than a frequency: still one
        {size_t(32) << 20, 4, 0},
        {8 * samples * 4, 2, 5},  // 5 for the solver alone, then blocks of 4
    };
    for (const Case& c : cases) {
        MonteCarloOptions o;
        o.samples = samples;
        o.seed = 5;
        o.threads = c.threads;
        o.blockBytes = c.blockBytes;
        o.solverOnly = c.solverOnly;
        // The solver's own frequencies come in one call per sample.
        std::atomic<int> ownCalls{0};
        const PerturbedSolverFactory counting = [&] {
            const PerturbedSolver inner = butterworthSolver(w)();
            return PerturbedSolver([&, inner](std::span<const double> x, size_t first, std::span<double> db) {
                if (first < c.solverOnly) {
                    EXPECT_EQ(first, 0u);
                    EXPECT_EQ(db.size(), c.solverOnly);
                    ++ownCalls;
                }
                inner(x, first, db);
            });
        };
        const MonteCarloResult r = runMonteCarlo(counting, v, t, w.size(), o);
        ASSERT_EQ(r.points.size(), w.size());
        EXPECT_EQ(ownCalls.load(), c.solverOnly > 0 ? samples : 0);
        for (size_t k = 0; k < w.size(); ++k) {
            if (k < c.solverOnly) {
                EXPECT_EQ(r.points[k].valid, 0);
                continue;
            }
            double sum = 0;
            for (double d : all[k]) sum += d;
            std::vector<double> sorted = all[k];
            std::sort(sorted.begin(), sorted.end());
            const MonteCarloPoint& p = r.points[k];
            EXPECT_EQ(p.valid, samples);
            EXPECT_EQ(p.meanDb, sum / samples) << k;
            EXPECT_EQ(p.minDb, sorted.front());
            EXPECT_EQ(p.maxDb, sorted.back());
            EXPECT_EQ(p.p1Db, quantileOfSorted(sorted, 0.01)) << c.blockBytes << " " << k;
            EXPECT_EQ(p.p50Db, quantileOfSorted(sorted, 0.50));
            EXPECT_EQ(p.p99Db, quantileOfSorted(sorted, 0.99));
        }
    }
}

TEST(MonteCarlo, SamplesWithoutAValueAreLeftOut) {
    // A solver that has no value for every third sample's first frequency.
    const std::vector<double> v = {1};
    const std::vector<double> t = {0.1};
    MonteCarloOptions o;
    o.samples = 300;
    o.threads = 3;
    const auto factory = [] {
        return PerturbedSolver([](std::span<const double> x, size_t first, std::span<double> db) {
            for (size_t k = 0; k < db.size(); ++k)
                db[k] = first + k == 0 && x[0] > 1.0333 ? NAN : 20 * std::log10(x[0]);
        });
    };
    const MonteCarloResult r = runMonteCarlo(factory, v, t, 2, o);
    EXPECT_LT(r.points[0].valid, 300);
    EXPECT_GT(r.points[0].valid, 150);
    EXPECT_EQ(r.points[1].valid, 300);
    EXPECT_LE(r.points[0].maxDb, 20 * std::log10(1.0333));
}

// At small tolerances the first-order bands describe the samples: the
// standard deviation equals the linear sigma within its sampling error,
// the 1 % and 99 % percentiles lie inside the worst-case band, and the
// check finds no breakdown at any frequency; for both distributions.
TEST(MonteCarlo, AgreesWithTheLinearEstimateAtSmallTolerances) {
    for (ToleranceDistribution d : {ToleranceDistribution::uniform, ToleranceDistribution::normal}) {
        const Filter f = butterworthFilter(0.001, 0.002, d);
        MonteCarloOptions o;
        o.samples = 20000;
        o.seed = 5;
        o.distribution = d;
        const MonteCarloResult mc = runMonteCarlo(butterworthSolver(f.w), f.values, f.tolerances, f.w.size(), o);
        for (size_t k = 0; k < f.w.size(); ++k) {
            const ToleranceBandPoint& b = f.bands[k];
            const MonteCarloPoint& m = mc.points[k];
            const double linearSigmaDb = 20 / std::log(10.0) * b.spread.sigma;
            EXPECT_NEAR(m.sigmaDb / linearSigmaDb, 1, 0.04) << "w " << f.w[k];
            EXPECT_GE(m.p1Db, *b.worstLowDb) << "w " << f.w[k];
            EXPECT_LE(m.p99Db, *b.worstHighDb) << "w " << f.w[k];
            const LinearityCheck c = checkLinearEstimate(b, m);
            EXPECT_FALSE(c.breaksDown) << "w " << f.w[k] << ": " << c.reason;
        }
    }
}

// 1 % resistors and capacitors, 10 000 samples: the 1 % ... 99 % envelope
// lies inside the worst-case band at every frequency.
TEST(MonteCarlo, PercentilesOfTheFourthOrderFilterLieInsideTheWorstCaseBandAtOnePercent) {
    const Filter f = butterworthFilter(0.01, 0.01, ToleranceDistribution::uniform, 121);
    MonteCarloOptions o;
    o.samples = 10000;
    o.seed = 1;
    const MonteCarloResult mc = runMonteCarlo(butterworthSolver(f.w), f.values, f.tolerances, f.w.size(), o);
    for (size_t k = 0; k < f.w.size(); ++k) {
        EXPECT_GE(mc.points[k].p1Db, *f.bands[k].worstLowDb) << "w " << f.w[k];
        EXPECT_LE(mc.points[k].p99Db, *f.bands[k].worstHighDb) << "w " << f.w[k];
        // The whole envelope too: no sample leaves the worst case by more
        // than the second-order terms allow (a few percent of the band).
        const double half = *f.bands[k].worstHighDb - *f.bands[k].worstLowDb;
        EXPECT_GE(mc.points[k].minDb, *f.bands[k].worstLowDb - 0.05 * half);
        EXPECT_LE(mc.points[k].maxDb, *f.bands[k].worstHighDb + 0.05 * half);
    }
}

// Where the linear estimate breaks down, the check says so, and not where
// it holds. Two ways it breaks: at 30 % the worst-case band of the 4th-order
// filter reaches 100 % beyond the corner; at 5 % the peak of a Q = 5 stage
// moves with its wo, which lowers |H| at the old peak for either direction
// (a second-order fall that no sensitivity shows: samples below the
// worst-case band).
TEST(MonteCarlo, TheCheckFindsWhereTheLinearEstimateBreaksDown) {
    struct Case {
        const char* name;
        DbFunction dbAt;
        std::vector<double> values;
        double tolerance;
        double flaggedFrom, flaggedTo;  // the flags lie within, and one at least
        const char* reason;
    } cases[] = {
        {"4th order, 30 %", butterworthDb, butterworthValues(), 0.3, 0.5, 10, "the worst-case band reaches 100 %"},
        {"Q = 5, 5 %", resonantDb, resonantValues(), 0.05, 0.7, 1.4, "percentile lies"},
    };
    for (const Case& c : cases) {
        const Filter f = makeFilter(c.dbAt, c.values, c.tolerance, c.tolerance, ToleranceDistribution::uniform, 61);
        MonteCarloOptions o;
        o.samples = 5000;
        o.seed = 3;
        const MonteCarloResult mc = runMonteCarlo(solverOf(c.dbAt, f.w), f.values, f.tolerances, f.w.size(), o);
        int flagged = 0, withReason = 0;
        for (size_t k = 0; k < f.w.size(); ++k) {
            const LinearityCheck check = checkLinearEstimate(f.bands[k], mc.points[k]);
            if (!check.breaksDown) continue;
            ++flagged;
            withReason += check.reason.find(c.reason) != std::string::npos ? 1 : 0;
            EXPECT_NE(check.reason.find("linear estimate breaks down"), std::string::npos);
            EXPECT_GE(f.w[k], c.flaggedFrom) << c.name << ": " << check.reason;
            EXPECT_LE(f.w[k], c.flaggedTo) << c.name << ": " << check.reason;
        }
        EXPECT_GT(flagged, 0) << c.name;
        EXPECT_GT(withReason, 0) << c.name;
    }
}

}  // namespace
}  // namespace koru

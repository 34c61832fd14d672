// The E series, the cascade's pairing and order, and the yield against an
// independent count of the sampled circuits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/monte_carlo.h"
#include "design/design_check.h"
#include "design/e_series.h"
#include "design/filter_design.h"
#include "design/lc_ladder.h"
#include "design/prototype.h"
#include "design/opamp_library.h"
#include "design/sections.h"
#include "support/sanitizer.h"
#include "tools/import/netlist.h"

namespace koru::design {
namespace {

TEST(ESeries, TheStandardLists) {
    const std::vector<double> e96 = {
        100, 102, 105, 107, 110, 113, 115, 118, 121, 124, 127, 130, 133, 137, 140, 143, 147, 150, 154, 158,
        162, 165, 169, 174, 178, 182, 187, 191, 196, 200, 205, 210, 215, 221, 226, 232, 237, 243, 249, 255,
        261, 267, 274, 280, 287, 294, 301, 309, 316, 324, 332, 340, 348, 357, 365, 374, 383, 392, 402, 412,
        422, 432, 442, 453, 464, 475, 487, 499, 511, 523, 536, 549, 562, 576, 590, 604, 619, 634, 649, 665,
        681, 698, 715, 732, 750, 768, 787, 806, 825, 845, 866, 887, 909, 931, 953, 976};
    const ESeries s96 = *eSeriesNamed("E96");
    ASSERT_EQ(s96.decade.size(), 96u);
    for (size_t i = 0; i < 96; ++i) EXPECT_DOUBLE_EQ(s96.decade[i] * 100, e96[i]);
    // E48 is every other value of E96; E192 has 920 where the formula gives 919.
    const ESeries s48 = *eSeriesNamed("e48"), s192 = *eSeriesNamed("E192");
    for (size_t i = 0; i < 48; ++i) EXPECT_DOUBLE_EQ(s48.decade[i], s96.decade[2 * i]);
    for (size_t i = 0; i < 96; ++i) EXPECT_DOUBLE_EQ(s192.decade[2 * i], s96.decade[i]);
    EXPECT_DOUBLE_EQ(s192.decade[185], 9.20);
    EXPECT_EQ(eSeriesNamed("E24")->decade.size(), 24u);
    EXPECT_DOUBLE_EQ(eSeriesNamed("E24")->decade[11], 3.0);
    EXPECT_DOUBLE_EQ(eSeriesNamed("E12")->decade[5], 2.7);
    EXPECT_DOUBLE_EQ(eSeriesNamed("E6")->decade[3], 3.3);
    EXPECT_FALSE(eSeriesNamed("E7"));
}

TEST(ESeries, EveryChosenValueIsInItsSeries) {
    for (const char* name : {"E6", "E12", "E24", "E48", "E96", "E192"}) {
        const ESeries s = *eSeriesNamed(name);
        for (double x : {1.234e-9, 4.7e-9, 15.9e3, 0.99, 1e6, 3.3e-12, 987.6}) {
            const double v = nearestInSeries(s, x);
            // v = d 10^k with d one of the decade's values, to the last bit.
            const int k = static_cast<int>(std::floor(std::log10(v) + 1e-12));
            const double digits = v / std::pow(10.0, k);
            EXPECT_TRUE(std::any_of(s.decade.begin(), s.decade.end(),
                                    [&](double d) { return std::fabs(d - digits) < 1e-12; }))
                << name << " " << x << " -> " << v;
            const auto [lo, hi] = seriesNeighbours(s, x);
            EXPECT_LE(lo, x);
            EXPECT_GE(hi, x);
            EXPECT_TRUE(v == lo || v == hi);
        }
        // A value of the series is itself, as its decimal digits read.
        const double own = std::round(s.decade[s.decade.size() / 2] * 100) / 1e11;
        EXPECT_EQ(nearestInSeries(s, own), own) << name;
        EXPECT_EQ(nearestInSeries(s, 1e-9), 1e-9) << name;
    }
    EXPECT_EQ(nearestInSeries(*eSeriesNamed("E96"), 10000), 10000);
    EXPECT_EQ(nearestInSeries(*eSeriesNamed("exact"), 12345.678), 12345.678);
}

TEST(Cascade, PairsEachNotchWithItsNearestPolePairAndOrdersByQ) {
    const Approximation a = approximate({Family::elliptic, FilterType::lowpass, 5, {1000}, {}, 0.5, 60});
    const std::vector<Section> s = cascadeSections(a.function);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].kind, SectionKind::lowpass1);
    EXPECT_LT(s[1].q, s[2].q);
    // The highest Q takes the nearest zero pair (the lowest notch).
    EXPECT_LT(s[2].wz, s[1].wz);
    EXPECT_EQ(sectionKindName(s[2]), "lowpass-notch");
    // The sections' product is the function.
    for (double f : {100.0, 900.0, 1500.0, 4000.0}) {
        const Complex x(0, 2 * std::numbers::pi * f);
        Complex product = 1;
        for (const Section& sec : s) product *= evaluateSection(sec, x);
        EXPECT_LT(std::abs(product - evaluateZpk(a.function, x)), 1e-12 * std::abs(product));
    }
    // A Butterworth bandpass: each pole pair one zero at 0.
    const Approximation bp = approximate({Family::butterworth, FilterType::bandpass, 3, {1000, 2000}, {}, 1, 40});
    for (const Section& sec : cascadeSections(bp.function)) EXPECT_EQ(sec.kind, SectionKind::bandpass);
}

TEST(Ladder, TheClassicElementValues) {
    // Butterworth: g_k = 2 sin((2k - 1) pi / 2n), and the synthesis gives
    // the same to about 1E-8 up to n = 8 (the continued fraction magnifies
    // the rounding of the poles: 5E-7 at n = 12).
    for (int n = 1; n <= 8; ++n) {
        const std::vector<double> g = ladderPrototype(Family::butterworth, n, 1);
        const std::vector<double> s = synthesizeAllPoleLadder(lowpassPrototype({Family::butterworth, n}));
        ASSERT_EQ(g.size(), static_cast<size_t>(n + 2));
        ASSERT_EQ(s.size(), g.size());
        for (int k = 1; k <= n; ++k) {
            EXPECT_NEAR(g[k], 2 * std::sin((2 * k - 1) * std::numbers::pi / (2 * n)), 1e-15);
            EXPECT_NEAR(s[k], g[k], 2e-8 * g[k]) << n << " " << k;
        }
        EXPECT_NEAR(s[n + 1], 1, 1e-9);
    }
    // Chebyshev, the textbook tables (four digits): 0.5 dB, n = 3 and 4.
    const std::vector<double> c3 = ladderPrototype(Family::chebyshev, 3, 0.5);
    const double t3[] = {1, 1.5963, 1.0967, 1.5963, 1.0};
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(c3[k], t3[k], 5e-5);
    const std::vector<double> c4 = ladderPrototype(Family::chebyshev, 4, 0.5);
    const double t4[] = {1, 1.6703, 1.1926, 2.3661, 0.8419, 1.9841};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(c4[k], t4[k], 5e-5);
    EXPECT_THROW(ladderPrototype(Family::elliptic, 3, 1), DesignError);
}

TEST(Ladder, UnequalTerminationsByTheClosedForms) {
    // Butterworth with a load of r (source 1): alpha = (|r - 1| / (r + 1))^(1/n),
    // g_1 = 2 sin(g_1) / (1 - alpha), g_k g_(k+1) = 4 sin(y_(2k-1)) sin(y_(2k+1)) /
    // (1 - 2 alpha cos(y_2k) + alpha^2), y_m = m pi / 2n (or alpha of the
    // other sign: the same |H|, rho of the other sign at DC); the load r or 1 / r.
    for (int n = 2; n <= 7; ++n)
        for (double r : {2.0, 0.4, 5.0}) {
            const double k = 2 * std::sqrt(r) / (1 + r);
            const std::vector<double> g = synthesizeAllPoleLadder(lowpassPrototype({Family::butterworth, n}), k);
            ASSERT_EQ(g.size(), static_cast<size_t>(n + 2));
            auto y = [&](int m) { return m * std::numbers::pi / (2 * n); };
            double alpha = std::pow(std::fabs(r - 1) / (r + 1), 1.0 / n);
            if (std::fabs(g[1] - 2 * std::sin(y(1)) / (1 + alpha)) < 1e-6) alpha = -alpha;
            std::vector<double> want{1, 2 * std::sin(y(1)) / (1 - alpha)};
            for (int j = 1; j < n; ++j)
                want.push_back(4 * std::sin(y(2 * j - 1)) * std::sin(y(2 * j + 1)) /
                               ((1 - 2 * alpha * std::cos(y(2 * j)) + alpha * alpha) * want[j]));
            for (int j = 1; j <= n; ++j) EXPECT_NEAR(g[j], want[j], 1e-8 * want[j]) << n << " " << r << " " << j;
            const double load = n % 2 ? g[n + 1] : 1 / g[n + 1];
            EXPECT_NEAR(std::min(std::fabs(load - r) / r, std::fabs(load - 1 / r) * r), 0, 1e-8) << n << " " << r;
        }
    // Chebyshev with a load of r: a = sinh(asinh(1 / e) / n), b = sinh(asinh(
    // sqrt(1 - K^2) / e) / n), g_1 = 2 sin(y_1) / (a - b), g_k g_(k+1) =
    // 4 sin(y_(2k-1)) sin(y_(2k+1)) / (a^2 + b^2 + sin^2(y_2k) - 2 a b cos(y_2k))
    // (b of either sign as above); even orders with r beyond their own.
    for (int n = 3; n <= 6; ++n)
        for (double r : {3.0, 0.25, 8.0}) {
            const double e = std::sqrt(std::pow(10.0, 0.05) - 1);  // 0.5 dB
            const Zpk h = lowpassPrototype({Family::chebyshev, n, 0.5});
            const double k = 2 * std::sqrt(r) / ((1 + r) * std::abs(evaluateZpk(h, 0)));
            const std::vector<double> g = synthesizeAllPoleLadder(h, k);
            auto y = [&](int m) { return m * std::numbers::pi / (2 * n); };
            const double a = std::sinh(std::asinh(1 / e) / n);
            double b = std::sinh(std::asinh(std::sqrt(1 - k * k) / e) / n);
            if (std::fabs(g[1] - 2 * std::sin(y(1)) / (a + b)) < 1e-6) b = -b;
            std::vector<double> want{1, 2 * std::sin(y(1)) / (a - b)};
            for (int j = 1; j < n; ++j)
                want.push_back(4 * std::sin(y(2 * j - 1)) * std::sin(y(2 * j + 1)) /
                               ((a * a + b * b + std::pow(std::sin(y(2 * j)), 2) - 2 * a * b * std::cos(y(2 * j))) *
                                want[j]));
            for (int j = 1; j <= n; ++j) EXPECT_NEAR(g[j], want[j], 1e-8 * want[j]) << n << " " << r << " " << j;
        }
}

TEST(Ladder, EllipticOfOddOrderRealizesItsFunction) {
    // The synthesized lowpass ladder (shunt C, series L || C, ..., shunt C),
    // evaluated by its chain matrix apart from any import: the voltage
    // across the load is H / 2 (equal terminations), each series resonator
    // resonates at a transmission zero, and the load equals the source.
    const ESeries exact = *eSeriesNamed("exact");
    for (int n : {3, 5, 7, 9}) {
        const Approximation a = approximate({Family::elliptic, FilterType::lowpass, n, {1}, {}, 0.5, 50});
        const Realization r = realizeLadder(a, {exact, exact, 1});
        auto value = [&](const std::string& name) {
            for (const Part& p : r.parts)
                if (p.name == name) return p.value;
            return 0.0;
        };
        EXPECT_NEAR(value("RL"), 1, 1e-9) << n;
        std::vector<double> resonances;
        for (int k = 2; k < n; k += 2) {
            const double l = value("L" + std::to_string(k)), c = value("C" + std::to_string(k));
            EXPECT_GT(l, 0);
            EXPECT_GT(c, 0);
            resonances.push_back(1 / (2 * std::numbers::pi * std::sqrt(l * c)));
        }
        std::vector<double> zeros;
        for (const Complex& z : a.function.zeros)
            if (z.imag() > 0) zeros.push_back(z.imag() / (2 * std::numbers::pi));
        std::sort(resonances.begin(), resonances.end());
        std::sort(zeros.begin(), zeros.end());
        ASSERT_EQ(resonances.size(), zeros.size());
        for (size_t i = 0; i < zeros.size(); ++i) EXPECT_NEAR(resonances[i], zeros[i], 1e-9 * zeros[i]) << n;
        for (double f : {0.01, 0.3, 0.7, 0.95, 1.0, 1.3, 2.0, 5.0}) {
            const Complex s(0, 2 * std::numbers::pi * f);
            // [A B; C D] from the source resistor to the load.
            Complex m[2][2] = {{1, value("RS")}, {0, 1}};
            auto times = [&](Complex a2, Complex b2, Complex c2, Complex d2) {
                const Complex t[2][2] = {{m[0][0] * a2 + m[0][1] * c2, m[0][0] * b2 + m[0][1] * d2},
                                         {m[1][0] * a2 + m[1][1] * c2, m[1][0] * b2 + m[1][1] * d2}};
                for (int i = 0; i < 2; ++i)
                    for (int j = 0; j < 2; ++j) m[i][j] = t[i][j];
            };
            for (int k = 1; k <= n; ++k) {
                const std::string kk = std::to_string(k);
                if (k % 2) times(1, 0, s * value("C" + kk), 1);
                else times(1, 1.0 / (1.0 / (s * value("L" + kk)) + s * value("C" + kk)), 0, 1);
            }
            const Complex v = 1.0 / (m[0][0] + m[0][1] / value("RL"));
            const Complex ideal = evaluateZpk(a.function, s) / 2.0;
            EXPECT_LE(std::abs(v - ideal), 1e-9) << n << " at " << f;
        }
    }
}

TEST(Yield, TheCountOfTheSampledCircuitsOneByOne) {
    DesignOptions o;
    o.wanted = {Family::butterworth, FilterType::lowpass, std::nullopt, {1000}, {2000}, 1, 18};
    o.topology = Topology::sallenKey;
    o.tolerances = "R=1%,C=5%";
    o.monteCarlo = koru::test::kUnderSanitizer ? 16 : 120;  // each sample imported again below
    o.seed = 7;
    const DesignResult r = designFilter(o);
    ASSERT_TRUE(r.check.yield);
    const DesignYield& y = *r.check.yield;
    if (!koru::test::kUnderSanitizer) {
        EXPECT_GT(y.passed, 0);
        EXPECT_LT(y.passed, y.samples);
    }
    // The same draws (the seeded generator of the Monte Carlo run), each
    // circuit written as a netlist with its values, imported and solved.
    const std::vector<ElementRecord>& elements = r.circuit->function.elements;
    std::vector<double> tolerances;
    for (const ElementRecord& e : elements)
        tolerances.push_back(!isDesignPart(e.name) ? 0 : e.name[0] == 'R' ? 0.01 : 0.05);
    const MaskGrid grid = maskGrid(r.approximation.mask, r.fromHz, r.toHz);
    int passed = 0;
    std::vector<double> d(elements.size());
    for (int n = 0; n < y.samples; ++n) {
        sampleDeviations(o.seed, static_cast<uint64_t>(n), tolerances, ToleranceDistribution::uniform, d);
        Realization changed = *r.realization;
        for (Part& p : changed.parts)
            for (size_t i = 0; i < elements.size(); ++i)
                if (elements[i].name == p.name) p.value *= 1 + d[i];
        std::string text = realizationNetlist(changed, "sample", r.fromHz, r.toHz);
        text.replace(text.find(".include opamp.lib\n"), 19, std::string(kOpampLibrary) + "\n");
        ImportOptions options;
        options.outputPlus = "out";
        const ImportedCircuit c = importNetlist(parseNetlist(text, "sample.cir"), options);
        const CircuitModel m = makeCircuitModel(c.function, c.system, c.values);
        std::vector<double> db;
        for (const std::vector<double>* band : {&grid.passHz, &grid.stopHz})
            for (double f : *band)
                db.push_back(20 * std::log10(std::abs(solveModel(m, {0, 2 * std::numbers::pi * f})->response)));
        passed += checkMask(r.approximation.mask, grid, db.data()).meets;
    }
    EXPECT_EQ(passed, y.passed);
    const auto [lo, hi] = wilsonInterval(y.passed, y.samples);
    EXPECT_LT(lo, y.fraction);
    EXPECT_GT(hi, y.fraction);
    // Wilson at 50 of 100: 0.4038 ... 0.5962.
    EXPECT_NEAR(wilsonInterval(50, 100).first, 0.40383, 1e-4);
}

}  // namespace
}  // namespace koru::design

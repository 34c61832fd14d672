// The complement of the classic filters: Butterworth and Chebyshev (0.5 and
// 2 dB ripple) low-pass and high-pass functions of orders 2 to 10, as
// designed (wo = 1) and in other units (wo = 1E-3 and 1E+3, N and D times
// 1E-8 or 1E+8). Each must give |Hc(jw)|^2 + |H(jw)|^2 = 1 on a dense grid
// over the function's whole range, and the same complement in every unit;
// the power sum is evaluated here, independently of the code under test.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>

#include "analysis/complement.h"
#include "support/classic_filters.h"

namespace koru {
namespace {

using Cx = std::complex<double>;
using namespace test;

ComplementInput inputOf(const Filter& f) {
    ComplementInput in;
    for (size_t k = 0; k < f.n.size(); ++k) in.a[k] = f.n[k];
    for (size_t k = 0; k < f.d.size(); ++k) in.b[k] = f.d[k];
    in.denominatorDegree = static_cast<int>(f.d.size()) - 1;
    return in;
}

double magnitude2(const double* c, int degree, double w) {
    Cx p = 0, s(0, w), sk = 1;
    for (int k = 0; k <= degree; ++k, sk *= s) p += c[k] * sk;
    return std::norm(p);
}

// Largest |(|Nc|^2 + |N|^2)/|D|^2 - 1| from wo/1E4 to wo*1E4, 60 points a
// decade.
double worstPowerError(const ComplementInput& in, const ComplementNumerator& nc, double wo) {
    double worst = 0;
    for (int i = 0; i <= 8 * 60; ++i) {
        const double w = wo * std::pow(10.0, -4 + i / 60.0);
        const double sum = (magnitude2(nc.c.data(), nc.degree, w) + magnitude2(in.a.data(), 10, w)) /
                           magnitude2(in.b.data(), 10, w);
        worst = std::max(worst, std::fabs(sum - 1));
    }
    return worst;
}

TEST(ComplementOfClassicFilters, PowerSumIsOneForEveryOrderAndScale) {
    const std::pair<Design, const char*> designs[] = {{Design::butterworth, "Butterworth"},
                                                      {Design::chebyshevHalfDb, "Chebyshev 0.5 dB"},
                                                      {Design::chebyshevTwoDb, "Chebyshev 2 dB"}};
    const std::pair<double, double> scales[] = {{1, 1}, {1E-3, 1}, {1E+3, 1}, {1, 1E-8}, {1, 1E+8}};
    for (auto [design, name] : designs)
        for (int order = 2; order <= 10; ++order)
            for (FunctionType type : {FunctionType::lowPass, FunctionType::highPass})
                for (auto [wo, factor] : scales) {
                    const Filter lp = lowPass(design, order);
                    const Filter f = scaled(type == FunctionType::lowPass ? lp : highPass(lp), wo, factor);
                    const ComplementInput in = inputOf(f);
                    const ComplementComputation r = solveComplement(in, type);
                    const std::string label = std::string(name) + " order " + std::to_string(order) +
                                              (type == FunctionType::lowPass ? " low-pass" : " high-pass") +
                                              " wo " + std::to_string(wo) + " factor " + std::to_string(factor);
                    ASSERT_FALSE(r.failed()) << label;
                    EXPECT_LE(worstPowerError(in, r.numerator, wo), 1E-9) << label;
                    EXPECT_TRUE(r.checkPassed()) << label << " " << r.check.error;
                    // The degree of the complement never exceeds that of D.
                    EXPECT_LE(r.numerator.degree, order) << label;
                    // In other units the complement is the same one:
                    // c(k) wo^k / factor is the coefficient of the design.
                    const Filter designed = type == FunctionType::lowPass ? lp : highPass(lp);
                    const ComplementNumerator reference = solveComplement(inputOf(designed), type).numerator;
                    ASSERT_EQ(r.numerator.degree, reference.degree) << label;
                    double largest = 0;
                    for (double c : reference.c) largest = std::max(largest, std::fabs(c));
                    for (int k = 0; k <= reference.degree; ++k)
                        EXPECT_NEAR(r.numerator.c[k] * std::pow(wo, k) / factor, reference.c[k], 1E-9 * largest)
                            << label << " c(" << k << ")";
                }
}

}  // namespace
}  // namespace koru

namespace koru {
namespace {

// Seeded random functions (degree 1 to 10, poles over three decades with
// damping down to 1E-3, zeros on the axis and off it, N scaled to a
// sampled largest |H| of 1 or a little above): whatever the computation
// says is true. A passed check holds (to twice its tolerance) on a grid
// five times as dense; "no complement" comes with a frequency where
// |H| > 1, evaluated here. (Seeds 16 to 20 with 4000 functions each pass.)
TEST(ComplementOfRandomFunctions, TheCheckAndItsVerdictAreTrue) {
    std::mt19937 gen(16);
    std::uniform_real_distribution<double> u(0, 1);
    for (int trial = 0; trial < 400; ++trial) {
        const int m = 1 + static_cast<int>(gen() % 10);
        std::vector<Cx> poles, zeros;
        while (static_cast<int>(poles.size()) < m) {
            const double w = std::pow(10.0, 3 * u(gen) - 1.5);
            if (static_cast<int>(poles.size()) + 2 <= m && u(gen) < 0.7) {
                const double damping = std::pow(10.0, -3 * u(gen));
                poles.push_back(Cx(-damping * w, w));
                poles.push_back(Cx(-damping * w, -w));
            } else {
                poles.push_back(-w);
            }
        }
        const int n = static_cast<int>(gen() % static_cast<unsigned>(m + 1));
        while (static_cast<int>(zeros.size()) < n) {
            const double w = std::pow(10.0, 3 * u(gen) - 1.5);
            if (static_cast<int>(zeros.size()) + 2 <= n) {
                const double re = u(gen) < 0.5 ? 0.0 : -w * u(gen);
                zeros.push_back(Cx(re, w));
                zeros.push_back(Cx(re, -w));
            } else {
                zeros.push_back(-w * u(gen));
            }
        }
        ComplementInput in;
        const std::vector<double> d = test::realFromRoots(poles), a = test::realFromRoots(zeros);
        for (size_t k = 0; k < d.size(); ++k) in.b[k] = d[k];
        for (size_t k = 0; k < a.size(); ++k) in.a[k] = a[k];
        in.denominatorDegree = m;
        auto gainAt = [&](double w) {
            return std::sqrt(magnitude2(in.a.data(), 10, w) / magnitude2(in.b.data(), 10, w));
        };
        double largest = 0;
        for (int i = 0; i <= 600; ++i) largest = std::max(largest, gainAt(std::pow(10.0, -4 + i * 0.01)));
        const double target = u(gen) < 0.8 ? 1 - 0.5 * u(gen) : 1.05;
        for (double& c : in.a) c *= target / largest;
        const FunctionType type = u(gen) < 0.5 ? FunctionType::lowPass : FunctionType::highPass;

        const ComplementComputation r = solveComplement(in, type);
        SCOPED_TRACE("trial " + std::to_string(trial));
        ASSERT_FALSE(r.failed());
        if (r.checkPassed()) {
            const double lo = r.check.lowFrequency, hi = r.check.highFrequency;
            const int steps = static_cast<int>(std::ceil(std::log10(hi / lo) * 200));
            for (int i = 0; i <= steps; ++i) {
                const double w = lo * std::pow(hi / lo, (i + 0.31) / steps);
                const double sum = (magnitude2(r.numerator.c.data(), r.numerator.degree, w) +
                                    magnitude2(in.a.data(), 10, w)) / magnitude2(in.b.data(), 10, w);
                // Between the check's points the error may grow a little.
                ASSERT_NEAR(sum, 1, 2 * complementCheckTolerance) << "w = " << w;
            }
        } else if (r.check.noComplement()) {
            EXPECT_GT(gainAt(r.check.gainFrequency), 1 + 1E-7) << r.check.gainFrequency;
        }
    }
}

}  // namespace
}  // namespace koru

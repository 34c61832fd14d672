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

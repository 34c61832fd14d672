// koru-analyze complement, read back through a JSON parser and a CSV reader,
// checked by |Hc(jw)|^2 + |H(jw)|^2 = 1 evaluated here, on Butterworth
// functions (whose complement is s^n / B(s)) at any frequency and magnitude
// scale, and on seeded random low-pass and high-pass functions.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "analyze_support.h"

namespace koru::test {
namespace {

using Complex = std::complex<double>;

// Horner's rule from the highest coefficient down, where c[k] belongs to s^k: {1, 1} at s = j
// gives 0, then 1, then 1 + j. The test in k-- > 0 reads k before the decrement, so the unsigned
// index ends at 0 without wrapping; an empty list gives 0.
Complex polyAt(const std::vector<double>& c, Complex s) {
    Complex v = 0;
    for (size_t k = c.size(); k-- > 0;) v = v * s + c[k];
    return v;
}

// The largest | |Nc|^2 + |N|^2 - |D|^2 | / |D|^2 over a wide sweep.
double powerError(const NetworkFunction& fn, const std::vector<double>& nc) {
    double worst = 0;
    for (int i = 0; i <= 800; ++i) {
        // The exponent runs from -4 to 4, so i = 400 is w = 1. The range is fixed, and a scale
        // used by a test has to fall inside it for the sweep to see the transition.
        const Complex s(0, std::pow(10.0, -4 + 8.0 * i / 800));
        const double d = std::norm(polyAt(fn.denominator, s));
        // std::norm is the squared magnitude. Dividing by |D|^2 makes the error relative, so a
        // common factor of N, D and Nc cancels and one tolerance serves every scale.
        worst = std::max(worst, std::abs(std::norm(polyAt(nc, s)) + std::norm(polyAt(fn.numerator, s)) - d) / d);
    }
    return worst;
}

std::vector<double> numbers(const nlohmann::json& list) { return list.get<std::vector<double>>(); }

TEST(ComplementCommand, ButterworthAtAnyScaleGivesSToTheN) {
    for (int order = 1; order <= 6; ++order) {
        for (const double wo : {1.0, 1e3, 7.5e-4}) {
            for (const double gain : {1.0, 1e-4}) {
                SCOPED_TRACE(testing::Message() << "order " << order << ", wo " << wo << ", scale " << gain);
                std::vector<Root> poles;
                for (int k = 0; k < order; ++k) {
                    // The angles lie strictly between 90 and 270 degrees, which keeps each pole in
                    // the left half plane. Order 2 gives 135 and 225 degrees, the pair wo *
                    // (-0.707 +- 0.707j).
                    const double angle = std::numbers::pi * (2 * k + order + 1) / (2 * order);
                    poles.push_back({wo * std::cos(angle), wo * std::sin(angle)});
                }
                // H = wo^n / prod(s - p), both multiplied by `gain` (units of N and D).
                std::vector<double> den = polynomialFromRoots(poles, gain);
                // N equals the constant term of D, so H(0) = 1. Then |D|^2 - |N|^2 is gain^2
                // w^(2n) alone, which is why the expected complement is a single power of s.
                const NetworkFunction fn =
                    makeNetworkFunction({gain * std::pow(wo, order)}, den, {}, poles);
                const BothFormats run = runBothFormats({"complement", writeDataFolder(fn), "--type", "high"});
                ASSERT_TRUE(run.ok);
                const auto nc = numbers(run.json["numerator_ascending"]);
                // Fatal on a wrong degree, because the checks below index nc by order.
                ASSERT_EQ(run.json["numerator_degree"], order);
                // Nc = +-gain s^n: every lower coefficient is 0 against the
                // size of its terms.
                EXPECT_NEAR(std::abs(nc[static_cast<size_t>(order)]), gain, 1e-9 * gain);
                for (int k = 0; k < order; ++k) {
                    // Multiplying by wo^k gives the size of the term at w = wo, which is compared
                    // with the leading term there. For order 2, wo = 1e3 and gain 1 the limit is
                    // 0.1, so c0 may reach 0.1 but c1 only 1e-4.
                    EXPECT_LT(std::abs(nc[static_cast<size_t>(k)]) * std::pow(wo, k),
                              1e-7 * gain * std::pow(wo, order)) << "c" << k;
                }
                // The identity is evaluated here from the returned coefficients, apart from the
                // program's own verdict in power_check.
                EXPECT_LT(powerError(fn, nc), 1e-9);
                EXPECT_TRUE(run.json["power_check"]["passed"].get<bool>());
                // The CSV carries the same coefficients.
                size_t k = 0;
                // k counts only the coefficient records, while r also passes over the records of
                // other kinds.
                for (size_t r = 0; r < run.csv.records.size(); ++r) {
                    if (run.csv.text(r, "kind") != "coefficient") continue;
                    EXPECT_EQ(run.csv.number(r, "index"), static_cast<double>(k));
                    EXPECT_EQ(run.csv.number(r, "value"), nc[k]);
                    ++k;
                }
                // Without this count, a CSV with missing coefficient records would pass the loop
                // above.
                EXPECT_EQ(k, nc.size());
            }
        }
    }
}

TEST(ComplementCommand, SeededRandomFunctionsKeepThePowerIdentity) {
    // All trials draw from one generator, so adding, removing or reordering a draw changes every
    // function after it.
    std::mt19937 random(55);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 20; ++trial) {
        const bool low = trial % 2 == 0;
        SCOPED_TRACE(testing::Message() << "trial " << trial << (low ? " low" : " high"));
        std::vector<Root> poles;
        const double scale = std::pow(10.0, -3 + 6 * unit(random));
        const int pairs = 1 + static_cast<int>(unit(random) * 3);
        for (int k = 0; k < pairs; ++k) {
            const double wo = scale * std::pow(10.0, unit(random) - 0.5);
            // q is at least 0.5, so re^2 never exceeds wo^2 and the square root below stays real.
            // At q = 0.5 both poles fall on -wo.
            const double q = 0.5 + 3 * unit(random);
            const double re = -wo / (2 * q);
            poles.push_back({re, std::sqrt(wo * wo - re * re)});
            poles.push_back({re, -std::sqrt(wo * wo - re * re)});
        }
        std::vector<double> den = polynomialFromRoots(poles, 1.0);
        const int order = static_cast<int>(den.size()) - 1;
        // Low pass: N = constant; high pass: N = s^order. Scaled so that
        // the largest |H| is 0.9.
        std::vector<double> num = low ? std::vector<double>{1.0} : std::vector<double>(static_cast<size_t>(order) + 1, 0.0);
        if (!low) num.back() = 1.0;
        double largest = 0;
        // The peak is searched three decades to each side of scale, since the poles lie within
        // half a decade of it.
        for (int i = 0; i <= 4000; ++i) {
            const Complex s(0, scale * std::pow(10.0, -3 + 6.0 * i / 4000));
            largest = std::max(largest, std::abs(polyAt(num, s) / polyAt(den, s)));
        }
        // A sampled peak of 0.9 leaves room below 1 for a slightly higher value between samples,
        // so 1 - |H|^2 stays positive and a complement exists. Scaling N does not move its zeros.
        for (double& c : num) c *= 0.9 / largest;
        std::vector<Root> zeros(low ? 0 : static_cast<size_t>(order), Root{0, 0});
        const NetworkFunction fn = makeNetworkFunction(num, den, zeros, poles);
        const AnalyzeRun run = runAnalyzeProgram({"complement", writeDataFolder(fn), "--type", low ? "low" : "high", "--format", "json"});
        ASSERT_EQ(run.status, 0) << run.err;
        const nlohmann::json json = parseJson(run.out);
        EXPECT_LT(powerError(fn, numbers(json["numerator_ascending"])), 1e-7);
        for (const auto& z : json["zeros"]) {
            const Complex root(z["re"].get<double>(), z["im"].get<double>());
            const double size = std::abs(polyAt(numbers(json["numerator_ascending"]), root));
            // The residual at a zero grows with the size of the root, so the limit does too:
            // |root| = 100 with degree 2 allows 0.01, while roots inside the unit circle get a
            // flat 1e-6.
            EXPECT_LT(size, 1e-6 * std::max(1.0, std::pow(std::abs(root), json["numerator_degree"].get<int>())));
        }
    }
}

// Separates three outcomes: a missing option ends with status 2, a function of too high an order
// with status 1 and nothing on standard output, and a function without a complement with status 0
// and a note.
TEST(ComplementCommand, RefusalsAndUsage) {
    const NetworkFunction fn = makeNetworkFunction({1}, {1, 1}, {}, {{-1, 0}});
    const AnalyzeRun noType = runAnalyzeProgram({"complement", writeDataFolder(fn)});
    EXPECT_EQ(noType.status, 2);
    EXPECT_NE(noType.err.find("--type"), std::string::npos) << noType.err;
    std::vector<Root> poles(11, Root{-1, 0});
    const NetworkFunction high = makeNetworkFunction({1}, polynomialFromRoots(poles, 1), {}, poles);
    const AnalyzeRun tooHigh = runAnalyzeProgram({"complement", writeDataFolder(high), "--type", "low"});
    EXPECT_EQ(tooHigh.status, 1);
    EXPECT_EQ(tooHigh.out, "");
    // |H| > 1 somewhere: a note says no complement exists.
    const NetworkFunction gain = makeNetworkFunction({2}, {1, 1}, {}, {{-1, 0}});
    // H = 2 / (s + 1) has |H(0)|^2 = 4, so |Hc|^2 would have to be -3 there.
    const AnalyzeRun big = runAnalyzeProgram({"complement", writeDataFolder(gain), "--type", "low", "--format", "json"});
    ASSERT_EQ(big.status, 0) << big.err;
    const nlohmann::json json = parseJson(big.out);
    ASSERT_FALSE(json["notes"].empty());
    EXPECT_NE(json["notes"][0]["reason"].get<std::string>().find("exceeds 1"), std::string::npos);
}

}  // namespace
}  // namespace koru::test

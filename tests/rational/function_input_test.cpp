// The coefficient and zero-pole-gain forms of a typed function, and the
// model written for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "polynomial_value.h"
#include "rational/function_input.h"
#include "polynomial/companion_roots.h"

namespace koru {
namespace {

using Complex = std::complex<double>;
using Poly = std::vector<double>;

using test::polynomialValue;

// The typed list runs from the highest power down while the result is ascending, so "1 3 2 0"
// becomes {0, 2, 3, 1}. Blanks and commas both separate. Leading zeros are dropped, so 0, 0, 1500,
// -2 has degree 1, but a list of zeros keeps a single 0.
TEST(FunctionInput, CoefficientListsHighestPowerFirst) {
    EXPECT_EQ(parseCoefficientList("1 3 2 0"), (Poly{0, 2, 3, 1}));
    EXPECT_EQ(parseCoefficientList("2"), (Poly{2}));
    EXPECT_EQ(parseCoefficientList(" 0, 0,1.5e3,-2 "), (Poly{-2, 1500}));
    EXPECT_EQ(parseCoefficientList("0 0"), (Poly{0}));
    // Each position is the zero-based start of the refused token, so "2e" is named at 2, where the
    // number begins. A list without numbers is refused at 0 even when it holds separators.
    const std::pair<const char*, size_t> refused[] = {{"1 x 2", 2}, {"", 0}, {"1 2e", 2}, {"1 --2", 2}, {" , ", 0}};
    for (const auto& [text, position] : refused) {
        SCOPED_TRACE(text);
        try {
            parseCoefficientList(text);
            ADD_FAILURE() << "accepted";
        } catch (const TypedFunctionError& e) {
            EXPECT_EQ(e.position, position) << e.what();
        }
    }
}

// The result keeps the typed order and repetitions, and a bare j counts as 1j, so "-3-j" is {-3,
// -1}.
TEST(FunctionInput, RootListsOfComplexNumbers) {
    const struct {
        const char* text;
        std::vector<Root> roots;
    } cases[] = {
        {"", {}},
        {"-1 -2", {{-1, 0}, {-2, 0}}},
        {"-1+2j -1-2j", {{-1, 2}, {-1, -2}}},
        {"j, -j", {{0, 1}, {0, -1}}},
        {"2.5e3i -2.5E3i", {{0, 2500}, {0, -2500}}},
        {"-3-j -3+j 0", {{-3, -1}, {-3, 1}, {0, 0}}},
        {"-1+2J -1-2J -1+2J -1-2J", {{-1, 2}, {-1, -2}, {-1, 2}, {-1, -2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseRootList(c.text), c.roots);
    }
    // A complex root needs a conjugate of its own. In the second text the single -1-2j pairs with
    // the first -1+2j, so the repeated one at 9 is left over and named.
    const std::pair<const char*, size_t> refused[] = {
        {"-1+2j", 0}, {"-1 -1+2j -1+2j -1-2j", 9}, {"1+2", 0}, {"-1 x", 3}, {"2jj", 0}, {"1+2j3", 0}};
    for (const auto& [text, position] : refused) {
        SCOPED_TRACE(text);
        try {
            parseRootList(text);
            ADD_FAILURE() << "accepted";
        } catch (const TypedFunctionError& e) {
            EXPECT_EQ(e.position, position) << e.what();
        }
    }
}

// Seeded random zeros and poles (real ones and pairs): the model's roots,
// found again by the root finder from the expanded polynomials, are the
// typed ones, and N/D is gain prod (s - z) / prod (s - p).
TEST(FunctionInput, ZerosPolesAndGainComeBack) {
    std::mt19937 random(20261221);
    std::uniform_real_distribution<double> part(-3.0, 3.0);
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        // Real roots lie from -3.1 to -0.1, and pairs have an imaginary part of at least 0.1 in
        // magnitude, so no pair collapses onto the real axis. The real part of a pair can be
        // positive.
        auto roots = [&](int reals, int pairs) {
            std::vector<Root> out;
            for (int k = 0; k < reals; ++k) out.push_back({-std::fabs(part(random)) - 0.1, 0});
            for (int k = 0; k < pairs; ++k) {
                const double re = part(random), im = std::fabs(part(random)) + 0.1;
                out.push_back({re, im});
                out.push_back({re, -im});
            }
            return out;
        };
        // Trial 0 has no zeros and 3 poles, trial 5 has 4 zeros and 8 poles. The poles outnumber
        // the zeros in each trial, so the larger degree, expected in FunctionDegree below, is the
        // pole count.
        const std::vector<Root> zeros = roots(trial % 3, trial % 2);
        const std::vector<Root> poles = roots(1 + trial % 4, 1 + trial % 3);
        const double gain = 0.5 + trial;
        const NetworkFunction nf = typedNetworkFunction(functionFromRoots(zeros, poles, gain), "t", std::nullopt);
        ASSERT_EQ(nf.zeros.size(), zeros.size());
        ASSERT_EQ(nf.poles.size(), poles.size());
        EXPECT_EQ(nf.params[BlockEntry::NumeratorDegree], float(zeros.size()));
        EXPECT_EQ(nf.params[BlockEntry::DenominatorDegree], float(poles.size()));
        EXPECT_EQ(nf.params[BlockEntry::FunctionDegree], float(poles.size()));
        for (const auto* list : {&zeros, &poles}) {
            const std::vector<Root>& found = list == &zeros ? nf.zeros : nf.poles;
            for (const Root& r : *list) {
                // The found roots need not come in the typed order, so the nearest one is taken.
                // The tolerance is absolute up to magnitude 1 and relative above it.
                double nearest = 1e300;
                for (const Root& f : found) nearest = std::min(nearest, std::hypot(f.re - r.re, f.im - r.im));
                EXPECT_LE(nearest, 1e-9 * std::max(1.0, std::hypot(r.re, r.im))) << r.re << "," << r.im;
            }
        }
        // The roots say nothing about the gain. With the roots right, the ratio at one point off
        // the real axis settles the constant factor.
        const Complex s(0.1, 1.3);
        Complex h = gain;
        for (const Root& z : zeros) h *= s - Complex(z.re, z.im);
        for (const Root& p : poles) h /= s - Complex(p.re, p.im);
        EXPECT_LE(std::abs(polynomialValue(nf.numerator, s) / polynomialValue(nf.denominator, s) - h), 1e-12 * std::abs(h));
    }
}

// Normalized to f0 the function of s/wo keeps its values at the same
// physical frequencies: H_n(j x) = H(j x wo).
TEST(FunctionInput, NormalizationScalesTheFrequency) {
    const RationalFunction f = parseRationalExpression("1e3*(s+100)/(s^2 + 200*s + 1e6)");
    const NetworkFunction plain = typedNetworkFunction(f, "t", std::nullopt);
    const NetworkFunction normalized = typedNetworkFunction(f, "t", 159.15494309189535);
    EXPECT_EQ(plain.params[BlockEntry::FrequencyMode], 0.0f);
    EXPECT_EQ(plain.params[BlockEntry::NormalizingFrequency], 1.0f);
    EXPECT_EQ(normalized.params[BlockEntry::FrequencyMode], 1.0f);
    EXPECT_EQ(normalized.params[BlockEntry::NormalizingFrequency], 159.15494309189535f);
    // The parameter holds f0 as a float, which can differ from the double by about 5e-8 relative.
    // The expected w0 must use the same rounded value, or the 1e-13 bound below could not hold.
    const double w0 = 2 * std::numbers::pi * double(159.15494309189535f);
    // w0 is about 1000 rad/s, so the points run from 10 to 3000 rad/s, on both sides of the pole
    // pair. At x = 1 both forms give about 5 - 0.5j.
    for (const double x : {0.01, 0.5, 1.0, 3.0}) {
        const Complex hn = polynomialValue(normalized.numerator, Complex(0, x)) / polynomialValue(normalized.denominator, Complex(0, x));
        const Complex h = polynomialValue(plain.numerator, Complex(0, x * w0)) / polynomialValue(plain.denominator, Complex(0, x * w0));
        EXPECT_LE(std::abs(hn - h), 1e-13 * std::abs(h)) << x;
    }
    // Both poles of s^2 + 200 s + 1e6 have the real part -100, so this holds whichever of the two
    // comes first.
    EXPECT_NEAR(normalized.poles[0].re, -100 / w0, 1e-12);
}

TEST(FunctionInput, ZeroNumeratorOrDenominatorIsRefused) {
    EXPECT_THROW(typedNetworkFunction(parseRationalExpression("0*s"), "t", std::nullopt), TypedFunctionError);
    // Built by hand because the parser itself refuses a division by zero, so a zero denominator
    // could not reach the model from typed text.
    RationalFunction f;
    f.numerator = {1};
    f.denominator = {0};
    EXPECT_THROW(typedNetworkFunction(f, "t", std::nullopt), TypedFunctionError);
    // The power 300 is within the parser's limit of 400, but scaling by w0 = 2 pi 1e9 needs
    // w0^300, about 1e2939, far beyond a double.
    EXPECT_THROW(typedNetworkFunction(parseRationalExpression("s^300"), "t", 1e9), TypedFunctionError);
}

}  // namespace
}  // namespace koru

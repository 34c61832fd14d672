// The complementary numerator: the difference polynomial, the pick of the
// zeros, the expansion, the scale and the check |Hc|^2 + |H|^2 = 1.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "analysis/complement.h"

namespace koru {
namespace {

ComplementInput function(std::vector<double> a, std::vector<double> b) {
    ComplementInput in;
    for (size_t k = 0; k < a.size(); ++k) in.a[k] = a[k];
    for (size_t k = 0; k < b.size(); ++k) in.b[k] = b[k];
    in.denominatorDegree = static_cast<int>(b.size()) - 1;
    return in;
}

// |Hc(jw)|^2 + |H(jw)|^2 at w, evaluated here independently of the code.
double powerSum(const ComplementInput& in, const ComplementNumerator& nc, double w) {
    auto eval = [w](const double* c, int n) {
        std::complex<double> s(0, w), p = 0, sk = 1;
        for (int k = 0; k <= n; ++k, sk *= s) p += c[k] * sk;
        return std::norm(p);
    };
    return (eval(nc.c.data(), nc.degree) + eval(in.a.data(), 10)) / eval(in.b.data(), 10);
}

void expectComplement(const ComplementInput& in, const ComplementComputation& r, double tol) {
    ASSERT_FALSE(r.failed());
    for (double w : {0.05, 0.2, 0.6, 1.0, 1.7, 4.0, 25.0})
        EXPECT_NEAR(powerSum(in, r.numerator, w), 1.0, tol) << "w = " << w;
    EXPECT_TRUE(r.checkPassed()) << r.check.error;
}

TEST(DifferencePolynomial, CoefficientsOfDDminusNN) {
    // D = 1 + 2s + 3s^2 + 4s^3, N = 5 + 6s + 7s^2 (a(3) = 0).
    const ComplementInput in = function({5, 6, 7}, {1, 2, 3, 4});
    const DifferencePolynomial c = differencePolynomial(in);
    EXPECT_EQ(c[0], 1 - 25);
    EXPECT_EQ(c[2], 2 * 1 * 3 - 2 * 2 - (2 * 5 * 7 - 6 * 6));
    EXPECT_EQ(c[4], 3 * 3 - 2 * 2 * 4 - 7 * 7);
    EXPECT_EQ(c[6], -16);
    for (int k = 1; k <= 20; k += 2) EXPECT_EQ(c[k], 0) << k;
    // C(20) = b(10)^2 - a(10)^2; a coefficient above s^10 is never read.
    ComplementInput high;
    high.a[10] = 2;
    high.b[10] = 3;
    EXPECT_EQ(differencePolynomial(high)[20], 5);
}

TEST(DifferencePolynomial, AccuracyAndDegree) {
    DifferencePolynomial c{};
    c[0] = 2;
    c[2] = 4E-16;
    c[4] = -0.0005;
    c[6] = defaultAccuracy;  // not strictly below: kept
    applyAccuracy(c, defaultAccuracy);
    EXPECT_EQ(c[2], 0);
    EXPECT_EQ(c[4], 0);
    EXPECT_EQ(c[6], defaultAccuracy);
    EXPECT_EQ(differenceDegree(c), 6);
    EXPECT_EQ(differenceDegree(DifferencePolynomial{}), 0);
    EXPECT_EQ(defaultAccuracy, 0.0010000000474974513);

    DifferencePolynomial neg{};
    neg[2] = 1E-300;
    applyAccuracy(neg, -1);  // a negative accuracy zeroes nothing
    EXPECT_EQ(differenceDegree(neg), 2);
}

TEST(SelectZeros, PositiveRealPartsThenEveryOtherAxisZero) {
    ZeroTable t;
    t.entries = {{-1, 2}, {0, 3}, {1, 2}, {0, -3}, {1, -2}, {-1, -2}};
    // Of the equal magnitudes 3 and -3 the first in order goes to the end:
    // the sorted parts are -3, 3 and -3 is picked.
    const std::vector<Root> expected = {{1, 2}, {1, -2}, {0, -3}};
    EXPECT_EQ(selectZeros(t), expected);
}

TEST(SelectZeros, OddCountOfAxisZerosTakesTheUpperHalf) {
    ZeroTable t;
    t.entries = {{0, 2}, {0, 1}, {0, -1}};
    const std::vector<Root> expected = {{0, 1}, {0, 2}};
    EXPECT_EQ(selectZeros(t), expected);
}

// A double pair +jw, +jw, -jw, -jw found to about 1E-8, with the signs in
// the sorted order + - + -: taking every other one would take +jw twice.
TEST(SelectZeros, PickIsClosedUnderConjugation) {
    ZeroTable t;
    t.entries = {{0, 0.70710677}, {0, -0.70710678}, {0, 0.70710679}, {0, -0.70710680}};
    const std::vector<Root> expected = {{0, 0.70710677}, {0, -0.70710678}};
    EXPECT_EQ(selectZeros(t), expected);

    // Already alternating the right way (+ + - -): unchanged.
    ZeroTable u;
    u.entries = {{0, 0.70710677}, {0, 0.70710678}, {0, -0.70710679}, {0, -0.70710680}};
    const std::vector<Root> same = {{0, 0.70710677}, {0, -0.70710679}};
    EXPECT_EQ(selectZeros(u), same);

    // Two distinct double pairs, the second one out of order.
    ZeroTable v;
    v.entries = {{0, 1.0}, {0, -1.0 - 1E-9}, {0, -1.0 - 2E-9}, {0, 1.0 + 3E-9},
                 {0, 2.0}, {0, -2.0 - 1E-9}, {0, 2.0 + 2E-9}, {0, -2.0 - 3E-9}};
    const std::vector<Root> picked = selectZeros(v);
    ASSERT_EQ(picked.size(), 4u);
    int positive = 0;
    for (const Root& z : picked) positive += z.im > 0;
    EXPECT_EQ(positive, 2);
    const std::vector<double> a = expandZeros(picked);
    // (s^2 + 1)(s^2 + 4) = s^4 + 5 s^2 + 4.
    EXPECT_NEAR(a[1], 0, 1E-8);
    EXPECT_NEAR(a[2], 5, 1E-8);
    EXPECT_NEAR(a[3], 0, 1E-8);
    EXPECT_NEAR(a[4], 4, 1E-8);
}

TEST(ExpandZeros, MonicDescendingRealParts) {
    EXPECT_EQ(expandZeros({}), std::vector<double>{1});
    // (s - 2)(s - 3) = s^2 - 5 s + 6.
    EXPECT_EQ(expandZeros({{2, 0}, {3, 0}}), (std::vector<double>{1, -5, 6}));
    // (s - (1 + 2j))(s - (1 - 2j)) = s^2 - 2 s + 5.
    EXPECT_EQ(expandZeros({{1, 2}, {1, -2}}), (std::vector<double>{1, -2, 5}));
    // One zero j: s - j, the imaginary part dropped.
    EXPECT_EQ(expandZeros({{0, 1}}), (std::vector<double>{1, 0}));
    // Orders above ten are 0: (s - 1)^12.
    const std::vector<double> a = expandZeros(std::vector<Root>(12, Root{1, 0}));
    ASSERT_EQ(a.size(), 13u);
    EXPECT_EQ(a[10], 66);
    EXPECT_EQ(a[11], 0);
    EXPECT_EQ(a[12], 0);
}

TEST(ScaleNumerator, ThresholdAndOrder) {
    const ComplementNumerator nc = scaleNumerator({1, 1E-13, -2, 9.999999960041972E-13}, 1.0);
    EXPECT_EQ(nc.degree, 3);
    EXPECT_EQ(nc.c[3], 1);
    EXPECT_EQ(nc.c[2], 0);
    EXPECT_EQ(nc.c[1], -2);
    EXPECT_EQ(nc.c[0], 9.999999960041972E-13);  // the threshold itself is kept
    EXPECT_EQ(coefficientThreshold, 9.999999960041972E-13);
}

TEST(ScaleFactor, MagnitudeFromCWithTheSignOfTheNamedCoefficient) {
    const ComplementInput in = function({1}, {-3, 1, 2});
    EXPECT_EQ(scaleFactor(FunctionType::highPass, in, -7), -std::sqrt(7.0));
    EXPECT_EQ(scaleFactor(FunctionType::lowPass, in, 4), 2);
    const ComplementInput zero = function({1}, {0, 1});
    EXPECT_EQ(scaleFactor(FunctionType::highPass, zero, 9), 3);  // b(0) = 0: +
}

TEST(SolveComplement, SecondOrderButterworthLowPassGivesS2) {
    const ComplementInput in = function({1}, {1, std::sqrt(2.0), 1});
    const ComplementComputation r = solveComplement(in, FunctionType::lowPass, Accuracy{});
    EXPECT_LT(std::fabs(differencePolynomial(in)[2]), 1E-15);
    EXPECT_EQ(r.difference[2], 0);
    EXPECT_EQ(r.difference[4], 1);
    EXPECT_EQ(r.differenceDegree, 4);
    EXPECT_EQ(r.zeroCount, 4);
    EXPECT_EQ(r.selected.size(), 2u);
    EXPECT_EQ(r.numerator.degree, 2);
    EXPECT_EQ(r.numerator.c[2], 1);
    EXPECT_EQ(r.numerator.c[1], 0);
    EXPECT_EQ(r.numerator.c[0], 0);
    expectComplement(in, r, 1E-12);
}

TEST(SolveComplement, SecondOrderHighPassGivesTheConstant) {
    const ComplementInput in = function({0, 0, 1}, {1, std::sqrt(2.0), 1});
    const ComplementComputation r = solveComplement(in, FunctionType::highPass, Accuracy{});
    EXPECT_EQ(r.difference[0], 1);
    EXPECT_EQ(r.differenceDegree, 0);
    EXPECT_EQ(r.zeroCount, 0);
    EXPECT_TRUE(r.selected.empty());
    EXPECT_EQ(r.numerator.degree, 0);
    EXPECT_EQ(r.numerator.c[0], 1);
    expectComplement(in, r, 1E-12);
}

TEST(SolveComplement, EqualNumeratorAndDenominatorGiveZero) {
    // |H| = 1: every C(i) is 0 and the complement is 0 (g = sqrt(|C(0)|)).
    const ComplementInput in = function({1, 2, 1}, {1, 2, 1});
    for (FunctionType type : {FunctionType::highPass, FunctionType::lowPass}) {
        const ComplementComputation r = solveComplement(in, type, Accuracy{});
        EXPECT_EQ(r.differenceDegree, 0);
        EXPECT_EQ(r.numerator.degree, 0);
        EXPECT_EQ(r.numerator.c[0], 0);
        expectComplement(in, r, 1E-12);
    }
}

TEST(SolveComplement, FirstOrderHighPassKeepsThePositiveZero) {
    const ComplementInput in = function({0.5}, {1, 1});
    const ComplementComputation r = solveComplement(in, FunctionType::highPass, Accuracy{});
    EXPECT_EQ(r.difference[0], 0.75);
    EXPECT_EQ(r.difference[2], -1);
    ASSERT_EQ(r.selected.size(), 1u);
    EXPECT_EQ(r.selected[0].re, 0.8660254037844387);
    EXPECT_EQ(r.numerator.degree, 1);
    EXPECT_EQ(r.numerator.c[1], 1);
    EXPECT_EQ(r.numerator.c[0], -0.8660254037844387);
    expectComplement(in, r, 1E-12);
}

TEST(SolveComplement, ScaleMakesTheHighPassComplementExact) {
    // s^2 / (s^2 + 3s + 1): C = 1 - 7 s^2, numerator sqrt(7) s - 1.
    const ComplementInput in = function({0, 0, 1}, {1, 3, 1});
    const ComplementComputation r = solveComplement(in, FunctionType::highPass, Accuracy{});
    EXPECT_EQ(r.difference[0], 1);
    EXPECT_EQ(r.difference[2], -7);
    EXPECT_NEAR(r.numerator.c[1], 2.6457513110645907, 1E-15);
    EXPECT_NEAR(r.numerator.c[0], -1, 1E-15);
    expectComplement(in, r, 1E-12);
}

TEST(SolveComplement, DoubleZerosOnTheAxisGiveARealNumerator) {
    // 1 / (2s^2 + 1.2871885058111654 s + 1.4142135623730951): C = (2s^2 + 1)^2.
    const ComplementInput in = function({1}, {1.4142135623730951, 1.2871885058111654, 2});
    const ComplementComputation r = solveComplement(in, FunctionType::lowPass, Accuracy{});
    EXPECT_EQ(r.differenceDegree, 4);
    EXPECT_EQ(r.numerator.degree, 2);
    EXPECT_NEAR(r.numerator.c[2], 2, 1E-12);
    EXPECT_NEAR(r.numerator.c[1], 0, 1E-7);
    EXPECT_NEAR(r.numerator.c[0], 1, 1E-8);
    expectComplement(in, r, 1E-7);
}

// Higher orders: Butterworth low-pass of order 3 to 5, its high-pass
// counterpart, and a band-pass (complement: the notch).
TEST(SolveComplement, HigherOrderFunctionsSatisfyThePowerSum) {
    const std::vector<double> b3 = {1, 2, 2, 1};
    const std::vector<double> b4 = {1, 2.613125929752753, 3.414213562373095, 2.613125929752753, 1};
    const std::vector<double> b5 = {1, 3.23606797749979, 5.23606797749979, 5.23606797749979,
                                    3.23606797749979, 1};
    struct Case {
        ComplementInput in;
        FunctionType type;
        double tol;
    };
    const Case cases[] = {
        {function({1}, b3), FunctionType::lowPass, 1E-9},
        {function({1}, b4), FunctionType::lowPass, 1E-9},
        {function({1}, b5), FunctionType::lowPass, 1E-9},
        {function({0, 0, 0, 1}, b3), FunctionType::highPass, 1E-9},
        {function({0, 0, 0, 0, 1}, b4), FunctionType::highPass, 1E-9},
        {function({0, 0.5}, {1, 0.5, 1}), FunctionType::lowPass, 1E-7},
        {function({0, 0.5}, {1, 0.5, 1}), FunctionType::highPass, 1E-7},
        {function({0.1, 0.2}, {2, 3, 1}), FunctionType::lowPass, 1E-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.denominatorDegree);
        expectComplement(c.in, solveComplement(c.in, c.type, Accuracy{}), c.tol);
    }
}

TEST(SolveComplement, CheckReportsWhenNoComplementExists) {
    // |H(j0)| = 2 > 1: C(0) < 0 and no real numerator can satisfy the sum.
    const ComplementInput in = function({2}, {1, 1});
    const ComplementComputation r = solveComplement(in, FunctionType::lowPass, Accuracy{});
    EXPECT_FALSE(r.search.failed());
    EXPECT_FALSE(r.checkPassed());
    EXPECT_GT(r.check.error, complementCheckTolerance);
    EXPECT_TRUE(r.check.noComplement());
    EXPECT_NEAR(r.check.largestGain, 2, 1E-3);  // at the lowest frequency checked
}

// When the Newton search fails the zeros come from the companion matrix;
// only when that fails too is there no numerator.
TEST(SolveComplement, CompanionMatrixWhenTheNewtonSearchFails) {
    // A seventh-order function (poles from 1E-3 to 13) whose search fails
    // after two zeros with the quartering outcome.
    const ComplementInput spread =
        function({3.4123643835478209e-06, 5.7059108530326126e-06},
                 {4.4640214802323419e-06, 0.0039824773257164658, 0.54363928749772394, 4.7354415364414706,
                  4.9260845696784736, 13.333052494092509, 0.73509301738627864, 1});
    for (FunctionType type : {FunctionType::lowPass, FunctionType::highPass}) {
        const ComplementComputation r = solveComplement(spread, type);
        EXPECT_TRUE(r.search.failed());
        EXPECT_EQ(r.search.status, RootSearchStatus::quarteringLimit);
        EXPECT_FALSE(r.failed());
        EXPECT_EQ(r.zeroSource, ZeroSource::companionAfterFailure);
        EXPECT_EQ(r.zeroCount, 14);
        EXPECT_EQ(r.numerator.degree, 7);
        expectComplement(spread, r, 1E-12);
    }

    // N = 0, D = (s + 2)^6: C = (4 - s^2)^6 with sixfold zeros; the
    // complement is (s - 2)^6 to rounding, whatever finds the zeros.
    std::vector<double> b(7);
    for (int k = 0; k <= 6; ++k)
        b[k] = std::tgamma(7) / (std::tgamma(k + 1) * std::tgamma(7 - k)) * std::pow(2, 6 - k);
    const ComplementInput sixfold = function({0}, b);
    const ComplementComputation r = solveComplement(sixfold, FunctionType::lowPass);
    ASSERT_FALSE(r.failed());
    for (int k = 0; k <= 6; ++k)
        EXPECT_NEAR(r.numerator.c[k], b[k] * (k % 2 == 0 ? 1 : -1), 1E-12 * 240) << k;
    expectComplement(sixfold, r, 1E-12);

    // C(2) overflows: neither the search nor the companion matrix can work
    // with it.
    const ComplementInput overflow = function({0, 1E200}, {1, 1});
    const ComplementComputation none = solveComplement(overflow, FunctionType::lowPass);
    EXPECT_TRUE(none.failed());
    EXPECT_EQ(none.zeroCount, 2);
    for (int i = 0; i < none.zeroCount; ++i) EXPECT_EQ(none.zeros.entries[size_t(i)].re, notFoundMarker);
    EXPECT_TRUE(none.selected.empty());
    EXPECT_EQ(none.numerator.degree, 0);
    EXPECT_EQ(none.numerator.c[0], 0);
}

// The default sets to 0 only what rounding left of a coefficient that is 0;
// a genuine coefficient is kept however small, in any units. A typed
// accuracy is an absolute threshold.
TEST(DifferencePolynomial, DefaultDropsOnlyRoundingResidue) {
    struct Case {
        const char* name;
        ComplementInput in;
        std::vector<int> residue;  // entries the default sets to 0
        std::vector<int> kept;     // non-zero entries that stay
    };
    const double r2 = std::sqrt(2.0);
    const Case cases[] = {
        // C(2) = 2 - sqrt(2)^2: rounding residue.
        {"Butterworth 2", function({1}, {1, r2, 1}), {2}, {4}},
        {"same in ms", function({1}, {1, r2 * 1E-3, 1E-6}), {2}, {4}},
        {"same times 1E-8", function({1E-8}, {1E-8, r2 * 1E-8, 1E-8}), {2}, {4}},
        // Third order at wo = 1000 rad/s: C(2) and C(4) are residue, C(6)
        // = -1E-18 is the whole complement.
        {"third order wo 1000", function({1}, {1, 2E-3, 2E-6, 1E-9}), {0, 2, 4}, {6}},
        // A genuine C(0) = b0^2 - a0^2 of 1E-8 relative.
        {"small C(0)", function({0.99999999}, {1, 1}), {}, {0, 2}},
    };
    for (const Case& c : cases) {
        DifferencePolynomial d = differencePolynomial(c.in);
        dropRoundingResidue(d, differenceTermSizes(c.in));
        for (int i : c.residue) EXPECT_EQ(d[i], 0) << c.name << " C(" << i << ")";
        for (int i : c.kept) EXPECT_NE(d[i], 0) << c.name << " C(" << i << ")";
    }

    // A C(0) of .002 typed away: counted as dropped; residue is not.
    const ComplementComputation typed =
        solveComplement(function({0.999}, {1, r2, 1}), FunctionType::lowPass, Accuracy{0.01});
    EXPECT_EQ(typed.difference[0], 0);
    EXPECT_EQ(typed.difference[2], 0);
    EXPECT_EQ(typed.droppedByAccuracy, 1);
    EXPECT_FALSE(typed.checkPassed());
    EXPECT_FALSE(typed.check.noComplement());
    const ComplementComputation byDefault = solveComplement(function({0.999}, {1, r2, 1}), FunctionType::lowPass);
    EXPECT_NE(byDefault.difference[0], 0);
    expectComplement(function({0.999}, {1, r2, 1}), byDefault, 1E-12);
}

// Split pairs of a repeated zero on the axis become the double root; a
// pair that is two zeros stays.
TEST(PlaceDoubleAxisZeros, SplitPairsBecomeTheDoubleRoot) {
    // C = (s^2 + 1)^2 (s^2 + 4)^2 (4 - s^2) = ascending coefficients below.
    auto product = [](const std::vector<std::vector<double>>& factors) {
        std::vector<double> p{1};
        for (const auto& f : factors) {
            std::vector<double> q(p.size() + f.size() - 1, 0.0);
            for (size_t i = 0; i < p.size(); ++i)
                for (size_t j = 0; j < f.size(); ++j) q[i + j] += p[i] * f[j];
            p = q;
        }
        return p;
    };
    const std::vector<double> c = product({{1, 0, 1}, {1, 0, 1}, {4, 0, 1}, {4, 0, 1}, {4, 0, -1}});
    ZeroTable t;
    t.entries = {{3E-9, 1}, {-3E-9, 1}, {0, -1 - 2E-9}, {0, -1 + 2E-9},       // split both ways
                 {0, 2 + 1E-8}, {1E-9, 2 - 1E-8}, {-2E-9, -2}, {1E-9, -2.0000001},
                 {2, 0}, {-2, 0}};
    EXPECT_EQ(placeDoubleAxisZeros(c, t), 4);
    const std::vector<Root> expected = {{0, 1}, {0, 1}, {0, -1}, {0, -1}, {0, 2}, {0, 2},
                                        {0, -2}, {0, -2}, {2, 0}, {-2, 0}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(t.entries[i].re, expected[i].re) << i;
        EXPECT_NEAR(t.entries[i].im, expected[i].im, 1E-15) << i;
    }

    // (s^2 + 1)(s^2 + 1.0001): two simple zeros 5E-5 apart on each side.
    const std::vector<double> apart = product({{1, 0, 1}, {1.0001, 0, 1}});
    ZeroTable u;
    u.entries = {{0, 1}, {0, std::sqrt(1.0001)}, {0, -1}, {0, -std::sqrt(1.0001)}};
    const ZeroTable before = u;
    EXPECT_EQ(placeDoubleAxisZeros(apart, u), 0);
    EXPECT_EQ(u.entries, before.entries);
}

// The frequency range checked is the function's own: a 1 kHz function in
// rad/s is checked from about 60 rad/s to about 600000 rad/s.
TEST(CheckComplement, RangeFollowsTheFunction) {
    const double wo = 2 * 3.141592653589793 * 1000;
    const ComplementInput in = function({1}, {1, std::sqrt(2.0) / wo, 1 / (wo * wo)});
    const ComplementComputation r = solveComplement(in, FunctionType::lowPass);
    EXPECT_NEAR(r.check.lowFrequency, wo / 100, wo * 1E-6);
    EXPECT_NEAR(r.check.highFrequency, wo * 100, wo * 1E-6);
    expectComplement(in, r, 1E-12);
    EXPECT_NEAR(r.numerator.c[2], 1 / (wo * wo), 1E-12 / (wo * wo));
    EXPECT_EQ(r.numerator.c[1], 0);
    EXPECT_EQ(r.numerator.c[0], 0);
}

TEST(RefusedDegree, AboveTenAndAboveTwenty) {
    EXPECT_FALSE(refusedDegreeMessage(10, 10).has_value());
    EXPECT_FALSE(refusedDegreeMessage(0, 4).has_value());
    ASSERT_TRUE(refusedDegreeMessage(2, 11).has_value());
    EXPECT_NE(refusedDegreeMessage(2, 11)->find("Denominator degree 11"), std::string::npos);
    ASSERT_TRUE(refusedDegreeMessage(21, 3).has_value());
    EXPECT_NE(refusedDegreeMessage(21, 3)->find("Numerator degree 21"), std::string::npos);
    EXPECT_NE(refusedDegreeMessage(21, 3)->find("20"), std::string::npos);
    EXPECT_LE(refusedDegreeMessage(99, 3)->size(), 78u);  // one screen line
    EXPECT_LE(refusedDegreeMessage(3, 19)->size(), 78u);
}

}  // namespace
}  // namespace koru

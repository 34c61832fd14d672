#include "support/sanitizer.h"
#include "sensitivity/adjoint_sensitivity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/circuit_fixtures.h"

namespace koru {
namespace {

using test::element;
using test::network;

// A circuit with its table, matrix and stamp for one element.
struct Fixture {
    NetworkFunction nf;
    NodeIndexTable table;
    CircuitMatrix matrix;
    DerivativeStamp stamp;

    explicit Fixture(NetworkFunction f) : nf(std::move(f)) {
        buildNodeIndex(nf, table);
        matrix = test::buildMatrix(nf, table);
    }
    Fixture& select(int el) {
        EXPECT_EQ(buildDerivativeStamp(nf, table, el, matrix.matrixSize, stamp), StampStatus::ok);
        return *this;
    }
    float sensitivity(float w) {
        const auto value = sensitivityAt(matrix, table, stamp, nf.params[BlockEntry::SensitivityFactor], w);
        EXPECT_TRUE(value.has_value()) << "w = " << w;
        return value.value_or(NAN);
    }
};

// V1 -> R1 -> node 2, C1 from node 2 to ground; H = 1 / (1 + s R C), pole -1.
NetworkFunction rcLowPass() {
    return network({element("V1", 1, 1, 0), element("R1", 2, 1, 2), element("C1", .5f, 2, 0)},
                   2, 0);
}

// V1 -> R1 -> L1 -> node 3 with C1, G1 and R2 (written with node A = 0) to
// ground. The inductor's branch current follows that of V1.
NetworkFunction rlcCircuit(float outPlus, float outMinus) {
    return network({element("V1", 1, 1, 0), element("R1", .5f, 1, 2), element("L1", 1.2f, 2, 3),
                    element("C1", .8f, 3, 0), element("G1", .3f, 3, 0), element("R2", 4, 0, 3)},
                   outPlus, outMinus);
}

struct Case {
    const char* name;
    NetworkFunction (*circuit)();
    int element;
};

NetworkFunction rlcToGround() { return rlcCircuit(3, 0); }
NetworkFunction rlcDifferential() { return rlcCircuit(2, 3); }

TEST(SensitivityAt, MatchesDoublePrecisionFiniteDifferenceOfMagnitude) {
    const Case cases[] = {
        {"RC: R1", rcLowPass, 2},         {"RC: C1 to ground", rcLowPass, 3},
        {"RLC: R1", rlcToGround, 2},      {"RLC: L1", rlcToGround, 3},
        {"RLC: C1", rlcToGround, 4},      {"RLC: G1", rlcToGround, 5},
        {"RLC: R2 from ground", rlcToGround, 6},
        {"RLC differential: R1", rlcDifferential, 2},
        {"RLC differential: L1", rlcDifferential, 3},
        {"RLC differential: G1", rlcDifferential, 5},
    };
    for (const Case& c : cases) {
        Fixture f(c.circuit());
        f.select(c.element);
        for (float w : {0.05f, 0.4f, 1.0f, 1.3f, 4.0f, 30.0f}) {
            const double expected = test::sensitivityByDifference(f.matrix, f.nf, f.table, c.element, w);
            EXPECT_NEAR(f.sensitivity(w), expected, 2e-5 + 2e-4 * std::fabs(expected))
                << c.name << " at w = " << w;
        }
    }
}

// RC ladders of 40, 100 and 200 unknowns (sections of R = C = 1), from
// their pass band to where |H| is near 1E-32: deep in the stop band |H|^2
// is below the smallest normal single while H itself is not. Every point has
// a value, and it matches the central difference in double precision.
TEST(SensitivityAt, RcLaddersHaveAValueWhereverHIsASingle) {
    for (int unknowns : {40, 100, 200}) {
        if (test::kUnderSanitizer && unknowns == 200) continue;  // minutes at -O0
        const int sections = unknowns - 2;  // the source node, the sections, V1's current
        std::vector<ElementRecord> elements{element("V1", 1, 1, 0)};
        for (int k = 1; k <= sections; ++k) {
            elements.push_back(element("R" + std::to_string(k), 1, k, k + 1));
            elements.push_back(element("C" + std::to_string(k), 1, k + 1, 0));
        }
        Fixture f(network(elements, float(sections + 1), 0));
        ASSERT_EQ(f.matrix.matrixSize, unknowns);
        // The grid: 4 points an octave from 1E-4 up to |H| = 1E-32.
        std::vector<float> grid;
        for (float w = 1E-4f;; w *= 1.189207f) {
            if (std::abs(test::responseDouble(f.matrix, f.nf, f.table, 2, 1, {0, w})) < 1E-32) break;
            grid.push_back(w);
        }
        int belowSquareRange = 0;
        for (int el : {2, 2 * sections + 1, sections + (sections % 2 == 0 ? 1 : 0)}) {
            f.select(el);
            for (size_t i = 0; i < grid.size(); i += (unknowns == 200 ? 3 : 1)) {
                const float w = grid[i];
                const double h = std::abs(test::responseDouble(f.matrix, f.nf, f.table, el, f.nf.elements[el - 1].value, {0, w}));
                belowSquareRange += h * h < double(std::numeric_limits<float>::min());
                const auto value = sensitivityAt(f.matrix, f.table, f.stamp, 1, w);
                ASSERT_TRUE(value.has_value()) << unknowns << " unknowns, element " << el << ", w = " << w << ", |H| = " << h;
                const double expected = test::sensitivityByDifference(f.matrix, f.nf, f.table, el, w);
                EXPECT_NEAR(*value, expected, 1E-3 + 1E-3 * std::fabs(expected))
                    << unknowns << " unknowns, element " << el << ", w = " << w << ", |H| = " << h;
            }
        }
        EXPECT_GT(belowSquareRange, 0) << unknowns;  // the points the test is about
    }
}

TEST(SensitivityAt, RcLowPassHasTheClosedForm) {
    // |H| = 1 / sqrt(1 + (wRC)^2): S(R) = S(C) = -(wRC)^2 / (1 + (wRC)^2).
    Fixture f(rcLowPass());
    for (int el : {2, 3}) {
        f.select(el);
        for (float w : {0.5f, 1.0f, 2.0f}) {
            const double u = w * 1.0;  // R C = 1
            EXPECT_NEAR(f.sensitivity(w), -u * u / (1 + u * u), 1e-5);
        }
    }
}

TEST(SensitivityAt, OutputAgainstReferenceUsesOnlyThePlusEntry) {
    Fixture f(rlcToGround());
    f.select(2);
    SensitivityWorkspace work;
    ASSERT_TRUE(sensitivityAt(f.matrix, f.table, f.stamp, 1, 1.0f, work));
    EXPECT_EQ(f.table.outputIndexMinus, 0);
    for (int i = 1; i <= f.matrix.matrixSize; ++i) {
        EXPECT_EQ(work.outputSelector[static_cast<size_t>(i)], i == 3 ? 1.0f : 0.0f);
    }
    const auto e = evaluateAt(f.matrix, f.table, f.stamp, {0, 1.0f}, false);
    ASSERT_TRUE(e);
    const auto h = test::responseDouble(f.matrix, f.nf, f.table, 2, .5, {0, 1.0});
    EXPECT_NEAR(e->response.re, h.real(), 1e-6);
    EXPECT_NEAR(e->response.im, h.imag(), 1e-6);
}

TEST(SensitivityAt, FactorInEntryThreeScalesEveryValue) {
    Fixture f(rlcToGround());
    f.select(3);
    const float one = f.sensitivity(1.3f);
    f.nf.params[BlockEntry::SensitivityFactor] = 0;
    EXPECT_EQ(f.sensitivity(1.3f), 0.0f);
    f.nf.params[BlockEntry::SensitivityFactor] = 2;
    EXPECT_FLOAT_EQ(f.sensitivity(1.3f), 2 * one);
}

TEST(SensitivityAt, ElementOfAnotherKindHasZeroSensitivity) {
    Fixture f(rlcToGround());
    f.select(1);  // the source V1
    EXPECT_EQ(f.sensitivity(1.0f), 0.0f);
}

TEST(SensitivityAt, SingularMatrixIsReportedNotDivided) {
    // Node 3 hangs on a capacitor only: at w = 0 its row and column are 0.
    Fixture f(network({element("V1", 1, 1, 0), element("R1", 1, 1, 2), element("R2", 1, 2, 0),
                       element("C1", 1, 2, 3)},
                      2, 0));
    f.select(2);
    EXPECT_FALSE(sensitivityAt(f.matrix, f.table, f.stamp, 1, 0.0f));
    EXPECT_FALSE(evaluateAt(f.matrix, f.table, f.stamp, {0, 0}, true));
    // The next point is computed as usual.
    EXPECT_TRUE(sensitivityAt(f.matrix, f.table, f.stamp, 1, 1.0f));
}

TEST(SensitivityAt, ZeroResponseIsReportedNotDivided) {
    // The output node 3 is not connected to the driven part: H = 0 exactly.
    Fixture f(network({element("V1", 1, 1, 0), element("R1", 1, 1, 2), element("C1", 1, 2, 0),
                       element("R2", 1, 3, 0)},
                      3, 0));
    f.select(2);
    const auto e = evaluateAt(f.matrix, f.table, f.stamp, {0, 1}, false);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->response, (Complex32{0, 0}));
    EXPECT_FALSE(sensitivityAt(f.matrix, f.table, f.stamp, 1, 1.0f));
}

TEST(EvaluateAt, RefusesAStampOfAnotherMatrixSize) {
    Fixture f(rcLowPass());
    f.select(2);
    CircuitMatrix bigger;
    bigger.resize(5);
    EXPECT_FALSE(evaluateAt(bigger, f.table, f.stamp, {0, 1}, false));
}

TEST(RootDerivative, PoleOfRcLowPassMovesAsTheClosedFormSays) {
    // p = -1/(RC): dp/dR = 1/(R^2 C), dp/dC = 1/(R C^2).
    Fixture f(rcLowPass());
    const Root pole{-1.0, 0.0};
    f.select(2);
    auto dR = rootDerivative(f.matrix, f.table, f.stamp, pole);
    ASSERT_TRUE(dR);
    EXPECT_NEAR(dR->re, 1.0 / (4 * .5), 1e-5);
    EXPECT_NEAR(dR->im, 0, 1e-5);
    f.select(3);
    auto dC = rootDerivative(f.matrix, f.table, f.stamp, pole);
    ASSERT_TRUE(dC);
    EXPECT_NEAR(dC->re, 1.0 / (2 * .25), 1e-5);
}

// Poles of the series R1-L1 into C1 || G1 (no R2): L C s^2 + (R C + L G) s + 1 + R G.
std::complex<double> seriesRlcPole(double r, double l, double c, double g) {
    const double a = l * c, b = r * c + l * g, k = 1 + r * g;
    return (-b + std::sqrt(std::complex<double>(b * b - 4 * a * k))) / (2 * a);
}

TEST(RootDerivative, ComplexPoleMatchesDifferenceOfTheQuadraticRoots) {
    Fixture f(network({element("V1", 1, 1, 0), element("R1", .5f, 1, 2),
                       element("L1", 1.2f, 2, 3), element("C1", .8f, 3, 0),
                       element("G1", .3f, 3, 0)},
                      3, 0));
    const double v[] = {.5, 1.2, .8, .3};
    auto pole = [&](int which, double scale) {
        double w[4] = {v[0], v[1], v[2], v[3]};
        w[which] *= scale;
        return seriesRlcPole(w[0], w[1], w[2], w[3]);
    };
    const auto p = pole(0, 1);
    ASSERT_GT(p.imag(), 0.5);  // a complex pair
    for (int which = 0; which < 4; ++which) {
        f.select(which + 2);
        const auto d = rootDerivative(f.matrix, f.table, f.stamp, {p.real(), p.imag()});
        ASSERT_TRUE(d);
        const double h = 1e-6;
        const auto expected = (pole(which, 1 + h) - pole(which, 1 - h)) / (2 * h * v[which]);
        EXPECT_NEAR(d->re, expected.real(), 2e-4 * std::abs(expected)) << "element " << which + 2;
        EXPECT_NEAR(d->im, expected.imag(), 2e-4 * std::abs(expected)) << "element " << which + 2;
    }
}

TEST(RootDerivative, ZeroFrequencyDerivativeIsConditionedNotDivided) {
    // A resistive divider has no capacitance: D = 0, conditioned to
    // (1E-19, 1E-19), so dp/dx = -T / (1E-19 + 1E-19 j) stays finite.
    Fixture f(network({element("V1", 1, 1, 0), element("R1", 1, 1, 2), element("R2", 3, 2, 0)},
                      2, 0));
    f.select(2);
    const auto e = evaluateAt(f.matrix, f.table, f.stamp, {-1.0f, 0}, true);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->frequencyDerivative, (Complex32{0, 0}));
    const auto d = rootDerivative(f.matrix, f.table, f.stamp, {-1.0, 0.0});
    ASSERT_TRUE(d);
    const float t = e->derivative.re;
    ASSERT_NE(t, 0.0f);
    // -t * (1E-19 - 1E-19 j) / (2E-38) = -t/2E-19 * (1 - j)
    EXPECT_FLOAT_EQ(d->re, -(t * 1E-19f) / (1E-19f * 1E-19f + 1E-19f * 1E-19f));
    EXPECT_FLOAT_EQ(d->im, -(-t * 1E-19f) / (1E-19f * 1E-19f + 1E-19f * 1E-19f));
}

TEST(RootDerivative, FactorDoesNotEnterTheDerivative) {
    Fixture f(rcLowPass());
    f.select(2);
    f.nf.params[BlockEntry::SensitivityFactor] = 0;
    const auto d = rootDerivative(f.matrix, f.table, f.stamp, {-1.0, 0.0});
    ASSERT_TRUE(d);
    EXPECT_NE(d->re, 0.0f);
}

}  // namespace
}  // namespace koru

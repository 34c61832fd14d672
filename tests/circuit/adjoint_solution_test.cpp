#include "circuit/adjoint_solution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "circuit/adjoint_double.h"
#include "circuit/mna_stamp.h"
#include "support/circuit_fixtures.h"

namespace koru {
namespace {

using test::element;
using test::network;
using cd = std::complex<double>;

// A seeded random ladder of R, C, L and G sections driven by V1, output at
// the last node, with a bridging capacitor for a non-trivial topology.
NetworkFunction randomCircuit(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0.3f, 3.0f);
    std::vector<ElementRecord> elements{element("V1", 1, 1, 0)};
    const int sections = 3 + static_cast<int>(seed % 4);
    const char kinds[] = {'R', 'L', 'G', 'R'};
    for (int k = 1; k <= sections; ++k) {
        const char series = kinds[(seed + static_cast<unsigned>(k)) % 4];
        elements.push_back(element(std::string(1, series) + std::to_string(k), value(random), k, k + 1));
        elements.push_back(element("C" + std::to_string(k), value(random), k + 1, 0));
    }
    elements.push_back(element("CB", value(random), 1, sections + 1));
    elements.push_back(element("RL", value(random), sections + 1, 0));
    return network(elements, static_cast<float>(sections + 1), 0);
}

struct Circuit {
    NetworkFunction nf;
    NodeIndexTable table;
    CircuitMatrix matrix;
    explicit Circuit(NetworkFunction f) : nf(std::move(f)) {
        buildNodeIndex(nf, table);
        matrix = stampCircuitMatrix(nf, table);
    }
};

// One solve shared by every element gives, to the bit, what one evaluation
// per element gives.
TEST(AdjointSolution, SharedSolveGivesEveryElementsDerivativeToTheBit) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        Circuit c(randomCircuit(seed));
        for (float w : {0.05f, 0.9f, 7.0f}) {
            SensitivityWorkspace shared;
            ASSERT_TRUE(solveAt(c.matrix, c.table, {0, w}, shared));
            const Complex32 frequency = frequencyDerivative(c.matrix, shared);
            for (int el = 1; el <= static_cast<int>(c.nf.elements.size()); ++el) {
                DerivativeStamp stamp;
                ASSERT_EQ(buildDerivativeStamp(c.nf, c.table, el, c.matrix.matrixSize, stamp), StampStatus::ok);
                const auto t = elementDerivative(stamp, shared);
                SensitivityWorkspace own;
                const auto e = evaluateAt(c.matrix, c.table, stamp, {0, w}, true, own);
                ASSERT_TRUE(t && e);
                EXPECT_EQ(*t, e->derivative) << "seed " << seed << " element " << el;
                EXPECT_EQ(shared.response, e->response);
                EXPECT_EQ(frequency, e->frequencyDerivative);
            }
        }
    }
}

// H and dH/dx in double against a central difference of H in double, and
// against the single-precision evaluation.
TEST(AdjointDouble, DerivativesAgreeWithDifferencesAndWithSinglePrecision) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        Circuit c(randomCircuit(seed));
        const MnaSystem system = stampMnaSystem(c.nf, c.table);
        const int plus = c.table.outputIndexPlus;
        for (double w : {0.05, 0.9, 7.0}) {
            const cd s{0, w};
            const auto solution = solveAdjointDouble(system, plus, 0, s);
            ASSERT_TRUE(solution);
            const auto single = evaluateAt(c.matrix, c.table, DerivativeStamp{c.matrix.matrixSize,
                                               std::vector<float>(c.matrix.conductancePart.size()),
                                               std::vector<float>(c.matrix.conductancePart.size())},
                                           {0, static_cast<float>(w)}, false);
            ASSERT_TRUE(single);
            EXPECT_NEAR(std::abs(solution->response - cd(single->response.re, single->response.im)) /
                            std::abs(solution->response), 0, 1e-4);
            std::vector<double> values;
            for (const auto& e : c.nf.elements) values.push_back(e.value);
            for (int el = 1; el <= static_cast<int>(values.size()); ++el) {
                const auto k = static_cast<size_t>(el - 1);
                const auto d = valueDerivativeDouble(*solution, c.nf, c.table, el, values[k]);
                if (!isSensitivityKind(c.nf.elements[k])) {
                    EXPECT_FALSE(d);
                    continue;
                }
                ASSERT_TRUE(d);
                auto changed = values;
                const double h = 1e-6 * values[k];
                changed[k] = values[k] + h;
                const auto up = solveAdjointDouble(stampMnaSystem(c.nf, c.table, changed), plus, 0, s);
                changed[k] = values[k] - h;
                const auto down = solveAdjointDouble(stampMnaSystem(c.nf, c.table, changed), plus, 0, s);
                const cd difference = (up->response - down->response) / (2 * h);
                EXPECT_NEAR(std::abs(*d - difference), 0, 1e-6 * (std::abs(difference) + std::abs(solution->response) / values[k]))
                    << "seed " << seed << " " << c.nf.elements[k].name;
            }
            // dH/ds against a difference along the axis.
            const double step = 1e-6 * w;
            const auto up = solveAdjointDouble(system, plus, 0, {0, w + step});
            const auto down = solveAdjointDouble(system, plus, 0, {0, w - step});
            const cd ds = (up->response - down->response) / cd(0, 2 * step);
            const cd got = frequencyDerivativeDouble(*solution, system);
            EXPECT_NEAR(std::abs(got - ds), 0, 1e-6 * (std::abs(ds) + std::abs(solution->response) / w));
        }
    }
}

TEST(AdjointDouble, SingularMatrixIsNoResult) {
    // Node 3 hangs on a capacitor only: at s = 0 its row and column are 0.
    Circuit c(network({element("V1", 1, 1, 0), element("R1", 1, 1, 2), element("R2", 1, 2, 0),
                       element("C1", 1, 2, 3)},
                      2, 0));
    const MnaSystem system = stampMnaSystem(c.nf, c.table);
    EXPECT_FALSE(solveAdjointDouble(system, 2, 0, 0.0));
    EXPECT_TRUE(solveAdjointDouble(system, 2, 0, {0, 1}));
}

}  // namespace
}  // namespace koru

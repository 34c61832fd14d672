// The Monte Carlo's solver of drawn circuits against a fresh solve of each
// drawn circuit: a circuit of 100 nodes whose cross connections give it no
// narrow band, so that the sparse LU solves it, reused from draw to draw.
#include "analysis/perturbed_response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "circuit/adjoint_double.h"
#include "support/circuit_fixtures.h"

namespace koru {
namespace {

// One solver carries over from draw to draw while the reference stamps and solves a new system
// each time, so anything left from an earlier draw shows up as a difference in dB.
TEST(PerturbedResponse, EachDrawIsSolvedWithItsOwnValues) {
    // The circuit and the draws share this engine, so an added or reordered call changes every
    // value after it.
    std::mt19937 random(21);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int nodes = 100;
    std::vector<ElementRecord> elements{test::element("V1", 1, 1, 0)};
    for (int k = 1; k < nodes; ++k) {
        // Exponents in 0 to 1 give resistors of 1 to 10; the capacitors' shift by -1 gives 0.1 to
        // 1.
        elements.push_back(test::element("R" + std::to_string(k), float(std::pow(10.0, unit(random))), k, k + 1));
        elements.push_back(test::element("C" + std::to_string(k), float(std::pow(10.0, unit(random) - 1)), k + 1, 0));
    }
    for (int k = 0; k < 30; ++k) {
        const int a = 1 + static_cast<int>(unit(random) * nodes), b = 1 + static_cast<int>(unit(random) * nodes);
        // Pairs closer than 10 nodes are dropped, a == b among them, so at most 30 cross resistors
        // are added; numbering from 100 keeps their names apart from R1 to R99.
        if (std::abs(a - b) < 10) continue;
        elements.push_back(test::element("R" + std::to_string(nodes + k), float(std::pow(10.0, unit(random))), a, b));
    }
    const NetworkFunction nf = test::network(elements, nodes, 0);
    NodeIndexTable table;
    buildNodeIndex(nf, table);
    const CircuitModel model = makeCircuitModel(nf, stampMnaSystem(nf, table));
    const std::vector<double> frequencies{0.01, 0.3, 2.0};
    const std::optional<PerturbedSolverFactory> factory = circuitResponseSolver(model, frequencies);
    ASSERT_TRUE(factory);
    PerturbedSolver solve = (*factory)();
    std::uniform_real_distribution<double> drawn(0.8, 1.25);
    for (int draw = 0; draw < 3; ++draw) {
        // Each draw starts from the nominal values, so factors do not compound; entry 0 stays
        // nominal.
        std::vector<double> values = model.values;
        for (size_t e = 1; e < values.size(); ++e) values[e] *= drawn(random);
        std::vector<double> db(frequencies.size());
        solve(values, 0, db);
        const MnaSystem own = stampSystem(model.circuit, values);
        for (size_t k = 0; k < frequencies.size(); ++k) {
            const auto x = solveAdjointDouble(own, model.table.outputIndexPlus, model.table.outputIndexMinus,
                                              {0, frequencies[k]});
            ASSERT_TRUE(x);
            // 1e-9 dB is a relative error in magnitude of about 1.2e-10.
            EXPECT_NEAR(db[k], 20 * std::log10(std::abs(x->response)), 1e-9) << "draw " << draw << ", w " << frequencies[k];
        }
    }
}

}  // namespace
}  // namespace koru

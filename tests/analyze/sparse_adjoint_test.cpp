// The sparse adjoint solver against the dense one (circuit/adjoint_double.h)
// on seeded random circuits at real, imaginary and complex frequencies, one
// solver reused for all of them, also its adjoint alone (H from W); and the
// same refusal of a singular matrix.
#include "circuit/adjoint_sparse.h"

#include <gtest/gtest.h>

#include <random>

#include "circuit/node_index.h"

namespace koru {
namespace {

// A random RC network on `nodes` nodes: a chain so that every node is
// connected, and random extra resistors and capacitors between any nodes.
NetworkFunction randomNetwork(int nodes, std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    NetworkFunction fn;
    auto add = [&](const std::string& name, double value, int a, int b) {
        ElementRecord e;
        e.name = name;
        e.value = static_cast<float>(value);
        e.nodes = {static_cast<int16_t>(a), static_cast<int16_t>(b), 0, 0};
        fn.elements.push_back(e);
    };
    add("V1", 1, 1, 0);
    int count = 0;
    for (int k = 1; k < nodes; ++k) {
        add("R" + std::to_string(++count), std::pow(10.0, 2 * unit(random)), k, k + 1);
        add("C" + std::to_string(++count), std::pow(10.0, unit(random) - 0.5), k + 1, 0);
    }
    for (int k = 0; k < nodes; ++k) {
        const int a = 1 + static_cast<int>(unit(random) * nodes);
        const int b = static_cast<int>(unit(random) * (nodes + 1));
        if (a == b) continue;
        add((unit(random) < 0.5 ? "R" : "C") + std::to_string(++count), std::pow(10.0, unit(random)), a, b);
    }
    fn.elementCount = static_cast<int16_t>(fn.elements.size());
    fn.params[BlockEntry::OutputNodePlus] = static_cast<float>(nodes);
    fn.params[BlockEntry::OutputNodeMinus] = static_cast<float>(nodes / 2);
    return fn;
}

TEST(SparseAdjointSolver, SameSolutionAsTheDenseOne) {
    std::mt19937 random(99);
    for (const int nodes : {2, 5, 17, 60}) {
        const NetworkFunction fn = randomNetwork(nodes, random);
        NodeIndexTable table;
        buildNodeIndex(fn, table);
        const MnaSystem system = stampMnaSystem(fn, table);
        SparseAdjointSolver sparse(system, table.outputIndexPlus, table.outputIndexMinus);
        for (const std::complex<double> s : {std::complex<double>(0, 0.01), {0, 1}, {0, 300}, {-0.3, 2}, {2, 0}}) {
            SCOPED_TRACE(testing::Message() << nodes << " nodes, s = " << s);
            const auto a = sparse.solve(s);
            const auto b = solveAdjointDouble(system, table.outputIndexPlus, table.outputIndexMinus, s);
            ASSERT_TRUE(a && b);
            EXPECT_LT(std::abs(a->response - b->response), 1e-12 * (1 + std::abs(b->response)));
            double scaleV = 0, scaleW = 0;
            for (size_t i = 0; i < b->v.size(); ++i) {
                scaleV = std::max(scaleV, std::abs(b->v[i]));
                scaleW = std::max(scaleW, std::abs(b->w[i]));
            }
            for (size_t i = 0; i < b->v.size(); ++i) {
                EXPECT_LT(std::abs(a->v[i] - b->v[i]), 1e-12 * scaleV) << "V " << i;
                EXPECT_LT(std::abs(a->w[i] - b->w[i]), 1e-12 * scaleW) << "W " << i;
            }
            // The adjoint alone: the same W, and H = -W^T b without V.
            const auto w = sparse.solveAdjoint(s);
            ASSERT_TRUE(w);
            EXPECT_TRUE(w->v.empty());
            EXPECT_LT(std::abs(w->response - b->response), 1e-12 * (1 + std::abs(b->response)));
            for (size_t i = 0; i < b->w.size(); ++i) EXPECT_EQ(w->w[i], a->w[i]) << "W " << i;
        }
    }
}

TEST(SparseAdjointSolver, SingularMatrixGivesNoSolution) {
    // Node 3 hangs on a capacitor only: at s = 0 its row is empty.
    NetworkFunction fn;
    fn.elements = {{"V1", 1, {1, 0, 0, 0}, ""}, {"R1", 1, {1, 2, 0, 0}, ""}, {"C1", 1, {2, 3, 0, 0}, ""}};
    fn.params[BlockEntry::OutputNodePlus] = 3;
    NodeIndexTable table;
    buildNodeIndex(fn, table);
    const MnaSystem system = stampMnaSystem(fn, table);
    SparseAdjointSolver sparse(system, table.outputIndexPlus, table.outputIndexMinus);
    EXPECT_FALSE(sparse.solve({0, 0}).has_value());
    EXPECT_FALSE(solveAdjointDouble(system, table.outputIndexPlus, table.outputIndexMinus, {0, 0}).has_value());
    // The same solver still solves where the matrix is regular.
    EXPECT_TRUE(sparse.solve({0, 1}).has_value());
}

// New values of the same pattern (a drawn Monte Carlo circuit): after
// readValues the solver gives what a solver made for them gives, to the
// bit, and until then what it gave for the values it read.
TEST(SparseAdjointSolver, ReadValuesTakesChangedValuesOfThePattern) {
    std::mt19937 random(5);
    const NetworkFunction fn = randomNetwork(30, random);
    NodeIndexTable table;
    buildNodeIndex(fn, table);
    MnaSystem system = stampMnaSystem(fn, table);
    SparseAdjointSolver solver(system, table.outputIndexPlus, table.outputIndexMinus);
    const std::complex<double> s(0, 0.7);
    const auto before = solver.response(s);
    ASSERT_TRUE(before);
    std::uniform_real_distribution<double> scale(0.5, 2.0);
    for (size_t i = 0; i < system.g.size(); ++i) {
        system.g[i] *= scale(random);
        system.c[i] *= scale(random);
    }
    const auto unchanged = solver.response(s);
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(*unchanged, *before);
    solver.readValues();
    SparseAdjointSolver fresh(system, table.outputIndexPlus, table.outputIndexMinus);
    const auto h = solver.response(s), expected = fresh.response(s);
    ASSERT_TRUE(h && expected);
    EXPECT_EQ(*h, *expected);
    EXPECT_NE(*h, *before);
    const auto full = solver.solve(s);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->response, *expected);
}

}  // namespace
}  // namespace koru

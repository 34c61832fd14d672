/*
 * Runs the sensitivity sweep on small hand-made circuits and checks its values, its marking of
 * points without a solution and its memory use. Each circuit passes through the node index, the
 * matrix and the derivative stamp in that order, and the sweep then reads all three for every
 * frequency of a grid. Replacement global new and delete operators feed one counter, which shows
 * whether a repeated sweep allocates. The last test checks that the fine abscissas span the same
 * range as the frequency grid built from the same settings.
 */
#include "sensitivity/sensitivity_sweep.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "support/circuit_fixtures.h"
#include "sensitivity/spline.h"

// Counts the allocations of the whole test program, so that a test can tell
// whether a stretch of code allocates. (GCC takes the malloc and free inside
// these replacements for a mismatch with new and delete.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Atomic because the replaced operators serve the whole program, whatever thread allocates.
std::atomic<long> allocations{0};
}
// A request for 0 bytes becomes 1, since malloc(0) may return null and that would be taken for a
// failure. The default new[] forwards here, so arrays are counted too.
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The sized form must also end in free, because the memory came from malloc.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace koru {
namespace {

using test::element;

// The constructor's order matters: the matrix and the stamp both read the finished table, and the
// stamp also needs matrixSize. Elements are numbered from 1, so 4 selects L1.
struct Circuit {
    NetworkFunction nf = test::network(
        {element("V1", 1, 1, 0), element("R1", 1, 1, 2), element("C1", 1, 2, 0),
         element("L1", .5f, 2, 3), element("C2", 2, 3, 0), element("R2", 1, 3, 0)},
        3, 0);
    NodeIndexTable table;
    CircuitMatrix matrix;
    DerivativeStamp stamp;
    Circuit() {
        buildNodeIndex(nf, table);
        matrix = test::buildMatrix(nf, table);
        buildDerivativeStamp(nf, table, 4, matrix.matrixSize, stamp);
    }
};

TEST(ComputeSensitivityValues, EveryPointWithSpareEntriesAndProgress) {
    Circuit c;
    const std::vector<float> grid{.1f, .5f, 1, 2, 8};
    SensitivityValues out;
    SensitivityWorkspace work;
    std::vector<int> counter;
    computeSensitivityValues(c.matrix, c.table, c.stamp, 1, grid, work, out,
                             [&](int i) { counter.push_back(i); });
    EXPECT_EQ(counter, (std::vector<int>{1, 2, 3, 4, 5}));
    ASSERT_EQ(out.value.size(), 5u);
    EXPECT_TRUE(out.allAvailable());
    for (size_t i = 0; i < grid.size(); ++i) {
        // Compared exactly: the sweep and the single-point function must agree to the last bit,
        // not just within a tolerance.
        EXPECT_EQ(out.value[i], sensitivityAt(c.matrix, c.table, c.stamp, 1, grid[i]).value());
    }
}

TEST(ComputeSensitivityValues, SingularPointIsMarkedAndTheOthersComputed) {
    // Node 3 is held by a capacitor only: Y(j0) is singular.
    Circuit c;
    c.nf = test::network({element("V1", 1, 1, 0), element("R1", 1, 1, 2),
                          element("R2", 1, 2, 0), element("C1", 1, 2, 3)},
                         2, 0);
    // The constructor prepared everything for its own network, so after nf is replaced the table,
    // matrix and stamp all have to be rebuilt. Element 2 is now R1.
    buildNodeIndex(c.nf, c.table);
    c.matrix = test::buildMatrix(c.nf, c.table);
    buildDerivativeStamp(c.nf, c.table, 2, c.matrix.matrixSize, c.stamp);
    SensitivityValues out;
    SensitivityWorkspace work;
    // At w = 0 the admittance of C1 is 0, which leaves node 3 without any connection. The sweep
    // must carry on to 1 and 2 after that failure.
    computeSensitivityValues(c.matrix, c.table, c.stamp, 1, {0, 1, 2}, work, out);
    EXPECT_FALSE(out.available[0]);
    EXPECT_EQ(out.value[0], 0);
    EXPECT_TRUE(out.available[1]);
    EXPECT_TRUE(out.available[2]);
    EXPECT_FALSE(out.allAvailable());
}

TEST(ComputeSensitivityValues, SweepAllocatesNothingPerPoint) {
    Circuit c;
    std::vector<float> grid(200);
    for (size_t i = 0; i < grid.size(); ++i) grid[i] = .01f * float(i + 1);
    SensitivityValues out;
    SensitivityWorkspace work;
    // The first sweep brings the output and the workspace to their size. Its allocations are left
    // out by reading the counter only afterwards.
    computeSensitivityValues(c.matrix, c.table, c.stamp, 1, grid, work, out);
    const long before = allocations.load();
    computeSensitivityValues(c.matrix, c.table, c.stamp, 1, grid, work, out);
    // Re-using `out` and the workspace of the right size: not one
    // allocation in 200 points.
    EXPECT_EQ(allocations.load() - before, 0);
    for (float w : grid) (void)sensitivityAt(c.matrix, c.table, c.stamp, 1, w, work);
    EXPECT_EQ(allocations.load() - before, 0);
    // The counter does see allocations.
    auto* probe = new std::vector<int>(3);
    delete probe;
    // Without this check the zeros above would also pass if the replaced operators were not in
    // use.
    EXPECT_GT(allocations.load() - before, 0);
}

TEST(FineAbscissas, FollowTheGridOfTheSettings) {
    SweepSettings s;
    s.linearScale = 0;
    s.lowerFrequency = 2.5f;
    s.upperFrequency = 30;
    s.pointCount = 10;
    const std::vector<float> grid = buildFrequencyGrid(SweepVariant::Tolscan, s);
    // On the log scale the limits widen to whole decades: 2.5 goes down to 10^0 and 30 goes up to
    // 10^2.
    const FineCurve curve = refineCurve(grid, std::vector<float>(grid.size(), 1), fineAbscissas(s));
    EXPECT_EQ(curve.fineFrequency[0], grid.front());  // 10^0
    EXPECT_NEAR(curve.fineFrequency.back() / grid.back(), 1, 1e-5);  // 10^2
    s.linearScale = 1;
    const std::vector<float> linear = buildFrequencyGrid(SweepVariant::Tolscan, s);
    const FineCurve line = refineCurve(linear, std::vector<float>(linear.size(), 1), fineAbscissas(s));
    EXPECT_EQ(line.fineFrequency[0], 2.5f);
    EXPECT_NEAR(line.fineFrequency.back(), 30, 1e-4);
    for (float v : line.fineValue) EXPECT_FLOAT_EQ(v, 1);
}

}  // namespace
}  // namespace koru

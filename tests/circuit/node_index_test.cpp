/*
 * Checks how buildNodeIndex turns the arbitrary node numbers of a network into consecutive indices
 * and looks up the output pair in the same numbering. Ground, node 0, has index 0, and the others
 * count up from 1 as the elements mention them. The caller owns the table and may build into it
 * again, so one test depends on what an earlier build left there.
 */
#include "circuit/node_index.h"

#include <gtest/gtest.h>

#include "support/circuit_fixtures.h"
#include "circuit/derivative_stamp.h"

namespace koru {
namespace {

using test::element;
using test::network;

TEST(BuildNodeIndex, NumbersNodesInOrderOfFirstAppearance) {
    const NetworkFunction nf = network(
        {element("R1", 1, 7, 3), element("C1", 1, 3, 0), element("O1", 1, 9, 7, 12, 0, "IDEAL")},
        12, 3);
    NodeIndexTable t;
    buildNodeIndex(nf, t);
    // A node's index is its position in this list. Ground holds position 0 and is not counted, so
    // five entries give a nodeCount of 4.
    EXPECT_EQ(t.nodeList, (std::vector<int16_t>{0, 7, 3, 9, 12}));
    EXPECT_EQ(t.nodeCount(), 4);
    EXPECT_EQ(t.index(1, 1), 1);
    EXPECT_EQ(t.index(1, 2), 2);
    EXPECT_EQ(t.index(2, 2), 0);
    EXPECT_EQ(t.index(3, 1), 3);
    // Element and terminal both count from 1: the third terminal of O1 is node 12, at position 4.
    EXPECT_EQ(t.index(3, 3), 4);
    EXPECT_EQ(t.index(3, 4), 0);
    EXPECT_EQ(t.outputIndexPlus, 4);
    EXPECT_EQ(t.outputIndexMinus, 2);
}

TEST(BuildNodeIndex, HoldsMoreDistinctNodesThanElements) {
    // One four-terminal element with four distinct nodes.
    const NetworkFunction nf = network({element("T1", 1, 1, 2, 3, 4)}, 4, 0);
    NodeIndexTable t;
    buildNodeIndex(nf, t);
    EXPECT_EQ(t.nodeCount(), 4);
    EXPECT_EQ(t.index(1, 4), 4);
    EXPECT_EQ(t.outputIndexPlus, 4);
    EXPECT_EQ(t.outputIndexMinus, 0);
}

TEST(BuildNodeIndex, UnmatchedOutputNodeKeepsItsPreviousIndex) {
    NodeIndexTable t;
    buildNodeIndex(network({element("R1", 1, 1, 2), element("R2", 1, 2, 0)}, 2, 1), t);
    EXPECT_EQ(t.outputIndexPlus, 2);
    EXPECT_EQ(t.outputIndexMinus, 1);
    // Output node 5 does not exist; 1.5 is not a node number (compared as reals).
    buildNodeIndex(network({element("R1", 1, 1, 2), element("R2", 1, 2, 0)}, 5, 1.5f), t);
    EXPECT_EQ(t.outputIndexPlus, 2);
    EXPECT_EQ(t.outputIndexMinus, 1);
}

TEST(BuildNodeIndex, EmptyTable) {
    NodeIndexTable t;
    buildNodeIndex(network({}, 0, 0), t);
    EXPECT_EQ(t.nodeCount(), 0);
    EXPECT_TRUE(t.nodeIndex.empty());
    EXPECT_EQ(t.outputIndexPlus, 0);
}

}  // namespace
}  // namespace koru

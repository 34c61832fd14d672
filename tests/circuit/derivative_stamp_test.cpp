/*
 * Checks the derivative of the circuit matrix with respect to one element's value, held in two
 * parts, D0 and D1. The tests build a small network, number its nodes with buildNodeIndex, then
 * ask for stamps or branch rows by element number, counted from 1. entries() reduces a stamp to
 * the list of its non-zero values, so that a whole stamp is compared at once.
 */
#include "circuit/derivative_stamp.h"

#include <gtest/gtest.h>

#include "support/circuit_fixtures.h"

namespace koru {
namespace {

using test::element;
using test::network;

struct Nonzero {
    int part;  // 0 = D0, 1 = D1
    int row, column;
    float value;
};

// Every non-zero entry of both parts in rows and columns 1 ... n.
std::vector<Nonzero> entries(const DerivativeStamp& s) {
    std::vector<Nonzero> out;
    // Index 0 is the reference node and is left out. The list runs row by row, D0 before D1 at the
    // same position, and expected lists must keep that order.
    for (int i = 1; i <= s.matrixSize; ++i)
        for (int j = 1; j <= s.matrixSize; ++j) {
            if (s.at0(i, j) != 0) out.push_back({0, i, j, s.at0(i, j)});
            if (s.at1(i, j) != 0) out.push_back({1, i, j, s.at1(i, j)});
        }
    return out;
}

// Comparing vectors of Nonzero needs this operator. Exact equality works because the expected
// values, 1 and 1/16, are exact in binary.
bool operator==(const Nonzero& a, const Nonzero& b) {
    return a.part == b.part && a.row == b.row && a.column == b.column && a.value == b.value;
}

TEST(BuildDerivativeStamp, EntriesOfEachKind) {
    const NetworkFunction nf =
        network({element("V1", 1, 1, 0), element("G1", .5f, 1, 2), element("C1", 2, 2, 1),
                 element("R1", 4, 1, 2), element("R2", 4, 0, 2), element("L1", 3, 2, 0),
                 element("C2", 1, 2, 0)},
                2, 0);
    NodeIndexTable t;
    buildNodeIndex(nf, t);
    DerivativeStamp s;
    // The same stamp is filled again for each element, so entries left from the one before would
    // show up as extra values.
    auto stamp = [&](int el) {
        EXPECT_EQ(buildDerivativeStamp(nf, t, el, 5, s), StampStatus::ok);
        return entries(s);
    };
    // The derivative of 1/R is -1/R^2, which is -1/16 for R = 4.
    const float r = 1.0f / 16;
    EXPECT_EQ(stamp(1), std::vector<Nonzero>{});
    EXPECT_EQ(stamp(2), (std::vector<Nonzero>{{0, 1, 1, 1}, {0, 1, 2, -1}, {0, 2, 1, -1}, {0, 2, 2, 1}}));
    EXPECT_EQ(stamp(3), (std::vector<Nonzero>{{1, 1, 1, 1}, {1, 1, 2, -1}, {1, 2, 1, -1}, {1, 2, 2, 1}}));
    EXPECT_EQ(stamp(4), (std::vector<Nonzero>{{0, 1, 1, -r}, {0, 1, 2, r}, {0, 2, 1, r}, {0, 2, 2, -r}}));
    // To the reference node: only (b, b) reaches rows 1 ... n.
    EXPECT_EQ(stamp(5), (std::vector<Nonzero>{{0, 2, 2, -r}}));
    EXPECT_EQ(stamp(7), (std::vector<Nonzero>{{1, 2, 2, 1}}));
    // L1: 2 nodes, V1's branch current is row 3, L1's row 4.
    EXPECT_EQ(stamp(6), (std::vector<Nonzero>{{1, 4, 4, -1}}));
    // Relies on L1 being stamped last, since s holds the value of the latest element.
    EXPECT_EQ(s.elementValue, 3);
}

TEST(BuildDerivativeStamp, SameNodeTwiceLastAssignmentWins) {
    const NetworkFunction nf = network({element("G1", 1, 1, 1), element("R1", 1, 1, 0)}, 1, 0);
    NodeIndexTable t;
    buildNodeIndex(nf, t);
    DerivativeStamp s;
    ASSERT_EQ(buildDerivativeStamp(nf, t, 1, 1, s), StampStatus::ok);
    // All four entries fall on (1, 1). Adding them would give 1 - 1 - 1 + 1 = 0 and an empty list;
    // -1 shows that an off-diagonal value is assigned last.
    EXPECT_EQ(entries(s), (std::vector<Nonzero>{{0, 1, 1, -1}}));
}

TEST(BranchCurrentIndex, CountsTheExtraUnknownsOfTheElementsBefore) {
    const NetworkFunction nf = network(
        {element("V1", 1, 1, 0), element("O1", 1, 2, 3, 4, 0, "ideal"), element("O2", 1, 2, 3, 4),
         element("R1", 1, 1, 2), element("N1", 1, 1, 0), element("P1", 1, 1, 0),
         element("S1", 1, 1, 0), element("T1", 1, 1, 0), element("L1", 1, 1, 0),
         element("L2", 1, 1, 0), element("O3", 1, 1, 0, 0, 0, "IDEAL ")},
        1, 0);
    NodeIndexTable t;
    buildNodeIndex(nf, t);
    ASSERT_EQ(t.nodeCount(), 4);
    EXPECT_EQ(branchCurrentIndex(nf, t, 1), 5);
    EXPECT_EQ(branchCurrentIndex(nf, t, 2), 6);   // after V1
    EXPECT_EQ(branchCurrentIndex(nf, t, 3), 7);   // ideal amplifier (any case) adds one
    EXPECT_EQ(branchCurrentIndex(nf, t, 4), 9);   // other amplifier adds two
    // 4 nodes, then 1 for V1, 1 for O1, 2 for O2 and 4 for N1 to T1 make 12, so L1 gets 13.
    EXPECT_EQ(branchCurrentIndex(nf, t, 9), 13);  // R adds none; N, P, S, T one each
    EXPECT_EQ(branchCurrentIndex(nf, t, 10), 14);
    EXPECT_EQ(branchCurrentIndex(nf, t, 11), 15);
    // The vector counts from 0, so this is O3, element 11 in the calls above.
    EXPECT_EQ(extraUnknowns(nf.elements[10]), 2);  // "IDEAL " is not "IDEAL"
}

TEST(BuildDerivativeStamp, RefusedElementsLeaveAZeroStamp) {
    const NetworkFunction nf = network(
        {element("R1", 0, 1, 0), element("L1", 1, 1, 0), element("C1", 1, 1, 2)}, 1, 0);
    NodeIndexTable t;
    buildNodeIndex(nf, t);
    DerivativeStamp s;
    EXPECT_EQ(buildDerivativeStamp(nf, t, 1, 3, s), StampStatus::zeroResistor);
    EXPECT_TRUE(entries(s).empty());
    // L1's branch current would be row 3 of a matrix of size 2.
    EXPECT_EQ(buildDerivativeStamp(nf, t, 2, 2, s), StampStatus::outsideMatrix);
    EXPECT_TRUE(entries(s).empty());
    EXPECT_EQ(buildDerivativeStamp(nf, t, 2, 3, s), StampStatus::ok);
    // Node 2 has index 2, beyond a matrix of size 1.
    EXPECT_EQ(buildDerivativeStamp(nf, t, 3, 1, s), StampStatus::outsideMatrix);
    EXPECT_EQ(buildDerivativeStamp(nf, t, 4, 3, s), StampStatus::noSuchElement);
    EXPECT_EQ(buildDerivativeStamp(nf, t, 0, 3, s), StampStatus::noSuchElement);
    // The C1 call used size 1, so a refused call still sets the size. 16 is (3 + 1) squared,
    // because row and column 0 are stored too.
    EXPECT_EQ(s.matrixSize, 3);
    EXPECT_EQ(s.d0.size(), 16u);
}

}  // namespace
}  // namespace koru

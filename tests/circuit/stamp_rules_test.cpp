// Every stamp rule's pattern on a small circuit: all entries of G, C and
// the excitation, each with its sign, and zeros everywhere else. Values are
// powers of two so that every entry is exact.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "circuit/mna_stamp.h"
#include "circuit/node_index.h"

namespace koru {
namespace {

// The first two nodes are the element's own terminals. The other two are the controlling pair of S
// and Y elements, and the third is the output of O1. The code names what an element refers to: a
// source for F and T, two inductors for K.
ElementRecord part(const std::string& name, float value, std::array<int16_t, 4> nodes, const std::string& code = "") {
    return ElementRecord{name, value, nodes, code};
}

using Entries = std::map<std::pair<int, int>, double>;

// Expected entries are keyed by (row, column) counted from 1, and a key left out means that the
// entry must be 0. Node rows come first, then the branch rows in the order of the elements.
struct Case {
    const char* rule;
    std::vector<ElementRecord> elements;
    Entries g, c;
    std::map<int, double> excitation;
};

// Coupling shows how the values are chosen: -0.5 x sqrt(2 x 8) = -0.5 x 4 = -2, with no rounding
// on the way. That is what allows EXPECT_EQ below without a tolerance.
TEST(StampRules, EveryRuleEntriesAndSigns) {
    const std::vector<Case> cases = {
        {"resistor", {part("R1", 2, {1, 2, 0, 0})}, {{{1, 1}, 0.5}, {{2, 2}, 0.5}, {{1, 2}, -0.5}, {{2, 1}, -0.5}}, {}, {}},
        {"resistor to the reference node", {part("R1", 4, {1, 0, 0, 0})}, {{{1, 1}, 0.25}}, {}, {}},
        {"conductance", {part("G1", 0.25, {1, 2, 0, 0})},
         {{{1, 1}, 0.25}, {{2, 2}, 0.25}, {{1, 2}, -0.25}, {{2, 1}, -0.25}}, {}, {}},
        {"capacitor", {part("C1", 8, {1, 2, 0, 0})}, {}, {{{1, 1}, 8}, {{2, 2}, 8}, {{1, 2}, -8}, {{2, 1}, -8}}, {}},
        {"inductor: V(a) - V(b) - s x I = 0, row 3", {part("L1", 0.5, {1, 2, 0, 0})},
         {{{1, 3}, 1}, {{3, 1}, 1}, {{2, 3}, -1}, {{3, 2}, -1}}, {{{3, 3}, -0.5}}, {}},
        {"voltage source", {part("V1", 4, {1, 2, 0, 0})}, {{{1, 3}, 1}, {{3, 1}, 1}, {{2, 3}, -1}, {{3, 2}, -1}}, {},
         {{3, 4}}},
        {"current source from A through the source to B", {part("I1", 2, {1, 2, 0, 0})}, {}, {}, {{1, -2}, {2, 2}}},
        {"voltage-controlled voltage source (E): row 5", {part("S1", 4, {1, 2, 3, 4})},
         {{{1, 5}, 1}, {{5, 1}, 1}, {{2, 5}, -1}, {{5, 2}, -1}, {{5, 3}, -4}, {{5, 4}, 4}}, {}, {}},
        {"voltage-controlled current source (G)", {part("Y1", 2, {1, 2, 3, 4})},
         {{{1, 3}, 2}, {{1, 4}, -2}, {{2, 3}, -2}, {{2, 4}, 2}}, {}, {}},
        {"current-controlled current source: the current of V1 (row 5)",
         {part("F1", 4, {1, 2, 0, 0}, "V1"), part("V1", 0, {3, 4, 0, 0})},
         {{{1, 5}, 4}, {{2, 5}, -4}, {{3, 5}, 1}, {{5, 3}, 1}, {{4, 5}, -1}, {{5, 4}, -1}}, {}, {}},
        {"current-controlled voltage source (H): its row 5, V1's row 6",
         {part("T1", 2, {1, 2, 0, 0}, "V1"), part("V1", 0, {3, 4, 0, 0})},
         {{{1, 5}, 1}, {{5, 1}, 1}, {{2, 5}, -1}, {{5, 2}, -1}, {{5, 6}, -2},
          {{3, 6}, 1}, {{6, 3}, 1}, {{4, 6}, -1}, {{6, 4}, -1}}, {}, {}},
        {"coupling: -k sqrt(L1 L2) between the inductor rows 3 and 4",
         {part("L1", 2, {1, 0, 0, 0}), part("L2", 8, {2, 0, 0, 0}), part("K1", 0.5, {0, 0, 0, 0}, "L1 L2")},
         {{{1, 3}, 1}, {{3, 1}, 1}, {{2, 4}, 1}, {{4, 2}, 1}},
         {{{3, 3}, -2}, {{4, 4}, -8}, {{3, 4}, -2}, {{4, 3}, -2}}, {}},
        {"ideal amplifier (nullor): V(a) = V(b), output current row 4", {part("O1", 0, {1, 2, 3, 0}, "IDEAL")},
         {{{4, 1}, 1}, {{4, 2}, -1}, {{3, 4}, 1}}, {}, {}},
    };
    for (const Case& c : cases) {
        // The checks sit in loops shared by all cases, so a failure needs the rule's name to tell
        // which circuit it came from.
        SCOPED_TRACE(c.rule);
        NetworkFunction nf;
        nf.elements = c.elements;
        // The count is a field of its own beside the vector and has to be set to match it.
        nf.elementCount = static_cast<int16_t>(c.elements.size());
        NodeIndexTable table;
        buildNodeIndex(nf, table);
        const MnaSystem system = stampMnaSystem(nf, table);
        // Starts at 1 because index 0 belongs to the reference node, whose row and column are no
        // part of the equations. This is why a resistor to node 0 expects only (1,1).
        for (int row = 1; row <= system.size; ++row) {
            for (int column = 1; column <= system.size; ++column) {
                const auto at = std::make_pair(row, column);
                // Looking up with count before at leaves the const map unchanged and turns a
                // missing key into 0, so a stray stamp fails just as a missing one does.
                const double g = c.g.count(at) ? c.g.at(at) : 0.0;
                const double cc = c.c.count(at) ? c.c.at(at) : 0.0;
                EXPECT_EQ(system.gAt(row, column), g) << "G(" << row << "," << column << ")";
                EXPECT_EQ(system.cAt(row, column), cc) << "C(" << row << "," << column << ")";
            }
            // The excitation vector is indexed by the row itself, so its element 0 is passed over.
            const double e = c.excitation.count(row) ? c.excitation.at(row) : 0.0;
            EXPECT_EQ(system.excitation[static_cast<size_t>(row)], e) << "excitation(" << row << ")";
        }
        // Every expected entry lies inside the matrix.
        for (const auto& [at, v] : c.g) EXPECT_LE(std::max(at.first, at.second), system.size);
        // The loops above stop at system.size, so an expected entry beyond it would never be
        // compared. If an inductor got no branch row, the size would be 2 and its expected C(3,3)
        // would go unnoticed without this.
        for (const auto& [at, v] : c.c) EXPECT_LE(std::max(at.first, at.second), system.size);
    }
}

}  // namespace
}  // namespace koru

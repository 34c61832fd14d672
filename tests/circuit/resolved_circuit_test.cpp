/*
 * Checks that element names, once resolved into matrix rows and element indices, lead to the right
 * stamps, derivatives and sparse entries. The tests fill a node table with buildNodeIndex, hand it
 * with the network to resolveCircuit, and read the result or pass it on to stampSystem; the table
 * has to be filled first because the later calls take it as input. The derivative and sparse tests
 * reach one result by two routes: the adjoint solution against finite differences, and the stamped
 * places against a scan of the whole matrix.
 */
#include "circuit/resolved_circuit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "circuit/adjoint_double.h"
#include "support/circuit_fixtures.h"

namespace koru {
namespace {

using cd = std::complex<double>;
using test::element;
using test::network;

// Every kind with a derivative, the controlled sources naming V elements
// and a coupling naming two inductors, listed before and after what they
// name.
NetworkFunction everyKind() {
    // NamesResolveToRows addresses these by position from 0 (F1 is 0, L1 4, V2 5, K1 7, L2 8, T1
    // 11), so putting in or moving an element shifts the indices it expects.
    return network({element("F1", 0.3f, 4, 0, 0, 0, "V2"), element("V1", 1, 1, 0), element("R1", 1000, 1, 2),
                    element("C1", 1e-6f, 2, 0), element("L1", 0.1f, 2, 3), element("V2", 0, 3, 5),
                    element("R2", 470, 5, 0), element("K1", 0.4f, 0, 0, 0, 0, "L1 L2"),
                    element("L2", 0.05f, 4, 0), element("R3", 220, 4, 6), element("S1", 2.5f, 6, 0, 4, 0),
                    element("T1", 30, 7, 0, 0, 0, "V2"), element("R4", 100, 7, 8), element("G1", 0.002f, 8, 0),
                    element("Y1", 0.01f, 8, 0, 6, 0), element("C2", 2e-7f, 8, 6)},
                   8, 0);
}

TEST(ResolvedCircuit, NamesResolveToRows) {
    const NetworkFunction nf = everyKind();
    NodeIndexTable table;
    buildNodeIndex(nf, table);
    const ResolvedCircuit circuit = resolveCircuit(nf, table);
    const auto& e = circuit.elements;
    // Nodes 1 to 8 and a branch row each for V1, L1, V2, L2, S1 and T1 make 14 rows.
    EXPECT_EQ(circuit.size, mnaSize(nf, table));
    EXPECT_EQ(e[0].control, e[5].branch);   // F1 -> V2, named after it
    EXPECT_EQ(e[11].control, e[5].branch);  // T1 -> V2
    EXPECT_EQ(e[7].first, 4);               // K1 -> L1, L2
    EXPECT_EQ(e[7].second, 8);
    // The link runs both ways: each inductor lists the index of the coupling that names it,
    // whether it stands before K1 or after it.
    EXPECT_EQ(e[4].couplings, std::vector<int>{7});
    EXPECT_EQ(e[8].couplings, std::vector<int>{7});
    EXPECT_FALSE(e[1].differentiable);  // the input source
    EXPECT_TRUE(e[7].differentiable);
}

TEST(ResolvedCircuit, UnresolvedNamesStampNothing) {
    const NetworkFunction nf = network({element("V1", 1, 1, 0), element("R1", 1, 1, 0),
                                        element("F1", 2, 1, 0, 0, 0, "V9"), element("K1", 0.5f, 0, 0, 0, 0, "L1 L9")},
                                       1, 0);
    NodeIndexTable table;
    buildNodeIndex(nf, table);
    const ResolvedCircuit circuit = resolveCircuit(nf, table);
    // The two marks for "not found" differ because control is a matrix row, counted from 1, while
    // first is an element index, where 0 is a real element.
    EXPECT_EQ(circuit.elements[2].control, 0);
    EXPECT_EQ(circuit.elements[3].first, -1);
    const MnaSystem m = stampSystem(circuit);
    // m.g also holds the reference node's row and column 0, so R1 counts at four places with 1/1
    // each, and V1's branch at four with 1 or -1.
    double sum = 0;
    for (double g : m.g) sum += std::fabs(g);
    EXPECT_EQ(sum, 4.0 + 4.0);  // the source's branch and the resistor only
}

TEST(ResolvedCircuit, DerivativesOfEveryKindAgreeWithDifferences) {
    const NetworkFunction nf = everyKind();
    NodeIndexTable table;
    buildNodeIndex(nf, table);
    const ResolvedCircuit circuit = resolveCircuit(nf, table);
    const std::vector<double> values = elementValues(circuit);
    // C1's reactance 1/(wC) is about 3333 ohms at w = 300 and 200 at w = 5000, so it lies above
    // R1's 1000 ohms once and below it once.
    for (const double w : {300.0, 5000.0}) {
        const cd s(0, w);
        const auto solution = solveAdjointDouble(stampSystem(circuit), circuit.plus, circuit.minus, s);
        ASSERT_TRUE(solution);
        for (size_t k = 0; k < values.size(); ++k) {
            // valueDerivative counts elements from 1, the vectors here from 0. The one adjoint
            // solution above serves every element.
            const auto d = valueDerivative(circuit, *solution, static_cast<int>(k) + 1);
            ASSERT_EQ(d.has_value(), circuit.elements[k].differentiable) << nf.elements[k].name;
            if (!d) continue;
            auto changed = values;
            // The step is relative, 0.001 for R1 = 1000. An element with a derivative therefore
            // needs a nonzero value in the fixture: h = 0 would make the difference 0/0.
            const double h = 1e-6 * values[k];
            changed[k] = values[k] + h;
            const auto up = solveAdjointDouble(stampSystem(circuit, changed), circuit.plus, circuit.minus, s);
            changed[k] = values[k] - h;
            const auto down = solveAdjointDouble(stampSystem(circuit, changed), circuit.plus, circuit.minus, s);
            const cd difference = (up->response - down->response) / (2 * h);
            // The second term is the natural scale of a derivative, response over value. It keeps
            // the bound usable where the derivative is almost zero and rounding, about 1e-16 of
            // the response divided by 2h, dominates the difference.
            EXPECT_LE(std::abs(*d - difference), 1e-6 * (std::abs(difference) + std::abs(solution->response) / values[k]))
                << nf.elements[k].name << " at w = " << w;
        }
    }
}

// The sparse entries from the stamps' places are those of a scan of the
// whole matrix, in the same order: every kind, and conductances that
// cancel to an exact zero (a stamped place that holds no entry).
TEST(ResolvedCircuit, StampedPlacesGiveTheMatrixsNonZeroEntries) {
    // 0.25 and -0.25 are exact in binary, so G1 and G2 cancel to 0 and not to a small remainder.
    // G(3,3) cancels too, but C1 keeps that place as an entry.
    const NetworkFunction cancelling =
        network({element("V1", 1, 1, 0), element("R1", 4, 1, 2), element("G1", 0.25f, 2, 3),
                 element("G2", -0.25f, 2, 3), element("C1", 1e-3f, 3, 0), element("R2", 2, 2, 0)},
                3, 0);
    for (const NetworkFunction& nf : {everyKind(), cancelling}) {
        NodeIndexTable table;
        buildNodeIndex(nf, table);
        const MnaSystem stamped = stampSystem(resolveCircuit(nf, table));
        // With an empty list both calls below would take the same route, and their agreement would
        // show nothing.
        ASSERT_FALSE(stamped.stamped.empty());
        MnaSystem scanned = stamped;
        scanned.stamped.clear();
        const std::vector<MnaEntry> fromStamps = nonZeroEntries(stamped), fromScan = nonZeroEntries(scanned);
        ASSERT_EQ(fromStamps.size(), fromScan.size());
        size_t nonZero = 0;
        // A third count, independent of nonZeroEntries: a place is one entry if G or C is nonzero
        // there. The cancelling network has 7.
        for (int i = 1; i <= stamped.size; ++i)
            for (int j = 1; j <= stamped.size; ++j) nonZero += stamped.gAt(i, j) != 0 || stamped.cAt(i, j) != 0;
        EXPECT_EQ(fromScan.size(), nonZero);
        for (size_t k = 0; k < fromScan.size(); ++k) {
            EXPECT_EQ(fromStamps[k].row, fromScan[k].row);
            EXPECT_EQ(fromStamps[k].column, fromScan[k].column);
            EXPECT_EQ(fromStamps[k].g, fromScan[k].g);
            EXPECT_EQ(fromStamps[k].c, fromScan[k].c);
            // Strictly rising by column, then by row, which also rules out a place listed twice.
            if (k > 0) {
                const MnaEntry &a = fromScan[k - 1], &b = fromScan[k];
                EXPECT_TRUE(a.column < b.column || (a.column == b.column && a.row < b.row));
            }
        }
    }
    // The cancelling pair leaves G(2,3) and G(3,2) stamped but zero.
    NodeIndexTable table;
    buildNodeIndex(cancelling, table);
    const MnaSystem m = stampSystem(resolveCircuit(cancelling, table));
    EXPECT_EQ(m.gAt(2, 3), 0.0);
    EXPECT_GT(m.stamped.size(), nonZeroEntries(m).size());
}

}  // namespace
}  // namespace koru

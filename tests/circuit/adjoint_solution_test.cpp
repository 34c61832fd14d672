/*
 * Tests how one solve of a circuit's matrix yields the response H and its derivative by every
 * element value, in single and in double precision. A seeded random ladder is indexed, stamped
 * into a matrix and solved at a point s; the derivative functions then read that solution, so the
 * solve has to come first. The single-precision results are compared bit for bit with separate
 * evaluations and with sums written out in full. The double-precision ones are compared with
 * central differences of H. Small hand-built circuits cover overflow to infinity, NaN and a
 * singular matrix.
 */
#include "circuit/adjoint_solution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "circuit/adjoint_double.h"
#include "circuit/resolved_circuit.h"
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
    // The generator's sequence is fixed by the C++ standard, but the distribution's mapping to
    // floats is left to the library. A seed therefore repeats its circuit with one library, while
    // another may give other values; the tests compare computed results and hold no stored
    // numbers.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0.3f, 3.0f);
    std::vector<ElementRecord> elements{element("V1", 1, 1, 0)};
    // Gives 3 to 6 sections: seed 4 makes 3 and seed 3 makes 6.
    const int sections = 3 + static_cast<int>(seed % 4);
    const char kinds[] = {'R', 'L', 'G', 'R'};
    for (int k = 1; k <= sections; ++k) {
        // Neighbouring sections step through the table, starting at a place set by the seed. Seed
        // 1 gives G1, R2, R3, L4.
        const char series = kinds[(seed + static_cast<unsigned>(k)) % 4];
        elements.push_back(element(std::string(1, series) + std::to_string(k), value(random), k, k + 1));
        elements.push_back(element("C" + std::to_string(k), value(random), k + 1, 0));
    }
    elements.push_back(element("CB", value(random), 1, sections + 1));
    elements.push_back(element("RL", value(random), sections + 1, 0));
    return network(elements, static_cast<float>(sections + 1), 0);
}

// Bundles a circuit with what is derived from it. The node index must be built before the matrix
// is stamped, because stamping reads the table; nothing refreshes either one if nf is changed
// later.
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
            // Element numbers start at 1, so number el is nf.elements[el - 1].
            for (int el = 1; el <= static_cast<int>(c.nf.elements.size()); ++el) {
                DerivativeStamp stamp;
                ASSERT_EQ(buildDerivativeStamp(c.nf, c.table, el, c.matrix.matrixSize, stamp), StampStatus::ok);
                const auto t = elementDerivative(stamp, shared);
                // A workspace of its own makes the second evaluation solve again, so it cannot
                // simply hand back values from the shared one.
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
bool sameBits(float a, float b) {
    // NaNs match whatever their payload. The comparison of bytes also tells +0 from -0, which ==
    // would take as equal.
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// The solve and the derivative with every sum over every index, from the
// inverse the solve computed: the terms the workspace leaves out must not
// change a bit, and where the inverse holds an infinity they are all taken.
void expectSumsOfTheWholeInverse(const CircuitMatrix& matrix, const NodeIndexTable& table,
                                 const DerivativeStamp& stamp, Complex32 s) {
    SensitivityWorkspace work;
    ASSERT_TRUE(solveAt(matrix, table, s, work));
    const auto t = elementDerivative(stamp, work);
    ASSERT_TRUE(t);
    const int n = matrix.matrixSize;
    // After the solve y holds the inverse of the matrix, and all the sums below start from it.
    const ComplexMatrix& z = work.y;
    // Unknowns are numbered from 1, so each array has n + 1 places and place 0 stays out of every
    // sum. An output terminal with index 0 writes its sel entry there, where it has no effect.
    std::vector<float> sel(size_t(n) + 1, 0), vRe(sel), vIm(sel), wRe(sel), wIm(sel);
    sel[size_t(table.outputIndexPlus)] = 1;
    sel[size_t(table.outputIndexMinus)] = -1;
    Complex32 h;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            vRe[size_t(i)] = vRe[size_t(i)] + z.re(i, j) * matrix.excitation[size_t(j)];
            vIm[size_t(i)] = vIm[size_t(i)] + z.im(i, j) * matrix.excitation[size_t(j)];
            // The indices are swapped against the lines above: V is the inverse times the
            // excitation, W the negated transposed inverse times the output selection. The terms
            // are added in rising j, as another order could round differently and change bits.
            wRe[size_t(i)] = wRe[size_t(i)] + sel[size_t(j)] * z.re(j, i);
            wIm[size_t(i)] = wIm[size_t(i)] + sel[size_t(j)] * z.im(j, i);
        }
        // The sign is changed after the sum, not term by term: a sum of +0 becomes -0, and
        // sameBits sees the difference.
        wRe[size_t(i)] = -wRe[size_t(i)];
        wIm[size_t(i)] = -wIm[size_t(i)];
    }
    for (int i = 1; i <= n; ++i) {
        h.re = h.re + sel[size_t(i)] * vRe[size_t(i)];
        h.im = h.im + sel[size_t(i)] * vIm[size_t(i)];
    }
    Complex32 want;
    for (int i = 1; i <= n; ++i) {
        float sumRe = 0, sumIm = 0;
        for (int j = 1; j <= n; ++j) {
            const float d0 = stamp.at0(j, i), d1 = stamp.at1(j, i);
            // The entry is d0 + s d1: with s = 2j, d0 = 1 and d1 = 3 it is 1 + 6j. Where d1 is 0
            // the product is left out, since adding +0 would turn a d0 of -0 into +0.
            const float dRe = d1 != 0 ? d0 + s.re * d1 : d0, dIm = d1 != 0 ? s.im * d1 : 0.0f;
            sumRe = sumRe + (wRe[size_t(j)] * dRe - wIm[size_t(j)] * dIm);
            sumIm = sumIm + (wRe[size_t(j)] * dIm + wIm[size_t(j)] * dRe);
        }
        // With the sum over j taken first, this adds up W^T D V, the derivative of H, from the two
        // vectors of one solve.
        want.re = want.re + (sumRe * vRe[size_t(i)] - sumIm * vIm[size_t(i)]);
        want.im = want.im + (sumRe * vIm[size_t(i)] + sumIm * vRe[size_t(i)]);
    }
    for (int i = 1; i <= n; ++i) {
        EXPECT_TRUE(sameBits(work.vRe[size_t(i)], vRe[size_t(i)]) && sameBits(work.vIm[size_t(i)], vIm[size_t(i)]))
            << "V(" << i << ")";
        EXPECT_TRUE(sameBits(work.wRe[size_t(i)], wRe[size_t(i)]) && sameBits(work.wIm[size_t(i)], wIm[size_t(i)]))
            << "W(" << i << ")";
    }
    EXPECT_TRUE(sameBits(work.response.re, h.re) && sameBits(work.response.im, h.im));
    EXPECT_TRUE(sameBits(t->re, want.re) && sameBits(t->im, want.im)) << t->re << " " << want.re;
}

TEST(AdjointSolution, LeftOutTermsChangeNoBit) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        Circuit c(randomCircuit(seed));
        for (int el = 1; el <= static_cast<int>(c.nf.elements.size()); el += 3) {
            DerivativeStamp stamp;
            ASSERT_EQ(buildDerivativeStamp(c.nf, c.table, el, c.matrix.matrixSize, stamp), StampStatus::ok);
            for (float w : {0.05f, 0.9f, 7.0f}) expectSumsOfTheWholeInverse(c.matrix, c.table, stamp, {0, w});
        }
    }
    // [[1E-10, -1E30], [0, 1]]: the inverse is [[1E10, +oo], [0, 1]], so 0
    // times its corner makes V(1) NaN although only the first unknown is
    // driven, W(2) NaN although only the second is the output, and T NaN
    // although the stamp's second row is 0.
    CircuitMatrix m;
    m.resize(2);
    m.g(1, 1) = 1e-10f;
    m.g(1, 2) = -1e30f;
    m.g(2, 2) = 1;
    m.excitation[1] = 1;
    NodeIndexTable table;
    table.outputIndexPlus = 2;
    DerivativeStamp stamp;
    stamp.matrixSize = 2;
    // Nine entries are (2 + 1) squared, as row and column 0 are stored but unused.
    stamp.d0.assign(9, 0.0f);
    stamp.d1.assign(9, 0.0f);
    stamp.at0(1, 1) = 1;
    expectSumsOfTheWholeInverse(m, table, stamp, {0, 1});
    SensitivityWorkspace work;
    ASSERT_TRUE(solveAt(m, table, {0, 1}, work));
    // The corner is 1E30 / 1E-10 = 1E40, beyond the largest float of about 3.4E38, so it overflows
    // to infinity.
    EXPECT_TRUE(std::isinf(work.y.re(1, 2)));
    EXPECT_TRUE(std::isnan(work.vRe[1]));
    EXPECT_TRUE(std::isnan(work.wRe[2]));

    // An infinite W(j) on a row where the stamp is 0 still counts: oo * 0.
    Circuit c(randomCircuit(3));
    // With seed 3 the second element is R1, as kinds[(3 + 1) % 4] is R; it joins nodes 1 and 2.
    DerivativeStamp r1;
    ASSERT_EQ(buildDerivativeStamp(c.nf, c.table, 2, c.matrix.matrixSize, r1), StampStatus::ok);
    ASSERT_TRUE(solveAt(c.matrix, c.table, {0, 1}, work));
    int zeroRow = 1;
    while (r1.at0(zeroRow, 1) != 0 || r1.at0(zeroRow, 2) != 0 || r1.at0(zeroRow, 3) != 0 || r1.at0(zeroRow, 4) != 0)
        ++zeroRow;
    // Planted after the solve, so that elementDerivative meets the infinity in W itself. Leaving
    // the row out because its stamp is 0 would lose the NaN expected below.
    work.wIm[size_t(zeroRow)] = std::numeric_limits<float>::infinity();
    const auto t = elementDerivative(r1, work);
    ASSERT_TRUE(t);
    EXPECT_TRUE(std::isnan(t->re));
}

TEST(AdjointDouble, DerivativesAgreeWithDifferencesAndWithSinglePrecision) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        Circuit c(randomCircuit(seed));
        const MnaSystem system = stampMnaSystem(c.nf, c.table);
        const int plus = c.table.outputIndexPlus;
        for (double w : {0.05, 0.9, 7.0}) {
            const cd s{0, w};
            const auto solution = solveAdjointDouble(system, plus, 0, s);
            ASSERT_TRUE(solution);
            // The response alone is wanted here, so the stamp is all zeros, sized like the matrix.
            const auto single = evaluateAt(c.matrix, c.table, DerivativeStamp{c.matrix.matrixSize,
                                               std::vector<float>(c.matrix.conductancePart.size()),
                                               std::vector<float>(c.matrix.conductancePart.size())},
                                           {0, static_cast<float>(w)}, false);
            ASSERT_TRUE(single);
            EXPECT_NEAR(std::abs(solution->response - cd(single->response.re, single->response.im)) /
                            std::abs(solution->response), 0, 1e-4);
            // The values are copied to double because floats near 1 lie about 1.2E-7 apart, and a
            // relative step of 1E-6 would be rounded by several percent.
            std::vector<double> values;
            for (const auto& e : c.nf.elements) values.push_back(e.value);
            const ResolvedCircuit resolved = resolveCircuit(c.nf, c.table);
            for (int el = 1; el <= static_cast<int>(values.size()); ++el) {
                const auto k = static_cast<size_t>(el - 1);
                const auto d = valueDerivative(resolved, *solution, el);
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
                // The second term of the bound, |H| / value, keeps it above rounding noise where
                // the derivative itself is close to 0.
                EXPECT_NEAR(std::abs(*d - difference), 0, 1e-6 * (std::abs(difference) + std::abs(solution->response) / values[k]))
                    << "seed " << seed << " " << c.nf.elements[k].name;
            }
            // dH/ds against a difference along the axis.
            const double step = 1e-6 * w;
            const auto up = solveAdjointDouble(system, plus, 0, {0, w + step});
            const auto down = solveAdjointDouble(system, plus, 0, {0, w - step});
            // The step runs along the imaginary axis, from j(w - step) to j(w + step), so the
            // divisor is 2j step and not the real 2 step.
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
    // At s = j the capacitor puts an admittance of j on node 3, so the same matrix can be
    // inverted.
    EXPECT_TRUE(solveAdjointDouble(system, 2, 0, {0, 1}));
}

}  // namespace
}  // namespace koru

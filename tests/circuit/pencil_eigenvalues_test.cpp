#include "circuit/pencil_eigenvalues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "circuit/mna_stamp.h"
#include "support/circuit_fixtures.h"

namespace koru {
namespace {

using cd = std::complex<double>;
using test::element;
using test::network;

// The pencil of an element table (unknowns 1 ... n as Eigen 0 ... n - 1).
void pencilOf(const NetworkFunction& nf, Eigen::MatrixXd& g, Eigen::MatrixXd& c) {
    NodeIndexTable table;
    buildNodeIndex(nf, table);
    const MnaSystem m = stampMnaSystem(nf, table);
    g.resize(m.size, m.size);
    c.resize(m.size, m.size);
    for (int i = 1; i <= m.size; ++i)
        for (int j = 1; j <= m.size; ++j) {
            g(i - 1, j - 1) = m.gAt(i, j);
            c(i - 1, j - 1) = m.cAt(i, j);
        }
}

// Each expected value found once, to `tolerance` of its magnitude.
void expectSame(std::vector<cd> found, std::vector<cd> expected, double tolerance) {
    ASSERT_EQ(found.size(), expected.size());
    for (const cd& e : expected) {
        auto best = std::min_element(found.begin(), found.end(),
                                     [&](cd a, cd b) { return std::abs(a - e) < std::abs(b - e); });
        EXPECT_LE(std::abs(*best - e), tolerance * std::abs(e)) << "expected " << e << ", nearest " << *best;
        found.erase(best);
    }
}

// n sections of series R and shunt C from an ideal source, open at the end:
// the node matrix is tridiagonal (2, ..., 2, 1 on the diagonal, -1 beside),
// s_k = -(2 - 2 cos((2k - 1) pi / (2n + 1))) / (RC).
TEST(PencilEigenvalues, RcLadderPolesAreTheClosedForm) {
    for (const int n : {1, 5, 40}) {
        for (const double r : {1.0, 1e4}) {
            const double cap = 1e-7;
            std::vector<ElementRecord> elements{element("V1", 1, 1, 0)};
            for (int k = 1; k <= n; ++k) {
                elements.push_back(element("R" + std::to_string(k), static_cast<float>(r), k, k + 1));
                elements.push_back(element("C" + std::to_string(k), static_cast<float>(cap), k + 1, 0));
            }
            Eigen::MatrixXd g, c;
            pencilOf(network(elements, static_cast<float>(n + 1), 0), g, c);
            const double rc = double(static_cast<float>(r)) * double(static_cast<float>(cap));
            std::vector<cd> expected;
            for (int k = 1; k <= n; ++k)
                expected.emplace_back(-(2 - 2 * std::cos((2 * k - 1) * std::numbers::pi / (2 * n + 1))) / rc, 0);
            const PencilEigenvalues found = finitePencilEigenvalues(g, c, 1 / rc);
            EXPECT_TRUE(found.regular);
            EXPECT_EQ(found.infinite, 2);  // the source's node and its branch row
            expectSame(found.values, expected, 1e-11);
        }
    }
}

// The same ladder with series L: s_k = +-j sqrt(lambda_k / (LC)), exactly
// on the axis, and the pencil's frequency scale makes no difference.
TEST(PencilEigenvalues, LcLadderPolesAreTheClosedForm) {
    const int n = 30;
    std::vector<ElementRecord> elements{element("V1", 1, 1, 0)};
    for (int k = 1; k <= n; ++k) {
        elements.push_back(element("L" + std::to_string(k), 1e-3f, k, k + 1));
        elements.push_back(element("C" + std::to_string(k), 1e-9f, k + 1, 0));
    }
    Eigen::MatrixXd g, c;
    pencilOf(network(elements, static_cast<float>(n + 1), 0), g, c);
    const double lc = double(1e-3f) * double(1e-9f);
    std::vector<cd> expected;
    for (int k = 1; k <= n; ++k) {
        const double w = std::sqrt((2 - 2 * std::cos((2 * k - 1) * std::numbers::pi / (2 * n + 1))) / lc);
        expected.emplace_back(0, w);
        expected.emplace_back(0, -w);
    }
    for (const double rho : {1.0, 1e6, 1e12}) {
        const PencilEigenvalues found = finitePencilEigenvalues(g, c, rho);
        expectSame(found.values, expected, 1e-10);
    }
}

// Behind ideal amplifiers (nullors) the infinite eigenvalues form blocks
// and the capacitors span many decades: the Tow-Thomas biquad has exactly
// its two poles wherever its impedances and frequencies are scaled, the
// amplifier's unit capacitor of a one-pole model beside 10 nF included.
TEST(PencilEigenvalues, InfiniteEigenvaluesAreToldApartAtAnyScale) {
    for (const double z : {1e-3, 1.0, 1e3, 1e6}) {
        const float r = static_cast<float>(15.915e3 * z), q = static_cast<float>(79.577e3 * z);
        const float cap = static_cast<float>(10e-9 / z);
        const NetworkFunction nf = network(
            {element("V1", 1, 1, 0), element("R1", r, 1, 2), element("R2", q, 3, 2), element("C1", cap, 3, 2),
             element("R3", r, 4, 2), element("O1", 0, 0, 2, 3, 0, "IDEAL"), element("R4", r, 3, 5),
             element("C2", cap, 6, 5), element("O2", 0, 0, 5, 6, 0, "IDEAL"), element("R5", static_cast<float>(1e4 * z), 6, 7),
             element("R6", static_cast<float>(1e4 * z), 4, 7), element("O3", 0, 0, 7, 4, 0, "IDEAL"),
             element("C9", 1, 8, 0), element("R9", 1, 8, 0), element("R8", 1, 6, 8)},
            6, 0);
        Eigen::MatrixXd g, c;
        pencilOf(nf, g, c);
        const double rq = double(q), rr = double(r), cc = double(cap);
        // D = s^2 + s / (R2 C1) + 1 / (R R C C) (R3 = R1 = R4, R5 = R6), and
        // the RC behind the output of O2 on its own at -(1 + 1) / 1.
        const double a = 1 / (rq * cc), b = 1 / (rr * rr * cc * cc);
        const cd root = std::sqrt(cd(a * a - 4 * b, 0));
        for (const double rho : {1e-6, 1.0, 1e6}) {
            const PencilEigenvalues found = finitePencilEigenvalues(g, c, rho);
            EXPECT_TRUE(found.regular);
            SCOPED_TRACE("impedances x " + std::to_string(z) + ", rho " + std::to_string(rho));
            expectSame(found.values, {(-a + root) / 2.0, (-a - root) / 2.0, cd(-2, 0)}, 1e-10);
        }
    }
}

// A loop of capacitors (no exactly zero row of C, but C singular) is
// deflated by rank; a matrix singular at every s is no regular pencil.
TEST(PencilEigenvalues, CapacitorLoopAndSingularPencil) {
    const NetworkFunction loop = network({element("V1", 1, 1, 0), element("R1", 1, 1, 2), element("C1", 1, 2, 3),
                                          element("C2", 1, 3, 4), element("C3", 1, 4, 2), element("R2", 1, 3, 0),
                                          element("R3", 2, 4, 0), element("R4", 3, 2, 0)},
                                         3, 0);
    Eigen::MatrixXd g, c;
    pencilOf(loop, g, c);
    const PencilEigenvalues found = finitePencilEigenvalues(g, c);
    EXPECT_TRUE(found.regular);
    EXPECT_EQ(found.values.size(), 2u);  // three capacitors in a loop hold two states
    for (const cd& s : found.values) {
        const Eigen::MatrixXcd y = g.cast<cd>() + s * c.cast<cd>();
        const Eigen::JacobiSVD<Eigen::MatrixXcd> svd(y);
        EXPECT_LT(svd.singularValues().tail(1)(0), 1e-12 * svd.singularValues()(0)) << s;
    }
    const NetworkFunction floating = network({element("V1", 1, 1, 0), element("R1", 1, 1, 0), element("C1", 1, 2, 0),
                                              element("O1", 0, 0, 2, 3, 0, "IDEAL"), element("O2", 0, 0, 2, 3, 0, "IDEAL")},
                                             3, 0);
    pencilOf(floating, g, c);
    EXPECT_FALSE(finitePencilEigenvalues(g, c).regular);
}

}  // namespace
}  // namespace koru

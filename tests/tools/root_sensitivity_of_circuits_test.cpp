// The sensitivities of the zeros and poles of imported circuits against
// central differences of the circuit's own roots: the eigenvalues of its
// pencil (poles) and of the pencil bordered with input and output (zeros),
// of the circuit imported again with one value moved by 1E-5 either way.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <string>

#include "analysis/root_sensitivity.h"
#include "circuit/pencil_eigenvalues.h"
#include "import_support.h"

namespace koru {
namespace {

using Complex = std::complex<double>;

struct Part {
    std::string name, nodes;
    double value;
};

std::string netlistOf(const std::vector<Part>& parts, const std::string& moved = "", double factor = 1) {
    std::string text = "circuit\nV1 in 0 AC 1\n";
    for (const Part& p : parts) {
        char value[40];
        std::snprintf(value, sizeof value, "%.17g", p.value * (p.name == moved ? factor : 1.0));
        text += p.name + " " + p.nodes + " " + value + "\n";
    }
    return text;
}

// The eigenvalue of the circuit's pencil nearest to r: of (G, C) for a
// pole, of the pencil bordered with the input and the output for a zero.
Complex nearestEigenvalue(const ImportedCircuit& c, bool zero, Complex r) {
    const MnaSystem& m = c.system;
    const int n = m.size, size = zero ? n + 1 : n;
    Eigen::MatrixXd g = Eigen::MatrixXd::Zero(size, size), cm = Eigen::MatrixXd::Zero(size, size);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            g(i - 1, j - 1) = m.gAt(i, j);
            cm(i - 1, j - 1) = m.cAt(i, j);
        }
    if (zero) {
        for (int i = 1; i <= n; ++i) g(i - 1, n) = m.excitation[static_cast<size_t>(i)];
        if (c.table.outputIndexPlus > 0) g(n, c.table.outputIndexPlus - 1) += 1;
        if (c.table.outputIndexMinus > 0) g(n, c.table.outputIndexMinus - 1) -= 1;
    }
    Complex best(HUGE_VAL, 0);
    for (const Complex& x : finitePencilEigenvalues(g, cm, std::abs(r)).values)
        if (std::abs(x - r) < std::abs(best - r)) best = x;
    return best;
}

// S(wo) of every root to every R and C, from the circuit against central
// differences; returns the analytic values by (root index, part name).
std::map<std::pair<size_t, std::string>, double> compareWithDifferences(const std::vector<Part>& parts,
                                                                       double tolerance) {
    const ImportedCircuit c = test::importText(netlistOf(parts), "out");
    const CircuitModel model = makeCircuitModel(c.function, c.system, c.values);
    const RootSensitivities rs = computeRootSensitivities(&model, c.function.zeros, c.function.poles);
    std::map<std::pair<size_t, std::string>, double> found;
    constexpr double h = 1e-5;
    for (const Part& p : parts) {
        if (p.name[0] != 'R' && p.name[0] != 'C') continue;
        const ImportedCircuit up = test::importText(netlistOf(parts, p.name, 1 + h), "out");
        const ImportedCircuit down = test::importText(netlistOf(parts, p.name, 1 - h), "out");
        int element = 0;
        for (size_t e = 0; e < c.function.elements.size(); ++e)
            if (c.function.elements[e].name == p.name) element = static_cast<int>(e) + 1;
        EXPECT_GT(element, 0) << p.name;
        for (size_t k = 0; k < rs.rows.size(); ++k) {
            const RootSensitivityRow& row = rs.rows[k];
            const Complex r(row.root.re, row.root.im);
            const bool zero = row.kind == RootKind::zero;
            const double difference =
                (std::abs(nearestEigenvalue(up, zero, r)) - std::abs(nearestEigenvalue(down, zero, r))) /
                (2 * h * std::abs(r));
            const RootElementSensitivity* s = nullptr;
            for (const RootElementSensitivity& x : row.sensitivities)
                if (x.element == element) s = &x;
            EXPECT_TRUE(s && s->wo) << p.name;
            if (!s || !s->wo) continue;
            EXPECT_NEAR(*s->wo, difference, tolerance)
                << (row.kind == RootKind::zero ? "zero " : "pole ") << r << ", " << p.name;
            found[{k, p.name}] = *s->wo;
        }
    }
    return found;
}

// Two RC stages behind a buffer: the pole -1/(R1 C1) does not depend on
// R2 and C2, nor -1/(R2 C2) on R1 and C1: S = 0 within 1E-12, and S = -1
// for their own R and C.
TEST(RootSensitivityOfCircuits, APoleThatDoesNotDependOnAnElementHasNoSensitivityToIt) {
    const std::vector<Part> parts{{"R1", "in a", 1e3},    {"C1", "a 0", 1e-6}, {"E1", "b 0 a 0", 1},
                                  {"R2", "b out", 1e4}, {"C2", "out 0", 1e-8}};
    const auto s = compareWithDifferences(parts, 1e-8);
    const ImportedCircuit c = test::importText(netlistOf(parts), "out");
    ASSERT_EQ(c.function.poles.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        const bool first = std::fabs(c.function.poles[k].re + 1e3) < 1e-6;
        const std::string own = first ? "1" : "2", other = first ? "2" : "1";
        EXPECT_NEAR(s.at({k, "R" + own}), -1, 1e-12);
        EXPECT_NEAR(s.at({k, "C" + own}), -1, 1e-12);
        EXPECT_LE(std::fabs(s.at({k, "R" + other})), 1e-12);
        EXPECT_LE(std::fabs(s.at({k, "C" + other})), 1e-12);
    }
}

// A twin-T (R, R, 2C; C, C, R/2, here off balance by 1E-3): a real zero
// lies on a real pole, a mode its open output does not see whatever the
// values, left apart by 1E-10 where rounding meets it; each keeps its own
// S(wo), as the differences of the circuit's eigenvalues give them (to
// 1E-6), as do the notch zeros near +-j/(RC).
TEST(RootSensitivityOfCircuits, AZeroNearlyCancellingAPoleHasItsOwnSensitivities) {
    const double r = 1e4, cap = 1e-8;
    const std::vector<Part> parts{{"R1", "in a", r},   {"R2", "a out", r},  {"C3", "a 0", 2 * cap},
                                  {"C1", "in b", cap}, {"C2", "b out", cap}, {"R3", "b 0", r / 2 * (1 + 1e-3)}};
    const ImportedCircuit c = test::importText(netlistOf(parts), "out");
    ASSERT_EQ(c.function.zeros.size(), 3u);
    ASSERT_EQ(c.function.poles.size(), 3u);
    double closest = HUGE_VAL;
    for (const Root& z : c.function.zeros)
        for (const Root& p : c.function.poles)
            if (z.im == 0 && p.im == 0) closest = std::min(closest, std::fabs(z.re - p.re) / std::fabs(p.re));
    EXPECT_LT(closest, 1e-8);
    compareWithDifferences(parts, 1e-6);
}

}  // namespace
}  // namespace koru

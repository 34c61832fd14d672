// The imported example circuits of examples/: the files agree with the
// netlist, with each other, with ngspice and with tolscan's sensitivities.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "common/network_function.h"
#include "import_support.h"
#include "platform/dos_files.h"
#include "sensitivity/adjoint_sensitivity.h"
#include "circuit/derivative_stamp.h"
#include "circuit/node_index.h"
#include "circuit/mna_stamp.h"
#include "tools/import/transfer_polynomials.h"

namespace koru {
namespace {

using Complex = std::complex<double>;

struct ExampleCircuit {
    const char* folder;
    const char* netlist;
    const char* output;
    double normalizeHz;
};

const ExampleCircuit kExamples[] = {
    {"rc_ladder", "rc_ladder.cir", "out", 1000},
    {"sallen_key_import", "sallen_key.cir", "out", 1000},
    {"rlc_bandpass", "rlc_bandpass.cir", "out", 1000},
    {"tow_thomas", "tow_thomas.cir", "lp", 1000},
    {"mfb_bandpass", "mfb_bandpass.cir", "out", 1000},
};

void PrintTo(const ExampleCircuit& ex, std::ostream* os) { *os << ex.folder; }

std::string folderOf(const ExampleCircuit& ex) {
    return std::string(KORU_EXAMPLES) + "/" + ex.folder + "/";
}

// The written files as tolscan reads them.
struct WrittenFiles {
    NetworkFunction nf;
    NodeIndexTable table;
    CircuitMatrix matrix;

    explicit WrittenFiles(const std::string& folder) {
        DosFiles files;
        nf = readNetworkFunction(files, folder + "DATAFILE.DAT");
        buildNodeIndex(nf, table);
        readCircuitMatrix(files, folder + "MATRIX.DAT", matrix, table.nodeCount());
    }
};

class ImportedExample : public ::testing::TestWithParam<ExampleCircuit> {
protected:
    std::string netlistText() const { return test::readFile(folderOf(GetParam()) + GetParam().netlist); }
    ImportedCircuit reimport() const {
        return test::importText(netlistText(), GetParam().output, GetParam().normalizeHz, GetParam().netlist,
                                folderOf(GetParam()));
    }
};

// The files in the folder are what the importer makes of the netlist today:
// the element table and the matrix exactly, the coefficients to rounding.
TEST_P(ImportedExample, FilesAreTheImportOfTheNetlist) {
    const WrittenFiles written(folderOf(GetParam()));
    const ImportedCircuit now = reimport();
    EXPECT_EQ(test::readFile(folderOf(GetParam()) + "MATRIX.DAT"), formatCircuitMatrix(now.matrix));
    ASSERT_EQ(written.nf.elements.size(), now.function.elements.size());
    for (size_t e = 0; e < now.function.elements.size(); ++e) {
        const ElementRecord& a = written.nf.elements[e];
        const ElementRecord& b = now.function.elements[e];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.value, b.value) << a.name;
        EXPECT_EQ(a.nodes, b.nodes) << a.name;
        EXPECT_EQ(a.code, b.code) << a.name;
    }
    EXPECT_EQ(written.nf.params.entry, now.function.params.entry);
    ASSERT_EQ(written.nf.denominator.size(), now.function.denominator.size());
    ASSERT_EQ(written.nf.numerator.size(), now.function.numerator.size());
    for (size_t k = 0; k < now.function.denominator.size(); ++k)
        EXPECT_NEAR(written.nf.denominator[k], now.function.denominator[k], 1e-12 * std::fabs(now.function.denominator[k]));
    for (size_t k = 0; k < now.function.numerator.size(); ++k)
        EXPECT_NEAR(written.nf.numerator[k], now.function.numerator[k], 1e-12 * std::fabs(now.function.numerator[k]));
    // The method's own check: imaginary parts and coefficients above the
    // degree bound are rounding residue.
    EXPECT_LT(now.residue, 1e-12);
}

// tolscan's renumbering changes nothing, the matrix holds every node and
// extra unknown, and the block says what the importer promises.
TEST_P(ImportedExample, NumberingAndBlockAsTolscanReadsThem) {
    const WrittenFiles w(folderOf(GetParam()));
    EXPECT_EQ(w.nf.nodeCount, w.table.nodeCount());
    for (int k = 0; k <= w.table.nodeCount(); ++k) EXPECT_EQ(w.table.nodeList[static_cast<size_t>(k)], k);
    EXPECT_EQ(w.matrix.matrixSize, mnaSize(w.nf, w.table));
    EXPECT_EQ(w.nf.params[BlockEntry::FrequencyMode], 1.0f);
    EXPECT_EQ(w.nf.params[BlockEntry::NormalizingFrequency], static_cast<float>(GetParam().normalizeHz));
    EXPECT_EQ(w.nf.params[BlockEntry::SensitivityFactor], 1.0f);
    EXPECT_EQ(w.nf.params[BlockEntry::FunctionDegree], static_cast<float>(std::max(w.nf.numeratorDegree(), w.nf.denominatorDegree())));
    EXPECT_GT(w.table.outputIndexPlus, 0);
    for (int i : {24, 25, 26, 27, 28, 29, 30, 31, 32, 33}) EXPECT_EQ(w.nf.params[i], 0.0f) << i;
    // Each pole is a zero of D, each zero one of N, to rounding.
    auto scaleOf = [](const std::vector<double>& c, double r) {
        double sum = 0;
        for (size_t k = 0; k < c.size(); ++k) sum += std::fabs(c[k]) * std::pow(r, double(k));
        return sum;
    };
    for (const Root& p : w.nf.poles) {
        const double r = std::hypot(p.re, p.im);
        EXPECT_LT(std::abs(evaluatePolynomial(w.nf.denominator, {p.re, p.im})), 1e-12 * scaleOf(w.nf.denominator, r));
    }
    for (const Root& z : w.nf.zeros) {
        const double r = std::hypot(z.re, z.im);
        EXPECT_LE(std::abs(evaluatePolynomial(w.nf.numerator, {z.re, z.im})), 1e-12 * scaleOf(w.nf.numerator, r));
    }
}

// H(jw) from the written N and D equals the direct double-precision solve
// of the netlist's circuit (its values in double) to double rounding (1e-11
// relative), and the solve of the written matrix, whose entries are singles,
// to their 7 digits (1e-5, which a Q of 5 leaves room for).
TEST_P(ImportedExample, NumeratorOverDenominatorEqualsTheSolvedMatrix) {
    const WrittenFiles w(folderOf(GetParam()));
    const ImportedCircuit now = reimport();
    const MnaSystem single = doublePrecision(w.matrix);
    auto check = [&](Complex s) {
        const int plus = w.table.outputIndexPlus, minus = w.table.outputIndexMinus;
        const Complex fromCircuit = test::solveResponse(now.system, plus, minus, s);
        const Complex fromFunction = test::functionResponse(w.nf, s);
        EXPECT_LE(std::abs(fromFunction - fromCircuit), 1e-11 * std::abs(fromCircuit)) << s;
        const Complex fromMatrix = test::solveResponse(single, plus, minus, s);
        EXPECT_LE(std::abs(fromFunction - fromMatrix), 1e-5 * std::abs(fromMatrix)) << s;
    };
    for (double x : {0.0, 0.01, 0.1, 0.5, 0.9, 0.99, 1.0, 1.01, 1.1, 2.0, 10.0, 100.0}) check({0, x});
    // And off the axis, where a wrong coefficient cannot hide in a phase.
    for (Complex s : {Complex(-0.3, 0.7), Complex(0.5, -2.0), Complex(-4.0, 0.1)}) check(s);
}

// ngspice's .ac of the same netlist, ideal amplifiers as VCVS of gain 1e9.
// Tolerance: 1e-6 of |H| plus 1e-8 of the largest |H| of the sweep (seen:
// 2e-8 of |H|); the values of the files are singles (relative 6e-8 each),
// which a Q of 5 magnifies near the peak, and the amplifier gain of 1e9
// leaves an error of about the noise gain over 1e9.
TEST_P(ImportedExample, ResponseAgreesWithNgspice) {
    if (!test::haveNgspice()) GTEST_SKIP() << "ngspice is not installed (apt-get install -y ngspice)";
    const std::string text = netlistText();
    const Netlist net = parseNetlist(text, GetParam().netlist, folderOf(GetParam()));
    const WrittenFiles w(folderOf(GetParam()));
    ImportOptions options;
    ASSERT_TRUE(parseOutputNodes(GetParam().output, options));
    std::string log;
    const auto points = test::runNgspice(
        test::ngspiceNetlist(net, options.outputPlus, options.outputMinus, 10, 100e3, 10), &log);
    ASSERT_GE(points.size(), 40u) << log;
    double peak = 0;
    for (const auto& p : points) peak = std::max(peak, std::abs(p.value));
    const double f0 = double(w.nf.params[BlockEntry::NormalizingFrequency]);
    for (const auto& p : points) {
        const Complex h = test::functionResponse(w.nf, Complex(0, p.hz / f0));
        EXPECT_LE(std::abs(h - p.value), 1e-6 * std::abs(p.value) + 1e-8 * peak)
            << p.hz << " Hz: ours " << h << ", ngspice " << p.value;
    }
}

// The imported circuit with one element value scaled by (1 + h).
ImportedCircuit importWithValue(const std::string& text, const ExampleCircuit& ex, size_t element, double factor) {
    Netlist net = parseNetlist(text, ex.netlist, folderOf(ex));
    net.elements[element].value *= factor;
    ImportOptions options;
    parseOutputNodes(ex.output, options);
    options.normalizeHz = ex.normalizeHz;
    return importNetlist(net, options);
}

// tolscan's sensitivity of |H(jw)| (single precision, adjoint method) on the
// written files against a central difference of the import itself with the
// element value changed: d ln|H| / d ln x from two imports at x (1 +- 1e-3),
// with the logarithms of the single values the two imports wrote.
// Tolerance 2e-4 plus 1e-4 relative (seen: 4e-5, the single-precision
// inversion and the difference's own error of order 1e-6).
TEST_P(ImportedExample, TolscanSensitivityMatchesDifferenceOfImports) {
    WrittenFiles w(folderOf(GetParam()));
    const std::string text = netlistText();
    for (size_t e = 0; e < w.nf.elements.size(); ++e) {
        const char kind = w.nf.elements[e].kind();
        if (kind != 'R' && kind != 'C' && kind != 'L') continue;
        const int element = static_cast<int>(e) + 1;
        DerivativeStamp stamp;
        ASSERT_EQ(buildDerivativeStamp(w.nf, w.table, element, w.matrix.matrixSize, stamp), StampStatus::ok);
        const ImportedCircuit up = importWithValue(text, GetParam(), e, 1 + 1e-3);
        const ImportedCircuit down = importWithValue(text, GetParam(), e, 1 - 1e-3);
        const double dlnx = std::log(double(up.function.elements[e].value) / double(down.function.elements[e].value));
        for (float x : {0.2f, 0.7f, 0.95f, 1.0f, 1.05f, 1.5f, 4.0f}) {
            const auto got = sensitivityAt(w.matrix, w.table, stamp, w.nf.params[BlockEntry::SensitivityFactor], x);
            ASSERT_TRUE(got) << w.nf.elements[e].name << " at " << x;
            const Complex s(0, x);
            const double expected = (std::log(std::abs(test::functionResponse(up.function, s))) -
                                     std::log(std::abs(test::functionResponse(down.function, s)))) / dlnx;
            EXPECT_NEAR(*got, expected, 2e-4 + 1e-4 * std::fabs(expected))
                << w.nf.elements[e].name << " at w/wo = " << x;
        }
    }
}

// tolscan's derivative of each pole (Q and wo sensitivities) against the
// poles of the two imports, as x dp/dx within 2e-4 |p| plus 1e-4 of itself
// (seen: 2e-5 |p|).
TEST_P(ImportedExample, TolscanPoleDerivativeMatchesDifferenceOfImports) {
    WrittenFiles w(folderOf(GetParam()));
    const std::string text = netlistText();
    for (size_t e = 0; e < w.nf.elements.size(); ++e) {
        const char kind = w.nf.elements[e].kind();
        if (kind != 'R' && kind != 'C' && kind != 'L') continue;
        DerivativeStamp stamp;
        ASSERT_EQ(buildDerivativeStamp(w.nf, w.table, static_cast<int>(e) + 1, w.matrix.matrixSize, stamp),
                  StampStatus::ok);
        const ImportedCircuit up = importWithValue(text, GetParam(), e, 1 + 1e-3);
        const ImportedCircuit down = importWithValue(text, GetParam(), e, 1 - 1e-3);
        const double dx = double(up.function.elements[e].value) - double(down.function.elements[e].value);
        ASSERT_EQ(up.function.poles.size(), w.nf.poles.size());
        for (size_t k = 0; k < w.nf.poles.size(); ++k) {
            const Root p = w.nf.poles[k];
            const auto got = rootDerivative(w.matrix, w.table, stamp, p);
            ASSERT_TRUE(got) << w.nf.elements[e].name;
            // The same pole in both imports (the nearest one).
            auto nearest = [&](const std::vector<Root>& list) {
                Complex best = {list[0].re, list[0].im};
                for (const Root& q : list)
                    if (std::abs(Complex(q.re, q.im) - Complex(p.re, p.im)) < std::abs(best - Complex(p.re, p.im)))
                        best = {q.re, q.im};
                return best;
            };
            const Complex expected = (nearest(up.function.poles) - nearest(down.function.poles)) / dx;
            const Complex derivative(got->re, got->im);
            const double x = w.nf.elements[e].value;
            // Compared as x dp/dx, relative to |p|.
            EXPECT_LE(std::abs(derivative - expected) * std::fabs(x), 2e-4 * std::hypot(p.re, p.im) + 1e-4 * std::abs(expected * x))
                << w.nf.elements[e].name << " pole " << p.re << "," << p.im << ": tolscan " << derivative
                << ", difference " << expected;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ImportedExample, ::testing::ValuesIn(kExamples),
                         [](const auto& param) { return std::string(param.param.folder); });

}  // namespace
}  // namespace koru

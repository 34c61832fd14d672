// The example circuits in examples/sallen_key: the matrix file and the
// network function file describe the same circuit.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "support/circuit_fixtures.h"
#include "common/network_function.h"
#include "common/settings.h"
#include "platform/dos_files.h"
#include "sensitivity/adjoint_sensitivity.h"
#include "sensitivity/qwo.h"

namespace koru {
namespace {

// KORU_EXAMPLES is joined to the text by std::string, so it has to expand to a string literal or
// something else std::string can be built from. The trailing slash matters because file names are
// appended directly.
const std::string kFolder = std::string(KORU_EXAMPLES) + "/sallen_key/";

// One network function file and one matrix file, loaded together. The order is fixed: the node
// index is built from the function, and its node count then goes to the matrix reader. The stamp
// stays unset until select() fills it, so call select() before any evaluation.
struct Example {
    NetworkFunction nf;
    NodeIndexTable table;
    CircuitMatrix matrix;
    DerivativeStamp stamp;

    Example(const std::string& functionFile, const std::string& matrixFile) {
        DosFiles files;
        nf = readNetworkFunction(files, kFolder + functionFile);
        buildNodeIndex(nf, table);
        readCircuitMatrix(files, kFolder + matrixFile, matrix, table.nodeCount());
    }
    // Returns the element's number counted from 1, the form buildDerivativeStamp takes, so index 0
    // gives 1. An unknown name records a failure and returns 1, which lets the caller carry on
    // with a number in range.
    int find(const std::string& name) const {
        for (size_t e = 0; e < nf.elements.size(); ++e)
            if (nf.elements[e].name == name) return static_cast<int>(e) + 1;
        ADD_FAILURE() << "no element " << name;
        return 1;
    }
    // Each call overwrites the stamp of the element selected before. The assertion leaves only
    // this function, so a failed selection marks the test as failed but the caller's loop goes on.
    void select(const std::string& name) {
        ASSERT_EQ(buildDerivativeStamp(nf, table, find(name), matrix.matrixSize, stamp),
                  StampStatus::ok);
    }
};

// Horner's scheme over coefficients in ascending powers, constant first. For {1, 2, 3} at s = 2, v
// runs 3, 8, 17. The test k-- > 0 lets the unsigned index reach 0 without wrapping inside the
// body, and an empty list gives 0.
std::complex<double> polynomial(const std::vector<double>& c, std::complex<double> s) {
    std::complex<double> v = 0;
    for (size_t k = c.size(); k-- > 0;) v = v * s + c[k];
    return v;
}

class ExampleFiles : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(ExampleFiles, ResponseFromTheMatrixEqualsNumeratorOverDenominator) {
    Example ex(GetParam().first, GetParam().second);
    EXPECT_EQ(ex.nf.nodeCount, ex.table.nodeCount());
    ASSERT_EQ(ex.nf.denominatorDegree(), 2);
    // evaluateAt takes a stamp, so some element must be selected, although only the response is
    // compared here.
    ex.select("R1");
    for (float w : {0.01f, 0.1f, 0.5f, 1.0f, 1.7f, 10.0f, 100.0f}) {
        const auto e = evaluateAt(ex.matrix, ex.table, ex.stamp, {0, w}, false);
        ASSERT_TRUE(e);
        const auto s = std::complex<double>(0, w);
        const auto h = polynomial(ex.nf.numerator, s) / polynomial(ex.nf.denominator, s);
        const std::complex<double> got(e->response.re, e->response.im);
        // single precision: relative to |H| and to the node voltages of order 1
        EXPECT_LT(std::abs(got - h), 2e-6 * std::abs(h) + 2e-7) << "w = " << w;
    }
    // The poles are the zeros of the denominator.
    for (const Root& p : ex.nf.poles)
        EXPECT_LT(std::abs(polynomial(ex.nf.denominator, {p.re, p.im})), 1e-12);
}

TEST_P(ExampleFiles, MagnitudeSensitivitiesMatchFiniteDifferences) {
    Example ex(GetParam().first, GetParam().second);
    for (const char* name : {"R1", "R2", "C1", "C2"}) {
        ex.select(name);
        for (float w : {0.2f, 0.9f, 1.0f, 3.0f}) {
            const auto got = sensitivityAt(ex.matrix, ex.table, ex.stamp, 1, w);
            ASSERT_TRUE(got);
            // The reference comes from test::sensitivityByDifference, apart from the adjoint
            // calculation under test. The absolute part of the tolerance keeps the bound usable
            // near zero; an expected -0.5 allows 1.5e-4.
            const double expected =
                test::sensitivityByDifference(ex.matrix, ex.nf, ex.table, ex.find(name), w);
            EXPECT_NEAR(*got, expected, 1e-4 + 1e-4 * std::fabs(expected)) << name << " " << w;
        }
    }
}

// The function file comes first and the matrix file second, as the Example constructor expects.
INSTANTIATE_TEST_SUITE_P(SallenKey, ExampleFiles,
                         ::testing::Values(std::pair{"DATAFILE.DAT", "MATRIX.DAT"},
                                           std::pair{"SK2_AC", "SK2.SNS"}));

// Sensitivities of the pole pair: wo = 1/sqrt(R1 R2 C1 C2) gives S(wo) = -1/2
// for each of the four; Q = sqrt(R1 R2 C1 C2) / (C2 (R1 + R2)) in the unity-
// gain circuit and Q = 1 / (3 - K), K = 1 + RB/RA, in the equal-component one.
TEST(ExampleQwo, PoleSensitivitiesHaveTheTextbookValues) {
    struct Expect {
        const char* element;
        double sQ, sWo;
    };
    // The ratio is rounded to single precision before it is widened. With k = 1.5857864, q2 is
    // 0.70711, so the second circuit expects S(Q) of about 0.2071 for R1, -0.9142 for C2 and
    // +0.4142 and -0.4142 for RB and RA.
    const double k = 1 + double(0.5857864f);
    const double q2 = 1 / (3 - k);
    const struct {
        const char* function;
        const char* matrix;
        std::vector<Expect> expect;
    } circuits[] = {
        {"DATAFILE.DAT", "MATRIX.DAT",
         {{"R1", 0, -.5}, {"R2", 0, -.5}, {"C1", .5, -.5}, {"C2", -.5, -.5}}},
        {"SK2_AC", "SK2.SNS",
         {{"R1", .5 - (2 - k) * q2, -.5},
          {"C2", .5 - 2 * q2, -.5},
          {"RB", q2 * (k - 1), 0},
          {"RA", -q2 * (k - 1), 0}}},
    };
    for (const auto& c : circuits) {
        Example ex(c.function, c.matrix);
        std::vector<Root> poles = ex.nf.poles;
        // computeQwoRows recognises a conjugate partner only directly after its mate, so the pair
        // has to be adjacent first.
        sortRoots(poles);
        for (const Expect& e : c.expect) {
            ex.select(e.element);
            const auto rows = computeQwoRows(poles, ex.matrix, ex.table, ex.stamp, 1);
            ASSERT_EQ(rows.size(), 2u);
            // The partner row repeats the pair, which is why the values are checked on row 0
            // alone.
            EXPECT_EQ(rows[1].kind, QwoRowKind::conjugatePartner);
            ASSERT_TRUE(rows[0].sensitivityAvailable) << e.element;
            EXPECT_NEAR(rows[0].wo, 1, 1e-6);
            EXPECT_NEAR(rows[0].q, std::sqrt(.5), 1e-6);
            EXPECT_NEAR(rows[0].sensitivityQ, e.sQ, 1e-4) << c.function << " " << e.element;
            EXPECT_NEAR(rows[0].sensitivityWo, e.sWo, 1e-4) << c.function << " " << e.element;
        }
    }
}

TEST(ExampleSettings, CardFileUsesTheCurrentDirectory) {
    DosFiles files;
    const auto bytes = files.read(kFolder + "CARD____.DAT");
    // Stops the test before the dereference below if the file could not be read.
    ASSERT_TRUE(bytes);
    const DisplaySettings s = parseDisplaySettings(*bytes, "CARD____.DAT");
    EXPECT_EQ(s.dataPath, "");
    EXPECT_EQ(s.graphicsMode, 2);
}

}  // namespace
}  // namespace koru

// Large circuits: the network function of ladders up to 200 sections
// against its closed form and against the matrix solved directly; real
// attenuation is never taken for an output without a path; a function that
// disagrees with its matrix is never written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <string>

#include "import_support.h"
#include "support/program_run.h"
#include "polynomial/from_roots.h"
#include "tools/import/matrix_agreement.h"

namespace koru {
namespace {

using Complex = std::complex<double>;

// N equal RC sections from the source node n0 to n<N>, open at the end.
std::string ladder(int sections, const std::string& r = "1", const std::string& c = "1") {
    std::string text = "ladder\nV1 n0 0 AC 1\n";
    for (int k = 1; k <= sections; ++k) {
        text += "R" + std::to_string(k) + " n" + std::to_string(k - 1) + " n" + std::to_string(k) + " " + r + "\n";
        text += "C" + std::to_string(k) + " n" + std::to_string(k) + " 0 " + c + "\n";
    }
    return text;
}

// The unit ladder's H = 1/D(s) with the poles -2 (1 - cos((2k - 1) pi /
// (2N + 1))), k = 1 ... N, and D(0) = 1: spread over up to five decades
// at 100 sections, where the coefficients span thirty.
TEST(LargeCircuits, UnitLadderPolesAreExact) {
    for (const int sections : {1, 5, 16, 18, 20, 40, 80, 100}) {
        SCOPED_TRACE(std::to_string(sections) + " sections");
        const ImportedCircuit c = test::importText(ladder(sections), "n" + std::to_string(sections));
        const NetworkFunction& nf = c.function;
        ASSERT_EQ(nf.poles.size(), static_cast<size_t>(sections));
        ASSERT_EQ(nf.numerator.size(), 1u);
        EXPECT_EQ(nf.params[9], static_cast<float>(sections));
        EXPECT_NEAR(nf.numerator[0], 1.0, 1e-9);
        EXPECT_NEAR(nf.denominator[0], 1.0, 1e-9);
        for (int k = 1; k <= sections; ++k) {
            const double exact = -2 * (1 - std::cos((2 * k - 1) * std::numbers::pi / (2 * sections + 1)));
            // poles are sorted by magnitude: the k-th is the k-th exact one
            const Root& p = nf.poles[static_cast<size_t>(k - 1)];
            EXPECT_EQ(p.im, 0.0);
            EXPECT_NEAR(p.re, exact, 1e-9 * std::fabs(exact)) << "pole " << k;
        }
        EXPECT_LE(c.agreement.worst, 1e-9);
    }
}

// Ladders of 60 and 200 sections (the output below 1E-12 of the input
// across most of the range), a ladder normalized to its section's
// frequency, a divider of 1E-19: real attenuations, imported and agreeing
// with the matrix.
TEST(LargeCircuits, RealAttenuationIsNeverARefusal) {
    const struct {
        const char* what;
        std::string text;
        std::string output;
        std::optional<double> normalizeHz;
    } cases[] = {
        {"60 sections", ladder(60), "n60", {}},
        {"200 sections", ladder(200), "n200", {}},
        {"100 sections of 10k and 1n", ladder(100, "10k", "1n"), "n100", 1e5 / (2 * std::numbers::pi)},
        {"divider of 1E-19", "t\nV1 in 0\nR1 in out 1e19\nR2 out 0 1\n", "out", {}},
        {"low-pass behind a divider of 1E-15", "t\nV1 in 0\nR1 in a 1e15\nR2 a 0 1\nR3 a out 1k\nC1 out 0 1u\n",
         "out", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportedCircuit imported = test::importText(c.text, c.output, c.normalizeHz);
        EXPECT_LE(imported.agreement.worst, 1e-9);
        // Against the test's own dense solve at the lowest pole and above.
        const NetworkFunction& nf = imported.function;
        const double w = nf.poles.empty() ? 1.0 : std::hypot(nf.poles.front().re, nf.poles.front().im);
        for (const double f : {0.1, 1.0, 10.0}) {
            const Complex s(0, f * w);
            const Complex direct = test::solveResponse(imported.system, imported.table.outputIndexPlus,
                                                       imported.table.outputIndexMinus, s);
            const Complex factored = evaluateFactored(nf.numerator.back(), nf.zeros, nf.poles, s);
            EXPECT_LE(std::abs(factored - direct), 1e-8 * std::abs(direct)) << f;
        }
    }
    const ImportedCircuit divider = test::importText("t\nV1 in 0\nR1 in out 1e19\nR2 out 0 1\n", "out");
    ASSERT_EQ(divider.function.numerator.size(), 1u);
    // H = g1 / (g1 + g2) of the conductances (in = 1, out = 2).
    const double g1 = -divider.system.gAt(1, 2), g2 = divider.system.gAt(2, 2) - g1;
    EXPECT_NEAR(divider.function.numerator[0], g1 / (g1 + g2), 1e-14 * g1);
}

// A balanced bridge's output is exactly 0 in the matrix (rounding is all a
// solve gives there): no path carries the signal. A bridge off balance by
// one part in 1E6 has a small, real output.
TEST(LargeCircuits, ABalancedBridgeHasNoOutputAnUnbalancedOneHas) {
    const std::string bridge = "t\nV1 in 0 AC 1\nR1 in a 1k\nR2 a 0 1k\nR3 in b 1k\nR4 b 0 ";
    try {
        test::importText(bridge + "1k\nC1 a b 1u\n", "a,b");
        ADD_FAILURE() << "accepted";
    } catch (const NetlistError& e) {
        EXPECT_NE(std::string(e.what()).find("does not depend on the input source"), std::string::npos) << e.what();
    }
    const ImportedCircuit off = test::importText(bridge + "1.000001k\nC1 a b 1u\n", "a,b");
    // The output is the difference of two voltages near 1/2: its rounding
    // is some 1E-16 against 3E-7.
    EXPECT_LE(off.agreement.worst, 1e-7);
    ASSERT_EQ(off.function.numerator.size(), 1u);
    // At DC V(a) - V(b) = g1/(g1 + g2) - g3/(g3 + g4), of the
    // conductances (in = 1, a = 2, b = 3).
    const MnaSystem& m = off.system;
    const double g1 = -m.gAt(1, 2), g2 = m.gAt(2, 2) - g1;
    const double g3 = -m.gAt(1, 3), g4 = m.gAt(3, 3) - g3;
    const double expected = g1 / (g1 + g2) - g3 / (g3 + g4);
    EXPECT_NEAR(off.function.numerator[0] / off.function.denominator[0], expected, 1e-6 * std::fabs(expected));
}

// The check itself: a function with one pole moved by 2E-4 (the fault of
// the old coefficient method at 18 sections) or a gain off by 2 % is found
// out; the true one passes, in both of its forms at 20 sections.
TEST(LargeCircuits, TheMatrixCheckFindsAWrongFunction) {
    const ImportedCircuit c = test::importText(ladder(20), "n20");
    const NetworkFunction& nf = c.function;
    const int plus = c.table.outputIndexPlus, minus = c.table.outputIndexMinus;
    const MatrixAgreement good =
        compareWithMatrix(nf.numerator, nf.denominator, nf.zeros, nf.poles, c.system, plus, minus, 1.0);
    EXPECT_LE(good.worst, 1e-10);
    EXPECT_LE(good.coefficientWorst, 1e-8);
    EXPECT_GE(good.points, 40);

    std::vector<Root> moved = nf.poles;
    moved[3].re *= 1 + 2e-4;
    const std::vector<double> movedD = polynomialFromRoots(moved, 1.0);
    const MatrixAgreement wrongPole = compareWithMatrix(nf.numerator, movedD, nf.zeros, moved, c.system, plus, minus, 1.0);
    EXPECT_GT(wrongPole.worst, kAgreementTolerance);
    EXPECT_GT(wrongPole.coefficientWorst, kAgreementTolerance);

    const std::vector<double> gain{nf.numerator[0] * 1.02};
    EXPECT_GT(compareWithMatrix(gain, nf.denominator, nf.zeros, nf.poles, c.system, plus, minus, 1.0).worst, 0.019);
}

// The 20-section unit ladder: loopcheck's first list row at w = .01 is
// -6.09979 dB and -82.145 degrees, as the matrix solved directly gives.
TEST(LargeCircuits, TwentySectionLadderInLoopcheck) {
    test::ProgramRun run("loopcheck");
    run.write("ladder.cir", ladder(20));
    int status = 0;
    const std::string output = test::runImport(run.dir().string(), "--output n20 ladder.cir", &status);
    ASSERT_EQ(status, 0) << output;
    run.write("CARD____.DAT", "2,1,1,\"\"\r\n");
    ASSERT_EQ(run.run("Down Enter Esc snap"), 0);
    EXPECT_EQ(test::trimmedRow(run.screens().front(), 3),
              " 1 .      1.00000E-02             (     -6.09979            -82.145  )");
}

// The same ladder in rad/s, 70 sections: D(0) = (1E5)^70 has no double
// value. Refused with the advice to normalize.
// 1000 unit sections: the poles lie between -4 and 0, yet the coefficients
// reach 1E+416 in rad/s. The refusal says so and names the units that hold
// them; in such a unit the ladder imports, its poles the closed form.
TEST(LargeCircuits, AThousandSectionLadderImportsInTheUnitItsRefusalNames) {
    const std::string text = ladder(1000);
    std::string message;
    try {
        test::importText(text, "n1000");
        ADD_FAILURE() << "accepted";
    } catch (const NetlistError& e) {
        message = e.what();
    }
    EXPECT_NE(message.find("reach 1E+416"), std::string::npos) << message;
    EXPECT_EQ(message.find("poles come near 1"), std::string::npos) << message;
    const size_t at = message.find("(try ");
    ASSERT_NE(at, std::string::npos) << message;
    const double hz = std::stod(message.substr(at + 5));
    const ImportedCircuit c = test::importText(text, "n1000", hz);
    const double w0 = 2 * std::numbers::pi * double(static_cast<float>(hz));
    ASSERT_EQ(c.function.poles.size(), 1000u);
    std::vector<double> expected, found;
    for (int k = 1; k <= 1000; ++k) expected.push_back((2 - 2 * std::cos((2 * k - 1) * std::numbers::pi / 2001)) / w0);
    for (const Root& p : c.function.poles) {
        EXPECT_EQ(p.im, 0);
        found.push_back(-p.re);
    }
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    for (size_t k = 0; k < found.size(); ++k) EXPECT_NEAR(found[k], expected[k], 1e-10 * expected[k]) << k;
}

TEST(LargeCircuits, CoefficientsBeyondDoubleAreRefused) {
    try {
        test::importText(ladder(70, "10k", "1n"), "n70");
        ADD_FAILURE() << "accepted";
    } catch (const NetlistError& e) {
        EXPECT_NE(std::string(e.what()).find("beyond double precision"), std::string::npos)
            << e.what();
    }
}

// Values spread over 36 decades: no function in double precision agrees
// with that matrix. The import says so with the tolerance, exit status 1,
// and writes nothing; were it ever written, it would have to agree.
TEST(LargeCircuits, AFunctionThatDisagreesIsNotWritten) {
    test::ProgramRun run("loopcheck");
    std::string text = "spread\nV1 n0 0 AC 1\n";
    for (int k = 1; k <= 30; ++k) {
        text += "R" + std::to_string(k) + " n" + std::to_string(k - 1) + " n" + std::to_string(k) + " 1\n";
        text += "C" + std::to_string(k) + " n" + std::to_string(k) + " 0 1e" + std::to_string((k * 7) % 37 - 18) + "\n";
    }
    run.write("spread.cir", text);
    int status = 0;
    const std::string output = test::runImport(run.dir().string(), "--output n30 spread.cir", &status);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("differs from the solution of its matrix"), std::string::npos) << output;
    EXPECT_NE(output.find("beyond the tolerance 1e-06"), std::string::npos) << output;
    EXPECT_FALSE(run.exists("DATAFILE.DAT"));
    EXPECT_FALSE(run.exists("MATRIX.DAT"));
}

}  // namespace
}  // namespace koru

// Network functions typed on koru-import's command line, as a control
// engineer enters a loop gain: the file written, the margins loopcheck
// shows for it, dualfn's complement, tolscan's one-line refusal, and the
// refusal of what does not parse.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "import_support.h"
#include "support/program_run.h"

namespace koru {
namespace {

using test::ProgramRun;

using test::screenHas;
using test::screenDump;

// The lines after the title line and the 50 block entries: coefficients,
// zeros and poles.
std::vector<std::string> functionLines(const ProgramRun& run) {
    const std::vector<std::string> lines = run.lines("DATAFILE.DAT");
    return lines.size() > 52 ? std::vector<std::string>(lines.begin() + 52, lines.end()) : lines;
}

// The loop gain L(s) = 2/(s (s+1) (s+2)): |L| = 1 at w = .7494 with the
// phase -90 - atan(w) - atan(w/2) = -147.4 degrees (a phase margin of
// 32.6), the phase -180 at w = sqrt 2 where |L| = 2/6, -9.54 dB (a gain
// margin of 9.54 dB); the pole at 0 sends P(0) to infinity.
TEST(TypedFunction, LoopcheckShowsTheMarginsOfATypedLoopGain) {
    ProgramRun run("loopcheck");
    run.copyExample();
    int status = 0;
    const std::string output = test::runImport(run.dir().string(), "--tf '2/(s*(s+1)*(s+2))'", &status);
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("no circuit"), std::string::npos) << output;
    const std::vector<std::string> lines = run.lines("DATAFILE.DAT");
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0], "0,0");
    EXPECT_EQ(lines[1], "\"2/(s*(s+1)*(s+2))\",\"\"");
    ASSERT_EQ(run.run("Enter Esc Down Enter"), 0) << run.output();
    const test::Screen& s = run.finalScreen();
    EXPECT_EQ(test::cells(s, 1, 51, 29), " ** PHASE AND GAIN MARGINS **") << screenDump(s);
    EXPECT_TRUE(screenHas(s, "7.49E-01")) << screenDump(s);
    EXPECT_TRUE(screenHas(s, "-147.3")) << screenDump(s);
    EXPECT_TRUE(screenHas(s, "1.41E+00  -9.54E+00 +180.0")) << screenDump(s);
}

// The three typed forms of one function write the same coefficients,
// zeros and poles; the titles are what was typed, or --title.
TEST(TypedFunction, ExpressionCoefficientsAndZerosPolesGainAgree) {
    ProgramRun tf("loopcheck"), lists("loopcheck"), zpk("loopcheck");
    int status = 0;
    test::runImport(tf.dir().string(), "--tf '2/(s*(s+1)*(s+2))'", &status);
    ASSERT_EQ(status, 0);
    test::runImport(lists.dir().string(), "--num '2' --den '1 3 2 0' --title 'a loop'", &status);
    ASSERT_EQ(status, 0);
    const std::string z = test::runImport(zpk.dir().string(), "--zpk '' '0 -1 -2' 2", &status);
    ASSERT_EQ(status, 0) << z;
    EXPECT_EQ(functionLines(lists), functionLines(tf));
    EXPECT_EQ(lists.lines("DATAFILE.DAT")[1], "\"a loop\",\"\"");
    // zpk forms D from its roots: (s - 0)(s + 1)(s + 2), the same exactly.
    EXPECT_EQ(functionLines(zpk), functionLines(tf));
    EXPECT_FALSE(tf.exists("MATRIX.DAT"));
}

// --title replaces a netlist's first line as the title too.
TEST(TypedFunction, TitleOfANetlist) {
    ProgramRun run("loopcheck");
    run.write("rc.cir", "first line\nV1 in 0 AC 1\nR1 in out 1k\nC1 out 0 1u\n");
    int status = 0;
    const std::string output = test::runImport(run.dir().string(), "--output out --title 'RC low-pass' rc.cir", &status);
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(run.lines("DATAFILE.DAT")[4], "\"RC low-pass\",\"rc.cir\"");
}

// dualfn on a typed Butterworth low-pass 1/(s^2 + sqrt 2 s + 1):
// |Hc|^2 = w^4 / (1 + w^4), the complementary numerator s^2.
TEST(TypedFunction, DualfnComplementsATypedFunction) {
    ProgramRun run("dualfn");
    run.copyExample();
    int status = 0;
    const std::string output = test::runImport(run.dir().string(), "--tf '1/(s^2 + 1.4142135623730951*s + 1)'", &status);
    ASSERT_EQ(status, 0) << output;
    ASSERT_EQ(run.run("Down Enter Enter snap"), 0) << run.output();
    const test::Screen& screen = run.screens().front();
    EXPECT_TRUE(screenHas(screen, "A( 2 ) = 1")) << screenDump(screen);
    EXPECT_TRUE(screenHas(screen, "A( 1 ) = 0")) << screenDump(screen);
    EXPECT_TRUE(screenHas(screen, "A( 0 ) = 0")) << screenDump(screen);
}

// tolscan has nothing to vary in a function without a circuit, even with
// an old MATRIX.DAT beside it: one line that says so and how to get one.
TEST(TypedFunction, TolscanSaysTheFunctionHasNoCircuit) {
    ProgramRun run("tolscan");
    run.copyExample("sallen_key_import");
    ASSERT_TRUE(run.exists("MATRIX.DAT"));
    int status = 0;
    test::runImport(run.dir().string(), "--tf '1/(s+1)'", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(run.run("Enter"), 1);
    EXPECT_EQ(run.output(),
              "tolscan: DATAFILE.DAT: the network function has no circuit (no element table) to compute "
              "sensitivities on; import the circuit's netlist to get one: koru-import --output NODE NETLIST\n");
}

// What does not parse: the expression with a caret under the place, exit
// status 1, nothing written; misused options are usage errors (status 2).
TEST(TypedFunction, FaultsAreShownWithACaretAndNothingIsWritten) {
    const struct {
        const char* arguments;
        int status;
        const char* output;
    } cases[] = {
        {"--tf '2/(s*(s+1)*(s+2)'",
         1,
         "koru-import: --tf 2/(s*(s+1)*(s+2)   (a \")\" is missing for the \"(\" at character 3)\n"
         "                                  ^\n"},
        {"--tf 's^1.5'", 1,
         "koru-import: --tf s^1.5   (a power must be a whole number (s^2, s^-1))\n"
         "                    ^\n"},
        {"--num '1 x' --den '1 1'", 1,
         "koru-import: --num 1 x   (\"x\" is not a number)\n"
         "                     ^\n"},
        {"--zpk '-1+2j' '-1' 1", 1,
         "koru-import: --zpk -1+2j   (a complex root needs its conjugate in the list (the function is real))\n"
         "                   ^\n"},
        {"--tf '0*s'", 1, "koru-import: 0*s: the numerator is zero: H(s) = 0 has no response\n"},
        {"--num 1", 2, "koru-import: --num and --den go together; usage: "},
        {"--tf s --output out", 2, "koru-import: --output belongs to a netlist, not to a typed function; usage: "},
        {"--tf s --num 1 --den 1", 2, "koru-import: one typed function only"},
        {"--tf s --title 'a \"b\"'", 2, "koru-import: the title cannot hold a double quote"},
        {"--zpk '' '-1'", 2, "koru-import: option --zpk needs 3 values; usage: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        ProgramRun run("loopcheck");
        int status = 0;
        const std::string output = test::runImport(run.dir().string(), c.arguments, &status);
        EXPECT_EQ(status, c.status);
        if (c.status == 1) EXPECT_EQ(output, c.output);
        else EXPECT_EQ(output.rfind(c.output, 0), 0u) << output;
        EXPECT_FALSE(run.exists("DATAFILE.DAT"));
    }
}

// Roots the written polynomial no longer gives back: the typed roots of
// magnitudes too far apart (1, 2, 3 beside 1e17 came out as 1.454 +/- j0.357
// and 3.123), typed as roots or as an expression, are refused in one line (exit 1, nothing written) instead
// of being written with other roots. Sound multiple and normalized roots pass.
TEST(TypedFunction, RootsThePolynomialDoesNotGiveBackAreRefused) {
    const struct {
        const char* arguments;
        const char* said;  // "" for a function that is written
    } cases[] = {
        {"--zpk '1e17 1 2 3' '-1' 2", "the zeros found (1.45441-0.356588j, 1.45441+0.356588j, 3.12276) are not roots"},
        {"--zpk '8.7e33 1 2' '-1' 1", "are not roots of the polynomial within a relative residual of 1e-8"},
        {"--tf '(s-1e17)*(s-1)*(s-2)*(s-3)/(s+1)'", "are not roots of the polynomial within a relative residual of 1e-8"},
        {"--zpk '-1 -1 -1 -1 -1' '-2 -2 -2' 3", ""},
        {"--zpk '1e3 -2e3+1e4j -2e3-1e4j' '-1 -10 -100 -1000' 5 --normalize 1000", ""},
        {"--zpk '0 0 -1' '-1e-3 -1e3' 1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        ProgramRun run("loopcheck");
        int status = 0;
        const std::string output = test::runImport(run.dir().string(), c.arguments, &status);
        if (*c.said == 0) {
            EXPECT_EQ(status, 0) << output;
            EXPECT_TRUE(run.exists("DATAFILE.DAT"));
            continue;
        }
        EXPECT_EQ(status, 1) << output;
        EXPECT_NE(output.find(c.said), std::string::npos) << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
        EXPECT_FALSE(run.exists("DATAFILE.DAT"));
    }
}

}  // namespace
}  // namespace koru

// dualfn driven by key scripts: the menu, the result log, the refusals and
// failures, and what Exit writes into DATAFILE.DAT.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dualfn_run.h"
#include "support/classic_filters.h"

namespace koru::test {
namespace {

// Block entry i is line 2 + i of the file; the coefficients follow entry 50.
double number(const std::vector<std::string>& lines, size_t index) {
    return std::stod(lines.at(index));
}

const std::string kHighPass = "Enter Enter Enter";        // item 1, default accuracy, final key
const std::string kLowPass = "Down Enter Enter Enter";    // from item 1 to item 2

// 0.5/(s - 1): b(0) and b(1) differ in sign, so High Pass and Low Pass
// give numerators of opposite sign: -(s - .866) and s - .866.
TEST(DualfnRun, HighPassThenLowPassThenExitSavesTheLowPassResult) {
    DualfnRun run(dataFile({0.5}, {-1, 1}, "First order", "FIRST.??C"));
    // High Pass, Low Pass (the menu comes back on High Pass, then on Low
    // Pass), then Exit from Low Pass with one Down.
    ASSERT_EQ(run.run(kHighPass + " " + kLowPass + " Down Enter"), 0) << run.output();
    const std::vector<std::string> f = run.datafileLines();
    ASSERT_EQ(f.size(), 2u + 50 + 2 + 2 + 1 + 1);
    EXPECT_EQ(f[0], "0,0");
    EXPECT_EQ(f[1], "\"First order\",\"FIRST.??C\"");
    EXPECT_EQ(number(f, 1 + 2), 1);   // entry 2
    EXPECT_EQ(number(f, 1 + 6), 1);   // entry 6: larger degree read
    EXPECT_EQ(number(f, 1 + 7), 7.5); // carried through
    EXPECT_EQ(number(f, 1 + 8), 1);   // new numerator degree
    EXPECT_EQ(number(f, 1 + 9), 1);
    EXPECT_EQ(number(f, 1 + 11), 0);
    EXPECT_EQ(number(f, 1 + 50), 1);
    EXPECT_EQ(number(f, 52), -0.8660254037844387);  // Low Pass: s - .866
    EXPECT_EQ(number(f, 53), 1);
    EXPECT_EQ(number(f, 54), -1);  // denominator as read
    EXPECT_EQ(number(f, 55), 1);
    EXPECT_EQ(f[56].substr(0, f[56].find(',')), ".8660254037844387");  // its zero
    EXPECT_EQ(f[57], "0,0");  // the pole as read

    // The other order saves the High Pass result.
    DualfnRun other(dataFile({0.5}, {-1, 1}));
    ASSERT_EQ(other.run(kLowPass + " Up " + kHighPass + " Esc"), 0) << other.output();
    const std::vector<std::string> g = other.datafileLines();
    EXPECT_EQ(number(g, 52), 0.8660254037844387);
    EXPECT_EQ(number(g, 53), -1);
}

TEST(DualfnRun, ExitWithoutAResultWritesNothing) {
    const std::string original = dataFile({1}, {1, std::sqrt(2.0), 1});
    struct Case {
        const char* name;
        std::string data;
        std::string keys;
    };
    const Case cases[] = {
        {"Esc at once", original, "Esc"},
        {"Exit item", original, "Down Down Enter"},
        // The zeros cannot be found (C(2) overflows): no numerator, nothing
        // saved.
        {"failed search", dataFile({0, 1E200}, {1, 1}), kLowPass + " Esc"},
        // Degree 11 is refused before anything is computed.
        {"degree refused", dataFile({1}, std::vector<double>(12, 1.0)), "Enter Enter Esc"},
    };
    for (const Case& c : cases) {
        DualfnRun run(c.data);
        ASSERT_EQ(run.run(c.keys), 0) << c.name << run.output();
        EXPECT_EQ(run.read("DATAFILE.DAT"), c.data) << c.name;
        EXPECT_EQ(trimmedRow(run.finalScreen(), 1), "") << c.name;  // cleared on exit
    }
}

TEST(DualfnRun, MenuScreen) {
    DualfnRun run(dataFile({1}, {1, 1}, "T", "LOWPASS.??C"));
    ASSERT_EQ(run.run("snap"), 0);
    const Screen& s = run.screens().front();
    EXPECT_EQ(cells(s, 1, 25, 31), "*** COMPLEMENTARY FUNCTION *** ");
    EXPECT_EQ(cells(s, 8, 30, 19), "  TYPE OF FUNCTION ");
    std::string rule;
    for (int i = 0; i < 28; ++i) rule += "─";
    EXPECT_EQ(cells(s, 9, 26, 28), rule);
    EXPECT_EQ(cells(s, 10, 26, 1), "┌");
    EXPECT_EQ(cells(s, 14, 53, 1), "┘");
    EXPECT_EQ(cells(s, 11, 26, 13), "│  High Pass ");
    EXPECT_EQ(cells(s, 12, 29, 8), "Low Pass");
    EXPECT_EQ(cells(s, 13, 29, 5), "Exit ");
    EXPECT_EQ(trimmedRow(s, 25),
              " [↑,↓]:Choice,     [Enter]:Select,     [Esc]:Exit          File:LOWPASS.??C");
}

TEST(DualfnRun, AccuracyPromptRefusesWhatIsNotANumber) {
    // 0.5/(s + 1) with accuracy 2: every C(i) counts as 0, the numerator is
    // 0, and the check says that this is no complement.
    DualfnRun run(dataFile({0.5}, {1, 1}));
    ASSERT_EQ(run.run("Enter snap \"abc\" Enter snap \"2\" Enter snap"), 0) << run.output();
    ASSERT_EQ(run.screens().size(), 4u);
    const Screen& prompt = run.screens()[0];
    EXPECT_EQ(cells(prompt, 10, 20, 2), "┌─");
    EXPECT_EQ(cells(prompt, 11, 20, 34), "│Enter ACCURACY   : .001         │");
    EXPECT_EQ(cells(prompt, 12, 53, 1), "┘");
    const Screen& refused = run.screens()[1];
    EXPECT_EQ(cells(refused, 11, 20, 34), "│Enter ACCURACY   : .001         │");
    EXPECT_NE(trimmedRow(refused, 14).find("Not a number"), std::string::npos);
    EXPECT_EQ(run.sounds().front(), "beep");

    // |H| is at most .5: a complement exists, the typed accuracy lost it.
    const Screen& end = run.screens()[2];
    EXPECT_EQ(trimmedRow(end, 21), "A( 0 ) = 0");
    EXPECT_EQ(trimmedRow(end, 22), "");
    EXPECT_EQ(trimmedRow(end, 23), " Accuracy lost: |Hc|^2+|H|^2 is off 1 by .999975 at w = 100");
    EXPECT_EQ(trimmedRow(end, 24),
              " ACCURACY 2 dropped terms of C; press Enter alone for the default.");
    EXPECT_EQ(trimmedRow(end, 25), " Press a Key to Continue...");
}

// The whole log of 0.5/(s + 1), High Pass, as the final prompt shows it.
TEST(DualfnRun, ResultLogOfAFirstOrderHighPass) {
    DualfnRun run(dataFile({0.5}, {1, 1}));
    ASSERT_EQ(run.run("Enter Enter snap"), 0) << run.output();
    const Screen& s = run.screens()[0];
    const char* expected[] = {
        "                        *** COMPLEMENTARY FUNCTION ***",
        "C( 20 )= 0",
        "          ***   ZEROS OF FUNCTION   ***",
        " 1 ). -.8660254037844387                0",  // imaginary part from column 40
        " 2 ).  .8660254037844387                0",  // the first zero found
        "",
        "        ***  POSITIVE ZEROS OF FUNCTION  ***",
        " .8660254037844387           0",
        "",
        "   ***  COEFFICIENTS OF COMPLEMENTARY TRANSFER FUNCTION (Numerator) ***",
        "A( 1 ) = 1",
        "A( 0 ) =-.8660254037844387",
        "",
        " Press a Key to Continue...",
    };
    const int first[] = {1, 2, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(trimmedRow(s, first[i]), expected[i]) << "row " << first[i];
    for (int row = 3; row <= 13; ++row) EXPECT_EQ(trimmedRow(s, row), "") << row;
    EXPECT_EQ(run.sounds(), (std::vector<std::string>{"beep", "beep"}));
}

TEST(DualfnRun, RootFinderFailureIsReportedAndEndsTheComputation) {
    // N = 1E200 s, D = s + 1: C(2) overflows, and neither the Newton search
    // nor the companion matrix can find zeros.
    DualfnRun run(dataFile({0, 1E200}, {1, 1}));
    ASSERT_EQ(run.run(kLowPass.substr(0, kLowPass.size() - 6) + " snap"), 0) << run.output();
    const Screen& s = run.screens()[0];
    EXPECT_EQ(trimmedRow(s, 17), " *** ERROR in solve polynomial and rootfinder subroutine");
    EXPECT_EQ(trimmedRow(s, 18),
              " The interval size has been quartered 20 times and  the tolerance for functional");
    EXPECT_EQ(trimmedRow(s, 19), " eveluations is still not met.");
    EXPECT_EQ(trimmedRow(s, 20), "          ***   ZEROS OF FUNCTION   ***");
    EXPECT_EQ(trimmedRow(s, 21), " 1 ).  9.999999790214768D+33            9.999999790214768D+33");
    EXPECT_EQ(trimmedRow(s, 22), " 2 ).  9.999999790214768D+33            9.999999790214768D+33");
    EXPECT_EQ(trimmedRow(s, 24),
              " The zeros were not all found: no complementary function is computed.");
    EXPECT_EQ(trimmedRow(s, 25), " Press a Key to Continue...");
    EXPECT_EQ(run.sounds(), (std::vector<std::string>{"beep", "tone 500 1", "tone 900 1", "beep"}));
}

// Poles at -2E-5 and -1E+8: the Newton search cannot meet the residual
// tolerance at the far zero of C. Its fixed report comes first (the two
// tones, the rows 22 ... 25 scrolled up by the zero list of the two zeros
// not found, at the marker); then the note, the companion matrix's zeros
// and the complement from them.
TEST(DualfnRun, NewtonFailureIsReportedBeforeTheCompanionMatrixZeros) {
    DualfnRun run(dataFile({1}, {2, 1E5, 1E-3}));
    ASSERT_EQ(run.run(kLowPass.substr(0, kLowPass.size() - 6) + " snap"), 0) << run.output();
    const Screen& s = run.screens()[0];
    const char* expected[] = {
        "                        *** COMPLEMENTARY FUNCTION ***",
        " *** ERROR in solve polynomial and rootfinder subroutine",
        " The interval size has been quartered 20 times and  the tolerance for functional",
        " eveluations is still not met.",
        "          ***   ZEROS OF FUNCTION   ***",
        " 1 ).  9.999999790214768D+33            9.999999790214768D+33",
        " 2 ).  9.999999790214768D+33            9.999999790214768D+33",
        "",
        " The Newton search failed: the zeros are eigenvalues of the companion matrix.",
        "          ***   ZEROS OF FUNCTION   ***",
    };
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(trimmedRow(s, int(i) + 1), expected[i]) << "row " << i + 1;
    EXPECT_EQ(trimmedRow(s, 21), "A( 2 ) = .001");
    EXPECT_EQ(trimmedRow(s, 25), " Press a Key to Continue...");
    EXPECT_EQ(run.sounds(), (std::vector<std::string>{"beep", "tone 500 1", "tone 900 1", "beep"}));
}

// A seventh-order function whose Newton search fails: the report, then the
// zeros from the companion matrix; Exit saves the complement.
TEST(DualfnRun, CompanionMatrixZerosWhenTheNewtonSearchFails) {
    DualfnRun run(dataFile({3.4123643835478209e-06, 5.7059108530326126e-06},
                           {4.4640214802323419e-06, 0.0039824773257164658, 0.54363928749772394,
                            4.7354415364414706, 4.9260845696784736, 13.333052494092509,
                            0.73509301738627864, 1}));
    ASSERT_EQ(run.run(kLowPass.substr(0, kLowPass.size() - 6) + " snap Space Down Enter"), 0) << run.output();
    const Screen& s = run.screens()[0];
    EXPECT_EQ(trimmedRow(s, 16), "A( 7 ) = 1");
    EXPECT_EQ(trimmedRow(s, 23), "A( 0 ) =-2.878064816829194D-06");
    EXPECT_EQ(trimmedRow(s, 24), "");
    EXPECT_EQ(trimmedRow(s, 25), " Press a Key to Continue...");
    EXPECT_EQ(run.sounds(), (std::vector<std::string>{"beep", "tone 500 1", "tone 900 1", "beep"}));
    const std::vector<std::string> f = run.datafileLines();
    EXPECT_EQ(number(f, 1 + 8), 7);  // numerator degree
    EXPECT_EQ(number(f, 52), -2.878064816829194E-06);
    EXPECT_EQ(number(f, 59), 1);
}

// The functions the old rules got wrong, on the program's screens: the
// coefficients shown and written, and no warning.
TEST(DualfnRun, ComplementsInAnyUnitsAndWithSmallCoefficients) {
    const double r2 = std::sqrt(2.0);
    const Filter cheb8 = lowPass(Design::chebyshevHalfDb, 8);
    struct Case {
        const char* name;
        std::string data;
        std::vector<std::string> coefficients;  // from the highest power down
    };
    const Case cases[] = {
        // A 1 kHz Butterworth low-pass in rad/s, with its coefficients to
        // five digits: C = 6.416E-16 s^4 + 1.0064E-12 s^2 (up to sign),
        // zeros 0, 0, +-39.6; once all were dropped and the numerator was 0.
        {"1 kHz in rad/s", dataFile({1}, {1, 2.2508E-4, 2.533E-8}),
         {"A( 2 ) = .00000002533", "A( 1 ) =-1.003194896320338D-06", "A( 0 ) = 0"}},
        // Third order at 1000 rad/s: only C(6) = -1E-18 is genuine.
        {"third order at 1000 rad/s", dataFile({1}, {1, 2E-3, 2E-6, 1E-9}),
         {"A( 3 ) = .000000001", "A( 2 ) = 0", "A( 1 ) = 0", "A( 0 ) = 0"}},
        // The normalized second order times 1E-8 and 1E+8.
        {"times 1E-8", dataFile({1E-8}, {1E-8, r2 * 1E-8, 1E-8}),
         {"A( 2 ) = .00000001", "A( 1 ) = 0", "A( 0 ) = 0"}},
        {"times 1E+8", dataFile({1E+8}, {1E+8, r2 * 1E+8, 1E+8}),
         {"A( 2 ) = 100000000", "A( 1 ) = 0", "A( 0 ) = 0"}},
    };
    for (const Case& c : cases) {
        DualfnRun run(c.data);
        ASSERT_EQ(run.run(kLowPass.substr(0, kLowPass.size() - 6) + " snap Space Down Enter"), 0) << c.name;
        const Screen& s = run.screens()[0];
        const int first = 25 - 1 - static_cast<int>(c.coefficients.size());
        for (size_t i = 0; i < c.coefficients.size(); ++i)
            EXPECT_EQ(trimmedRow(s, first + static_cast<int>(i)), c.coefficients[i]) << c.name;
        EXPECT_EQ(trimmedRow(s, 24), "") << c.name;  // no note
        EXPECT_EQ(number(run.datafileLines(), 1 + 8), double(c.coefficients.size() - 1)) << c.name;
    }

    // Chebyshev 0.5 dB of order 8: C(0) is small and genuine, and kept;
    // the numerator has degree 8 (once 9 over a denominator of degree 8).
    DualfnRun run(dataFile(cheb8.n, cheb8.d));
    ASSERT_EQ(run.run(kLowPass.substr(0, kLowPass.size() - 6) + " snap Space Down Enter"), 0);
    EXPECT_EQ(trimmedRow(run.screens()[0], 15), "A( 8 ) = 1");
    EXPECT_EQ(trimmedRow(run.screens()[0], 24), "");
    EXPECT_EQ(number(run.datafileLines(), 1 + 8), 8);
}

// |H(j0)| = 2: the note says that no complement exists, and where.
TEST(DualfnRun, NoComplementWhereTheGainIsAboveOne) {
    DualfnRun run(dataFile({2}, {1, 1}));
    ASSERT_EQ(run.run(kLowPass.substr(0, kLowPass.size() - 6) + " snap"), 0) << run.output();
    EXPECT_EQ(trimmedRow(run.screens()[0], 24),
              " No complement exists: |H(jw)| = 1.9999 at w = .01 is above 1.");
}

// N = 1E+300, D = 1E-300 (s + 1): the coefficients of the complement
// overflow; the result is shown, not kept, and Exit has nothing to write.
TEST(DualfnRun, AComplementBeyondDoublePrecisionIsNotKept) {
    DualfnRun run(dataFile({1e300}, {1e-300, 1e-300}));
    const std::string before = run.read("DATAFILE.DAT");
    ASSERT_EQ(run.run("Enter Enter snap Space Esc"), 0) << run.output();
    EXPECT_EQ(trimmedRow(run.screens()[0], 24),
              " Coefficients beyond double precision: no complementary function is kept.");
    EXPECT_EQ(trimmedRow(run.screens()[0], 25), " Press a Key to Continue...");
    EXPECT_EQ(run.output(), "");
    EXPECT_EQ(run.read("DATAFILE.DAT"), before);
}

TEST(DualfnRun, DegreeAboveTenIsRefused) {
    DualfnRun run(dataFile({1}, std::vector<double>(12, 1.0)));
    ASSERT_EQ(run.run("Enter snap"), 0) << run.output();
    const Screen& s = run.screens()[0];
    EXPECT_EQ(trimmedRow(s, 11),
              " Denominator degree 11 is above 10, the largest degree dualfn computes.");
    EXPECT_EQ(trimmedRow(s, 12), " No complementary function is computed.");
    EXPECT_EQ(trimmedRow(s, 25), " Press a Key to Continue...");
}

}  // namespace
}  // namespace koru::test

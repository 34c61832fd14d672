// dualfn driven by key scripts: the menu, the result log, the refusals and
// failures, and what Exit writes into DATAFILE.DAT.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dualfn_run.h"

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
        // The root finder fails: no numerator, nothing saved.
        {"failed search", dataFile({0}, {64, 192, 240, 160, 60, 12, 1}), kLowPass + " Esc"},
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

    const Screen& end = run.screens()[2];
    EXPECT_EQ(trimmedRow(end, 22), "A( 0 ) = 0");
    EXPECT_EQ(trimmedRow(end, 23), "");
    EXPECT_EQ(trimmedRow(end, 24),
              " |Hc(jw)|^2 + |H(jw)|^2 differs from 1 by .9975247 (no true complement).");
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
    // N = 0, D = (s + 2)^6: the sixfold zeros of C defeat the search.
    DualfnRun run(dataFile({0}, {64, 192, 240, 160, 60, 12, 1}));
    ASSERT_EQ(run.run(kLowPass.substr(0, kLowPass.size() - 6) + " snap"), 0) << run.output();
    const Screen& s = run.screens()[0];
    EXPECT_EQ(trimmedRow(s, 8), " *** ERROR in solve polynomial and rootfinder subroutine");
    EXPECT_EQ(trimmedRow(s, 9),
              " The interval size has been quartered 20 times and  the tolerance for functional");
    EXPECT_EQ(trimmedRow(s, 10), " eveluations is still not met.");
    EXPECT_EQ(trimmedRow(s, 11), "          ***   ZEROS OF FUNCTION   ***");
    EXPECT_EQ(trimmedRow(s, 12), " 1 ).  9.999999790214768D+33            9.999999790214768D+33");
    EXPECT_EQ(trimmedRow(s, 22), " 11 ).  9.999999790214768D+33           9.999999790214768D+33");
    EXPECT_EQ(trimmedRow(s, 24),
              " The zeros were not all found: no complementary function is computed.");
    EXPECT_EQ(trimmedRow(s, 25), " Press a Key to Continue...");
    EXPECT_EQ(run.sounds(), (std::vector<std::string>{"beep", "tone 500 1", "tone 900 1", "beep"}));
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

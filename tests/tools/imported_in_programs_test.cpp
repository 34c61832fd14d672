// An imported circuit opened in each program, as a user would: the
// Sallen-Key low-pass of examples/sallen_key_import (Butterworth, 1 kHz).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include <string>

#include "support/program_run.h"

namespace koru {
namespace {

using test::ProgramRun;

using test::screenHas;
using test::screenDump;

// loopcheck's list of values: H = 1 / (s^2 + sqrt 2 s + 1) at s = j f/1kHz,
// so at f = .01 kHz the phase is -atan(.014142 / .9999) = -.810 degrees and
// |H| = 0 dB; at .0705481 kHz -.00011 dB and -5.726 degrees.
TEST(ImportedCircuit, LoopcheckListsTheButterworthResponse) {
    ProgramRun run("loopcheck");
    run.copyExample("sallen_key_import");
    ASSERT_EQ(run.run("Down Enter Esc snap"), 0) << run.output();
    const test::Screen& list = run.screens().front();
    EXPECT_TRUE(screenHas(list, "f (x 1KHz)")) << screenDump(list);
    EXPECT_EQ(test::trimmedRow(list, 3), " 1 .      1.00000E-02             (     +0.00000             -0.810  )");
    EXPECT_EQ(test::trimmedRow(list, 24), " 22 .     7.05481E-02             (     -0.00011             -5.726  )");
}

// tolscan's Q and wo of the poles for R1: Q = .7071, wo = 1 (x 1 kHz),
// S(Q) = 0 (R1 does not set the pole Q of the unity-gain circuit) and
// S(wo) = -.5.
TEST(ImportedCircuit, TolscanShowsQAndWoOfThePoles) {
    ProgramRun run("tolscan");
    run.copyExample("sallen_key_import");
    ASSERT_EQ(run.run("Enter Down Enter Down Enter Enter snap"), 0) << run.output();
    const test::Screen& screen = run.screens().front();
    EXPECT_TRUE(screenHas(screen, " 2    R1 ")) << screenDump(screen);
    bool found = false;
    for (const std::string& row : screen) {
        if (row.find(" 1. -70.710E-02 +70.710E-02   7.0711E-01   1.0000E+00") == 0) {
            found = true;
            // S(Q) at rounding level.
            std::istringstream fields(row);
            std::string field;
            for (int k = 0; k < 6; ++k) fields >> field;
            EXPECT_LT(std::fabs(std::stod(field)), 1e-6) << row;
            EXPECT_NE(row.find("-5.0000E-01"), std::string::npos) << row;
        }
    }
    EXPECT_TRUE(found) << screenDump(screen);
}

// The band-pass of examples/mfb_bandpass, imported from an ngspice netlist
// with the one-pole amplifier of opamp.lib: tolscan declines the
// amplifier's transconductances (SPICE G, written YG) with its normal
// message and gives R1 the -1/2 of wo = 1/sqrt(R1 R3 C1 C2) in Q and wo,
// through the finite gain-bandwidth (Q = 2.004, S(Q) = -.502, S(wo) = -.498).
TEST(ImportedCircuit, TolscanDeclinesAmplifierGainsAndShowsQAndWoOfTheBandPass) {
    ProgramRun run("tolscan");
    run.copyExample("mfb_bandpass");
    ASSERT_EQ(run.run("Enter Down Down Down Down Down snap Enter snap Space Esc Enter Down Enter Down Enter Enter snap"), 0)
        << run.output();
    const auto& screens = run.screens();
    ASSERT_GE(screens.size(), 3u);
    EXPECT_TRUE(screenHas(screens[0], " 6    YG.X1.G1 ")) << screenDump(screens[0]);
    EXPECT_TRUE(screenHas(screens[1], "*** Wrong Selection !!.      Select only Elements : (L),(R),(C),(G).")) << screenDump(screens[1]);
    EXPECT_TRUE(screenHas(screens[2], " 2    R1 ")) << screenDump(screens[2]);
    bool found = false;
    for (const std::string& row : screens[2]) {
        if (row.find(" 2. -24.903E-02 +96.644E-02   2.0038E+00   9.9801E-01") == 0) {
            found = true;
            EXPECT_NE(row.find("-5.0190E-01   -4.9801E-01"), std::string::npos) << row;
        }
    }
    EXPECT_TRUE(found) << screenDump(screens[2]);
}

// dualfn's Low Pass: |Hc|^2 = 1 - 1/(1 + w^4) = w^4 / (1 + w^4), so the
// complementary numerator is s^2.
TEST(ImportedCircuit, DualfnFindsTheComplementaryNumerator) {
    ProgramRun run("dualfn");
    run.copyExample("sallen_key_import");
    ASSERT_EQ(run.run("Down Enter Enter snap"), 0) << run.output();
    const test::Screen& screen = run.screens().front();
    EXPECT_TRUE(screenHas(screen, "A( 2 ) = 1")) << screenDump(screen);
    EXPECT_TRUE(screenHas(screen, "A( 1 ) = 0")) << screenDump(screen);
    EXPECT_TRUE(screenHas(screen, "A( 0 ) = 0")) << screenDump(screen);
}

}  // namespace
}  // namespace koru

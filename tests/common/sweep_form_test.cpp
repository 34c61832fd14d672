/*
 * Drives the sweep parameter form with scripted keys on a headless PC and checks the screen text,
 * the stored settings, the frequency grid and the beeps. Each test builds a FormRun, may change
 * its flags, and calls run(); the form works on the members of that object, so the results are
 * read from it afterwards. Screens are captured where the script says snap. The two variants,
 * Loopcheck and Tolscan, differ in their texts, defaults, point limits and logarithmic grids.
 */
#include "common/sweep_form.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/test_pc.h"

namespace koru {
namespace {

using test::cells;
using test::TestPc;

// Holds the inputs and outputs of one form run. pending starts at 1, which makes the form build
// the grid even if no field is touched; tests of when a rebuild happens set it to 0 first.
struct FormRun {
    explicit FormRun(std::string_view script, SweepVariant v = SweepVariant::Loopcheck) : t(script), variant(v) {
        model.sourceFile = "FILTER.CIR";
    }
    // Runs the form; the script must end it with Esc.
    bool run() {
        // The result tells whether the grid was built. Only Tolscan gets the outdated flag;
        // Loopcheck is given a null pointer in its place.
        return runSweepForm(*t.pc, variant, sweep, pending, variant == SweepVariant::Tolscan ? &outdated : nullptr,
                            model, "x 1KHz");
    }
    TestPc t;
    SweepVariant variant;
    FrequencySweep sweep;
    NetworkFunction model;
    int pending = 1;
    int outdated = 0;
};

TEST(SweepForm, LoopcheckLayoutWithDefaults) {
    FormRun f("snap Esc");
    EXPECT_TRUE(f.run());
    ASSERT_EQ(f.t.snaps.size(), 1u);
    // s[0] is screen row 1, so s[24] is row 25. cells() counts columns from 1, but substr and []
    // count from 0: s[15][66] is row 16, column 67.
    const auto& s = f.t.snaps[0];
    EXPECT_EQ(cells(s[0], 1, 41), "        ***   PARAMETERS  SELECTION   ***");
    EXPECT_EQ(cells(s[1], 10, 31), " Normalizing frequency : x 1KHz");
    EXPECT_EQ(cells(s[3], 10, 43), "Frequency scale: LOGarithmic, LINnear : LOG");
    EXPECT_EQ(cells(s[5], 10, 45), "Enter lower frequency                 :  .01 ");
    EXPECT_EQ(cells(s[7], 10, 45), "Enter higher frequency                :  100 ");
    EXPECT_EQ(cells(s[9], 10, 45), "Enter number of points  (max=1200)    :  100 ");
    EXPECT_EQ(cells(s[11], 10, 43), "Enter scaling factor for x-axis (<180):  2 ");
    EXPECT_EQ(cells(s[13], 10, 43), "Enter scaling factor for y-axis (<180):  2 ");
    EXPECT_EQ(cells(s[24], 1, 34), " [Enter]:Change        [Esc]:Exit.");
    EXPECT_EQ(cells(s[24], 60, 16), "File: FILTER.CIR");
    // The frame (3, 8) ... (16, 67).
    EXPECT_EQ(s[2].substr(0, 9), "       \xda\xc4");
    EXPECT_EQ(s[15].substr(0, 9), "       \xc0\xc4");
    EXPECT_EQ(s[15][66], '\xd9');
}

TEST(SweepForm, LoopcheckTitleBarEndsAtColumn60) {
    FormRun f("Enter");  // the script ends inside the pass: the form is still shown
    // Running out of keys throws out of the form, which leaves its screen on the display for the
    // colour checks.
    EXPECT_THROW(f.run(), ScriptEnded);
    Display& d = f.t.display();
    EXPECT_EQ(d.cellAt(1, 60).bg, 7);
    EXPECT_EQ(d.cellAt(1, 61).bg, 8);
    EXPECT_EQ(d.cellAt(2, 10).bg, 8);
}

TEST(SweepForm, TolscanLayoutAlwaysShowsAutomatic) {
    FormRun f("snap Esc", SweepVariant::Tolscan);
    // Manual scaling is switched on beforehand to show that entering the form resets it, both on
    // the screen and in the settings.
    f.sweep.settings.manualYScale = 1;
    f.run();
    const auto& s = f.t.snaps[0];
    EXPECT_EQ(cells(s[0], 1, 47), " ***  RESPONSE  PARAMETERS  SELECTIONS   ***   ");
    EXPECT_EQ(cells(s[1], 10, 29), "Normalazing Frequency :x 1KHz");
    EXPECT_EQ(cells(s[3], 10, 43), "Frequency scale:(LOG)arithmic,(LIN)ear: LOG");
    EXPECT_EQ(cells(s[5], 10, 44), "Enter lower frequency     (  > 0 )    :  .1 ");
    EXPECT_EQ(cells(s[9], 10, 44), "Enter number of points   (max=200)    :  10 ");
    EXPECT_EQ(cells(s[11], 10, 41), "[M]anual or [A]utomatic y-axis Scale  : A");
    EXPECT_EQ(cells(s[24], 60, 15), "File:FILTER.CIR");
    EXPECT_EQ(f.sweep.settings.manualYScale, 0);
    EXPECT_EQ(s[12].substr(0, 9), "       \xc0\xc4");  // frame to row 13
    EXPECT_EQ(s[12][64], '\xd9');
}

TEST(SweepForm, LeavingBuildsTheGridOnlyWhenNeeded) {
    // parametersPending: built at once with the defaults.
    FormRun first("Esc");
    EXPECT_TRUE(first.run());
    EXPECT_EQ(first.pending, 0);
    ASSERT_EQ(first.sweep.frequencies.size(), 100u);
    EXPECT_EQ(first.sweep.frequencies[0], 0.01f);
    // The expected ratio comes from the same function, so the comparison can be exact.
    EXPECT_EQ(first.sweep.frequencyRatio, frequencyRatio(0.01f, 100.0f, 100));

    // Not pending, a pass that only skips fields: no rebuild.
    FormRun again("Enter Enter Enter Enter Enter Enter Enter Esc");
    // The first Enter starts a pass and the other six skip the six fields.
    again.pending = 0;
    EXPECT_FALSE(again.run());
    // This run started without a grid, so an empty one proves that none was built.
    EXPECT_TRUE(again.sweep.frequencies.empty());

    // Only the scaling factors changed: no rebuild either.
    FormRun factors("Enter Enter Enter Enter Enter \"5\" Enter \"7\" Enter Esc");
    factors.pending = 0;
    EXPECT_FALSE(factors.run());
    EXPECT_EQ(factors.sweep.settings.xAxisScale, 5);
    EXPECT_EQ(factors.sweep.settings.yAxisScale, 7);

    // A retyped point count rebuilds.
    FormRun points("Enter Enter Enter Enter \"10\" Enter Enter Enter Esc");
    points.pending = 0;
    EXPECT_TRUE(points.run());
    EXPECT_EQ(points.sweep.frequencies.size(), 10u);
}

TEST(SweepForm, LowerCaseLinAndTheLogExample) {
    FormRun lin("Enter \"lin\" Enter \"1\" Enter \"5\" Enter \"5\" Enter Enter Enter snap Esc");
    lin.run();
    EXPECT_EQ(lin.sweep.settings.linearScale, 1);
    EXPECT_EQ(cells(lin.t.snaps[0][3], 50, 3), "LIN");
    // Five points make four steps of (5 - 1) / 4 = 1. All the values are exact in float, so no
    // tolerance is needed.
    EXPECT_EQ(lin.sweep.frequencies, (std::vector<float>{1, 2, 3, 4, 5}));
    EXPECT_EQ(lin.t.beeps(), 0);

    FormRun log("Enter Enter \"0.1\" Enter \"100\" Enter \"10\" Enter Enter Enter Esc");
    log.run();
    ASSERT_EQ(log.sweep.frequencies.size(), 10u);
    EXPECT_EQ(log.sweep.frequencies[0], 0.1f);
    // Ten points span nine steps, so the ratio is (100 / 0.1)^(1/9), about 2.154.
    EXPECT_NEAR(log.sweep.frequencyRatio, std::pow(1000.0, 1.0 / 9.0), 1e-6);
    EXPECT_NEAR(log.sweep.frequencies[9], 100.0f, 1e-3);
}

TEST(SweepForm, TolscanWholeDecadeExamples) {
    FormRun a("Enter Enter \"0.1\" Enter \"100\" Enter \"10\" Enter Enter Esc", SweepVariant::Tolscan);
    a.run();
    ASSERT_EQ(a.sweep.frequencies.size(), 10u);
    EXPECT_EQ(a.sweep.frequencies[0], 0.1f);
    // From 0.1 to 100 is three decades; over nine steps that gives 10^(3/9) = 10^(1/3) a step.
    EXPECT_NEAR(a.sweep.frequencies[1] / a.sweep.frequencies[0], std::pow(10.0, 1.0 / 3.0), 1e-6);

    FormRun b("Enter Enter \"2.5\" Enter \"30\" Enter \"10\" Enter Enter Esc", SweepVariant::Tolscan);
    b.run();
    // Tolscan widens a logarithmic sweep to whole decades: 2.5 to 30 becomes 1 to 100. Only the
    // grid is widened; the settings keep the 2.5 that was typed.
    EXPECT_EQ(b.sweep.frequencies[0], 1.0f);
    EXPECT_NEAR(b.sweep.frequencies[9], 100.0f, 1e-3);
    EXPECT_EQ(b.sweep.settings.lowerFrequency, 2.5f);
}

// Every refusal beeps and asks the same field again (the lower frequency for
// the frequency checks); nothing is stored before the values pass.
TEST(SweepForm, RefusalsBeepAndAskAgain) {
    FormRun f(
        "Enter \"xyz\" Enter \"log\" Enter "       // scale: xyz refused
        "\"0\" Enter "                            // lower 0 refused
        "\"1E-5\" Enter \"1E10\" Enter "          // 15 decades: back to the lower
        "\"5\" Enter \"4\" Enter "                // upper not above lower
        "\"1E-5\" Enter \"1E9\" Enter "           // 14 decades pass
        "\"1\" Enter \"1201\" Enter \"1200\" Enter "
        "\"181\" Enter \"180\" Enter \"-3\" Enter snap Esc");
    // With nothing pending, the true result below comes from the changed fields alone.
    f.pending = 0;
    EXPECT_TRUE(f.run());
    // One beep each for xyz, lower 0, the 15 decades, 5 with 4, 1 point, 1201 points and the
    // factor 181. The 14 decades, 1200 points, 180 and -3 pass without one.
    EXPECT_EQ(f.t.beeps(), 7);
    const SweepSettings& s = f.sweep.settings;
    EXPECT_EQ(s.linearScale, 0);
    EXPECT_EQ(s.lowerFrequency, 1e-5f);
    EXPECT_EQ(s.upperFrequency, 1e9f);
    EXPECT_EQ(s.pointCount, 1200);
    EXPECT_EQ(s.xAxisScale, 180);
    EXPECT_EQ(s.yAxisScale, -3);
    EXPECT_EQ(f.sweep.frequencies.size(), 1200u);
    EXPECT_EQ(cells(f.t.snaps[0][9], 50, 6), " 1200 ");
}

TEST(SweepForm, PointLimitsOfTolscan) {
    FormRun f("Enter Enter Enter Enter \"201\" Enter \"1\" Enter \"200\" Enter Enter Esc", SweepVariant::Tolscan);
    f.run();
    // 201 and 1 are refused, and 200 is the largest count accepted.
    EXPECT_EQ(f.t.beeps(), 2);
    EXPECT_EQ(f.sweep.settings.pointCount, 200);
    // A rebuilt sweep raises both the outdated flag and the ProgramFlag entry; the next test shows
    // both staying 0 without a rebuild.
    EXPECT_EQ(f.outdated, 1);
    EXPECT_EQ(f.model.params[BlockEntry::ProgramFlag], 1.0f);
}

TEST(SweepForm, TolscanManualAxisIsNoChangeOfTheSweep) {
    FormRun f("Enter Enter Enter Enter Enter \"m\" Enter "
              "\"1\" Enter \"0\" Enter "  // upper not above lower: both again
              "\"-2\" Enter \"3\" Enter snap Esc",
              SweepVariant::Tolscan);
    f.pending = 0;
    EXPECT_FALSE(f.run());
    // The limits are compared once both are typed, so the pair 1 and 0 costs a single beep.
    EXPECT_EQ(f.t.beeps(), 1);
    EXPECT_EQ(f.sweep.settings.manualYScale, 1);
    EXPECT_EQ(f.sweep.settings.lowerResponse, -2.0f);
    EXPECT_EQ(f.sweep.settings.upperResponse, 3.0f);
    // The response limits leave the frequencies as they were, so no earlier sweep result is marked
    // outdated.
    EXPECT_EQ(f.outdated, 0);
    EXPECT_EQ(f.model.params[BlockEntry::ProgramFlag], 0.0f);
    const auto& s = f.t.snaps[0];
    EXPECT_EQ(cells(s[14], 10, 43), "Enter lower response                  : -2 ");
    EXPECT_EQ(cells(s[16], 10, 43), "Enter upper response                  :  3 ");

    // Choosing A again clears the limits box.
    FormRun g("Enter Enter Enter Enter Enter \"M\" Enter Enter Enter Enter Enter Enter Enter Enter \"A\" Enter snap Esc",
              SweepVariant::Tolscan);
    // The script makes two passes: the first picks M and skips both limits, the second skips four
    // fields and picks A.
    g.run();
    EXPECT_EQ(g.sweep.settings.manualYScale, 0);
    // Row 15 held the prompt for the lower response while M was chosen.
    EXPECT_EQ(g.t.snaps[0][14], std::string(80, ' '));
    // The limits kept the values they were given (-1 and 1 from 0 and 0).
    EXPECT_EQ(g.sweep.settings.lowerResponse, -1.0f);
}

TEST(SweepForm, TolscanRebuildsWhileTheSweepIsOutdated) {
    FormRun f("Esc", SweepVariant::Tolscan);
    f.pending = 0;
    // The flag is enough by itself: nothing is pending and no field is touched, yet the default 10
    // points are built.
    f.outdated = 1;
    EXPECT_TRUE(f.run());
    EXPECT_EQ(f.sweep.frequencies.size(), 10u);
}

// The value written back blanks the whole typed entry: no digit of a long
// entry is left beside the shorter value.
TEST(SweepForm, LongEntriesLeaveNoCharacterBehind) {
    struct Case {
        SweepVariant variant;
        const char* typed;
        // After the lower frequency Tolscan has three more fields to skip and Loopcheck four,
        // hence the different number of Enters.
        const char* rest;  // the keys that finish the pass and the form
    } cases[] = {
        {SweepVariant::Tolscan, "0.1000000000009", "Enter Enter Enter Esc"},
        {SweepVariant::Loopcheck, "0.10000000000009", "Enter Enter Enter Enter Esc"},
        {SweepVariant::Loopcheck, "0.1000000000000000000000009", "Enter Enter Enter Enter Esc"},
    };
    for (const Case& c : cases) {
        FormRun f("Enter Enter \"" + std::string(c.typed) + "\" Enter snap " + c.rest, c.variant);
        f.run();
        ASSERT_EQ(f.t.snaps.size(), 1u) << c.typed;
        const std::string& row = f.t.snaps[0][5];
        EXPECT_EQ(cells(row, 50, 4), " .1 ") << c.typed;
        // The value written back fills columns 50 to 53, so leftovers are looked for from 54 to
        // the end of the row. The cast is needed because code page 437 box characters can be
        // negative as char, which isdigit does not accept.
        for (int column = 54; column <= 80; ++column)
            EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(row[column - 1]))) << c.typed << " column " << column;
    }
}

TEST(SweepForm, PassLegendAndOtherKeysIgnored) {
    // x and F1 come before the first Enter, while the form waits for Enter or Esc, and must not
    // start a pass.
    FormRun f("\"x\" F1 Enter snap Enter Enter Enter Enter Enter Enter Esc");
    f.pending = 0;
    f.run();
    EXPECT_EQ(cells(f.t.snaps[0][24], 1, 39), " Change Value or Press [Enter] to Skip ");
}

}  // namespace
}  // namespace koru

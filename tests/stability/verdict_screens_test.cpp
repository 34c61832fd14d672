// Scripted runs of loopcheck's three verdict commands in the right panel of
// the Nyquist plot: gain and phase margins with their marks on the plot,
// the Nyquist criterion table, the realizability test; and the printout of
// each panel.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/frequency_grid.h"
#include "common/number_format.h"
#include "loop_fixtures.h"
#include "platform/cp437.h"
#include "platform/virtual_terminal.h"
#include "stability/criterion.h"
#include "stability/nyquist_transform.h"
#include "support/program_run.h"

namespace koru {
namespace {

using test::Poly;
using test::ProgramRun;
using test::Screen;

// Keys from the main menu into the plot (the form accepted with Esc), and
// from the plot's panel menu into a command.
const std::string intoPlot = "Enter Esc ";
const std::string realizability = "Enter ";
const std::string margins = "Down Enter ";
const std::string criterion = "Down Down Enter ";

struct Sweep {
    float lower = 0.01f;
    float upper = 100.0f;
    int points = 100;
};

// DATAFILE.DAT of a function without elements: frequencies shown as w/wo,
// the sweep in entries 24 ... 27, axis factors 2. Poles and zeros are those
// of the coefficients unless poles are given.
std::string dataFile(const Poly& num, const Poly& den, const Sweep& sweep,
                     std::vector<Root> poles = {}) {
    const NetworkFunction fn = test::makeFunction(num, den);
    if (poles.empty()) poles = fn.poles;
    const int n = static_cast<int>(num.size()) - 1;
    const int m = static_cast<int>(poles.size());
    std::string out = "0,0\r\n\"TEST\",\"TEST.CIR\"\r\n";
    for (int e = 1; e <= 50; ++e) {
        float v = 0;
        if (e == 8) v = float(n);
        if (e == 9) v = float(m);
        if (e == 25) v = sweep.lower;
        if (e == 26) v = sweep.upper;
        if (e == 27) v = float(sweep.points);
        if (e == 32 || e == 33) v = 2;
        out += fileSingle(v) + "\r\n";
    }
    for (double c : num) out += fileDouble(c) + "\r\n";
    for (double c : den) out += fileDouble(c) + "\r\n";
    for (const Root& z : fn.zeros) out += fileDouble(z.re) + "," + fileDouble(z.im) + "\r\n";
    for (const Root& p : poles) out += fileDouble(p.re) + "," + fileDouble(p.im) + "\r\n";
    return out;
}

struct LoopRun {
    LoopRun(const Poly& num, const Poly& den, const Sweep& sweep = {}, std::vector<Root> poles = {})
        : run("loopcheck") {
        run.copyExample();
        run.write("DATAFILE.DAT", dataFile(num, den, sweep, std::move(poles)));
    }
    const Screen& go(const std::string& keys, const std::string& options = "") {
        EXPECT_EQ(run.run(keys, options), 0) << run.output();
        return run.finalScreen();
    }
    // The 30-row VGA mode 11 (textRowFactor 1.2).
    void vga() const { run.write("CARD____.DAT", "11,1,2.4,\"\"\r\n"); }
    ProgramRun run;
};

std::string utf8(const std::string& cp437) { return cp437ToUtf8(cp437); }

// The panel text of a row from column 51 to 79.
std::string panel(const Screen& s, int row) { return test::cells(s, row, 51, 29); }

// The panel rows as cp437 -> UTF-8 texts padded to 29 columns.
std::string padded(const std::string& cp437) {
    std::string t = cp437;
    t.resize(29, ' ');
    return utf8(t);
}

int findRow(const Screen& s, const std::string& utf8Text, int from = 1) {
    for (int r = from; r <= static_cast<int>(s.size()); ++r)
        if (s[size_t(r - 1)].find(utf8Text) != std::string::npos) return r;
    return 0;
}

TEST(MarginsScreen, PhaseMarginOfTwoOverSPlusOne) {
    LoopRun r({2}, {1, 1});
    const Screen& s = r.go(intoPlot + margins);
    EXPECT_EQ(panel(s, 1), " ** PHASE AND GAIN MARGINS **");
    EXPECT_EQ(panel(s, 3), padded("     --- PHASE MARGINS ---"));
    EXPECT_EQ(panel(s, 4), padded("f(w/wo)   |H(jw)|(db)  TH"));
    EXPECT_EQ(panel(s, 5), std::string(29, '-'));
    // One entry: w = sqrt 3, about 0 dB, shown phase -60.
    EXPECT_EQ(test::cells(s, 6, 51, 10), utf8("\x10 1.73E+00"));
    EXPECT_EQ(test::cells(s, 6, 72, 8), "  -60.00");
    EXPECT_EQ(test::cells(s, 7, 56, 20), "--- GAIN MARGINS ---");
    EXPECT_EQ(panel(s, 8), padded("f(w/wo)   |H(jw)|(db)  TH"));
    // The end points: P(0) = 2 at phase 0 and P(infinity) = 0.
    EXPECT_EQ(panel(s, 10), utf8("\x10  +0        6.02E+00   +0.00"));
    EXPECT_EQ(panel(s, 11), utf8("\x10  +oo        -oo       +0.00"));
    EXPECT_EQ(panel(s, 12), std::string(29, ' '));
    EXPECT_EQ(test::cells(s, 24, 51, 27), " [P]:Print       [Esc]:Exit");
}

TEST(MarginsScreen, NegativeAxisCrossingOfThirdOrderLag) {
    LoopRun r({1}, {1, 3, 3, 1}, Sweep{0.1f, 10.0f, 100});
    const Screen& s = r.go(intoPlot + margins);
    const int gain = findRow(s, "--- GAIN MARGINS ---");
    ASSERT_GT(gain, 0);
    // The end point w = 0 in the positive list, the crossing at sqrt 3 with
    // magnitude 1/8 (-18.06 dB) in the negative list.
    EXPECT_EQ(panel(s, gain + 3), utf8("\x10  +0        0.00E+00   +0.00"));
    EXPECT_EQ(panel(s, gain + 4), utf8("\x10  +oo        -oo       +0.00"));
    EXPECT_EQ(panel(s, gain + 5), utf8("\x10 1.73E+00  -1.81E+01 +180.00"));
    EXPECT_EQ(panel(s, gain + 6), std::string(29, ' '));
}

TEST(MarginsScreen, SearchEndsWhereSinglesAreSparse) {
    LoopRun r({10}, {1, 1});
    const Screen& s = r.go(intoPlot + margins);
    EXPECT_EQ(test::cells(s, 6, 51, 10), utf8("\x10 9.95E+00"));
    EXPECT_EQ(test::cells(s, 6, 72, 8), "  -84.26");
}

TEST(MarginsScreen, EndPointsAtPhase180AreGainMargins) {
    LoopRun r({-3}, {2, 1});
    const Screen& s = r.go(intoPlot + margins);
    const int gain = findRow(s, "--- GAIN MARGINS ---");
    ASSERT_GT(gain, 0);
    // Only the negative list: one header, then P(0) = -1.5 and P(oo) = 0.
    EXPECT_EQ(panel(s, gain + 1), padded("f(w/wo)   |P(jw)|(db)  TH"));
    EXPECT_EQ(panel(s, gain + 3), utf8("\x10  +0        3.52E+00 +180.00"));
    EXPECT_EQ(panel(s, gain + 4), utf8("\x10  +oo        -oo     +180.00"));
}

// The third-order Butterworth low-pass of the examples has |P| within
// rounding of 1 at every low grid point, but |P| < 1 at every w > 0: no
// crossing of the unit circle, only the end point w = 0 where |P| is 1
// exactly. (The grid search showed a "0.00 dB" margin at nearly every low
// grid point and cut the list with "more...".)
TEST(MarginsScreen, FlatLowPassHasNoPhantomMargins) {
    ProgramRun run("loopcheck");
    run.copyExample();
    ASSERT_EQ(run.run(intoPlot + margins), 0) << run.output();
    const Screen& s = run.finalScreen();
    const int gain = findRow(s, "--- GAIN MARGINS ---");
    ASSERT_EQ(gain, 7);
    EXPECT_EQ(panel(s, 6), utf8("\x10  +0        0.00E+00   +0.00"));
    // P(0) = 1, P(oo) = 0 and the crossing at sqrt 2 with |P| = 1/3.
    EXPECT_EQ(panel(s, gain + 3), utf8("\x10  +0        0.00E+00   +0.00"));
    EXPECT_EQ(panel(s, gain + 4), utf8("\x10  +oo        -oo       +0.00"));
    EXPECT_EQ(panel(s, gain + 5), utf8("\x10 1.41E+00  -9.54E+00 +180.00"));
    EXPECT_EQ(test::cells(s, 24, 51, 27), " [P]:Print       [Esc]:Exit");
}

// Ten interlaced resonances around |P| = 1 cross the unit circle about
// twenty times: the phase margins are cut with a "more..." line, the gain
// margins keep their rows, and every line stays above the key legend.
TEST(MarginsScreen, ManyResultsEndWithMore) {
    const test::Ladder ladder = test::resonanceLadder();
    LoopRun r(ladder.num, ladder.den, Sweep{0.03f, 50.0f, 600});
    const Screen& s = r.go(intoPlot + margins);
    const int gain = findRow(s, "--- GAIN MARGINS ---");
    ASSERT_GT(gain, 0);
    EXPECT_EQ(panel(s, gain - 1), padded(" more..."));
    EXPECT_EQ(test::cells(s, gain - 2, 51, 1), utf8("\x10"));
    EXPECT_EQ(test::cells(s, 24, 51, 27), " [P]:Print       [Esc]:Exit");
    EXPECT_NE(test::cells(s, 23, 51, 1), " ");
}

// The pixels of the plot area (base x 0 ... 395, y 16 ... 190 of mode 2).
struct Picture {
    std::vector<uint8_t> lit;
    int width = 0, height = 0;
    bool at(int x, int y) const { return lit[size_t(y * width + x)] != 0; }
};

Picture readPicture(const std::string& path) {
    Picture pic;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pic;
    image.format = PNG_FORMAT_GRAY;
    pic.width = int(image.width);
    pic.height = int(image.height);
    pic.lit.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pic.lit.data(), 0, nullptr)) pic = Picture{};
    return pic;
}

Picture plotPicture(LoopRun& r, const std::string& keys) {
    r.go(keys, "--screen-png plot.png");
    return readPicture((r.run.dir() / "plot.png").string());
}

// Pixels lit in `a` and not in `b`, within the plot area.
int litOnlyIn(const Picture& a, const Picture& b) {
    int count = 0;
    for (int y = 16; y <= 190; ++y)
        for (int x = 0; x <= 395; ++x) count += a.at(x, y) && !b.at(x, y);
    return count;
}

TEST(MarginsScreen, MarksAppearAndAreErasedAfterwards) {
    LoopRun r({1}, {1, 3, 3, 1}, Sweep{0.1f, 10.0f, 100});
    const Picture before = plotPicture(r, intoPlot);
    const Picture during = plotPicture(r, intoPlot + margins);
    const Picture after = plotPicture(r, intoPlot + margins + "Esc ");
    ASSERT_EQ(before.width, 640);
    ASSERT_EQ(during.width, 640);
    ASSERT_EQ(after.width, 640);
    // Circles and dashed leaders are drawn over the plot...
    EXPECT_GT(litOnlyIn(during, before), 100);
    // ...and the second pass takes them away again, together with the
    // curve pixels under them: nothing is left that was not there before.
    EXPECT_EQ(litOnlyIn(after, before), 0);
    EXPECT_LT(litOnlyIn(before, after), 60);
    // The leader of a result line ends at the right edge of the plot area
    // at the height of its text row (mode 2: 8 pixel rows a text row).
    int leaderPixels = 0;
    for (int y = 16; y <= 190; ++y) leaderPixels += during.at(395, y) && !before.at(395, y);
    EXPECT_GT(leaderPixels, 0);
}

TEST(MarginsScreen, PrintsThePanel) {
    LoopRun r({2}, {1, 1});
    r.go(intoPlot + margins + "\"P\" Space");
    const std::string& p = r.run.printed();
    ASSERT_GE(p.size(), 5u);
    EXPECT_EQ(p.substr(0, 5), std::string({27, 65, 8, 13, 10}));
    EXPECT_NE(p.find("**** NYQUIST PLOT ****"), std::string::npos);
    // 180 base rows: 22 bands of the 239 pixel columns x 400 ... 638.
    size_t columns = 0;
    for (size_t i = p.find(std::string({27, 42, 6, 1, 0})); i != std::string::npos;
         i = p.find(std::string({27, 42, 6, 1, 0}), i + 1))
        ++columns;
    EXPECT_EQ(columns, 22u * 239u);
    EXPECT_EQ(p.substr(p.size() - 4), std::string({27, 65, 13, 10}));  // no scale line
}

TEST(MarginsScreen, OtherKeysDoNotPrint) {
    LoopRun r({2}, {1, 1});
    r.go(intoPlot + margins + "Down Esc");
    EXPECT_TRUE(r.run.printed().empty());
}

// The table rows from the row of the first bound.
struct TableRow {
    std::string upper, lower, verdict;
};

std::vector<TableRow> tableOf(const Screen& s) {
    std::vector<TableRow> rows;
    const int header = findRow(s, utf8("   \x19  >  1/K  >  \x19     STABLE"));
    if (header == 0) return rows;
    for (int row = header + 2; row <= 23; ++row) {
        const std::string verdict = test::cells(s, row, 77, 3);
        if (verdict != "YES" && verdict != "NO ") break;
        auto trim = [](std::string t) {
            while (!t.empty() && t.back() == ' ') t.pop_back();
            return t;
        };
        rows.push_back({trim(test::cells(s, row, 51, 12)), trim(test::cells(s, row, 63, 14)), verdict});
    }
    return rows;
}

TEST(CriterionScreen, DiagramHeaderAndFirstOrderLowPass) {
    LoopRun r({1}, {1, 1}, Sweep{0.1f, 100.0f, 100});
    const Screen& s = r.go(intoPlot + criterion);
    EXPECT_EQ(panel(s, 1), " **** NYQUIST CRITERION **** ");
    EXPECT_EQ(panel(s, 4), "Uin        H(s)          Uout");
    EXPECT_EQ(panel(s, 8), padded("             K       "));
    EXPECT_EQ(panel(s, 10), padded("  The above feedback system"));
    EXPECT_EQ(panel(s, 11), padded("affects stability as below."));
    EXPECT_EQ(panel(s, 12), std::string(29, '-'));
    EXPECT_EQ(panel(s, 13), utf8("   \x19  >  1/K  >  \x19     STABLE"));
    EXPECT_EQ(panel(s, 14), std::string(29, '-'));
    const std::vector<TableRow> t = tableOf(s);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(panel(s, 15), "    +oo     +1.000E+00    YES");
    EXPECT_EQ(panel(s, 16), "+1.000E+00  +0.000E+00    NO ");
    EXPECT_EQ(panel(s, 17), "+0.000E+00     -oo        YES");
    EXPECT_EQ(test::cells(s, 24, 51, 27), " [P]:Print       [Esc]:Exit");
}

TEST(CriterionScreen, EndPointsAtPhase180BoundTheIntervals) {
    LoopRun r({-3}, {2, 1});
    const std::vector<TableRow> t = tableOf(r.go(intoPlot + criterion));
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].upper, "    +oo");
    EXPECT_EQ(t[0].lower, "-0.000E+00");
    EXPECT_EQ(t[0].verdict, "YES");
    EXPECT_EQ(t[1].upper, "-0.000E+00");
    EXPECT_EQ(t[1].lower, "-1.500E+00");
    EXPECT_EQ(t[1].verdict, "NO ");
    EXPECT_EQ(t[2].upper, "-1.500E+00");
    EXPECT_EQ(t[2].lower, "   -oo");
    EXPECT_EQ(t[2].verdict, "YES");
}

// The cases where the grid search gave wrong verdicts, on the real screen:
// the table as shown, row by row ("upper | lower | verdict"). Each verdict
// is the exact Routh-Hurwitz verdict of the closed loop D - K N at a 1/K
// inside the row (checked in tests/analysis); here the screen shows it.
TEST(CriterionScreen, TrueVerdictsOnHardCases) {
    struct Case {
        const char* name;
        Poly num, den;
        Sweep sweep;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        // A notch: the pass through the origin at w = 3 bounds 1/K = 0;
        // 1/K = -2 is stable, -0.1 is not (the grid search had it the other
        // way round).
        {"notch 0.9(s^2+9)/((s+1)^2(s+4)(s+0.2))", {8.1, 0, 0.9},
         test::multiply(test::multiply({1, 1}, {1, 1}), test::multiply({4, 1}, {0.2, 1})),
         Sweep{0.1f, 10.0f, 100},
         {"    +oo | +1.013E+01 | YES", "+1.013E+01 | +0.000E+00 | NO ", "+0.000E+00 | -9.226E-01 | NO ",
          "-9.226E-01 |    -oo | YES"}},
        // Poles +1E-4 +- j and -1: the lightly damped crossing is found; 1/K
        // in (1, 2500.25) is stable (the grid search showed every row NO).
        {"1/((s+1)(s^2-2E-4 s+1.00000001))", {1}, test::multiply({1, 1}, {1.00000001, -2e-4, 1}),
         Sweep{0.1f, 10.0f, 100},
         {"    +oo | +2.500E+03 | NO ", "+2.500E+03 | +1.000E+00 | YES", "+1.000E+00 | +0.000E+00 | NO ",
          "+0.000E+00 |    -oo | NO "}},
        // On the real axis everywhere: never stable, three intervals (the
        // grid search listed many tiny YES intervals around 1).
        {"1/(s^2+1)", {1}, {1, 0, 1}, Sweep{0.01f, 100.0f, 100},
         {"    +oo | +1.000E+00 | NO ", "+1.000E+00 | +0.000E+00 | NO ", "+0.000E+00 |    -oo | NO "}},
        // Both ends at the origin: one bound 0, no row of zero width.
        {"-s/(s+1)^2", {0, -1}, {1, 2, 1}, Sweep{0.01f, 100.0f, 100},
         {"    +oo | +0.000E+00 | YES", "+0.000E+00 | -5.000E-01 | NO ", "-5.000E-01 |    -oo | YES"}},
        // The crossing at w = 2 lies outside the plotted range 0.01 ... 1:
        // it still bounds the intervals.
        {"8/(s+2)^3 on 0.01 ... 1", {8}, {8, 12, 6, 1}, Sweep{0.01f, 1.0f, 50},
         {"    +oo | +1.000E+00 | YES", "+1.000E+00 | +0.000E+00 | NO ", "+0.000E+00 | -1.250E-01 | NO ",
          "-1.250E-01 |    -oo | YES"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopRun r(c.num, c.den, c.sweep);
        const std::vector<TableRow> t = tableOf(r.go(intoPlot + criterion));
        std::vector<std::string> shown;
        for (const TableRow& row : t) shown.push_back(row.upper + " | " + row.lower + " | " + row.verdict);
        EXPECT_EQ(shown, c.rows);
    }
}

// The margins panel of the hard cases: the notch's pass through the origin
// is a gain-margin entry at magnitude 0 ("-oo" dB); a pole pair on the axis
// is passed by an arc at infinite magnitude on the negative side (phase
// 180), not at phase 0; crossings outside the plotted range are counted in
// one line.
TEST(MarginsScreen, HardCases) {
    struct Case {
        const char* name;
        Poly num, den;
        Sweep sweep;
        std::vector<std::string> gainLines;  // the result lines of the gain section
        std::string phaseLine;               // the start of a phase-margin line
    };
    const Case cases[] = {
        {"notch", {8.1, 0, 0.9},
         test::multiply(test::multiply({1, 1}, {1, 1}), test::multiply({4, 1}, {0.2, 1})),
         Sweep{0.1f, 10.0f, 100},
         {"\x10 3.00E+00    -oo       +0.00", "\x10  +0        2.01E+01   +0.00",
          "\x10  +oo        -oo       +0.00", "\x10 9.67E-01  -7.00E-01 +180.00"},
         "\x10 9.32E-01  "},
        {"pole pair on the axis 1/((s^2+1)(s+1))", {1}, {1, 1, 1, 1}, Sweep{0.1f, 10.0f, 101},
         {"\x10  +0        0.00E+00   +0.00", "\x10  +oo        -oo       +0.00",
          "\x10 1.00E+00    +oo     +180.00"},
         "\x10 1.27E+00  "},
        // A resonance peaking at |P| = 1.005: two crossings of the unit
        // circle 0.002 apart, inside one grid step (the grid search found
        // neither: "No One Found").
        {"0.0201/(s^2+0.02s+1)", {0.0201}, {1, 0.02, 1}, Sweep{0.1f, 10.0f, 100},
         {"\x10  +0       -3.39E+01   +0.00", "\x10  +oo        -oo       +0.00"},
         "\x10 9.99E-01 "},
        {"0.0201/(s^2+0.02s+1), second crossing", {0.0201}, {1, 0.02, 1}, Sweep{0.1f, 10.0f, 100},
         {"\x10  +0       -3.39E+01   +0.00", "\x10  +oo        -oo       +0.00"},
         "\x10 1.00E+00 "},
        // The real axis is searched from w = 0: the gain margin below the
        // first grid point is listed, not counted as outside.
        {"1/(s+1)^3 on 2 ... 100", {1}, {1, 3, 3, 1}, Sweep{2.0f, 100.0f, 50},
         {"\x10  +0        0.00E+00   +0.00", "\x10  +oo        -oo       +0.00",
          "\x10 1.73E+00  -1.81E+01 +180.00"},
         "\x10  +0        0.00E+00   +0.00"},
        {"8/(s+2)^3 on 0.01 ... 1: crossings beyond the range", {8}, {8, 12, 6, 1}, Sweep{0.01f, 1.0f, 50},
         {"\x10  +0        0.00E+00   +0.00", "\x10  +oo        -oo       +0.00",
          " +1 outside the plotted range"},
         "\x10  +0        0.00E+00   +0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopRun r(c.num, c.den, c.sweep);
        const Screen& s = r.go(intoPlot + margins);
        const int gain = findRow(s, "--- GAIN MARGINS ---");
        ASSERT_GT(gain, 0);
        bool phaseShown = false;
        for (int row = 6; row < gain; ++row)
            phaseShown = phaseShown || panel(s, row).rfind(utf8(c.phaseLine), 0) == 0;
        EXPECT_TRUE(phaseShown) << c.phaseLine;
        for (size_t i = 0; i < c.gainLines.size(); ++i) {
            EXPECT_EQ(panel(s, gain + 3 + int(i)), padded(c.gainLines[i])) << i;
        }
        EXPECT_EQ(panel(s, gain + 3 + int(c.gainLines.size())), std::string(29, ' '));
    }
}

// The README's typed loop gain with its keys: after Esc the plot's menu is
// back on its first item, so Down Down Enter chooses the criterion.
TEST(MarginsScreen, TheReadmeKeysOfATypedLoopGain) {
    LoopRun r({2}, {0, 2, 3, 1});
    const Screen& end = r.go("Enter Esc Down Enter snap Esc Down Down Enter");
    ASSERT_EQ(r.run.screens().size(), 2u);
    const Screen& m = r.run.screens()[0];
    EXPECT_EQ(panel(m, 1), utf8(" ** PHASE AND GAIN MARGINS ** ").substr(0, 29));
    EXPECT_EQ(panel(m, 6), padded("\x10 7.49E-01   1.04E-06 -147.39"));
    EXPECT_EQ(panel(m, 12), padded("\x10 1.41E+00  -9.54E+00 +180.00"));
    EXPECT_EQ(panel(end, 1), padded(" **** NYQUIST CRITERION ****"));
    EXPECT_NE(findRow(end, "-3.333E-01     -oo        YES"), 0) << test::screenDump(end);
}

// The margins panel in a 160 x 50 terminal (braille, the picture twice the
// size each way): every result line starts at the terminal cell of panel
// column 51, the line on the text row of the plot's "Re H" label as well
// (once the two ran together as one label drawn from "Re H" on).
TEST(MarginsScreen, ResultLinesLineUpInALargeTerminal) {
    struct Case {
        const char* name;
        Poly num, den;  // none: the example
    };
    const Case cases[] = {
        {"the example", {}, {}},
        {"the README's 2/(s(s+1)(s+2))", {2}, {0, 2, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run("loopcheck");
        run.copyExample();
        if (!c.num.empty()) run.write("DATAFILE.DAT", dataFile(c.num, c.den, Sweep{}));
        // Enter Esc Down Enter, as the terminal sends them.
        const std::string out = run.runOnTerminal({"\r", "\x1b", "\x1b[B", "\r"}, 50, 160, "--terminal-graphics braille");
        test::VirtualTerminal vt(50, 160);
        vt.feed(out);
        const int panelStart = 1 + 50 * 2;
        int lines = 0;
        bool besideTheLabel = false;
        for (int r = 1; r <= 50; ++r) {
            std::u32string row;
            for (int col = 1; col <= 160; ++col) row += vt.at(r, col).ch;
            for (size_t at = row.find(U'►'); at != std::u32string::npos; at = row.find(U'►', at + 1)) {
                EXPECT_EQ(int(at) + 1, panelStart) << "row " << r;
                ++lines;
                besideTheLabel = besideTheLabel || row.find(U"Re H") != std::u32string::npos;
            }
        }
        EXPECT_GE(lines, 3);
        EXPECT_TRUE(besideTheLabel) << "no result line on the row of the label";
    }
}

bool closedLoopStable(const Poly& num, const Poly& den, double k) {
    Poly c(std::max(num.size(), den.size()), 0.0);
    for (size_t i = 0; i < den.size(); ++i) c[i] += den[i];
    for (size_t i = 0; i < num.size(); ++i) c[i] -= k * num[i];
    for (const auto& root : test::polynomialRoots(c))
        if (root.real() >= -1e-9) return false;
    return true;
}

// A conditionally stable loop: the curve crosses the negative real axis
// twice. The screen shows the table of the computation, and each verdict
// agrees with the closed-loop poles for a 1/K inside its interval.
TEST(CriterionScreen, ConditionallyStableLoop) {
    const Poly num = test::multiply({100}, {1, 2, 1});
    const Poly den = test::multiply(test::power({0.1, 1}, 3), {10, 1});
    const Sweep sweep{0.001f, 1000.0f, 400};
    LoopRun r(num, den, sweep);
    const std::vector<TableRow> shown = tableOf(r.go(intoPlot + criterion));

    const NetworkFunction fn = test::makeFunction(num, den);
    SweepSettings settings;
    settings.lowerFrequency = sweep.lower;
    settings.upperFrequency = sweep.upper;
    settings.pointCount = int16_t(sweep.points);
    const std::vector<float> grid = buildFrequencyGrid(SweepVariant::Loopcheck, settings);
    ResponseTable table;
    fillResponseTable(table, fn, grid);
    computeEndRows(table, fn);
    const CriterionTable t = nyquistCriterion(fn, grid, table, SweepBounds{sweep.lower, sweep.upper});

    ASSERT_EQ(shown.size(), t.rows.size());
    ASSERT_GE(shown.size(), 4u);
    int negativeBounds = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const CriterionRow& row = t.rows[i];
        EXPECT_EQ(shown[i].upper, row.upper.text);
        EXPECT_EQ(shown[i].verdict, row.verdictText());
        negativeBounds += row.lower.kind == CriterionBound::Kind::value && row.lower.value < 0;
        if (row.upper.kind == CriterionBound::Kind::value && row.lower.kind == CriterionBound::Kind::value &&
            row.upper.value != row.lower.value) {
            const double q = (double(row.upper.value) + double(row.lower.value)) / 2;
            if (q != 0) {
                EXPECT_EQ(row.stable, closedLoopStable(num, den, 1 / q)) << "1/K = " << q;
            }
        }
    }
    EXPECT_GE(negativeBounds, 2);
}

TEST(CriterionScreen, PrintsThePanel) {
    LoopRun r({1}, {1, 1}, Sweep{0.1f, 100.0f, 100});
    r.go(intoPlot + criterion + "\"p\" Space");
    const std::string& p = r.run.printed();
    ASSERT_GE(p.size(), 5u);
    EXPECT_EQ(p.substr(0, 5), std::string({27, 65, 8, 13, 10}));
    EXPECT_EQ(p.substr(p.size() - 4), std::string({27, 65, 13, 10}));
}

// The realizability screens, one per pause ("snap" before each key).
std::vector<Screen> realizabilityPages(LoopRun& r, int pauses) {
    std::string keys = intoPlot + realizability;
    for (int i = 0; i < pauses; ++i) keys += "snap Space ";
    r.go(keys + "snap");
    return r.run.screens();
}

const Poly den3 = test::power({1, 1}, 3);

TEST(RealizabilityScreen, StableListAndVerdict) {
    LoopRun r({1}, den3, Sweep{}, {{-1, 0}, {-2, 1}, {-2, -1}});
    const std::vector<Screen> pages = realizabilityPages(r, 1);
    const Screen& s = pages[0];
    EXPECT_EQ(panel(s, 1), " ****** REALIZABILITY ****** ");
    EXPECT_EQ(panel(s, 3), padded(" Poles Of Network Function"));
    EXPECT_EQ(panel(s, 5), padded("     REAL       IMAGIN"));
    EXPECT_EQ(panel(s, 6), std::string(29, '-'));
    EXPECT_EQ(panel(s, 7), padded(" -1.00000E+00  +0.00000E+00 "));
    EXPECT_EQ(panel(s, 8), padded(" -2.00000E+00  +1.00000E+00 "));
    EXPECT_EQ(panel(s, 9), padded(" -2.00000E+00  -1.00000E+00 "));
    EXPECT_EQ(panel(s, 23), padded(" The network is STABLE     "));
    EXPECT_EQ(panel(s, 24), padded(" Press a Key to Continue"));
    // One pause: the key goes back to the panel menu.
    EXPECT_NE(findRow(pages[1], "*** MENU ***"), 0);
}

TEST(RealizabilityScreen, PoleInTheRightHalfPlane) {
    LoopRun r({1}, {-0.5, 0.5, 1}, Sweep{}, {{-1, 0}, {0.5, 0}});
    const std::vector<Screen> pages = realizabilityPages(r, 2);
    EXPECT_EQ(panel(pages[0], 23), std::string(29, ' '));
    const Screen& s = pages[1];
    EXPECT_EQ(panel(s, 3), padded("  Positive real-part roots"));
    EXPECT_EQ(panel(s, 4), padded(" are found"));
    EXPECT_EQ(panel(s, 7), padded(" +5.00000E-01  +0.00000E+00 "));
    EXPECT_EQ(panel(s, 8), std::string(29, ' '));
    EXPECT_EQ(panel(s, 23), padded(" The network is UNSTABLE   "));
    EXPECT_NE(findRow(pages[2], "*** MENU ***"), 0);
}

TEST(RealizabilityScreen, DoublePoleOnTheImaginaryAxis) {
    LoopRun r({1}, {1, 0, 2, 0, 1}, Sweep{}, {{0, 1}, {0, 1}, {0, -1}, {0, -1}});
    const std::vector<Screen> pages = realizabilityPages(r, 2);
    const Screen& s = pages[1];
    EXPECT_EQ(panel(s, 3), padded("   Double poles found"));
    EXPECT_EQ(panel(s, 4), padded(" on imaginary axis "));
    EXPECT_EQ(panel(s, 7), padded(" +0.00000E+00  +1.00000E+00 "));
    EXPECT_EQ(panel(s, 8), padded(" +0.00000E+00  +1.00000E+00 "));
    EXPECT_EQ(panel(s, 9), std::string(29, ' '));
    EXPECT_EQ(panel(s, 23), padded(" The network is UNSTABLE   "));
}

TEST(RealizabilityScreen, PolesOnTheAxisOnceEachAreStable) {
    LoopRun r({1}, {1, 0, 1}, Sweep{}, {{0, 1}, {0, -1}});
    const std::vector<Screen> pages = realizabilityPages(r, 1);
    EXPECT_EQ(panel(pages[0], 23), padded(" The network is STABLE     "));
}

TEST(RealizabilityScreen, DegreeExcessOfTwo) {
    LoopRun r({1, 3, 3, 1}, {1, 1});
    const std::vector<Screen> pages = realizabilityPages(r, 2);
    const Screen& s = pages[1];
    EXPECT_EQ(panel(s, 3), std::string(29, ' '));
    EXPECT_EQ(panel(s, 4), padded(" The degree of conurator    "));
    EXPECT_EQ(panel(s, 5), padded("exceed the degree of the "));
    EXPECT_EQ(panel(s, 6), padded("deconurator by  2 "));
    EXPECT_EQ(panel(s, 7), std::string(29, ' '));
    EXPECT_EQ(panel(s, 23), padded(" The network is UNSTABLE   "));
}

TEST(RealizabilityScreen, AllThreeFailuresPauseFourTimes) {
    LoopRun r({1, 5, 10, 10, 5, 1}, {-0.5, 0.5, 1, 1}, Sweep{}, {{0.5, 0}, {0, 2}, {0, 2}});
    const std::vector<Screen> pages = realizabilityPages(r, 4);
    ASSERT_EQ(pages.size(), 6u);  // four pauses, the last snap and the final screen
    EXPECT_EQ(panel(pages[0], 3), padded(" Poles Of Network Function"));
    EXPECT_EQ(panel(pages[1], 3), padded("  Positive real-part roots"));
    EXPECT_EQ(panel(pages[2], 3), padded("   Double poles found"));
    EXPECT_EQ(panel(pages[3], 6), padded("deconurator by  2 "));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(panel(pages[size_t(i)], 23), std::string(29, ' '));
    EXPECT_EQ(panel(pages[3], 23), padded(" The network is UNSTABLE   "));
    EXPECT_EQ(panel(pages[3], 24), padded(" Press a Key to Continue"));
    EXPECT_NE(findRow(pages[4], "*** MENU ***"), 0);
}

// In the 30-row mode the texts laid out for 25 rows move down by the factor
// 1.2: the legend to row 29, the criterion's message to row 12.
TEST(VerdictScreens, ThirtyRowMode) {
    {
        LoopRun r({2}, {1, 1});
        r.vga();
        const Screen& s = r.go(intoPlot + margins);
        ASSERT_EQ(s.size(), 30u);
        EXPECT_EQ(test::cells(s, 6, 51, 10), utf8("\x10 1.73E+00"));
        EXPECT_EQ(test::cells(s, 29, 51, 27), " [P]:Print       [Esc]:Exit");
    }
    {
        LoopRun r({1}, {1, 1}, Sweep{0.1f, 100.0f, 100});
        r.vga();
        const Screen& s = r.go(intoPlot + criterion);
        EXPECT_EQ(panel(s, 10), padded("             K       "));
        EXPECT_EQ(panel(s, 12), padded("  The above feedback system"));
        EXPECT_EQ(panel(s, 17), "    +oo     +1.000E+00    YES");
        EXPECT_EQ(panel(s, 19), "+0.000E+00     -oo        YES");
        EXPECT_EQ(test::cells(s, 29, 51, 27), " [P]:Print       [Esc]:Exit");
    }
}

// The pause blanks every row from 7 down to the prompt, also in the 30-row
// mode where rows 7 ... 24 scaled by 1.2 would leave rows 9, 15, 21 and 27.
TEST(VerdictScreens, ThirtyRowPauseBlanksEveryRow) {
    LoopRun r({1}, {-1, -1.5, 0.5, 1}, Sweep{}, {{-1, 0}, {-2, 0}, {0.5, 0}});
    r.vga();
    const std::vector<Screen> pages = realizabilityPages(r, 2);
    EXPECT_EQ(panel(pages[0], 9), padded(" +5.00000E-01  +0.00000E+00 "));
    EXPECT_EQ(panel(pages[0], 28), std::string(29, ' '));  // the verdict comes at the end
    EXPECT_EQ(panel(pages[0], 29), padded(" Press a Key to Continue"));
    const Screen& s = pages[1];
    EXPECT_EQ(panel(s, 7), padded(" +5.00000E-01  +0.00000E+00 "));
    for (int row = 8; row <= 27; ++row) EXPECT_EQ(panel(s, row), std::string(29, ' ')) << row;
    EXPECT_EQ(panel(s, 28), padded(" The network is UNSTABLE   "));
}

}  // namespace
}  // namespace koru

// The lines of the complement log as they land in the text window.
#include <gtest/gtest.h>

#include <cmath>

#include "common/test_pc.h"
#include "complement/result_screens.h"
#include "platform/display.h"

namespace koru {
namespace {

// Drops the blanks that fill a row to its full width. Leading blanks stay, so the columns of the
// text are still tested.
std::string trimmed(const Display& d, int row) {
    std::string s = d.rowText(row);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A cleared text window of rows 2 ... 25 with the cursor at its top.
struct LogWindow : ::testing::Test {
    Display d;
    // Row 1 lies outside the window. The colours 7 on 8 are what later tests expect to find again
    // after a heading.
    void SetUp() override {
        d.setMode(0);
        d.setTextWindow(2, 25);
        d.setColor(7, 8);
        d.clear();
    }
};

// Only even powers are listed, and C(2k) stands on row 3 + k: C(4) on row 5, C(20) on row 13,
// which leaves the cursor on row 14. The terms not set here are zero from the braces and are still
// shown.
TEST_F(LogWindow, DifferenceListStartsAfterALineFeed) {
    DifferencePolynomial c{};
    c[0] = 0.75;
    c[2] = -1;
    c[4] = 1E-20;
    showDifferenceList(d, c);
    EXPECT_EQ(trimmed(d, 2), "");
    EXPECT_EQ(trimmed(d, 3), "C( 0 )= .75");
    EXPECT_EQ(trimmed(d, 4), "C( 2 )=-1");
    EXPECT_EQ(trimmed(d, 5), "C( 4 )= 1D-20");
    EXPECT_EQ(trimmed(d, 13), "C( 20 )= 0");
    EXPECT_EQ(d.cursorRow(), 14);
}

TEST_F(LogWindow, HeadingScrollsUpInItsColours) {
    ZeroTable none;
    showZeroList(d, none, 0);
    // Heading, then directly the empty line: the heading stands on row 23.
    EXPECT_EQ(trimmed(d, 23), "          ***   ZEROS OF FUNCTION   ***");
    // Columns 1 and 80 lie outside the heading's text, so the colours must fill the whole row.
    for (int col : {1, 9, 10, 80}) {
        EXPECT_EQ(d.cellAt(23, col).fg, 0) << col;
        EXPECT_EQ(d.cellAt(23, col).bg, 7) << col;
    }
    EXPECT_EQ(d.cellAt(24, 1).bg, 8);
    EXPECT_EQ(d.cellAt(25, 80).bg, 8);
    // The heading's 0 on 7 must not leak into the lines printed after it.
    EXPECT_EQ(d.foreground(), 7);
    EXPECT_EQ(d.background(), 8);
}

TEST_F(LogWindow, ZeroListWithMarkersAndTheImaginaryPartAtColumn40) {
    ZeroTable t;
    // Each pair is real part, then imaginary part. A marker has no wording of its own and prints
    // as a plain number.
    t.entries = {{notFoundMarker, notFoundMarker}, {0, -0.5}};
    showZeroList(d, t, 2);
    // Heading, two entries, the empty line: rows 21 ... 23, rows 24 and 25 empty.
    EXPECT_EQ(trimmed(d, 21), "          ***   ZEROS OF FUNCTION   ***");
    EXPECT_EQ(trimmed(d, 22), " 1 ).  9.999999790214768D+33            9.999999790214768D+33");
    // Index 39 is column 40. That column holds the sign: a blank for a positive number, a minus
    // for a negative one.
    EXPECT_EQ(d.rowText(22).substr(39, 3), " 9.");
    EXPECT_EQ(trimmed(d, 23), " 2 ).  0                               -.5");
    EXPECT_EQ(d.rowText(23).substr(39, 3), "-.5");
    EXPECT_EQ(trimmed(d, 24), "");
    EXPECT_EQ(trimmed(d, 25), "");
}

TEST_F(LogWindow, SelectedZerosUseThePrintZones) {
    // Print zones start at columns 1, 15 and 29. The first number takes 18 columns with its sign
    // place, running past 15, so its partner moves to 29; the short 0 leaves zone 2 free.
    showSelectedZeros(d, {{0.8660254037844387, 0}, {0, -2.405401639036126E-13}});
    EXPECT_EQ(trimmed(d, 21), "        ***  POSITIVE ZEROS OF FUNCTION  ***");
    EXPECT_EQ(trimmed(d, 22), " .8660254037844387           0");  // zone 3 (column 29)
    EXPECT_EQ(trimmed(d, 23), " 0            -2.405401639036126D-13");  // zone 2 (column 15)
}

TEST_F(LogWindow, CoefficientsFromTheHighestPower) {
    ComplementNumerator nc;
    // The degree sets how many lines appear, and the index into c is the power: degree 1 gives
    // A(1), then A(0).
    nc.degree = 1;
    nc.c[1] = 1;
    nc.c[0] = -0.8660254037844387;
    showCoefficients(d, nc);
    EXPECT_EQ(trimmed(d, 21), "   ***  COEFFICIENTS OF COMPLEMENTARY TRANSFER FUNCTION (Numerator) ***");
    EXPECT_EQ(trimmed(d, 22), "A( 1 ) = 1");
    EXPECT_EQ(trimmed(d, 23), "A( 0 ) =-.8660254037844387");
}

TEST_F(LogWindow, StatusLinesStayOnRow25WithoutResettingColours) {
    showZeroSearchStatus(d);
    std::string expected = " Computation of Zeros and Poles.";
    // The message is padded to 59 columns, so the request to wait begins in column 60.
    expected.resize(59, ' ');
    EXPECT_EQ(trimmed(d, 25), expected + "Please Wait...");
    EXPECT_EQ(d.rowText(25).substr(59, 14), "Please Wait...");
    EXPECT_EQ(d.cellAt(25, 80).bg, 7);
    EXPECT_EQ(d.foreground(), 0);
    EXPECT_EQ(d.cursorRow(), 25);
    EXPECT_EQ(trimmed(d, 24), "");  // nothing scrolled

    // Written over the first status without clearing it: 77 characters cover the earlier 73, so no
    // remnant shows.
    showCoefficientStatus(d);
    EXPECT_EQ(trimmed(d, 25),
              " Computation Coefficients of Complementary Transfer Function.  Please Wait...");
    // The next heading overwrites the status line.
    showSelectedZeros(d, {});
    EXPECT_EQ(trimmed(d, 23), "        ***  POSITIVE ZEROS OF FUNCTION  ***");
    EXPECT_EQ(trimmed(d, 24), "");
}

TEST(ResultTexts, FailureMessagesAndCheckWarningFitOneRow) {
    const auto quartered = rootFinderMessages(RootSearchStatus::quarteringLimit);
    // This text is exactly 80 characters long; one more would no longer fit the row.
    EXPECT_EQ(quartered[0],
              " The interval size has been quartered 20 times and  the tolerance for functional");
    EXPECT_EQ(quartered[1], " eveluations is still not met.");
    const auto iterations = rootFinderMessages(RootSearchStatus::iterationLimit);
    EXPECT_EQ(iterations[0], " Maximum number of iterations has been exceeded.");
    EXPECT_EQ(iterations[1], "");
}

// The fixed report of a failed search: two tones, then rows 22 ... 25 in 0
// on 7 filled to column 80; the colours stay 0 on 7.
TEST(ResultTexts, RootFinderReportRows) {
    const struct {
        RootSearchStatus status;
        std::string row23, row24;
    } cases[] = {
        {RootSearchStatus::iterationLimit, " Maximum number of iterations has been exceeded.", ""},
        {RootSearchStatus::quarteringLimit,
         " The interval size has been quartered 20 times and  the tolerance for functional",
         " eveluations is still not met."},
    };
    for (const auto& c : cases) {
        // A new TestPc for each case starts a new sound log, so the tones read below belong to
        // this report alone.
        test::TestPc t("");
        Display& d = t.display();
        d.setMode(0);
        d.setTextWindow(2, 25);
        d.setColor(7, 8);
        d.clear();
        showRootFinderReport(*t.pc, RootSearchOutcome{c.status, 2});
        const std::string rows[4] = {" *** ERROR in solve polynomial and rootfinder subroutine ", c.row23,
                                     c.row24, " Please Wait..."};
        for (int r = 0; r < 4; ++r) {
            std::string expected = rows[r];
            // Padding to 80 makes the cell loop test the blanks after the text as well, both
            // character and colours.
            expected.resize(80, ' ');
            EXPECT_EQ(t.row(22 + r), expected) << 22 + r;
            for (int col = 1; col <= 80; ++col)
                EXPECT_EQ(d.cellAt(22 + r, col), (Cell{uint8_t(expected[size_t(col - 1)]), 0, 7})) << col;
        }
        // An empty row 21 shows that the report was placed on its rows without scrolling the
        // window.
        EXPECT_EQ(trimmed(d, 21), "");
        std::ifstream log(t.soundPath);
        std::string a, b, rest;
        std::getline(log, a);
        std::getline(log, b);
        EXPECT_EQ(a, "tone 500 1");
        EXPECT_EQ(b, "tone 900 1");
        // The third read must fail: two tones, in this order, and nothing more.
        EXPECT_FALSE(std::getline(log, rest));
    }
}

// Every note fits a row: the widest numbers in every wording.
TEST(ResultTexts, NotesBeforeThePromptFitOneRowAndSayWhatIsTrue) {
    struct Case {
        ZeroSource source;
        double error, gain;
        Accuracy accuracy;
        int dropped;
        std::vector<std::string> starts;  // the beginning of each note
    };
    // A gain above 1 replaces the accuracy notes, even with an error of .75. Otherwise an error of
    // 1E-6 passes and 1.23E-5 is reported, and the advice depends on the accuracy: try one if none
    // was given, press Enter alone if one was typed, or name it as the cause if it dropped terms.
    const Case cases[] = {
        {ZeroSource::newton, 0, 1, {}, 0, {}},
        {ZeroSource::companionAfterFailure, 0, 1, {}, 0, {}},  // said before the zeros
        {ZeroSource::companionForAccuracy, 0, 1, {}, 0, {" The Newton zeros missed"}},
        {ZeroSource::newton, 0.75, 2.1234567E+33, {}, 0, {" No complement exists: |H(jw)| = 2.123457E+33 at w ="}},
        {ZeroSource::newton, 1E-6, 1, {}, 0, {}},  // within the tolerance
        {ZeroSource::newton, 1.2345678E-5, 1, {}, 0, {" Accuracy lost", " Try an ACCURACY"}},
        {ZeroSource::newton, HUGE_VAL, 1, {-1.2345678E-33}, 0, {" Accuracy lost", " Press Enter alone"}},
        {ZeroSource::companionForAccuracy, 123456789.0, 0.5, {1.2345678E-33}, 2,
         {" The Newton zeros missed", " Accuracy lost", " ACCURACY 1.234568E-33 dropped terms of C"}},
    };
    for (const Case& c : cases) {
        ComplementComputation r;
        r.zeroSource = c.source;
        r.droppedByAccuracy = c.dropped;
        r.check.error = c.error;
        // A minus sign, seven digits and a two-digit exponent, as in -1.234568E-33, make 13
        // characters, which tests the row limit with long numbers.
        r.check.errorFrequency = -1.2345678E-33;
        r.check.largestGain = c.gain;
        r.check.gainFrequency = -1.2345678E+33;
        const std::vector<std::string> notes = resultNotes(r, c.accuracy);
        // The counts must agree before the loop, which uses the index of a note to look up its
        // expected beginning.
        ASSERT_EQ(notes.size(), c.starts.size()) << c.error;
        for (size_t i = 0; i < notes.size(); ++i) {
            EXPECT_LE(notes[i].size(), 80u) << notes[i];
            EXPECT_EQ(notes[i].substr(0, c.starts[i].size()), c.starts[i]) << notes[i];
        }
    }
}

}  // namespace
}  // namespace koru

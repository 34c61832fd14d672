/*
 * Checks the exact bytes sent to the printer and the prompts shown around them, using a test PC
 * that is driven by a key script and records screens and printed output. The prompt comes first:
 * cancelling there must leave the printer untouched. Text printouts add headings and column
 * blanks, and graph dumps cut the screen into bands of eight pixel rows with one command per
 * column. Interruption and degenerate sizes are compared byte for byte too.
 */
#include "common/printer_output.h"

#include <gtest/gtest.h>

#include "common/test_pc.h"

namespace koru {
namespace {

using test::cells;
using test::TestPc;

// Takes ints so that values above 127 and zero bytes can be listed plainly; a string literal would
// end at the first zero.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int x : b) s.push_back(static_cast<char>(x));
    return s;
}
// The expected command for a single pixel column. Only the density and the pattern vary between
// the tests.
std::string column(int density, int pattern) { return bytes({27, 42, density, 1, 0, pattern}); }

// Moves on by one character after each hit, so overlapping matches would count as well.
size_t count(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
}

TEST(PrinterPrompt, ListVariantCancelSendsNothing) {
    // The script takes a snapshot while the prompt is waiting and then presses Esc. Snapshot rows
    // count from 0 and rows asked from the display from 1, so s[24] is screen row 25.
    TestPc t("snap Esc");
    t.display().print("old text");
    EXPECT_FALSE(askPrinterReady(*t.pc, PrinterPrompt::List));
    const auto& s = t.snaps[0];
    EXPECT_EQ(s[0], std::string(80, ' '));  // the screen is cleared first
    EXPECT_EQ(cells(s[24], 1, 52), " Set Printer and press any key when you are Ready...");
    EXPECT_EQ(cells(s[24], 60, 21), "[Esc]:Cancel.        ");
    EXPECT_TRUE(t.printed.empty());
    EXPECT_EQ(t.printer->jobs, 0);
}

TEST(PrinterPrompt, ListVariantWaitMessage) {
    TestPc t("Space");
    EXPECT_TRUE(askPrinterReady(*t.pc, PrinterPrompt::List));
    // Accepting the prompt overwrites the whole row, and the colours must be back at 7 on 8 for
    // whatever is printed next.
    EXPECT_EQ(t.row(25), " Please Wait..." + std::string(65, ' '));
    EXPECT_EQ(t.display().cellAt(25, 80).bg, 7);
    EXPECT_EQ(t.display().foreground(), 7);
    EXPECT_EQ(t.display().background(), 8);
}

TEST(PrinterPrompt, GraphVariants) {
    TestPc t("snap Space");
    t.display().setMode(2);
    EXPECT_TRUE(askPrinterReady(*t.pc, PrinterPrompt::LoopcheckGraph, 1.0f));
    EXPECT_EQ(cells(t.snaps[0][23], 51, 28), " Set Printer and Press a key");
    EXPECT_EQ(cells(t.snaps[0][24], 51, 28), " [Esc]:Cancel.              ");
    // The prompt covered two rows. The first must be blanked and the second now holds the wait
    // message.
    EXPECT_EQ(cells(t.row(24), 51, 28), std::string(28, ' '));
    EXPECT_EQ(cells(t.row(25), 51, 21), "     PLEASE WAIT...  ");

    TestPc u("snap Space");
    u.display().setMode(2);
    EXPECT_TRUE(askPrinterReady(*u.pc, PrinterPrompt::TolscanGraph));
    EXPECT_EQ(cells(u.snaps[0][0], 26, 34), "    Set Printer and Press a key...");
    EXPECT_EQ(cells(u.snaps[0][0], 65, 16), "[Esc]:Cancel    ");
    EXPECT_EQ(cells(u.row(1), 26, 55), std::string(55, ' '));
}

TEST(PrinterOutput, OffLinePrinterIsReportedOnTheLegendRow) {
    // The script needs a key because the error message waits for one before openPrinter returns.
    TestPc t("snap Space", /*printerOffLine=*/true);
    EXPECT_FALSE(openPrinter(*t.pc));
    // The width is set even though opening failed.
    EXPECT_EQ(t.pc->printer().width(), 255);
    const std::string legend = t.snaps[0][24];
    EXPECT_NE(legend.find("Printer not ready: the test printer is off line"), std::string::npos) << legend;
    EXPECT_TRUE(t.printed.empty());
}

TEST(PrinterOutput, TextPreambleAndHeading) {
    TestPc t("");
    ASSERT_TRUE(openPrinter(*t.pc));
    beginTextPrintout(*t.pc);
    EXPECT_EQ(t.printed, bytes({27, 65, 13, 10}));

    std::string rule80(80, '\xc4');
    EXPECT_EQ(printedHeading("  TITLE", "FILTER.CIR", "Low pass", "Num  f"),
              "  TITLE\r\nFile:FILTER.CIR" + std::string(13, ' ') + "Title: Low pass\r\n" + rule80 +
                  "\r\nNum  f\r\n" + rule80 + "\r\n");
}

TEST(PrinterOutput, ColumnsAndPrintZones) {
    // The result is the run of blanks to append, not the padded text. Four characters need 5
    // blanks for the next one to land in column 10; a text already past the column gets one blank.
    EXPECT_EQ(tabTo("", 10), std::string(9, ' '));
    EXPECT_EQ(tabTo(" 1 .", 10), std::string(5, ' '));
    EXPECT_EQ(tabTo("123456789", 10), "");
    EXPECT_EQ(tabTo("1234567890", 10), " ");
    // Zones are 14 columns wide. Six characters need 8 blanks to reach column 15, and 20
    // characters need 8 to reach column 29. This also explains the 13 blanks after the 15
    // characters of "File:FILTER.CIR".
    EXPECT_EQ(nextZone("File:X"), std::string(8, ' '));
    EXPECT_EQ(nextZone(std::string(14, 'x')), std::string(14, ' '));  // from a zone start to the next
    EXPECT_EQ(nextZone(std::string(20, 'x')), std::string(8, ' '));
}

// A 3 x 16 pixel picture: two bands. Band 0 column 10 has pixels 5, 6 and 8
// set (pattern 13, sent as 14); column 11 its top pixel in colour 3 (one
// bit); band 1 column 12 all eight pixels.
struct SmallPicture {
    explicit SmallPicture(std::string_view script) : t(script) {
        Display& d = t.display();
        d.setMode(2);
        // Band 0 covers rows 21 to 28 with the top row as bit 128, so row 20 itself is in no band.
        // Rows 25, 26 and 28 give 8 + 4 + 1 = 13.
        for (int y : {25, 26, 28}) d.point(10, y, 1);
        d.point(11, 21, 3);
        for (int y = 29; y <= 36; ++y) d.point(12, y, 1);
        dump.x0_px = 10;
        dump.y0_px = 20;
        dump.x1_px = 12;
        dump.y1_px = 36;
        dump.density = 6;
        dump.marginWidth = 2;
        dump.titleLines = {"T"};
    }
    TestPc t;
    GraphDump dump;
};

TEST(GraphDump, BandsOfEightRowsOneCommandPerColumn) {
    SmallPicture p("Space");
    EXPECT_EQ(bandPattern(p.t.display(), 10, 20, 0), 14);
    EXPECT_EQ(dumpGraph(*p.t.pc, p.dump), DumpResult::Completed);
    // The margin of two blanks follows each line end, including the one after the last band,
    // before the closing sequence.
    const std::string expected = bytes({27, 65, 8, 13, 10}) + "T\r\n  " + column(6, 14) + column(6, 128) +
                                 column(6, 0) + "\r\n  " + column(6, 0) + column(6, 0) + column(6, 255) +
                                 "\r\n  " + bytes({27, 65, 13, 10});
    EXPECT_EQ(p.t.printed, expected);
    EXPECT_EQ(p.t.printer->closed, 1);
}

TEST(GraphDump, EscBetweenBandsStopsAfterTheBand) {
    SmallPicture p("Space ~Esc");
    EXPECT_EQ(dumpGraph(*p.t.pc, p.dump), DumpResult::Interrupted);
    // Neither a line end nor the closing sequence follows the finished band.
    EXPECT_EQ(p.t.printed, bytes({27, 65, 8, 13, 10}) + "T\r\n  " + column(6, 14) + column(6, 128) + column(6, 0));
}

TEST(GraphDump, EscAtThePromptSendsNothing) {
    SmallPicture p("Esc");
    EXPECT_EQ(dumpGraph(*p.t.pc, p.dump), DumpResult::Cancelled);
    EXPECT_TRUE(p.t.printed.empty());
}

TEST(GraphDump, SevenPixelsHighHasNoBand) {
    SmallPicture p("Space");
    // The number of bands is the row difference divided by 8 and rounded down, here 6 / 8 = 0.
    // Title and margin are still sent.
    p.dump.y1_px = p.dump.y0_px + 6;
    dumpGraph(*p.t.pc, p.dump);
    EXPECT_EQ(p.t.printed, bytes({27, 65, 8, 13, 10}) + "T\r\n  " + bytes({27, 65, 13, 10}));
}

TEST(GraphDump, ProgramParameters) {
    // The arguments are left, top, right and bottom pixel. The density depends on the first
    // display setting and on the program: 11 gives 5 here but 6 for tolscan below.
    GraphDump lc = loopcheckGraphDump(100, 3, 101, 197, DisplaySettings{2, 1, 1, ""});
    EXPECT_EQ(lc.density, 6);
    EXPECT_EQ(lc.marginWidth, 8);
    ASSERT_EQ(lc.titleLines.size(), 2u);
    EXPECT_EQ(lc.titleLines[0], std::string(17, ' ') + "**** NYQUIST PLOT ****");
    EXPECT_EQ(lc.titleLines[1], "");
    EXPECT_EQ(loopcheckGraphDump(0, 0, 1, 1, DisplaySettings{11, 1, 2.4f, ""}).density, 5);

    // 194 rows of the reference layout give 24 bands.
    TestPc t("Space");
    t.display().setMode(2);
    EXPECT_EQ(dumpGraph(*t.pc, lc), DumpResult::Completed);
    // Rows 3 to 197 differ by 194, which gives 24 bands, and columns 100 and 101 give two commands
    // per band: 48.
    EXPECT_EQ(count(t.printed, bytes({27, 42, 6, 1, 0})), 48u);

    GraphDump ts = tolscanGraphDump(DisplaySettings{3, 1.125f, 1.74f, ""});
    EXPECT_EQ(ts.x1_px, 719);
    EXPECT_EQ(ts.y1_px, 346);
    EXPECT_EQ(ts.density, 1);
    EXPECT_EQ(ts.marginWidth, 4);
    EXPECT_EQ(tolscanGraphDump(DisplaySettings{11, 1, 2.4f, ""}).density, 6);
}

}  // namespace
}  // namespace koru

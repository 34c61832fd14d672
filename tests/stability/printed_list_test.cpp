/*
 * Runs printResponseList against an in-memory printer and compares what arrives there byte for
 * byte. The key script answers the prompt: Space prints and Esc cancels. The call also fills the
 * response table it is given.
 */
#include "stability/printed_list.h"

#include <gtest/gtest.h>

#include "common/test_pc.h"
#include "stability/loop_fixtures.h"

namespace koru {
namespace {

using test::makeFunction;
using test::TestPc;

NetworkFunction lowPass() {
    NetworkFunction fn = makeFunction({1}, {1, 1});
    fn.sourceFile = "FILTER.CIR";
    fn.title = "Low pass";
    return fn;
}

TEST(PrintedList, BytesOfTheWholePrintout) {
    TestPc t("Space");
    NetworkFunction fn = lowPass();
    ResponseTable table;
    printResponseList(*t.pc, fn, {1.0f, 2.0f}, table, "x 1KHz");
    // Code page 437 draws 0xC4 as a horizontal line; 80 of them span the text width.
    const std::string rule(80, '\xc4');
    // For 1/(s+1) the magnitude at 1 is 1/sqrt(2), or -3.0103 dB at -45 degrees, and at 2 it is
    // 1/sqrt(5), or -6.9897 dB.
    const std::string expected =
        std::string{27, 65, 13, 10} + std::string(29, ' ') + "*** STABILITY ***\r\n" +
        "File:FILTER.CIR" + std::string(13, ' ') + "Title: Low pass\r\n" + rule + "\r\n" +
        "Num      f (x 1KHz)               (  |P(jw)| (db)   ,    TH(degree)  )\r\n" + rule + "\r\n" +
        " 1 .      1.00000E+00             (     -3.01030            -45.000  )\r\n" +
        " 2 .      2.00000E+00             (     -6.98970            -63.435  )\r\n" + rule + "\r\n";
    EXPECT_EQ(t.printed, expected);
    EXPECT_EQ(t.pc->printer().width(), 255);
    EXPECT_EQ(t.printer->jobs, 1);
    EXPECT_EQ(t.printer->closed, 1);
    EXPECT_EQ(table.points[1].phase, evaluateResponse(fn, 2.0f).phase);
    // Only the wait message is on the screen.
    EXPECT_EQ(test::cells(t.row(25), 1, 15), " Please Wait...");
    EXPECT_EQ(t.row(1), std::string(80, ' '));
}

TEST(PrintedList, EscOrAnOffLinePrinterSendNothing) {
    TestPc cancelled("Esc");
    ResponseTable table;
    printResponseList(*cancelled.pc, lowPass(), {1.0f}, table, "w/wo");
    EXPECT_TRUE(cancelled.printed.empty());
    EXPECT_EQ(cancelled.printer->jobs, 0);

    TestPc offLine("Space snap Space", /*printerOffLine=*/true);
    printResponseList(*offLine.pc, lowPass(), {1.0f}, table, "w/wo");
    EXPECT_TRUE(offLine.printed.empty());
    // The snap between the two keys catches the message. Index 24 is screen row 25, since the
    // snapped rows count from 0.
    EXPECT_NE(offLine.snaps[0][24].find("Printer not ready"), std::string::npos);
}

}  // namespace
}  // namespace koru

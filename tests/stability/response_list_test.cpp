/*
 * Checks the paged list of frequency, decibels and phase, from the text of a single line up to the
 * file saved from it. The first tests format lines directly from evaluated responses. The screen
 * tests feed a key script to ListRun, whose run() fills the table and shows the pages, and then
 * inspect screen snapshots, the table or the saved file. The last test takes a pole's response
 * straight to the graph data.
 */
#include "stability/response_list.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/test_pc.h"
#include "stability/loop_fixtures.h"
#include "stability/printed_list.h"

namespace koru {
namespace {

using test::cells;
using test::linearGrid;
using test::makeFunction;
using test::TestPc;

// The source name and the frequency of 1000 matter to the save test: the file becomes FILTER.GRF,
// and its first column is the grid value times 1000.
NetworkFunction lowPass() {
    NetworkFunction fn = makeFunction({1}, {1, 1});  // 1 / (s + 1)
    fn.sourceFile = "FILTER.CIR";
    fn.title = "Low pass";
    fn.params[BlockEntry::NormalizingFrequency] = 1000;
    return fn;
}

const std::string kHeading = "Num      f (w/wo)                 (  |P(jw)| (db)   ,    TH(degree)  )";
const std::string kPageLegend = " [A key]:Continue.       [Esc]:Exit.";
const std::string kSaveLegend = " [S]: Save List of Values in File              [Esc]: Exit";

TEST(ResponseList, LinesInTheirPictureFormats) {
    NetworkFunction fn = lowPass();
    EXPECT_EQ(responseListHeading("w/wo"), kHeading);
    // P(j) = 1 / (1 + j) has magnitude 0.7071, which is -3.0103 dB, and a stored phase of 315 that
    // is shown as -45.
    EXPECT_EQ(responseListLine(1, 1.0f, evaluateResponse(fn, 1.0f)),
              " 1 .      1.00000E+00             (     -3.01030            -45.000  )");
    // A negative constant: +180 is shown as +180, not -180.
    NetworkFunction negative = makeFunction({-2}, {1});
    EXPECT_EQ(responseListLine(1200, 0.5f, evaluateResponse(negative, 0.5f)),
              " 1200 .   5.00000E-01             (     +6.02060           +180.000  )");
}

// No "inf", "nan" or overflow garbage where P(jx) has no finite decibels.
TEST(ResponseList, MarksWhereThereAreNoDecibels) {
    NetworkFunction pole = makeFunction({1}, {1, 0, 1});  // poles at +-j
    EXPECT_EQ(responseListLine(3, 1.0f, evaluateResponse(pole, 1.0f)),
              " 3 .      1.00000E+00             (    +infinity             +0.000  )");
    NetworkFunction zero = makeFunction({1, 0, 1}, {1, 1});  // zeros at +-j
    EXPECT_EQ(responseListLine(3, 1.0f, evaluateResponse(zero, 1.0f)),
              " 3 .      1.00000E+00             (    -infinity            -45.000  )");
    // Numerator and denominator both vanish at s = j, so neither infinity applies and the phase
    // has no value to show.
    NetworkFunction both = makeFunction({1, 0, 1}, {1, 0, 1});
    EXPECT_EQ(responseListLine(3, 1.0f, evaluateResponse(both, 1.0f)),
              " 3 .      1.00000E+00             (    undefined                ---  )");
}

// The grid defaults to 1, 2, ... points, so a line's number equals its frequency. A test may
// replace the grid before run(), which reads it only then.
struct ListRun {
    ListRun(std::string_view script, int points) : t(script), fn(lowPass()), grid(linearGrid(1, float(points), points)) {}
    void run() { showResponseList(*t.pc, fn, grid, table, "w/wo"); }
    TestPc t;
    NetworkFunction fn;
    std::vector<float> grid;
    ResponseTable table;
};

TEST(ResponseList, TwentyTwoPointsFillOnePage) {
    // The heading and the rule take rows 1 and 2 and the legend row 25, leaving rows 3 to 24 for
    // exactly 22 points. Each snap records the screen before the key that follows it.
    ListRun r("snap Space snap Esc", 22);
    r.run();
    ASSERT_EQ(r.t.snaps.size(), 2u);
    const auto& first = r.t.snaps[0];
    EXPECT_EQ(cells(first[0], 1, 70), kHeading);
    EXPECT_EQ(first[1], std::string(80, '\xc4'));
    EXPECT_EQ(cells(first[2], 1, 4), " 1 .");
    EXPECT_EQ(cells(first[23], 1, 5), " 22 .");
    EXPECT_EQ(cells(first[24], 1, 36), kPageLegend);
    // The cleared page shows only the save legend.
    const auto& second = r.t.snaps[1];
    for (int row = 3; row <= 24; ++row) EXPECT_EQ(second[size_t(row - 1)], std::string(80, ' ')) << row;
    EXPECT_EQ(second[24], kSaveLegend + std::string(80 - kSaveLegend.size(), ' '));
    EXPECT_EQ(cells(second[0], 1, 70), kHeading);
    // The table holds the response of every grid point shown.
    ASSERT_EQ(r.table.pointCount(), 22);
    EXPECT_EQ(r.table.points[0].phase, evaluateResponse(r.fn, 1.0f).phase);
    EXPECT_EQ(r.table.points[21].magnitude, evaluateResponse(r.fn, 22.0f).magnitude);
}

TEST(ResponseList, TwentyThreePointsPutOneLineOnPageTwo) {
    ListRun r("Space snap Esc", 23);
    r.run();
    const auto& page = r.t.snaps[0];
    EXPECT_EQ(cells(page[2], 1, 5), " 23 .");
    EXPECT_EQ(page[3], std::string(80, ' '));
    EXPECT_EQ(cells(page[24], 1, 58), kSaveLegend);
    // The bar left by the page legend: 0 on 7 to column 79 after the key.
    ListRun bar("Space", 23);
    // The script has no key left for the save legend, so run() ends with ScriptEnded and the
    // display stays as it was at that moment.
    EXPECT_THROW(bar.run(), ScriptEnded);
    EXPECT_EQ(bar.t.display().cellAt(25, 79).bg, 7);
}

TEST(ResponseList, EscAtAPageLegendLeavesWithoutTheSaveOffer) {
    ListRun r("Esc", 23);
    r.run();
    // The page legend is still on row 25, which shows that the save legend never replaced it.
    EXPECT_EQ(cells(r.t.row(25), 1, 36), kPageLegend);
    EXPECT_FALSE(r.t.folder.exists("FILTER.GRF"));
}

TEST(ResponseList, LowerCaseSSavesTheListedValues) {
    // The "x" comes first to show that another key at the save legend neither saves nor leaves;
    // Enter follows the "s" to finish the save.
    ListRun r("\"x\" \"s\" Enter", 3);
    r.grid = {0.5f, 1.0f, 2.0f};
    r.run();
    const std::string grf = r.t.folder.read("FILTER.GRF");
    std::istringstream in(grf);
    std::vector<std::vector<float>> lines;
    for (std::string line; std::getline(in, line);) {
        // getline removes only the line feed, so the carriage return of each line is checked and
        // dropped before the items are split at commas.
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        std::vector<float> items;
        std::istringstream items_in(line);
        for (std::string item; std::getline(items_in, item, ',');) items.push_back(std::stof(item));
        lines.push_back(items);
    }
    ASSERT_EQ(lines.size(), 3u);
    // The file holds raw values, not the shown ones: frequency 1.0 * 1000, the magnitude as a
    // ratio instead of decibels, and phase 315 instead of -45.
    EXPECT_EQ(lines[1], (std::vector<float>{1000.0f, evaluateResponse(r.fn, 1.0f).magnitude, 315.0f}));
    EXPECT_EQ(lines[0][0], 0.5f * 1000.0f);
    EXPECT_NEAR(lines[1][1], 0.7071068f, 1e-7);
}

TEST(ResponseList, GraphLinesOfAPoleKeepTheInfinityMark) {
    NetworkFunction pole = makeFunction({1}, {1, 0, 1});
    ResponseTable table = ResponseTable::forPoints(1);
    table.points[0] = evaluateResponse(pole, 1.0f);
    std::vector<GraphLine> lines = responseGraphLines({1.0f}, 1.0f, table);
    EXPECT_EQ(lines[0][1], infinityMark);
    std::string bytes;
    EXPECT_TRUE(graphDataBytes(lines, bytes));
}

}  // namespace
}  // namespace koru

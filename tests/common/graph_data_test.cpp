/*
 * Checks the export of a plotted curve to a data file. graphLines pairs each frequency with its
 * value, graphDataBytes turns the pairs into text, and saveGraphData asks for a name, starting
 * from proposedGraphName, and writes the file.
 */
#include "common/graph_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/test_pc.h"

namespace koru {
namespace {

using test::cells;
using test::TestPc;

// An extension is replaced by .GRF. With no stem left, as in ".C", the name falls back to
// GRAPH.GRF; so does "ABCD", while the shorter "AB" is kept.
TEST(GraphData, ProposedName) {
    struct Case {
        const char* source;
        const char* proposed;
    } cases[] = {
        {"FILTER.CIR", "FILTER.GRF"}, {"C:\\WORK\\LP.02C", "C:\\WORK\\LP.GRF"}, {"ABCD", "GRAPH.GRF"},
        {"AB", "AB.GRF"},             {"A.C", "A.GRF"},                         {"", "GRAPH.GRF"},
        {".C", "GRAPH.GRF"},
    };
    for (const Case& c : cases) EXPECT_EQ(proposedGraphName(c.source), c.proposed) << c.source;
}

TEST(GraphData, LinesInHertzWithTheDataFileRules) {
    std::vector<GraphLine> lines = graphLines({0.1f, 1.0f, 10.0f}, 1000.0f, {0.5f, -2.0f, 1e-8f});
    ASSERT_EQ(lines.size(), 3u);
    // The frequency is multiplied by the normalizing frequency in single precision, so the
    // expected value uses the same product.
    EXPECT_EQ(lines[0][0], 0.1f * 1000.0f);
    std::string bytes;
    ASSERT_TRUE(graphDataBytes(lines, bytes));
    EXPECT_EQ(bytes, "100,.5\r\n1000,-2\r\n10000,1E-08\r\n");
}

TEST(GraphData, ANumberThatNoReaderTakesIsRefused) {
    std::string bytes = "old", error;
    EXPECT_FALSE(graphDataBytes({{1, 2}, {3, std::numeric_limits<float>::infinity()}}, bytes, &error));
    EXPECT_EQ(error, "line 2, item 2 has no finite value");
    // A refusal leaves the caller's buffer as it was, with no half-built output.
    EXPECT_EQ(bytes, "old");
}

TEST(GraphData, SaveKeepsTheProposalOrTakesATypedName) {
    {
        TestPc t("snap Enter");
        EXPECT_TRUE(saveGraphData(*t.pc, "FILTER.CIR", {{1, 2}, {3, 4}}));
        EXPECT_EQ(cells(t.snaps[0][24], 1, 29), " Enter file Name : FILTER.GRF");
        EXPECT_EQ(t.display().cellAt(25, 80).bg, 7);
        EXPECT_EQ(cells(t.row(25), 1, 10), " Saving...");
        EXPECT_EQ(t.folder.read("FILTER.GRF"), "1,2\r\n3,4\r\n");
    }
    {
        // Typing replaces the proposed name, and the result is stored in capitals.
        TestPc t("\"out.grf\" Enter");
        EXPECT_TRUE(saveGraphData(*t.pc, "FILTER.CIR", {{1, 2}}));
        EXPECT_TRUE(t.folder.exists("OUT.GRF"));
        EXPECT_FALSE(t.folder.exists("FILTER.GRF"));
    }
}

TEST(GraphData, AFailedWriteIsReportedAndLeavesNoFile) {
    // Enter accepts the proposal, the write fails, and the message stays on the legend row until a
    // key is pressed, here Space.
    TestPc t("Enter snap Space");
    t.pc->files().setFailWrites(true);
    EXPECT_FALSE(saveGraphData(*t.pc, "FILTER.CIR", {{1, 2}}));
    const std::string legend = t.snaps[0][24];
    EXPECT_NE(legend.find("Not saved: FILTER.GRF"), std::string::npos) << legend;
    EXPECT_NE(legend.find("[A key]:Continue"), std::string::npos) << legend;
    EXPECT_FALSE(t.folder.exists("FILTER.GRF"));
}

}  // namespace
}  // namespace koru

// The writers of the result schema: a document's CSV table takes its columns
// and their units from the fields alone, each line in its member's kind, and
// a field written in one format only stays out of the other.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/analyze/result_writers.h"

namespace koru::analyze {
namespace {

Record crossing(double w, double gain) {
    return {{{"w", "rad/s", w}, {"gain", "dB", gain}, {"count", "", 2LL, FieldFormats::jsonOnly}}, {}};
}

Record margin(std::optional<double> w, double deg) {
    return {{{"w", "rad/s", w}, {"margin", "deg", deg}, {"fixed", "", 1.0, FieldFormats::csvOnly}},
            {std::nullopt, w ? "" : "no crossing"}};
}

Document sample(std::vector<Record> crossings) {
    Document doc;
    doc.members = {{"crossings", std::move(crossings), csvKind("crossing"), crossing(0, 0)},
                   {"margin", std::optional(margin(std::nullopt, 45)), csvKind("margin")},
                   {"best", std::optional<Record>(), kJsonOnly},
                   scalar("stable", true),
                   scalar("poles", std::monostate{})};
    doc.notes = {{std::nullopt, "a note"}};
    return doc;
}

TEST(ResultWriters, CsvColumnsAndUnitsComeFromTheFields) {
    std::string csv;
    writeCsvDocument(sample({crossing(1, -3), crossing(2, -6)}), csv);
    EXPECT_EQ(csv,
              "kind,w (rad/s),gain (dB),margin (deg),fixed,note\r\n"
              "crossing,1,-3,,,\r\n"
              "crossing,2,-6,,,\r\n"
              "margin,,,45,1,no crossing\r\n");
}

TEST(ResultWriters, AnEmptyMemberKeepsItsColumns) {
    std::string csv;
    writeCsvDocument(sample({}), csv);
    EXPECT_EQ(csv, "kind,w (rad/s),gain (dB),margin (deg),fixed,note\r\nmargin,,,45,1,no crossing\r\n");
}

TEST(ResultWriters, ATableOfOneMemberHasNoKindColumn) {
    Document doc;
    doc.members = {scalar("total", 3LL), {"items", std::vector{crossing(1, 2)}, csvLines(), crossing(0, 0)}};
    std::string csv;
    writeCsvDocument(doc, csv);
    EXPECT_EQ(csv, "w (rad/s),gain (dB),note\r\n1,2,\r\n");
}

TEST(ResultWriters, JsonHasEveryMemberAndOnlyItsFields) {
    const AnalyzeOptions options;
    const AnalysisInput input;
    CommandContext context{options, input, {}, {}, {}, false};
    writeJsonDocument(sample({crossing(1, -3)}), context);
    const nlohmann::json j = nlohmann::json::parse(context.out);
    EXPECT_EQ(j["crossings"], nlohmann::json::parse(R"([{"w": 1, "gain": -3, "count": 2}])"));
    EXPECT_EQ(j["margin"], nlohmann::json::parse(R"({"w": null, "margin": 45})"));
    EXPECT_TRUE(j["best"].is_null());
    EXPECT_EQ(j["stable"], true);
    EXPECT_TRUE(j["poles"].is_null());
    ASSERT_EQ(j["notes"].size(), 1u);
    EXPECT_EQ(j["notes"][0]["reason"], "a note");
}

}  // namespace
}  // namespace koru::analyze

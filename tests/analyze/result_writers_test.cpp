// The writers of the result schema: a document's CSV table takes its columns
// and their units from the fields alone, each line in its member's kind, and
// a field written in one format only stays out of the other.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "tools/analyze/result_writers.h"

namespace koru::analyze {
namespace {

// Small documents are built in memory, written by writeCsvDocument and writeJsonDocument, and
// compared with the exact CSV text or with parsed JSON. crossing and margin make the records that
// sample joins into one document, and rootsLike makes records that hold sub records. Each of them
// has fields limited to one format, so a field that strays into the other format changes the
// expected text. The last test writes a long document twice, whole and through a drain, and
// expects the same bytes.
Record crossing(double w, double gain) {
    return {{{"w", "rad/s", w}, {"gain", "dB", gain}, {"count", "", 2LL, FieldFormats::jsonOnly}}, {}};
}

// Without w the value is null in JSON and an empty cell in CSV, and the record carries the note
// "no crossing". The field fixed is for CSV only, so it has a column there but no JSON key.
Record margin(std::optional<double> w, double deg) {
    return {{{"w", "rad/s", w}, {"margin", "deg", deg}, {"fixed", "", 1.0, FieldFormats::csvOnly}},
            {std::nullopt, w ? "" : "no crossing"}};
}

Document sample(std::vector<Record> crossings) {
    Document doc;
    // The trailing crossing(0, 0) only describes the columns. Its zeros never become a line, but
    // with an empty list it still puts w and gain into the header.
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
    // Columns stand in the order their fields first appear, w being shared by both kinds, with
    // note last. The margin line has w empty because it is null, and gain empty because margin has
    // no such field. The members best, stable and poles add no line.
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
    // The scalar total adds neither column nor line to the table. The items use csvLines() instead
    // of csvKind(), which is why no kind column appears; the note column stays even when its cells
    // are empty.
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
    // count is a JSON-only field, so it shows up here although the CSV table has no column for it.
    EXPECT_EQ(j["crossings"], nlohmann::json::parse(R"([{"w": 1, "gain": -3, "count": 2}])"));
    EXPECT_EQ(j["margin"], nlohmann::json::parse(R"({"w": null, "margin": 45})"));
    EXPECT_TRUE(j["best"].is_null());
    EXPECT_EQ(j["stable"], true);
    EXPECT_TRUE(j["poles"].is_null());
    // Only the document's own note is listed. The "no crossing" note of the margin record is not
    // added to it.
    ASSERT_EQ(j["notes"].size(), 1u);
    EXPECT_EQ(j["notes"][0]["reason"], "a note");
}


// A root with its sensitivities to two elements, one without any.
Document rootsLike() {
    Record root({{"kind", "", std::string("pole")}, {"q", "", 0.5}});
    root.subName = "by";
    for (const char* name : {"R1", "C1"}) {
        // In CSV the column q already holds the root's own value, so the sensitivity goes under
        // s_q there, while in JSON it can be called q inside its own object.
        Record s({{"element", "", std::string(name), FieldFormats::csvOnly},
                  {"q", "", 1.0, FieldFormats::jsonOnly},
                  {"s_q", "", 1.0, FieldFormats::csvOnly}},
                 {std::nullopt, std::string("by ") + name});
        // The key becomes the name of the sub record's object in JSON, as in "by": {"R1": {"q":
        // 1}}. In CSV the element field carries the same name.
        s.key = name;
        root.sub.push_back(s);
    }
    Record bare({{"kind", "", std::string("zero")}, {"q", "", std::nullopt}}, {std::nullopt, "no circuit"});
    bare.subName = "by";
    // The header record needs one sub record as well, as bare alone would describe no element or
    // s_q column.
    Record header = bare;
    header.sub.push_back(root.sub.front());
    Document doc;
    doc.members = {{"roots", std::vector{root, bare}, csvLines(), header}};
    return doc;
}

TEST(ResultWriters, SubRecordsAreOneCsvLineEachAndANamedJsonObject) {
    std::string csv;
    writeCsvDocument(rootsLike(), csv);
    // The fields of the root are repeated on the line of each sub record, and the note is the sub
    // record's. A root without sub records still gets one line, with its own note.
    EXPECT_EQ(csv,
              "kind,q,element,s_q,note\r\n"
              "pole,0.5,R1,1,by R1\r\n"
              "pole,0.5,C1,1,by C1\r\n"
              "zero,,,,no circuit\r\n");
    const AnalyzeOptions options;
    const AnalysisInput input;
    CommandContext context{options, input, {}, {}, {}, false};
    writeJsonDocument(rootsLike(), context);
    const nlohmann::json j = nlohmann::json::parse(context.out);
    // A record with a subName but no sub records gives an empty object, not null.
    EXPECT_EQ(j["roots"], nlohmann::json::parse(R"([{"kind": "pole", "q": 0.5, "by": {"R1": {"q": 1}, "C1": {"q": 1}}},
                                                    {"kind": "zero", "q": null, "by": {}}])"));
}

// Lists of numbers, a missing array, arrays of arrays, an object on several
// lines and lines of the CSV table alone.
TEST(ResultWriters, ListsGroupsNullArraysAndCsvOnlyLines) {
    Document doc;
    Member info{"info", std::optional(Record({{"a", "", 1.0}, {"b", "", std::nullopt}}))};
    info.compact = false;
    // The groups stay nested arrays in JSON but become three plain lines in CSV. The member
    // missing has a CSV kind, yet it gives no line, only a JSON null.
    doc.members = {scalar("list", Numbers{1.0, std::nullopt, 2.5}),
                   {"missing", NullArray{}, csvKind("missing"), crossing(0, 0)},
                   {"groups", RecordGroups{{crossing(1, 2)}, {crossing(3, 4), crossing(5, 6)}}, csvKind("group"),
                    crossing(0, 0)},
                   csvLinesOnly("extra", {Record({{"gain", "dB", 7.0}})}),
                   std::move(info)};
    std::string csv;
    writeCsvDocument(doc, csv);
    EXPECT_EQ(csv,
              "kind,w (rad/s),gain (dB),note\r\n"
              "group,1,2,\r\n"
              "group,3,4,\r\n"
              "group,5,6,\r\n"
              "extra,,7,\r\n");
    const AnalyzeOptions options;
    const AnalysisInput input;
    CommandContext context{options, input, {}, {}, {}, false};
    writeJsonDocument(doc, context);
    // The layout is searched for in the raw text, since parsing would lose the difference between
    // one line and several.
    EXPECT_NE(context.out.find("\"list\": [1, null, 2.5]"), std::string::npos) << context.out;
    EXPECT_NE(context.out.find("\"info\": {\r\n    \"a\": 1,\r\n    \"b\": null\r\n  }"), std::string::npos)
        << context.out;
    const nlohmann::json j = nlohmann::json::parse(context.out);
    EXPECT_TRUE(j["missing"].is_null());
    EXPECT_EQ(j["groups"], nlohmann::json::parse(R"([[{"w": 1, "gain": 2, "count": 2}],
                                                     [{"w": 3, "gain": 4, "count": 2}, {"w": 5, "gain": 6, "count": 2}]])"));
    EXPECT_FALSE(j.contains("extra"));
}

// Rows made as they are written, given to the drain in pieces once the
// output is long: the pieces are the bytes written whole, each row is made
// once, and nothing large is held.
TEST(ResultWriters, LongRowsAreDrainedAsTheyAreWritten) {
    constexpr size_t rows = 200000;
    size_t made = 0;
    auto document = [&] {
        Document doc;
        // The rows come from a callback that gets the row index, so made counts how often the
        // writer asks for one. Dividing by 7 gives long decimals, which makes the lines long
        // enough for several pieces.
        doc.members = {{"rows", RecordRows{rows, [&](size_t i) {
                                               ++made;
                                               return crossing(double(i), -double(i) / 7);
                                           }},
                        csvLines(), crossing(0, 0)}};
        return doc;
    };
    std::string whole;
    writeCsvDocument(document(), whole);
    ASSERT_GT(whole.size(), size_t(3) << 20);
    // The first, whole write has already counted its rows, so the counter starts again for the
    // drained one.
    made = 0;
    std::string out, drained;
    size_t pieces = 0, largest = 0;
    writeCsvDocument(document(), out, [&](const std::string& bytes) {
        ++pieces;
        largest = std::max(largest, out.size());
        drained += bytes;
    });
    EXPECT_EQ(made, rows);
    EXPECT_GE(pieces, 3u);
    EXPECT_LT(largest, size_t(2) << 20);
    // The last bytes stay in out and are not given to the drain, so the full text is the drained
    // pieces followed by out.
    EXPECT_EQ(drained + out, whole);

    const AnalyzeOptions options;
    const AnalysisInput input;
    CommandContext plain{options, input, {}, {}, {}, false};
    writeJsonDocument(document(), plain);
    CommandContext streamed{options, input, {}, {}, {}, false};
    std::string json;
    streamed.drain = [&](const std::string& bytes) { json += bytes; };
    writeJsonDocument(document(), streamed);
    // Without this check the comparison below would also pass if the drain were never called and
    // all the text stayed in streamed.out.
    EXPECT_FALSE(json.empty());
    EXPECT_EQ(json + streamed.out, plain.out);
}

}  // namespace
}  // namespace koru::analyze

// --tf EXPR as the input of koru-analyze: the textbook loop 2/(s(s+1)(s+2))
// (gain margin 20 log10 3 at w = sqrt 2, phase margin at |P| = 1), the same
// results as the data folder koru-import --tf writes, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "analyze_support.h"

namespace koru::test {
namespace {

TEST(TypedFunctionInput, TextbookLoopMargins) {
    const BothFormats run = runBothFormats({"margins", "--tf", "2/(s*(s+1)*(s+2))"});
    ASSERT_TRUE(run.ok);
    const nlohmann::json& json = run.json;
    EXPECT_EQ(json["frequency_unit"], "rad/s");
    ASSERT_EQ(json["gain_margins"].size(), 1u);
    EXPECT_NEAR(json["gain_margin"]["w"].get<double>(), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(json["gain_margin"]["margin_db"].get<double>(), 20 * std::log10(3.0), 1e-10);
    // |P(jw)| = 1: w^2 (w^2 + 1) (w^2 + 4) = 4.
    const double w = json["phase_margin"]["w"];
    EXPECT_NEAR(w * w * (w * w + 1) * (w * w + 4), 4.0, 1e-10);
    const double phase = -90 - (std::atan(w) + std::atan(w / 2)) * 180 / std::numbers::pi;
    EXPECT_NEAR(json["phase_margin"]["margin_deg"].get<double>(), 180 + phase, 1e-9);
    EXPECT_TRUE(json["value_at_zero"].is_null());  // the pole at the origin
    EXPECT_TRUE(json["closed_loop_stable"].get<bool>());
}

TEST(TypedFunctionInput, SameAsTheFolderKoruImportWrites) {
    const std::string folder = writeDataFolder(makeNetworkFunction({1}, {1}, {}, {}));
    const std::string expr = "10*(s+0.5)/((s+1)*(s^2+0.4*s+4))";
    const std::string command = std::string(KORU_BIN_DIR) + "/koru-import --tf '" + expr + "' --normalize 50 --dir '" +
                                folder + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* name : {"response", "criterion", "roots"}) {
        SCOPED_TRACE(name);
        const AnalyzeRun typed = runAnalyzeProgram({name, "--tf", expr, "--normalize", "50", "--format", "json"});
        const AnalyzeRun fromFolder = runAnalyzeProgram({name, folder, "--format", "json"});
        ASSERT_EQ(typed.status, 0) << typed.err;
        ASSERT_EQ(fromFolder.status, 0) << fromFolder.err;
        nlohmann::json a = parseJson(typed.out), b = parseJson(fromFolder.out);
        for (auto* doc : {&a, &b}) {
            doc->erase("input");
            doc->erase("title");
            doc->erase("notes");  // roots: the reason for no circuit differs in wording
        }
        EXPECT_EQ(a, b);
    }
}

TEST(TypedFunctionInput, Refusals) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"margins", "--tf", "2/(s*(s+1"}, 1, "^"},                      // the caret under the place
        {{"sensitivity", "--tf", "1/(s+1)"}, 1, "no circuit"},
        {{"margins", exampleFolder("rc_ladder"), "--tf", "1/(s+1)"}, 2, "usage"},
        {{"margins", "--tf", "1/(s+1)", "--node", "out"}, 2, "--node"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        const AnalyzeRun run = runAnalyzeProgram(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    // roots of a typed function: Q and wo, and a note that there is no circuit.
    const AnalyzeRun roots = runAnalyzeProgram({"roots", "--tf", "1/(s^2+s+1)", "--format", "json"});
    ASSERT_EQ(roots.status, 0) << roots.err;
    const nlohmann::json json = parseJson(roots.out);
    ASSERT_EQ(json["roots"].size(), 2u);
    EXPECT_NEAR(json["roots"][0]["q"].get<double>(), 1.0, 1e-12);
    EXPECT_NEAR(json["roots"][0]["wo"].get<double>(), 1.0, 1e-12);
    EXPECT_FALSE(json["notes"].empty());
}

}  // namespace
}  // namespace koru::test

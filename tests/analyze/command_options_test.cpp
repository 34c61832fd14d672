// Options scoped to commands: each command takes the options of its row in
// tools/analyze/command_table.cpp (and those of every command); any other
// is a usage error of one line that names the option and the command.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analyze_support.h"
#include "tools/analyze/analyze_options.h"
#include "tools/analyze/command_table.h"

namespace koru::test {
namespace {

using analyze::CommandInfo;
using analyze::commandTable;
using analyze::parseAnalyzeOptions;

// A value each option accepts, or none for a flag.
std::vector<std::string> withValue(std::string_view option) {
    // The values must be ones the parser accepts, because the test below expects no exception for
    // them. An option not found here is passed as a bare flag, so a new option that needs a value
    // also needs an entry.
    static const std::vector<std::pair<std::string_view, std::string>> values = {
        {"output", "out.csv"}, {"format", "json"}, {"tf", "1/(s+1)"}, {"node", "out"}, {"normalize", "1000"},
        {"from", "0.1"}, {"to", "10"}, {"points", "11"}, {"element", "R1"}, {"type", "low"},
        {"plot", "p.svg"}, {"plot-size", "600x400"}, {"k", "2"}, {"top", "3"}, {"tol", "R=1%"},
        {"tol-file", "t.txt"}, {"monte-carlo", "5"}, {"seed", "3"}, {"distribution", "normal"},
        {"settle", "5"}, {"temperature", "300"}, {"xlim", "1,2"}, {"ylim", "-1,1"}, {"zoom", "all"},
        {"overlay", "o.csv"},
    };
    // The result is one or two arguments: "points" gives "--points" and "11", while "log" gives
    // just "--log".
    std::vector<std::string> out{"--" + std::string(option)};
    for (const auto& [name, value] : values)
        if (name == option) out.push_back(value);
    return out;
}

// Every option some row or the common lists name.
std::vector<std::string_view> everyOption() {
    // The common lists are copied as they stand, and the options of the rows are then added only
    // if not yet present, so one shared by several commands is tried once per command.
    std::vector<std::string_view> all(std::begin(analyze::kEveryCommandOptions), std::end(analyze::kEveryCommandOptions));
    all.insert(all.end(), std::begin(analyze::kDrawingOptions), std::end(analyze::kDrawingOptions));
    for (const CommandInfo& c : commandTable())
        for (std::string_view o : c.options)
            if (std::find(all.begin(), all.end(), o) == all.end()) all.push_back(o);
    return all;
}

// Pairs each command with each known option and calls the parser directly, without running the
// program. The expected outcome comes from takes(), so a new table row is covered without editing
// this test.
TEST(CommandOptions, EachCommandTakesItsOptionsAndRefusesTheOthers) {
    for (const CommandInfo& c : commandTable()) {
        for (std::string_view option : everyOption()) {
            std::vector<std::string> args{std::string(c.name)};
            const std::vector<std::string> o = withValue(option);
            args.insert(args.end(), o.begin(), o.end());
            SCOPED_TRACE(std::string(c.name) + " --" + std::string(option));
            if (c.takes(option)) {
                EXPECT_NO_THROW(parseAnalyzeOptions(args));
                continue;
            }
            try {
                parseAnalyzeOptions(args);
                // Reached only when the parser returns normally. The failure is not fatal, so the
                // remaining pairs are still tried.
                ADD_FAILURE() << "taken";
            } catch (const UsageError& e) {
                const std::string what = e.what();
                // Searching backwards from position 0 can match only at the start, which makes
                // this a prefix test. For margins and from, the message must begin with "--from:
                // the margins command ".
                EXPECT_EQ(what.rfind("--" + std::string(option) + ": the " + std::string(c.name) + " command ", 0), 0u)
                    << what;
            }
        }
    }
}

TEST(CommandOptions, AnOptionTheCommandDoesNotTakeExitsWithTwoInOneLine) {
    const std::string folder = exampleFolder("butterworth4");
    // These cases go through the whole program, to check the status and output as well as the
    // parser's message. In the complement case --type low comes first, yet the message must name
    // --plot.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"response", folder, "--monte-carlo", "5", "--type", "low"}, "--monte-carlo: the response command"},
        {{"margins", folder, "--from", "0.1"}, "--from: the margins command"},
        {{"step", folder, "--log"}, "--log: the step command"},
        {{"impulse", folder, "--settle", "5"}, "--settle: the impulse command"},
        {{"complement", folder, "--type", "low", "--plot", "x.svg"}, "--plot: the complement command draws no plot"},
    };
    for (const auto& [args, expected] : cases) {
        SCOPED_TRACE(expected);
        const AnalyzeRun run = runAnalyzeProgram(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("koru-analyze: " + expected), std::string::npos) << run.err;
        // A single newline means the message stands alone; a usage text on a line of its own would
        // raise the count to two.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

}  // namespace
}  // namespace koru::test

namespace koru::test {
namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // If the file cannot be opened, nothing is copied and the result is an empty string, which the
    // caller has to check for.
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The completion made at build time offers each command, and after it
// exactly the options its row lists.
TEST(CommandOptions, CompletionIsMadeFromTheTable) {
    const std::string script = fileText(std::string(KORU_BIN_DIR) + "/completion/koru.bash");
    ASSERT_FALSE(script.empty());
    // A marker left in the script would mean that the build did not fill in the table's part.
    EXPECT_EQ(script.find("@KORU_ANALYZE"), std::string::npos);
    for (const CommandInfo& c : commandTable()) {
        SCOPED_TRACE(std::string(c.name));
        // The indentation, parenthesis and quote must match the generated script exactly, as in
        // "margins) options='" after the leading spaces. A change to the script's layout has to be
        // repeated here.
        const std::string head = "            " + std::string(c.name) + ") options='";
        const size_t at = script.find(head);
        // This has to stop the test, since the offsets below would be meaningless if computed from
        // npos.
        ASSERT_NE(at, std::string::npos);
        const size_t start = at + head.size();
        // Only the text up to the closing quote is kept, then split at white space: "--from --to'"
        // gives the two words --from and --to.
        std::istringstream words(script.substr(start, script.find('\'', start) - start));
        std::vector<std::string> offered;
        for (std::string w; words >> w;) offered.push_back(w);
        for (std::string_view option : everyOption()) {
            const bool listed = std::find(offered.begin(), offered.end(), "--" + std::string(option)) != offered.end();
            // Equality checks both directions: an option the command takes must be offered, and
            // one it refuses must not be.
            EXPECT_EQ(listed, c.takes(option)) << option;
        }
    }
}

}  // namespace
}  // namespace koru::test

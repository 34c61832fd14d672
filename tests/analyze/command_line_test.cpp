// koru-analyze's command line: exit statuses, messages, --output, --help.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analyze_support.h"

namespace koru::test {
namespace {

// Every argument list must fail in the same shape: status 2, an empty standard output, and
// standard error holding both the program prefix and the usage line. Status 1 is kept for
// well-formed command lines whose input or output file fails, as the later tests check.
TEST(CommandLine, UsageErrorsExitWithTwoAndTheUsageLine) {
    const std::string folder = exampleFolder("rc_ladder");
    // Each list aims at one rule, in order: no command, unknown command, unknown option, value
    // outside the choices, missing value, non-number, zero points, logarithmic sweep from a
    // negative start, reversed limits, and two inputs.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"bogus"},
        {"response", folder, "--bogus"},
        {"response", folder, "--format", "xml"},
        {"response", folder, "--points"},
        {"response", folder, "--points", "many"},
        {"response", folder, "--points", "0"},
        {"response", folder, "--from", "-1", "--log"},
        {"response", folder, "--from", "10", "--to", "1"},
        {"response", folder, folder},
        // A netlist needs its output node; a data folder takes no --node.
        {"response", exampleFolder("sallen_key_import") + "/sallen_key.cir"},
        {"response", folder, "--node", "out"},
    };
    for (const auto& args : cases) {
        // All cases share the same assertions, so the joined arguments tell which one failed. The
        // empty list gives an empty label.
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        SCOPED_TRACE(shown);
        const AnalyzeRun run = runAnalyzeProgram(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("koru-analyze: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage: koru-analyze COMMAND"), std::string::npos) << run.err;
    }
}

TEST(CommandLine, UnreadableInputExitsWithOneNamingFileLineAndItem) {
    const std::string folder = writeDataFolder(makeNetworkFunction({1}, {1, 1}, {}, {{-1, 0}}));
    {
        // Line 1 of the element count is fine; entry 9 (line 11) is broken.
        std::ifstream in(folder + "/DATAFILE.DAT", std::ios::binary);
        // Binary mode keeps the CR LF pairs that the split below searches for, and the empty
        // braces stand for the end-of-stream iterator.
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // The same path is reopened for writing below, which truncates it, so reading has to be
        // finished here.
        in.close();
        std::vector<std::string> lines;
        size_t start = 0;
        // Stepping to end + 2 skips the CR LF pair: "a\r\nb\r\n" gives "a" at 0 and "b" at 3, then
        // the search from 6 finds nothing. Text after the last pair would be dropped.
        for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(bytes.substr(start, end - start));
        lines[10] = "abc";
        std::ofstream out(folder + "/DATAFILE.DAT", std::ios::binary);
        for (const auto& l : lines) out << l << "\r\n";
    }
    // The input holds what follows "response" on the command line. Each expected string must occur
    // somewhere in standard error, in whatever order.
    struct Case {
        std::vector<std::string> input;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{folder}, {"DATAFILE.DAT", "line 11", "item 1", "abc"}},
        {{folder + "/nothing-here"}, {"nothing-here"}},
        // Any other file is a netlist: this one is not.
        {{std::string(KORU_EXAMPLES) + "/KORU.PCW", "--node", "out"}, {"KORU.PCW", "line 2"}},
        {{exampleFolder("sallen_key_import") + "/sallen_key.cir", "--node", "nowhere"}, {"nowhere"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input[0]);
        std::vector<std::string> args = {"response"};
        args.insert(args.end(), c.input.begin(), c.input.end());
        const AnalyzeRun run = runAnalyzeProgram(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        for (const std::string& part : c.expected) {
            EXPECT_NE(run.err.find(part), std::string::npos) << part << " in " << run.err;
        }
        // The command line itself is well formed here, so the usage line must stay away; this
        // separates status 1 from status 2.
        EXPECT_EQ(run.err.find("usage:"), std::string::npos);
    }
}

TEST(CommandLine, OutputFileGetsTheResultAndStandardOutputNothing) {
    const std::string folder = exampleFolder("rc_ladder");
    // This data folder only provides a writable place for the result. Both runs below analyse the
    // rc_ladder example, so their outputs can be compared byte for byte.
    const std::string target = writeDataFolder(makeNetworkFunction({1}, {1, 1}, {}, {{-1, 0}})) + "/result.json";
    const AnalyzeRun toFile = runAnalyzeProgram({"response", folder, "--format", "json", "--output", target});
    const AnalyzeRun toStdout = runAnalyzeProgram({"response", folder, "--format", "json"});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    std::ifstream in(target, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, toStdout.out);
    // Every line ends with CR LF.
    for (size_t i = 0; i < written.size(); ++i) {
        // Testing i > 0 first keeps written[i - 1] in range when the file starts with a line feed.
        if (written[i] == '\n') {
            ASSERT_TRUE(i > 0 && written[i - 1] == '\r') << "bare LF at " << i;
        }
    }
    // The parent folder does not exist, so the file cannot be created. The options are valid,
    // hence status 1 rather than 2.
    const AnalyzeRun failed = runAnalyzeProgram({"response", folder, "--output", "/nonexistent-folder/x.csv"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("x.csv"), std::string::npos) << failed.err;
}

// A sweep too large to hold is refused before anything is computed.
TEST(CommandLine, TooManyPointsAreRefusedAtTheStart) {
    const std::string folder = exampleFolder("rc_ladder");
    // 100001 is the first count over the limit. The twenty-digit value exceeds a 64-bit integer,
    // yet it must get the same message with its digits echoed unchanged.
    for (const std::string points : {"100000000", "100001", "99999999999999999999"}) {
        const AnalyzeRun run = runAnalyzeProgram({"response", folder, "--points", points});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("--points " + points + ": at most 100000"), std::string::npos) << run.err;
    }
}

TEST(CommandLine, DefaultInputIsTheCurrentFolderAndItsSweep) {
    // No input is named among the arguments; the example folder is passed separately, as the
    // folder to run in.
    const AnalyzeRun run = runAnalyzeProgram({"response"}, exampleFolder("rc_ladder"));
    ASSERT_EQ(run.status, 0) << run.err;
    const CsvColumns csv = readCsvColumns(run.out);
    // loopcheck's sweep of the file, or the form's defaults: 0.01 ... 100, 100 points.
    const NetworkFunction fn = readDataFolder(exampleFolder("rc_ladder"));
    // A stored count of zero or less means none was set, and the expected number of records falls
    // back to 100.
    const int points = fn.params[BlockEntry::LoopcheckPointCount] > 0 ? static_cast<int>(fn.params[BlockEntry::LoopcheckPointCount]) : 100;
    ASSERT_EQ(csv.records.size(), static_cast<size_t>(points));
    // The comparison is exact, so the stored limit first goes through six-decimal text: 0.1f
    // widened to double is 0.10000000149, but "0.100000" reads back as 0.1. A limit that is not
    // positive gives 0.01.
    EXPECT_EQ(csv.number(0, "w"), fn.params[BlockEntry::LoopcheckLowerFrequency] > 0 ? std::stod(std::to_string(fn.params[BlockEntry::LoopcheckLowerFrequency])) : 0.01);
}

TEST(CommandLine, HelpDocumentsEveryCommandAndItsJsonFields) {
    const AnalyzeRun run = runAnalyzeProgram({"--help"});
    EXPECT_EQ(run.status, 0);
    // The fragments are matched literally, spaces included, so rewording the help breaks this
    // test. Many field lists are left open at the end, which lets fields be appended without a
    // change here.
    for (const char* word : {"response", "margins", "criterion", "sensitivity", "roots",
                             "points: [{w, magnitude, db, phase_deg", "notes: [{w, reason}]",
                             "unit_circle_crossings: [{w, phase_deg", "real_axis_crossings: [{w, value",
                             "intervals: [{inv_k_from, inv_k_to, stable", "roots: [{kind, index, re, im, q, wo",
                             "sensitivities: {ELEMENT: {q, wo", "element, w, sensitivity",
                             "complement", "numerator_ascending: [..]", "--type low|high",
                             "--output", "--format", "--from", "--to", "--points", "--log", "--lin", "--hz",
                             "Exit status"}) {
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
    }
}

}  // namespace
}  // namespace koru::test

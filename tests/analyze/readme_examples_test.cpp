// The README's koru-analyze examples run as a new user runs them: each shell
// block of the section "Results out: koru-analyze" from the top of the
// tree, its output the "# " line under it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "analyze_support.h"
#include "support/program_run.h"

namespace koru::test {
namespace {

struct Example {
    std::string command;   // the block's command lines, joined
    std::string expected;  // the text after "# "
};

std::vector<Example> readmeExamples() {
    const std::string root = std::string(KORU_EXAMPLES) + "/..";
    std::ifstream in(root + "/README.md");
    std::vector<Example> examples;
    bool inSection = false, inBlock = false;
    Example current;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## Results out: koru-analyze";
        if (!inSection) continue;
        if (line.rfind("```", 0) == 0) {
            if (inBlock && !current.command.empty()) examples.push_back(current);
            inBlock = !inBlock;
            current = {};
            continue;
        }
        if (!inBlock) continue;
        if (line.rfind("# ", 0) == 0) {
            current.expected = line.substr(2);
        } else {
            current.command += line + "\n";
        }
    }
    return examples;
}

// The text with every number rounded to 9 significant digits, so that a
// build by another compiler (last bits of a double) still reads the same.
std::string rounded(const std::string& text) {
    static const std::regex number(R"([-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)");
    std::string out;
    auto begin = std::sregex_iterator(text.begin(), text.end(), number);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        out += text.substr(last, static_cast<size_t>(it->position()) - last);
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.9g", std::stod(it->str()));
        out += buffer;
        last = static_cast<size_t>(it->position() + it->length());
    }
    return out + text.substr(last);
}

TEST(ReadmeExamples, KoruAnalyzeSectionRunsAsShown) {
    const std::vector<Example> examples = readmeExamples();
    ASSERT_GE(examples.size(), 2u);
    const std::string root = std::string(KORU_EXAMPLES) + "/..";
    for (const Example& e : examples) {
        SCOPED_TRACE(e.command);
        ASSERT_FALSE(e.expected.empty());
        // build/ in the README is the build folder of this run.
        std::string command = e.command;
        const std::string program = std::string(KORU_BIN_DIR) + "/koru-analyze";
        for (size_t at = 0; (at = command.find("build/koru-analyze", at)) != std::string::npos; at += program.size())
            command.replace(at, 18, program);
        const std::string output = commandOutput("cd '" + root + "' && " + command);
        EXPECT_EQ(rounded(output), rounded(e.expected + "\n"));
    }
}

}  // namespace
}  // namespace koru::test

// The one command-line parser: both value forms, flags, short names, the
// standard options, operands and the refusals.
#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace koru {
namespace {

// Feeds argument lists, mostly with this table, to parseCommandLine and checks the options,
// operands and help or version marks that come back; bad input must arrive as a UsageError whose
// text is compared whole. In the table, output takes one value and also answers to -o, hz is a
// bare flag, and zpk takes three values and has 0 in place of a short letter.
constexpr KnownOption kKnown[] = {{"output", true, 'o'}, {"hz", false}, {"from", true}, {"zpk", true, 0, 3}};

TEST(CommandLineParser, ValuesFlagsAndOperandsInOrder) {
    // The four options are --output, --from, --hz and -o. The last --hz follows the bare --, so it
    // lands in the operands, as does the lone dash.
    const CommandLine l = parseCommandLine(
        {"response", "--output", "a.csv", "--from=-1", "--hz", "-o", "b.csv", "dir", "-", "--", "--hz"}, kKnown);
    ASSERT_EQ(l.options.size(), 4u);
    EXPECT_EQ(l.options[0].name, "output");
    EXPECT_EQ(l.options[0].value, "a.csv");
    EXPECT_EQ(l.options[1].value, "-1");
    EXPECT_EQ(l.options[2].name, "hz");
    // Both occurrences stay in options; -o is found under the long name.
    EXPECT_EQ(l.value("output"), "b.csv");  // the last one counts
    EXPECT_TRUE(l.has("hz"));
    EXPECT_FALSE(l.value("from") == std::nullopt);
    EXPECT_EQ(l.operands, (std::vector<std::string>{"response", "dir", "-", "--hz"}));
    EXPECT_FALSE(l.help);
}

TEST(CommandLineParser, ValueAfterTheOptionMayLookLikeAnOption) {
    // An option that needs a value takes the next argument unexamined, so --hz becomes the value
    // of output and the flag stays unset.
    const CommandLine l = parseCommandLine({"--from", "-5", "--output", "--hz"}, kKnown);
    EXPECT_EQ(l.value("from"), "-5");
    EXPECT_EQ(l.value("output"), "--hz");
    EXPECT_FALSE(l.has("hz"));
    EXPECT_EQ(parseCommandLine({"--output="}, kKnown).value("output"), "");
}

// An option of three values takes the next arguments as they stand, the
// inline form its first one.
TEST(CommandLineParser, SeveralValuesOfOneOption) {
    const CommandLine l = parseCommandLine({"--zpk", "-1 -2", "-3+4j -3-4j", "-5", "x"}, kKnown);
    ASSERT_EQ(l.options.size(), 1u);
    EXPECT_EQ(l.options[0].values, (std::vector<std::string>{"-1 -2", "-3+4j -3-4j", "-5"}));
    // With several values, value() gives the first; the full list is in values.
    EXPECT_EQ(l.value("zpk"), "-1 -2");
    EXPECT_EQ(l.operands, std::vector<std::string>{"x"});
    // The inline part counts as the first of the three, so two more arguments are taken.
    EXPECT_EQ(parseCommandLine({"--zpk=", "-1", "2"}, kKnown).options[0].values,
              (std::vector<std::string>{"", "-1", "2"}));
    EXPECT_EQ(parseCommandLine({"--from", "1"}, kKnown).options[0].values, std::vector<std::string>{"1"});
}

TEST(CommandLineParser, HelpAndVersionEverywhere) {
    EXPECT_TRUE(parseCommandLine({"--help"}, kKnown).help);
    EXPECT_TRUE(parseCommandLine({"-h"}, kKnown).help);
    EXPECT_TRUE(parseCommandLine({"x", "--version"}, kKnown).version);
    // Help is recognised even with an empty table.
    EXPECT_TRUE(parseCommandLine({"--help"}, {}).help);
}

TEST(CommandLineParser, Refusals) {
    // Messages name the option without its inline value, but -oout is reported whole, since a
    // short option takes no attached value.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--bogus=1"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"-oout"}, "unknown option -oout"},
        {{"--output"}, "option --output needs a value"},
        {{"-o"}, "option -o needs a value"},
        {{"--hz=yes"}, "option --hz takes no value"},
        {{"--zpk", "-1", "-2"}, "option --zpk needs 3 values"},
        {{"--version=2"}, "option --version takes no value"},
    };
    for (const auto& [args, message] : cases) {
        try {
            parseCommandLine(args, kKnown);
            // Reached only when nothing was thrown; without it an accepted bad argument would pass
            // silently.
            ADD_FAILURE() << args.front() << " was accepted";
        } catch (const UsageError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

TEST(CommandLineParser, UsageLineAndVersionLine) {
    EXPECT_EQ(usageErrorLine("koru-x", "koru-x FILE", "no file named"),
              "koru-x: no file named; usage: koru-x FILE (koru-x --help tells more)");
    // rfind from position 0 tests the prefix alone, leaving the version text after it free to
    // change.
    EXPECT_EQ(versionLine("koru-x").rfind("koru-x (KORU) ", 0), 0u);
}

}  // namespace
}  // namespace koru

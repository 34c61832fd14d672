// Tolerance lists and files: what they give each element, and how a wrong
// one is refused.
#include <gtest/gtest.h>

#include "analysis/tolerance_rules.h"

namespace koru {
namespace {

// The expected vectors below follow this order, so an element added or moved here shifts every one
// of them. RA has no digit but still takes the R rule, while V1 and O1 stay at 0 because no list
// names them or their kind.
const std::vector<std::string> kElements = {"R1", "R2", "C1", "C2", "L1", "RA", "V1", "O1"};

TEST(ToleranceRules, ListsGiveEachElementItsTolerance) {
    // Between them the rows also cover lower-case keys, spaces around the signs, a semicolon as
    // separator, a trailing comma and a plain fraction: c1 = 0.02 gives C1 0.02 and leaves C2 at
    // 0.
    struct Case {
        const char* list;
        std::vector<double> want;
    } cases[] = {
        {"R=1%,C=5%,L=2%", {0.01, 0.01, 0.05, 0.05, 0.02, 0.01, 0, 0}},
        // An element's own tolerance holds over its kind's, in either order.
        {"R2=0.1%,R=1%", {0.01, 0.001, 0, 0, 0, 0.01, 0, 0}},
        {"r=1% ; c1 = 0.02", {0.01, 0.01, 0.02, 0, 0, 0.01, 0, 0}},
        // A later rule for the same key replaces the earlier.
        {"C=5%,C=10%,", {0, 0, 0.1, 0.1, 0, 0, 0, 0}},
        {"R=0", {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<double> got = elementTolerances(kElements, parseToleranceList(c.list));
        // A fatal check, since the loop below indexes want by the size of got.
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], c.want[i]) << c.list << " " << kElements[i];
    }
}

// Messages are compared whole, so a change of wording must be made here too. R=1 and R=100% are
// both refused as 100 %, but only the plain number gets the hint about fractions.
TEST(ToleranceRules, RefusedListsSayWhy) {
    struct Case {
        const char* list;
        const char* message;
    } cases[] = {
        {"R=1", "--tol: the tolerance \"1\" is 100 % or more (a plain number is a fraction: write 1% for one percent)"},
        {"R=100%", "--tol: the tolerance \"100%\" is 100 % or more"},
        {"R=-1%", "--tol: the tolerance \"-1%\" is negative"},
        {"R=abc", "--tol: the tolerance \"abc\" is not a number (write 1% or 0.01)"},
        {"R=1%%", "--tol: the tolerance \"1%%\" is not a number (write 1% or 0.01)"},
        {"R=nan", "--tol: the tolerance \"nan\" is not a number (write 1% or 0.01)"},
        {"R1%", "--tol: the item \"R1%\" is not NAME=TOLERANCE (for example R=1%)"},
        {"=1%", "--tol: the element or kind \"\" is not a name"},
        {"1R=1%", "--tol: the element or kind \"1R\" is not a name"},
        {" , ", "--tol: no tolerance given (for example R=1%,C=5%)"},
    };
    for (const Case& c : cases) {
        try {
            parseToleranceList(c.list);
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << c.list << " was accepted";
        } catch (const ToleranceError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(ToleranceRules, NamesTheCircuitDoesNotHaveAreRefused) {
    struct Case {
        const char* list;
        const char* message;
    } cases[] = {
        {"R9=1%", "--tol: the circuit has no element R9"},
        {"G=1%", "--tol: the circuit has no element of kind G"},
    };
    for (const Case& c : cases) {
        try {
            // These lists are well formed and parse. The refusal comes from elementTolerances,
            // which is the one given the element names.
            elementTolerances(kElements, parseToleranceList(c.list));
            ADD_FAILURE() << c.list << " was accepted";
        } catch (const ToleranceError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(ToleranceRules, FilesOneRuleALine) {
    // Mixes the accepted forms: CRLF ends, a blank line, both comment signs, and a comma, a space
    // or an equals sign between name and tolerance.
    const std::string file = "* parts of the filter\r\nR1, 1%\r\nR2 0.5%\r\n\r\n# capacitors\r\nC=5%\r\n  L1\t= 0.02  \r\n";
    const std::vector<double> got = elementTolerances(kElements, parseToleranceFile(file, "parts.tol"));
    // The one C rule fills both capacitors with 0.05; RA stays 0 because the file has no rule for
    // the kind R.
    const std::vector<double> want = {0.01, 0.005, 0.05, 0.05, 0.02, 0, 0, 0};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_DOUBLE_EQ(got[i], want[i]) << kElements[i];

    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"R1 1%\nR2\n", "parts.tol line 2: the line \"R2\" is not NAME, TOLERANCE"},
        {"R1, 1%\n\nC1, five\n", "parts.tol line 3: the tolerance \" five\" is not a number (write 1% or 0.01)"},
        {"* only a comment\n", "parts.tol: the file names no tolerance"},
        {"R1, 1%\x01\n", "parts.tol line 1: the tolerance \" 1%\\x01\" is not a number (write 1% or 0.01)"},
    };
    for (const Case& c : cases) {
        try {
            parseToleranceFile(c.text, "parts.tol");
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const ToleranceError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    try {
        elementTolerances(kElements, parseToleranceFile("R1 1%\nX3 1%\n", "parts.tol"));
        ADD_FAILURE();
    } catch (const ToleranceError& e) {
        EXPECT_EQ(std::string(e.what()), "parts.tol line 2: the circuit has no element X3");
    }
}

TEST(ToleranceRules, Description) {
    // The second C rule replaces 5 % and is listed at its own later place, after R7.
    EXPECT_EQ(describeTolerances(parseToleranceList("R=1%,C=5%,R7=0.1%,C=2%")), "R 1 %, R7 0.1 %, C 2 %");
}

}  // namespace
}  // namespace koru

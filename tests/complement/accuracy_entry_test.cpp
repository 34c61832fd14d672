/*
 * Checks how the text typed for the accuracy becomes a number, and when that number replaces the
 * default.
 */
#include <gtest/gtest.h>

#include "complement/accuracy_entry.h"

namespace koru {
namespace {

TEST(AccuracyEntry, NumbersAsTyped) {
    // Blank text counts as 0, and D marks an exponent just as E does.
    const std::pair<const char*, double> accepted[] = {
        {"", 0},         {"   ", 0},       {"0", 0},        {".5", 0.5},    {"1E-6", 1E-6},
        {"1d-6", 1E-6},  {" 2.5 ", 2.5},   {"-0.01", -0.01}, {"+3", 3},     {"5.", 5},
        {"1.5e+2", 150},
    };
    for (auto [text, value] : accepted) {
        ASSERT_TRUE(parseAccuracyEntry(text).has_value()) << text;
        EXPECT_EQ(*parseAccuracyEntry(text), value) << text;
    }
    // The whole text must form one number: leftovers, unfinished exponents and overflow are
    // refused.
    for (const char* text : {"abc", "1e", "1e+", ".", "-", "1.2.3", "1 2", "0x10", "1e999", "5a"})
        EXPECT_FALSE(parseAccuracyEntry(text).has_value()) << text;
}

TEST(AccuracyEntry, ZeroKeepsTheDefaultAnythingElseReplacesIt) {
    EXPECT_FALSE(accuracyFromEntry(0).typed.has_value());
    EXPECT_EQ(accuracyFromEntry(1E-9).typed, 1E-9);
    EXPECT_EQ(accuracyFromEntry(-1).typed, -1);
}

}  // namespace
}  // namespace koru

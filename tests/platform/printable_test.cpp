/*
 * Checks which bytes printableText replaces by \x codes and which it passes through.
 */
#include "platform/printable.h"

#include <gtest/gtest.h>

namespace koru {
namespace {

TEST(PrintableText, ControlCharactersAreShownAsCodesAndTheRestIsKept) {
    EXPECT_EQ(printableText("R1 \"x\", 1.5"), "R1 \"x\", 1.5");
    EXPECT_EQ(printableText(std::string("a\x1b[2Jb\x07\x7f\t", 9)), "a\\x1B[2Jb\\x07\\x7F\\x09");
    // The length is given because a plain "\0" literal would make an empty string.
    EXPECT_EQ(printableText(std::string("\0", 1)), "\\x00");
    EXPECT_EQ(printableText("Grad \xc2\xb0 \xe2\x94\x80"), "Grad \xc2\xb0 \xe2\x94\x80");  // UTF-8 kept
}

}  // namespace
}  // namespace koru

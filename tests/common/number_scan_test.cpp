/*
 * Checks how number texts are cut, scaled and converted, and how ASCII case is handled. The
 * scanner turns a text into a normalized decimal by the rules of one of three dialects; separate
 * functions convert such a decimal to float or double, or apply the scale letters of Spice values.
 */
#include "common/number_scan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/text_case.h"

namespace koru {
namespace {

// The same texts through the three dialects: where they part is the point.
TEST(NumberScan, DialectsOnTheSameTexts) {
    struct Case {
        const char* text;
        const char* data;   // decimal of DataItems, "-" = refused
        const char* typed;  // decimal of TypedValue
        const char* spice;  // decimal of Spice
        // Characters used up in the text, not the length of the decimal: "+5." counts 3 although
        // the plus is dropped, and "1e99999999999" counts 13 although its exponent is cut to
        // 1000000.
        size_t dataLength;
    };
    const Case cases[] = {
        {"2E", "-", "2", "-", 0},
        {"2E+", "-", "2", "-", 0},
        {"1D3", "1e3", "1e3", "1", 3},
        {"-.5e-2", "-.5e-2", "-.5e-2", "-.5e-2", 6},
        {"+5.", "5.", "5.", "5.", 3},
        {"1 2", "1", "12", "1", 1},
        {" 1", "-", "1", "-", 0},
        {"- 1 . 5 E 1", "-", "-1.5e1", "-", 0},
        {".", "-", "-", "-", 0},
        {"1e0000000000005", "1e5", "1e5", "1e5", 15},
        {"1e99999999999", "1e1000000", "1e1000000", "1e1000000", 13},
    };
    auto decimal = [](const std::optional<ScannedNumber>& n) { return n ? n->decimal : std::string("-"); };
    for (const Case& c : cases) {
        const auto data = scanNumber(c.text, kDataItemsSyntax);
        EXPECT_EQ(decimal(data), c.data) << c.text;
        if (data) {
            EXPECT_EQ(data->length, c.dataLength) << c.text;
        }
        EXPECT_EQ(decimal(scanNumber(c.text, kTypedValueSyntax)), c.typed) << c.text;
        EXPECT_EQ(decimal(scanNumber(c.text, kSpiceSyntax)), c.spice) << c.text;
    }
}

TEST(NumberScan, SpiceScalesAndUnits) {
    struct Case {
        const char* text;
        double value;
    };
    // The longest scale name wins, so MEG and mil are not read as milli. Letters after the scale
    // are a unit, but a lone F is femto: "2.2uF" is 2.2e-6 while "1F" is 1e-15. An exponent and a
    // scale multiply: "1e3k" is 1e6.
    const Case cases[] = {
        {"1M", 1e-3}, {"1m", 1e-3}, {"1MEG", 1e6}, {"1Meg", 1e6}, {"2.2uF", 2.2e-6}, {"4.7kOhm", 4.7e3},
        {"1F", 1e-15}, {"3mil", 3 * 25.4e-6}, {"1e3k", 1e6}, {"10", 10}, {"10V", 10}, {"1G", 1e9}, {"1T", 1e12},
    };
    for (const Case& c : cases) {
        const auto v = parseSpiceValue(c.text);
        ASSERT_TRUE(v.has_value()) << c.text;
        // The tolerance is relative, since a fixed one would let 1e-15 pass as 0.
        EXPECT_NEAR(*v, c.value, 1e-12 * std::fabs(c.value)) << c.text;
    }
    for (const char* bad : {"1k5", "1..2", "k", "1e", "1e-400", "1e400", "1kk2", "1.2.3", "", "1 k"})
        EXPECT_FALSE(parseSpiceValue(bad).has_value()) << bad;
}

TEST(NumberScan, ConversionOverflowAndUnderflow) {
    float f = 1;
    EXPECT_EQ(decimalValue("1e39", f), Conversion::Overflow);
    // Even on underflow the result is stored: the 1 in f gives way to a zero that keeps the minus
    // sign.
    EXPECT_EQ(decimalValue("-1e-50", f), Conversion::Underflow);
    EXPECT_TRUE(f == 0 && std::signbit(f));
    double d = 0;
    EXPECT_EQ(decimalValue("1e39", d), Conversion::Exact);
    EXPECT_EQ(d, 1e39);
    EXPECT_EQ(decimalValue("0.1", f), Conversion::Exact);
    EXPECT_EQ(f, 0.1f);  // read as a single, not a double narrowed
    // Overflow gives 0 here, not infinity.
    EXPECT_EQ(leadingNumber("1e999"), 0);
    EXPECT_EQ(leadingNumber("  -3.5 volts"), -3.5);
}

TEST(TextCase, OnlyAsciiLettersChange) {
    EXPECT_EQ(upperCase(std::string_view("c:\\work\\x.sns \x84\xe1")), "C:\\WORK\\X.SNS \x84\xe1");
    EXPECT_EQ(lowerCase(std::string_view("GND Node_1")), "gnd node_1");
    EXPECT_TRUE(equalsNoCase("PgUp", "PGUP"));
    EXPECT_FALSE(equalsNoCase("PgUp", "PgU"));
    EXPECT_FALSE(equalsNoCase("\x84", "\x8e"));  // code page 437 a- and A-umlaut stay apart
    EXPECT_TRUE(startsWithNoCase("MEGohm", "meg"));
    // A prefix longer than the text is no match.
    EXPECT_FALSE(startsWithNoCase("me", "meg"));
}

}  // namespace
}  // namespace koru

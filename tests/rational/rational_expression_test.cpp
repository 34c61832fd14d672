// Typed functions expanded into N(s)/D(s): exact coefficients where the
// arithmetic is exact, the value of the expression at points of the plane,
// and the place of every fault.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>

#include "polynomial_value.h"
#include "rational/rational_expression.h"

namespace koru {
namespace {

using Complex = std::complex<double>;
using Poly = std::vector<double>;

using test::polynomialValue;

// Coefficients are compared without tolerance, since these cases stay exact in binary. For example
// (s+0.5)^3 is {0.125, 0.75, 1.5, 1}, and times (s+10) it gives 1.25, 0.125 + 7.5 = 7.625, 15.75,
// 11.5 and 1. Ratios are neither reduced nor made monic: s/(s/2) stays 2s over s.
TEST(RationalExpression, ExpandsIntoOneRatioExactly) {
    const struct {
        const char* text;
        Poly numerator, denominator;  // ascending powers
    } cases[] = {
        {"2/(s*(s+1)*(s+2))", {2}, {0, 2, 3, 1}},
        {"(s^2+9)/(s^3+2*s^2+2*s+1)", {9, 0, 1}, {1, 2, 2, 1}},
        {"100*(s+1)^2/((s+0.5)^3*(s+10))", {100, 200, 100}, {1.25, 7.625, 15.75, 11.5, 1}},
        {"1 + 2*s^2", {1, 0, 2}, {1}},
        {"-(s-1)", {1, -1}, {1}},
        {"- - s", {0, 1}, {1}},
        {"s^-2", {1}, {0, 0, 1}},
        {"2^3 * S", {0, 8}, {1}},
        {"1/(s+1) + 1/(s+1)", {2}, {1, 1}},          // equal denominators add their numerators
        {"1/s + 1/(s+1)", {1, 2}, {0, 1, 1}},
        {"(s+1)/(s+1)", {1, 1}, {1, 1}},             // nothing cancelled
        {"1e3/(s + 2.5E-1)", {1000}, {0.25, 1}},
        {"s/(s/2)", {0, 2}, {0, 1}},
        {"(((s)))", {0, 1}, {1}},
        {"3 - 3", {0}, {1}},
        {"\t2 * ( s + 1 ) ", {2, 2}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const RationalFunction f = parseRationalExpression(c.text);
        // Vector equality also compares lengths, so a leftover zero at the highest power would
        // fail. "3 - 3" must come out as {0}, not as {0, 0} or an empty list.
        EXPECT_EQ(f.numerator, c.numerator);
        EXPECT_EQ(f.denominator, c.denominator);
    }
}

// N/D at points of the plane equals the expression evaluated directly in
// complex arithmetic.
TEST(RationalExpression, ValueOfTheExpansionIsTheValueOfTheExpression) {
    const struct {
        const char* text;
        std::function<Complex(Complex)> h;
    } cases[] = {
        {"100*(s+1)^2/((s+0.1)^3*(s+10))",
         [](Complex s) { return 100.0 * (s + 1.0) * (s + 1.0) / ((s + 0.1) * (s + 0.1) * (s + 0.1) * (s + 10.0)); }},
        {"(s^2+9)/(s^3+2*s^2+2*s+1) - 3/(s+4)^2",
         [](Complex s) { return (s * s + 9.0) / (s * s * s + 2.0 * s * s + 2.0 * s + 1.0) - 3.0 / ((s + 4.0) * (s + 4.0)); }},
        {"(1 + s/1e3)^4 / (1 + s/1e5)^5 * 2.5e-2",
         [](Complex s) { return std::pow(1.0 + s / 1e3, 4) / std::pow(1.0 + s / 1e5, 5) * 2.5e-2; }},
        {"1/(1/(s+1) + 1/(s+2))", [](Complex s) { return 1.0 / (1.0 / (s + 1.0) + 1.0 / (s + 2.0)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const RationalFunction f = parseRationalExpression(c.text);
        // The points lie on and off the imaginary axis and none is a pole of the cases. At 3e4j
        // the highest powers dominate and the first case is only about 1.1e-7, so the bound is
        // relative to the expected value.
        for (const Complex s : {Complex(0, 0.3), Complex(0, 7), Complex(-0.2, 1.1), Complex(0, 3e4), Complex(5, -2)}) {
            const Complex expected = c.h(s);
            EXPECT_LE(std::abs(polynomialValue(f.numerator, s) / polynomialValue(f.denominator, s) - expected), 1e-12 * std::abs(expected))
                << s;
        }
    }
}

// Positions count from zero, while a message that names a character counts from one: the unclosed
// "(" at index 2 is "character 3", and the fault itself stands at 16, the end of the text. A limit
// passed by combining two operands is named at the operator: (s+1)^200*(s+1)^201 has two allowed
// powers, but their product of degree 401 is refused at the "*" at 9.
TEST(RationalExpression, FaultsNameTheirPlace) {
    const struct {
        const char* text;
        size_t position;
        const char* message;
    } cases[] = {
        {"2/(s*(s+1)*(s+2)", 16, "a \")\" is missing for the \"(\" at character 3"},
        {"2/(s**(s+1))", 5, "\"*\" is not part of an expression in s"},
        {"s^1.5", 2, "a power must be a whole number"},
        {"s^", 2, "a whole number expected after \"^\""},
        {"s^(2)", 2, "a power must be a whole number"},
        {"", 0, "the expression is empty"},
        {"   ", 3, "the expression is empty"},
        {"2s", 1, "an operator (+ - * / ^) or the end expected"},
        {"(s+1)(s+2)", 5, "an operator (+ - * / ^) or the end expected"},
        {"s+1)", 3, "a \")\" without its \"(\""},
        {"1/(s-s)", 2, "a division by zero"},
        {"1/0", 2, "a division by zero"},
        {"(s-s)^-1", 5, "a division by zero"},
        {"3x", 1, "an operator"},
        {"x", 0, "\"x\" is not part of an expression in s"},
        {"2*", 2, "a number, s or \"(\" expected at the end"},
        {"()", 1, "an empty \"()\""},
        {"1e", 0, "a malformed number"},
        {"1e999", 0, "beyond double precision"},
        {"s^401", 2, "the power exceeds 400"},
        {"(s+1)^200*(s+1)^201", 9, "the expansion exceeds degree 400"},
        {"1e300*1e300*s", 5, "overflows double precision"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parseRationalExpression(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const TypedFunctionError& e) {
            EXPECT_EQ(e.position, c.position) << e.what();
            // Only a part of the message has to match, so a case can give a short piece of it, as
            // "3x" does with "an operator".
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Nesting deeper than kMaximumExpressionNesting is refused where it goes
// too deep, not by running out of stack; up to the limit it is read.
TEST(RationalExpression, NestingIsBounded) {
    // Signs count as nesting just as parentheses do. The first n characters of each deep text are
    // accepted as levels and the next one, at index n, is refused, so the expected position is n
    // whatever the total length.
    const int n = kMaximumExpressionNesting;
    const std::string deep[] = {std::string(100000, '(') + "s" + std::string(100000, ')'),
                                std::string(130000, '-') + "s", std::string(50000, '+') + "s"};
    for (const std::string& text : deep) {
        try {
            parseRationalExpression(text);
            ADD_FAILURE() << "accepted";
        } catch (const TypedFunctionError& e) {
            EXPECT_EQ(e.position, size_t(n)) << e.what();
            EXPECT_NE(std::string(e.what()).find("nested more than"), std::string::npos) << e.what();
        }
    }
    // One level below the limit still has to parse, and the parentheses must leave the plain s
    // unchanged.
    const RationalFunction f = parseRationalExpression(std::string(n - 1, '(') + "s" + std::string(n - 1, ')'));
    EXPECT_EQ(f.numerator, (std::vector<double>{0, 1}));
    // The signs cancel to +2 only when n - 2 is even, so this expectation relies on an even
    // kMaximumExpressionNesting. An odd limit would give -2.
    EXPECT_EQ(parseRationalExpression(std::string(n - 2, '-') + "2").numerator, std::vector<double>{2});
}

// The caret stands under the character, counted after the prefix, the
// label and one blank; control characters take one column as "?".
TEST(RationalExpression, TheCaretStandsUnderThePlace) {
    // The prefix takes 13 columns, the label 4 and the blank 1, so position 5 puts the caret after
    // 18 + 5 = 23 blanks.
    EXPECT_EQ(showExpressionError("koru-import: ", "--tf", "2/(s**s)", TypedFunctionError(5, "no")),
              "koru-import: --tf 2/(s**s)   (no)\n"
              "                       ^");
    // Position 3 is one past the last character, and the caret then stands in the column after it.
    // The tab is a single "?", which keeps the columns equal to the character count.
    EXPECT_EQ(showExpressionError("", "--tf", "1\t+", TypedFunctionError(3, "end")),
              "--tf 1?+   (end)\n"
              "        ^");
    // A long text is cut around the place.
    const std::string longText = std::string(200, '1') + "x" + std::string(100, '1');
    // The text has 301 characters with the x at index 200, so both its ends are far from the place
    // and the start must give way to "...".
    const std::string shown = showExpressionError("", "--tf", longText, TypedFunctionError(200, "here"));
    const size_t lineEnd = shown.find('\n');
    ASSERT_NE(lineEnd, std::string::npos);
    EXPECT_EQ(shown.substr(0, 8), "--tf ...");
    EXPECT_LT(lineEnd, 130u);
    // The caret is the last character of the output, at index size - 1, and its line starts at
    // lineEnd + 1. The difference is its column, which must hold the x in the first line. A
    // newline at the end of the output would shift this by one.
    const size_t caret = shown.size() - 1 - lineEnd - 1;
    EXPECT_EQ(shown[caret], 'x');
}

}  // namespace
}  // namespace koru

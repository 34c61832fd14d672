// A network function typed as an expression in s, expanded into one ratio
// of polynomials N(s)/D(s) in double precision.
//
//   expression := term { ("+" | "-") term }
//   term       := factor { ("*" | "/") factor }
//   factor     := ("+" | "-") factor | power
//   power      := primary [ "^" [ "+" | "-" ] digits ]
//   primary    := number | "s" | "(" expression ")"
//
// Numbers are decimal with an optional exponent (2, .5, 1e-3, 4.7E+6);
// blanks may stand between items; s may be written S. Powers are integers
// (a negative power divides). The arithmetic is that of ratios, without any
// cancellation: a/b + c/d = (a d + c b)/(b d) (a/b + c/b = (a + c)/b when
// the denominators are equal), a/b * c/d = (a c)/(b d), a/b / (c/d) =
// (a d)/(b c), each product of polynomials formed term by term in double.
// So '2/(s*(s+1)*(s+2))' gives N = 2 and D = s^3 + 3 s^2 + 2 s exactly, and
// the typed form of a function is kept as typed ('(s+1)/(s+1)' stays a
// ratio of two first-degree polynomials).
#pragma once

#include <stdexcept>
#include <string>
#include <string>
#include <string_view>
#include <vector>

namespace koru {

// Both polynomials in ascending powers; the leading coefficients non-zero
// (a zero polynomial is {0}).
struct RationalFunction {
    std::vector<double> numerator{0.0};
    std::vector<double> denominator{1.0};
};

// A typed function that does not parse or cannot be expanded: `position` is
// the index of the character where the fault lies (the length of the text
// for a fault at its end).
struct TypedFunctionError : std::runtime_error {
    TypedFunctionError(size_t where, const std::string& what) : std::runtime_error(what), position(where) {}
    size_t position;
};

// The degree a typed function may reach.
inline constexpr int kMaximumTypedDegree = 400;

// How deep parentheses, signs and powers may nest in an expression (typed
// functions and netlist values alike): deeper input is refused at the
// place it goes too deep, where a parser recursing on would run out of
// stack.
inline constexpr int kMaximumExpressionNesting = 256;

// The reason of a refusal for nesting: "nested more than 256 levels deep".
inline std::string tooDeeplyNested() {
    return "nested more than " + std::to_string(kMaximumExpressionNesting) + " levels deep";
}

// Counts one level of nesting while alive; `fail` is called (and must not
// return) when the limit is passed.
template <typename Fail>
class NestingLevel {
public:
    NestingLevel(int& depth, Fail fail) : depth_(depth) {
        if (++depth_ > kMaximumExpressionNesting) {
            --depth_;
            fail(tooDeeplyNested());
        }
    }
    ~NestingLevel() { --depth_; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    int& depth_;
};

// Parses and expands `text`. Throws TypedFunctionError.
RationalFunction parseRationalExpression(std::string_view text);

// An TypedFunctionError shown as the typed text and a caret under the place:
//   PREFIX LABEL TEXT   (WHAT)
//                  ^
// `prefix` is what the line starts with (the program's name), counted so
// that the caret stands under the character. Control characters are shown
// as "?" (one column each); a text of more than 100 characters is cut to
// 100 around the place, with "..." where it was cut.
std::string showExpressionError(const std::string& prefix, const std::string& label, std::string_view text,
                                const TypedFunctionError& error);

}  // namespace koru

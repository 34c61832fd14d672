/*
 * Reads an expression in s by recursive descent and computes its numerator and denominator while
 * reading, without building a tree. The calls go from expression() through term(), factor() and
 * power() to primary(), which returns to expression() for a parenthesis; this order gives the
 * operators their precedence. All of them move the one position at_ forward, and an error is
 * thrown with the index of the character it concerns. Factors common to numerator and denominator
 * are not cancelled here, so s/s stays s over s. showExpressionError sets such an error under the
 * text with a caret.
 */
#include "rational/rational_expression.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "common/number_scan.h"
#include "platform/printable.h"

namespace koru {
namespace {

using Polynomial = std::vector<double>;

// Numbers of an expression: an exponent with E only (a D would be a name).
constexpr NumberSyntax kExpressionNumbers{false, false, false, false};

// Restores the form the other functions rely on: the last coefficient is non-zero, or the
// polynomial is the single 0. degree() and isZero() are wrong for a polynomial that has not been
// trimmed.
void trim(Polynomial& p) {
    while (p.size() > 1 && p.back() == 0.0) p.pop_back();
    if (p.empty()) p.push_back(0.0);
}

bool isZero(const Polynomial& p) { return p.size() == 1 && p[0] == 0.0; }

// The leading terms may cancel, so the sum is trimmed: s^2 + 1 minus s^2 gives {1, 0, 0} and then
// {1}.
Polynomial add(const Polynomial& a, const Polynomial& b, double sign) {
    Polynomial out(std::max(a.size(), b.size()), 0.0);
    for (size_t k = 0; k < a.size(); ++k) out[k] += a[k];
    for (size_t k = 0; k < b.size(); ++k) out[k] += sign * b[k];
    trim(out);
    return out;
}

// Coefficient i of one and j of the other add to power i + j: {1, 1} times {2, 1} gives {2, 3, 1}.
Polynomial multiply(const Polynomial& a, const Polynomial& b) {
    if (isZero(a) || isZero(b)) return {0.0};
    Polynomial out(a.size() + b.size() - 1, 0.0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) out[i + j] += a[i] * b[j];
    trim(out);
    return out;
}

int degree(const Polynomial& p) { return static_cast<int>(p.size()) - 1; }

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    RationalFunction run() {
        skipBlanks();
        if (at_ == text_.size()) fail(at_, "the expression is empty");
        RationalFunction f = expression();
        skipBlanks();
        // expression() stops at the first character it cannot use, so whatever is left is an
        // error. This is how "2s" is refused: a product needs its "*".
        if (at_ < text_.size()) {
            if (text_[at_] == ')') fail(at_, "a \")\" without its \"(\"");
            fail(at_, "an operator (+ - * / ^) or the end expected");
        }
        return f;
    }

private:
    [[noreturn]] void fail(size_t where, const std::string& what) const { throw TypedFunctionError(where, what); }

    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    }

    // Blanks are skipped even when the character does not match. Callers that need the place of an
    // operator therefore skip the blanks themselves and note at_ before they call this.
    bool take(char c) {
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // Runs after each operation that can raise the degree, so an expression that grows too far is
    // stopped at the operator responsible before the next operation works on it.
    void checkDegree(const RationalFunction& f, size_t where) const {
        if (degree(f.numerator) > kMaximumTypedDegree || degree(f.denominator) > kMaximumTypedDegree)
            fail(where, "the expansion exceeds degree " + std::to_string(kMaximumTypedDegree));
        for (const Polynomial* p : {&f.numerator, &f.denominator})
            for (double c : *p)
                if (!std::isfinite(c)) fail(where, "a coefficient of the expansion overflows double precision");
    }

    RationalFunction expression() {
        RationalFunction f = term();
        for (;;) {
            skipBlanks();
            const size_t where = at_;
            double sign;
            if (take('+')) sign = 1;
            else if (take('-')) sign = -1;
            else return f;
            const RationalFunction g = term();
            // Equal denominators are kept as they are, which saves a needless common factor: 1/s +
            // 2/s gives 3/s and not 3s/s^2. The test is exact, coefficient by coefficient.
            if (f.denominator == g.denominator) {
                f.numerator = add(f.numerator, g.numerator, sign);
            } else {
                // The numerator needs the old denominator, so it is computed first. For 1/s + 1/(s
                // + 1) it becomes {1, 1} + {0, 1} = {1, 2}, over {0, 1, 1}.
                f.numerator = add(multiply(f.numerator, g.denominator), multiply(g.numerator, f.denominator), sign);
                f.denominator = multiply(f.denominator, g.denominator);
            }
            checkDegree(f, where);
        }
    }

    // The loop works from left to right, so 6/2*s is (6/2)*s.
    RationalFunction term() {
        RationalFunction f = factor();
        for (;;) {
            skipBlanks();
            const size_t where = at_;
            bool divide;
            if (take('*')) divide = false;
            else if (take('/')) divide = true;
            else return f;
            skipBlanks();
            const size_t operand = at_;
            const RationalFunction g = factor();
            if (divide) {
                // Tests the whole operand after its expansion, so 1/(s - s) is refused too, at the
                // start of the operand.
                if (isZero(g.numerator)) fail(operand, "a division by zero");
                f.numerator = multiply(f.numerator, g.denominator);
                f.denominator = multiply(f.denominator, g.numerator);
            } else {
                f.numerator = multiply(f.numerator, g.numerator);
                f.denominator = multiply(f.denominator, g.denominator);
            }
            checkDegree(f, where);
        }
    }

    // One level of nesting, refused at the character where it goes too deep.
    auto nested() {
        const size_t where = at_;
        return NestingLevel(depth_, [this, where](const std::string& what) { fail(where, what); });
    }

    // Both kinds of recursion pass through here, a repeated sign directly and a parenthesis by way
    // of expression() and term(), so one count limits both. The sign is applied to the result of
    // power(), which makes -s^2 the negative of s^2.
    RationalFunction factor() {
        // Kept in a local variable so that the level lasts as long as the call, including the
        // calls nested in it.
        const auto level = nested();
        if (take('+')) return factor();
        if (take('-')) {
            RationalFunction f = factor();
            for (double& c : f.numerator) c = -c;
            trim(f.numerator);
            return f;
        }
        return power();
    }

    // Takes one exponent only. A second "^" is left unread and no caller accepts it, so s^2^3 is
    // an error and needs parentheses.
    RationalFunction power() {
        RationalFunction base = primary();
        skipBlanks();
        const size_t where = at_;
        if (!take('^')) return base;
        skipBlanks();
        const size_t exponentAt = at_;
        bool negative = false;
        if (take('-')) negative = true;
        else take('+');
        skipBlanks();
        const size_t digitsAt = at_;
        long long n = 0;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            // Held at 1000000 so that a long row of digits cannot overflow the integer before the
            // limit is tested.
            n = std::min<long long>(n * 10 + (text_[at_] - '0'), 1000000);
            ++at_;
        }
        if (at_ == digitsAt) {
            const bool number = at_ < text_.size() && (text_[at_] == '.' || text_[at_] == '(' || text_[at_] == 's' ||
                                                        text_[at_] == 'S');
            // Points at the character that is wrong, or, when the text ends here, at the start of
            // the exponent, such as the sign in "s^-".
            fail(at_ < text_.size() ? at_ : exponentAt,
                 number ? "a power must be a whole number (s^2, s^-1)" : "a whole number expected after \"^\"");
        }
        // The digit loop stops at a point or an E, so without this test s^2.5 would be taken as
        // s^2 with an unexpected rest.
        if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E'))
            fail(digitsAt, "a power must be a whole number (s^2, s^-1)");
        if (n > kMaximumTypedDegree) fail(digitsAt, "the power exceeds " + std::to_string(kMaximumTypedDegree));
        // Must come before the swap below, which would turn a zero numerator into the denominator.
        if (negative && isZero(base.numerator)) fail(where, "a division by zero");
        RationalFunction out;
        out.numerator = {1.0};
        out.denominator = {1.0};
        // Multiplies step by step so that the limits are checked on the way. A power of 0 leaves
        // 1. For (s + 1)^-2 the loop gives {1, 2, 1} over {1}, and the swap then turns it over.
        for (long long k = 0; k < n; ++k) {
            out.numerator = multiply(out.numerator, base.numerator);
            out.denominator = multiply(out.denominator, base.denominator);
            checkDegree(out, where);
        }
        if (negative) std::swap(out.numerator, out.denominator);
        return out;
    }

    RationalFunction primary() {
        skipBlanks();
        if (at_ == text_.size()) fail(at_, "a number, s or \"(\" expected at the end");
        const char c = text_[at_];
        if (c == 's' || c == 'S') {
            ++at_;
            RationalFunction f;
            f.numerator = {0.0, 1.0};
            return f;
        }
        if (c == '(') {
            const size_t open = at_;
            ++at_;
            skipBlanks();
            if (at_ < text_.size() && text_[at_] == ')') fail(at_, "an empty \"()\"");
            RationalFunction f = expression();
            // expression() also returns at a character it does not know, so the two cases are told
            // apart: the text has ended, or something else stands where the parenthesis should
            // close.
            if (!take(')')) {
                skipBlanks();
                if (at_ == text_.size())
                    fail(at_, "a \")\" is missing for the \"(\" at character " + std::to_string(open + 1));
                fail(at_, "\")\" expected");
            }
            return f;
        }
        // Signs in front have already been taken by factor(), so the scan starts at the number
        // itself.
        const std::optional<ScannedNumber> number = scanNumber(text_.substr(at_), kExpressionNumbers);
        if (!number || number->length == 0) {
            if (c == ')') fail(at_, "a number, s or \"(\" expected before \")\"");
            if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') fail(at_, "a malformed number");
            // The cast is needed because char may be signed. Such a byte can be one part of a
            // longer UTF-8 character, so it is not shown alone in the message.
            if (static_cast<unsigned char>(c) >= 0x80) fail(at_, "a character that is not part of an expression in s");
            fail(at_, "\"" + printableText(std::string(1, c)) + "\" is not part of an expression in s");
        }
        double value = 0;
        if (decimalValue(number->decimal, value) == Conversion::Overflow)
            fail(at_, "the number is beyond double precision");
        at_ += number->length;
        RationalFunction f;
        f.numerator = {value};
        trim(f.numerator);
        return f;
    }

    // Not owned: the caller's text must stay alive while the parser runs.
    std::string_view text_;
    // A byte index from 0 into text_, never moved back; error positions use the same count.
    size_t at_ = 0;
    int depth_ = 0;  // signs and parentheses open at the place (factor)
};

}  // namespace

RationalFunction parseRationalExpression(std::string_view text) { return Parser(text).run(); }

// Returns two lines without a line end after the second. When the text is not cut, a head of 2
// characters and an error at index 3 put the caret after 5 blanks.
std::string showExpressionError(const std::string& prefix, const std::string& label, std::string_view text,
                                const TypedFunctionError& error) {
    const std::string head = prefix + label + " ";
    // The caret stays under its character; a text longer than a line is
    // cut around the place.
    size_t position = 0;
    const std::string shown = textAroundPlace(text, error.position, 100, position);
    std::string out = head + shown + "   (" + error.what() + ")\n";
    out += std::string(head.size() + position, ' ') + "^";
    return out;
}

}  // namespace koru

/*
 * Evaluates an expression while reading it, by recursive descent: no tree is built, and each level
 * of the grammar consumes characters at a shared position and returns a double. An evaluator
 * serves one text and one scope; names it meets are resolved through the chain of scopes at the
 * moment they are read. The first error ends the whole descent by an exception that does not leave
 * evaluateExpression, where it becomes nullopt and a reason with its offset. expressionBody is a
 * separate step for the caller: the evaluator itself knows no braces or quotes.
 */
#include "tools/import/spice_expression.h"

#include <cctype>
#include <cmath>
#include <numbers>
#include <vector>

#include "common/number_scan.h"
#include "platform/text_case.h"
#include "rational/rational_expression.h"

namespace koru {
namespace {

// The cast matters: a negative char passed to isalpha, isalnum or isspace is undefined behaviour.
bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Carries an error out of the recursion to evaluateExpression. Exceptions of other types pass
// through there.
struct Failure {
    SpiceExpressionError error;
};

class Evaluator {
public:
    Evaluator(std::string_view text, const ParameterScope& scope) : text_(text), scope_(scope) {}

    // The whole text must be used up: "2 3" yields 2 and then fails at the 3.
    double run() {
        const double value = expression();
        skipBlanks();
        if (p_ < text_.size()) fail(std::string("unexpected \"") + text_[p_] + "\"");
        return value;
    }

private:
    [[noreturn]] void fail(const std::string& what, size_t at) { throw Failure{{what, at}}; }
    [[noreturn]] void fail(const std::string& what) { fail(what, p_); }

    void skipBlanks() {
        while (p_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[p_]))) ++p_;
    }
    // Blanks are consumed even when the token is not there. The match is a plain prefix, so "*"
    // also matches the start of "**", and the longer token has to be tried first.
    bool accept(std::string_view token) {
        skipBlanks();
        if (text_.substr(p_, token.size()) != token) return false;
        p_ += token.size();
        return true;
    }
    // Catches NaN as well as infinity, so sqrt(-1) and an overflow such as 1e308*10 both fail
    // here, at the operator or name that caused them.
    double checked(double v, size_t at, const char* what) {
        if (!std::isfinite(v)) fail(std::string(what) + " has no finite value", at);
        return v;
    }

    // The loop makes it left-associative: 1-2-3 is (1-2)-3 = -4. The position is taken before the
    // operator is consumed, so an error points at the operator and not behind its operand.
    double expression() {
        double value = term();
        for (;;) {
            const size_t at = (skipBlanks(), p_);
            if (accept("+")) value = checked(value + term(), at, "the sum");
            else if (accept("-")) value = checked(value - term(), at, "the difference");
            else return value;
        }
    }
    double term() {
        double value = power();
        for (;;) {
            const size_t at = (skipBlanks(), p_);
            if (text_.substr(p_, 2) == "**") return value;  // a power, one level down
            if (accept("*")) value = checked(value * power(), at, "the product");
            else if (accept("/")) {
                const double divisor = power();
                if (divisor == 0) fail("division by zero", at);
                value = checked(value / divisor, at, "the quotient");
            } else return value;
        }
    }
    // One level of nesting (every parenthesis, call and power passes
    // through power), refused at the place where it goes too deep.
    auto nested() {
        const size_t where = (skipBlanks(), p_);
        return NestingLevel(depth_, [this, where](const std::string& what) { fail(what, where); });
    }

    double power() {
        const auto level = nested();
        // The sign belongs to the base: -2^2 reads the base -2 and gives 4. The exponent is read
        // by power again, so 2^3^2 is 2^9 = 512, and 2^-1 is 0.5.
        const double base = unary();
        const size_t at = (skipBlanks(), p_);
        if (accept("**") || accept("^")) return checked(std::pow(base, power()), at, "the power");
        return base;
    }
    // Signs are read in a loop, each one more level of nesting.
    double unary() {
        // The signs stay counted while the operand is read, so signs and parentheses share one
        // limit, and are given back afterwards. A failure skips the restoring, which is harmless
        // because the evaluator ends with it.
        const int before = depth_;
        bool negative = false;
        for (;;) {
            const size_t at = (skipBlanks(), p_);
            if (accept("-")) negative = !negative;
            else if (!accept("+")) break;
            if (++depth_ > kMaximumExpressionNesting) fail(tooDeeplyNested(), at);
        }
        const double value = primary();
        depth_ = before;
        return negative ? -value : value;
    }
    double primary() {
        skipBlanks();
        if (p_ >= text_.size()) fail("expected a value at the end");
        const size_t at = p_;
        const char c = text_[p_];
        if (c == '(') {
            ++p_;
            const double value = expression();
            if (!accept(")")) fail("expected \")\"");
            return value;
        }
        if (isDigit(c) || (c == '.' && p_ + 1 < text_.size() && isDigit(text_[p_ + 1]))) return number();
        if (isNameStart(c)) {
            while (p_ < text_.size() && isNameChar(text_[p_])) ++p_;
            const std::string name = lowerCase(text_.substr(at, p_ - at));
            skipBlanks();
            // A name followed by "(" is a function even where a parameter has the same name, and
            // blanks may stand between them.
            if (p_ < text_.size() && text_[p_] == '(') return call(name, at);
            // The scope is asked before the constant, so that a parameter named pi takes
            // precedence.
            if (const auto v = scope_.find(name)) return *v;
            if (name == "pi") return std::numbers::pi;
            fail("unknown parameter " + name, at);
        }
        fail(std::string("expected a value, found \"") + c + "\"");
    }
    // Only finds where the number ends; parseSpiceValue decides whether it is one. Points are
    // gathered freely, so "1.2.3" is refused as a whole instead of being split.
    double number() {
        const size_t at = p_;
        while (p_ < text_.size() && (isDigit(text_[p_]) || text_[p_] == '.')) ++p_;
        if (p_ < text_.size() && (text_[p_] == 'e' || text_[p_] == 'E')) {
            size_t q = p_ + 1;
            if (q < text_.size() && (text_[q] == '+' || text_[q] == '-')) ++q;
            // An "e" starts an exponent only if a digit follows, with or without a sign between.
            // In "1e-9" the minus belongs to the number; in "1e-x" the "e" is left to the suffix
            // letters and the minus is a subtraction.
            if (q < text_.size() && isDigit(text_[q])) {
                p_ = q;
                while (p_ < text_.size() && isDigit(text_[p_])) ++p_;
            }
        }
        while (p_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[p_]))) ++p_;
        const auto value = parseSpiceValue(text_.substr(at, p_ - at));
        if (!value) fail("\"" + std::string(text_.substr(at, p_ - at)) + "\" is not a number", at);
        return *value;
    }
    // The arguments are evaluated before the name is looked up, so an error inside them is
    // reported ahead of an unknown function. At least one argument is required: "()" fails at the
    // closing parenthesis.
    double call(const std::string& name, size_t at) {
        accept("(");
        std::vector<double> args{expression()};
        while (accept(",")) args.push_back(expression());
        if (!accept(")")) fail("expected \")\" after the arguments of " + name);
        struct One {
            const char* name;
            double (*f)(double);
        };
        static const One ones[] = {
            {"sqrt", [](double x) { return std::sqrt(x); }}, {"exp", [](double x) { return std::exp(x); }},
            {"ln", [](double x) { return std::log(x); }},    {"log", [](double x) { return std::log(x); }},
            {"log10", [](double x) { return std::log10(x); }}, {"abs", [](double x) { return std::fabs(x); }},
            {"sin", [](double x) { return std::sin(x); }},   {"cos", [](double x) { return std::cos(x); }},
            {"tan", [](double x) { return std::tan(x); }},   {"atan", [](double x) { return std::atan(x); }},
            {"sinh", [](double x) { return std::sinh(x); }}, {"cosh", [](double x) { return std::cosh(x); }},
            {"tanh", [](double x) { return std::tanh(x); }},
        };
        for (const One& f : ones) {
            if (name != f.name) continue;
            if (args.size() != 1) fail(name + " takes one argument", at);
            return checked(f.f(args[0]), at, (name + "()").c_str());
        }
        if (name == "pow" || name == "min" || name == "max") {
            if (args.size() != 2) fail(name + " takes two arguments", at);
            if (name == "pow") return checked(std::pow(args[0], args[1]), at, "pow()");
            // The result is one of the arguments, so finite arguments need no further check.
            return name == "min" ? std::min(args[0], args[1]) : std::max(args[0], args[1]);
        }
        fail("unknown function " + name, at);
    }

    std::string_view text_;
    // Held by reference, as the text is by view: both must outlive the evaluator.
    const ParameterScope& scope_;
    // The next unread character. It only moves forward and never passes the end of the text, which
    // keeps substr(p_, ...) from throwing.
    size_t p_ = 0;
    int depth_ = 0;
};

}  // namespace

// The innermost definition wins: with r = 1000 in the netlist and r = 2000 in the instance, the
// instance sees 2000. Keys stored in any other case than lower are not found.
std::optional<double> ParameterScope::find(const std::string& name) const {
    const std::string key = lowerCase(name);
    for (const ParameterScope* s = this; s; s = s->parent) {
        const auto it = s->values.find(key);
        if (it != s->values.end()) return it->second;
    }
    return std::nullopt;
}

std::optional<double> evaluateExpression(std::string_view text, const ParameterScope& scope,
                                         SpiceExpressionError* error) {
    try {
        return Evaluator(text, scope).run();
    } catch (const Failure& f) {
        // Written only on failure; after a success it keeps what it held. The offset counts from
        // the start of the text given here, so for a body taken out of braces it is one less than
        // in the braced text.
        if (error) *error = f.error;
        return std::nullopt;
    }
}

std::string_view expressionBody(std::string_view text, bool* braced) {
    // The size test keeps a lone quote from serving as both its own opening and closing mark. "{}"
    // gives an empty body, which evaluateExpression refuses. Blanks outside the braces are not
    // trimmed, so such text comes back unchanged.
    const bool inBraces = text.size() >= 2 && ((text.front() == '{' && text.back() == '}') ||
                                               (text.front() == '\'' && text.back() == '\''));
    if (braced) *braced = inBraces;
    return inBraces ? text.substr(1, text.size() - 2) : text;
}

}  // namespace koru

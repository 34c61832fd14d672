// The expressions of a netlist's .param lines and of values written in
// braces ({2*R1}, {1/(2*pi*f0*C)}), as SPICE simulators evaluate them.
//
//   expression := term {(+|-) term}
//   term       := power {(*|/) power}
//   power      := unary [(^|**) power]          right-associative
//   unary      := (-|+) unary | primary
//   primary    := number | name | name(expression {, expression}) | (expression)
//
// Numbers are SPICE values (parseSpiceValue of common/number_scan.h: 4.7k, 10n,
// 1meg, 2.2uF). Names
// are parameters, looked up without regard to case in the scope and then
// in the scopes around it; "pi" is 3.14159... unless a parameter of that
// name is defined. Functions: sqrt, exp, ln and log (natural), log10, abs,
// sin, cos, tan, atan, sinh, cosh, tanh, pow(x, y), min(x, y), max(x, y).
// Every operation is in double precision; a result that is not finite
// (a division by zero, sqrt of a negative) is an error.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace koru {

// Parameters visible at one place of a netlist: its own and, through
// `parent`, those of the subcircuit instance or netlist around it.
struct ParameterScope {
    std::map<std::string, double> values;  // names in lower case
    const ParameterScope* parent = nullptr;

    // The value of `name` (any case) here or further out.
    std::optional<double> find(const std::string& name) const;
};

// Why a SPICE expression has no value (named apart from the typed
// functions' TypedFunctionError of rational/, which the same programs link).
struct SpiceExpressionError {
    std::string what;   // "unknown parameter rload", "expected a value"
    size_t position = 0;  // offset in the text where it was found
};

// The value of `text`, or nullopt with the reason in `error`.
std::optional<double> evaluateExpression(std::string_view text, const ParameterScope& scope,
                                         SpiceExpressionError* error = nullptr);

// "{2*R}" or "'2*R'" -> "2*R"; other text unchanged; `braced` tells which.
std::string_view expressionBody(std::string_view text, bool* braced = nullptr);

}  // namespace koru

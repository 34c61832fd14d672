// Element tolerances, given per kind or per element name:
//   --tol 'R=1%,C=5%,L=2%,R7=0.1%'   a list (commas, semicolons or blanks)
//   --tol-file FILE                  one "NAME, TOLERANCE" a line ("NAME
//                                    TOLERANCE" and "NAME=TOLERANCE" too;
//                                    blank lines and lines from '*' or '#'
//                                    are comments)
// A name of one letter is a kind (every element whose name starts with it);
// a longer name is one element, which must exist. A tolerance is written
// in percent ("1%") or as a fraction ("0.01"); it must be at least 0 and
// below 100 %, so that no element can reach 0 or change sign. Names are
// read without regard to case. An element's own tolerance takes precedence
// over its kind's; a later rule for the same key replaces an earlier one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/pc.h"

namespace koru {

// A list or file of tolerances that cannot be used. The message names the
// source ("--tol", "parts.tol line 3") and the item.
struct ToleranceError : FatalError {
    using FatalError::FatalError;
};

struct ToleranceRule {
    std::string key;  // upper case: a kind letter or an element name
    double tolerance = 0;
    std::string source;  // "--tol" or "FILE line N", for messages
};

struct ToleranceRules {
    std::vector<ToleranceRule> rules;
    bool empty() const { return rules.empty(); }
};

ToleranceRules parseToleranceList(std::string_view text, const std::string& sourceLabel = "--tol");
ToleranceRules parseToleranceFile(std::string_view text, const std::string& fileLabel);

// The tolerance (fraction) of every element, by name (table order); 0 for
// an element no rule names. Throws ToleranceError for a rule that names an
// element the circuit does not have, or a kind of which it has no element.
std::vector<double> elementTolerances(const std::vector<std::string>& elementNames, const ToleranceRules& rules);

// "R 1 %, C 5 %, R7 0.1 %": the rules as the output states them.
std::string describeTolerances(const ToleranceRules& rules);

}  // namespace koru

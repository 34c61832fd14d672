/*
 * Reads tolerance text into rules, then resolves the rules to one fraction for each element. Both
 * parsers only cut the text into key and value; addRule checks the pair and stores it with a
 * source label, so that messages can still name its origin later. Whether a key exists in the
 * circuit is found out only in elementTolerances. The rules stay in input order, since precedence
 * among equal keys depends on it.
 */
#include "analysis/tolerance_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/number_scan.h"
#include "platform/text_case.h"

namespace koru {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

[[noreturn]] void fail(const std::string& source, const std::string& what) {
    throw ToleranceError(source + ": " + what);
}

// Shows an item in a message, control characters as \xNN.
std::string shown(std::string_view item) {
    std::string out = "\"";
    for (unsigned char c : item) {
        if (c < 32 || c == 127) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// "5%" and "0.05" both give 0.05, while a plain "5" is read as the fraction 5 and refused with the
// hint about the percent sign.
double parseTolerance(std::string_view text, const std::string& source) {
    std::string_view t = trim(text);
    bool percent = false;
    if (!t.empty() && t.back() == '%') {
        percent = true;
        // The second trim accepts a blank before the sign: "1 %" leaves "1".
        t = trim(t.substr(0, t.size() - 1));
    }
    const std::optional<double> number = parseNumber(t);
    if (!number) fail(source, "the tolerance " + shown(text) + " is not a number (write 1% or 0.01)");
    const double v = *number;
    const double fraction = percent ? v / 100 : v;
    if (fraction < 0) fail(source, "the tolerance " + shown(text) + " is negative");
    if (fraction >= 1)
        fail(source, "the tolerance " + shown(text) + " is 100 % or more" +
                         (percent ? "" : " (a plain number is a fraction: write 1% for one percent)"));
    return fraction;
}

// A separator or blank left inside a key makes it invalid, so "R1 R2=1%" is refused instead of
// naming some element by accident.
bool validKey(std::string_view key) {
    if (key.empty() || !std::isalpha(static_cast<unsigned char>(key.front()))) return false;
    return std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isgraph(c) && c != '=' && c != ','; });
}

// The key is checked before the value, so an item with both wrong is reported for its key. Upper
// case is applied here once; elementTolerances relies on it when it compares keys.
void addRule(ToleranceRules& rules, std::string_view key, std::string_view value, const std::string& source) {
    const std::string_view k = trim(key);
    if (!validKey(k)) fail(source, "the element or kind " + shown(key) + " is not a name");
    rules.rules.push_back({upperCase(k), parseTolerance(value, source), source});
}

}  // namespace

ToleranceRules parseToleranceList(std::string_view text, const std::string& sourceLabel) {
    ToleranceRules rules;
    size_t i = 0;
    // The bound may be reached: after a trailing comma i equals the size, which gives one empty
    // item that is skipped. Without one, i ends at size + 1.
    while (i <= text.size()) {
        size_t j = text.find_first_of(",;", i);
        if (j == std::string_view::npos) j = text.size();
        const std::string_view item = trim(text.substr(i, j - i));
        i = j + 1;
        if (item.empty()) continue;
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos)
            fail(sourceLabel, "the item " + shown(item) + " is not NAME=TOLERANCE (for example R=1%)");
        addRule(rules, item.substr(0, eq), item.substr(eq + 1), sourceLabel);
    }
    if (rules.empty()) fail(sourceLabel, "no tolerance given (for example R=1%,C=5%)");
    return rules;
}

ToleranceRules parseToleranceFile(std::string_view text, const std::string& fileLabel) {
    ToleranceRules rules;
    int lineNumber = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find('\n', i);
        if (j == std::string_view::npos) j = text.size();
        std::string_view line = text.substr(i, j - i);
        i = j + 1;
        // Counted before comments and blank lines are skipped, so that messages give the line's
        // true position in the file.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim(line);
        if (line.empty() || line.front() == '*' || line.front() == '#') continue;
        const std::string source = fileLabel + " line " + std::to_string(lineNumber);
        // A comma or equals sign is looked for before blanks, so "R7 , 0.1%" splits at the comma
        // and not at the blank in front of it. With blanks alone, the first one splits: "R7 0.1 %"
        // gives "R7" and "0.1 %".
        size_t sep = line.find_first_of(",=");
        size_t valueAt = sep == std::string_view::npos ? std::string_view::npos : sep + 1;
        if (sep == std::string_view::npos) {
            sep = line.find_first_of(" \t");
            valueAt = sep;
        }
        if (sep == std::string_view::npos) fail(source, "the line " + shown(line) + " is not NAME, TOLERANCE");
        addRule(rules, line.substr(0, sep), line.substr(valueAt), source);
    }
    if (rules.empty()) fail(fileLabel, "the file names no tolerance");
    return rules;
}

// The rank makes a name win over a kind in either order: after R7=0.1%, a later R=1% has level 1
// against rank 2 and leaves R7 at 0.001.
std::vector<double> elementTolerances(const std::vector<std::string>& elementNames, const ToleranceRules& rules) {
    std::vector<double> tol(elementNames.size(), 0);
    std::vector<int> rank(elementNames.size(), 0);  // 1 = by kind, 2 = by name
    for (const ToleranceRule& r : rules.rules) {
        const bool kind = r.key.size() == 1;
        bool matched = false;
        for (size_t e = 0; e < elementNames.size(); ++e) {
            const std::string name = upperCase(elementNames[e]);
            const bool hit = kind ? !name.empty() && name[0] == r.key[0] : name == r.key;
            if (!hit) continue;
            // Set before the ranks are compared, so a kind rule whose elements all have rules of
            // their own still counts as matched.
            matched = true;
            const int level = kind ? 1 : 2;
            // Equality lets a later rule of the same level replace the earlier one.
            if (level >= rank[e]) {
                tol[e] = r.tolerance;
                rank[e] = level;
            }
        }
        if (!matched)
            fail(r.source, kind ? "the circuit has no element of kind " + r.key : "the circuit has no element " + r.key);
    }
    return tol;
}

std::string describeTolerances(const ToleranceRules& rules) {
    std::string out;
    std::vector<std::string> seen;
    // The last rule of a key is the one that holds.
    for (size_t i = rules.rules.size(); i-- > 0;) {
        // Going backwards and putting each text in front keeps the keys in the order of their last
        // rules: R=1%,C=5%,R=2% gives "C 5 %, R 2 %".
        const ToleranceRule& r = rules.rules[i];
        if (std::find(seen.begin(), seen.end(), r.key) != seen.end()) continue;
        seen.push_back(r.key);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s %g %%", r.key.c_str(), r.tolerance * 100);
        out = std::string(buf) + (out.empty() ? "" : ", ") + out;
    }
    return out;
}

}  // namespace koru

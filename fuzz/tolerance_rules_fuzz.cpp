// Tolerance lists (--tol) and files (--tol-file): the rules read, or a clear
// ToleranceError naming the source; every tolerance read lies in [0, 1), and
// the tolerance of every element of a fixed table as well. The first byte
// chooses the list (even) or the file (odd).
#include <cmath>
#include <cstdint>

#include "analysis/tolerance_rules.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace koru;
    if (size == 0) return 0;
    const bool file = (data[0] & 1) != 0;
    const std::string_view text = fuzz::bytesOf(data + 1, size - 1);
    const std::string label = file ? "parts.tol" : "--tol";
    ToleranceRules rules;
    try {
        rules = file ? parseToleranceFile(text, label) : parseToleranceList(text, label);
    } catch (const ToleranceError& e) {
        fuzz::checkClearError(e, label);
        return 0;
    }
    fuzz::check(!rules.empty(), "rules read from nothing");
    for (const ToleranceRule& r : rules.rules) {
        fuzz::check(r.tolerance >= 0 && r.tolerance < 1 && std::isfinite(r.tolerance), "a tolerance outside [0, 1)");
        fuzz::check(!r.key.empty(), "a rule without a name");
    }
    const std::vector<std::string> names = {"R1", "R2", "C1", "L1", "G1", "V1", "O1"};
    try {
        for (double t : elementTolerances(names, rules))
            fuzz::check(t >= 0 && t < 1, "an element tolerance outside [0, 1)");
    } catch (const ToleranceError& e) {
        fuzz::checkClearError(e, label);
    }
    (void)describeTolerances(rules);
    return 0;
}

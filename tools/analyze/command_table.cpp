/*
 * Keeps the list of commands and looks them up by name. The list is a function-local static, built
 * on the first call and constant afterwards, so a pointer returned by findCommand can be kept
 * while the command runs.
 */
#include "tools/analyze/command_table.h"

namespace koru::analyze {

const std::vector<CommandInfo>& commandTable() {
    // The rows with Loopcheck sweep defaults use no circuit; those with Tolscan defaults require
    // one, except roots, for which it is optional.
    static const std::vector<CommandInfo> table = {
        {"response", "w, |H|, dB, phase (unwrapped and 0 ... 360), group delay",
         SweepVariant::Loopcheck, CircuitUse::none, runResponse},
        {"margins", "unit-circle and real-axis crossings, gain, phase and vector margins (K = -1)",
         SweepVariant::Loopcheck, CircuitUse::none, runMargins},
        {"criterion", "intervals of 1/K with their Nyquist verdicts and right-half-plane pole counts",
         SweepVariant::Loopcheck, CircuitUse::none, runCriterion},
        {"complement", "--type low|high: the complementary numerator, its zeros and the power check",
         SweepVariant::Loopcheck, CircuitUse::none, runComplement},
        {"sensitivity", "the |H(jw)| sensitivity of every element, ranked by its largest magnitude",
         SweepVariant::Tolscan, CircuitUse::required, runSensitivity},
        {"roots", "every zero and pole with Q, wo and their sensitivities to every element",
         SweepVariant::Tolscan, CircuitUse::optional, runRoots},
        {"tolerance", "worst-case and RSS bands of |H|, Q and wo from --tol; --monte-carlo N circuits",
         SweepVariant::Tolscan, CircuitUse::required, runTolerance},
    };
    return table;
}

const CommandInfo* findCommand(std::string_view name) {
    for (const CommandInfo& command : commandTable()) {
        // The comparison is exact, so "Roots" does not find "roots".
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

}  // namespace koru::analyze

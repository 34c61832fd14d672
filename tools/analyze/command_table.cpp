#include "tools/analyze/command_table.h"

namespace koru::analyze {

const std::vector<CommandInfo>& commandTable() {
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
        {"step", "y(t) of the unit step, exactly from poles and residues, with rise, peak, overshoot, settling",
         SweepVariant::Loopcheck, CircuitUse::none, runStep, false},
        {"impulse", "y(t) of the unit impulse, exactly from poles and residues",
         SweepVariant::Loopcheck, CircuitUse::none, runImpulse, false},
        {"rlocus", "the root locus of 1 + K P(s): branches, break-away points, asymptotes, axis crossings",
         SweepVariant::Loopcheck, CircuitUse::none, runRootLocus, false},
        {"closed-loop", "T = K P/(1 + K P) and S = 1/(1 + K P) (--k K), their peaks Mt, Ms and the bandwidth",
         SweepVariant::Loopcheck, CircuitUse::none, runClosedLoop},
        {"nichols", "the open loop in dB against its phase (the Nichols chart with --plot)",
         SweepVariant::Loopcheck, CircuitUse::none, runNichols},
    };
    return table;
}

const CommandInfo* findCommand(std::string_view name) {
    for (const CommandInfo& command : commandTable()) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

}  // namespace koru::analyze

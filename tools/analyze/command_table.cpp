#include "tools/analyze/command_table.h"

namespace koru::analyze {

const std::vector<CommandInfo>& commandTable() {
    static const std::vector<CommandInfo> table = {
        {"response", "w, |H|, dB, phase (unwrapped and 0 ... 360), group delay",
         SweepVariant::Loopcheck, CircuitUse::none, runResponse},
        {"sensitivity", "the |H(jw)| sensitivity of every element, ranked by its largest magnitude",
         SweepVariant::Tolscan, CircuitUse::required, runSensitivity},
        {"roots", "every zero and pole with Q, wo and their sensitivities to every element",
         SweepVariant::Tolscan, CircuitUse::optional, runRoots},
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

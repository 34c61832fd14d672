#include "tools/analyze/command_table.h"

namespace koru::analyze {

const std::vector<CommandInfo>& commandTable() {
    static const std::vector<CommandInfo> table = {
        {"response", "w, |H|, dB, phase (unwrapped and 0 ... 360), group delay",
         SweepVariant::Loopcheck, runResponse},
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

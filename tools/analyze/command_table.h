// The commands of koru-analyze. A new command is one file with its run
// function (declared here) and one row of the table in command_table.cpp.
#pragma once

#include <string_view>
#include <vector>

#include "common/frequency_grid.h"
#include "tools/analyze/analysis_input.h"

namespace koru::analyze {

struct CommandContext;

struct CommandInfo {
    std::string_view name;
    std::string_view summary;    // one line for --help
    SweepVariant sweep;          // whose sweep settings are the default frequencies
    CircuitUse circuit;          // whether it reads MATRIX.DAT
    void (*run)(CommandContext& context);
    // Whether it reads a frequency sweep (--from, --to, --points, --lin,
    // --log); step and impulse take --to and --points as time instead.
    bool sweeps = true;
};

const std::vector<CommandInfo>& commandTable();
// nullptr when there is no such command.
const CommandInfo* findCommand(std::string_view name);

void runResponse(CommandContext& context);
void runSensitivity(CommandContext& context);
void runRoots(CommandContext& context);
void runMargins(CommandContext& context);
void runCriterion(CommandContext& context);
void runTolerance(CommandContext& context);
void runComplement(CommandContext& context);
void runStep(CommandContext& context);
void runImpulse(CommandContext& context);
void runRootLocus(CommandContext& context);
void runClosedLoop(CommandContext& context);
void runNichols(CommandContext& context);

}  // namespace koru::analyze

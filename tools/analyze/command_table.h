// The commands of koru-analyze. A new command is one file with its run
// function (declared here) and one row of the table in command_table.cpp:
// the row holds every fact of the command (its summary, its options,
// whether it draws), which the option check, --help, the man page and the
// bash completion read (the last two at build time, through
// tools/analyze/tables/).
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
    // Whether the frequencies of the sweep settings are computed for it;
    // step and impulse take --to and --points as time instead.
    bool sweeps = true;
    // Whether --plot draws its result (--plot and --plot-size).
    bool draws = false;
    // The options it takes beyond kEveryCommandOptions (and the drawing
    // ones), without the dashes. Any other option is a usage error.
    std::vector<std::string_view> options;
    // Its paragraph in the man page (scdoc), where it says more than the
    // summary.
    std::string_view manual = {};
    // How much it needs a netlist's N/D (its circuit's solve may answer).
    FunctionUse function = FunctionUse::required;

    bool takes(std::string_view option) const;
};

// The input, output and unit options that every command takes.
inline constexpr std::string_view kEveryCommandOptions[] = {"output", "format", "tf", "node", "normalize", "hz"};
// The options of a command that draws.
inline constexpr std::string_view kDrawingOptions[] = {"plot", "plot-size", "xlim", "ylim"};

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
void runNoise(CommandContext& context);

}  // namespace koru::analyze

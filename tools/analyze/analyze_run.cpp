/*
 * Turns one command line into an exit status. Parsing comes first, then --help and --version,
 * which finish before any input is loaded. Otherwise the command's table row decides how the input
 * is loaded and which sweep defaults apply, and its run function fills context.out. Once that
 * returns, the bytes go to out or to the --output file.
 */
#include "tools/analyze/analyze_run.h"

#include <exception>

#include "platform/dos_files.h"
#include "tools/analyze/analysis_input.h"
#include "tools/analyze/analyze_options.h"
#include "tools/analyze/command_context.h"
#include "tools/analyze/command_table.h"

namespace koru::analyze {

namespace {

void message(std::FILE* err, const std::string& text) {
    std::fprintf(err, "koru-analyze: %s\n", text.c_str());
}

bool writeAll(std::FILE* out, const std::string& bytes) {
    // The flush belongs to the check: fwrite may only fill the stream's buffer, so a full disk can
    // first show up in fflush.
    return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
}

}  // namespace

int runAnalyze(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
    AnalyzeOptions options;
    try {
        options = parseAnalyzeOptions(arguments);
    } catch (const UsageError& e) {
        std::fprintf(err, "%s\n", usageErrorLine("koru-analyze", kUsageLine, e.what()).c_str());
        return ExitUsage;
    }
    if (options.help) {
        return writeAll(out, helpText()) ? 0 : 1;
    }
    if (options.version) {
        return writeAll(out, versionLine("koru-analyze") + "\n") ? 0 : 1;
    }
    try {
        // Relies on parseAnalyzeOptions having refused unknown commands, because findCommand
        // returns nullptr for those.
        const CommandInfo& command = *findCommand(options.command);
        const AnalysisInput input = loadAnalysisInput(options, command.circuit);
        CommandContext context{options, input, frequencyUnits(input.function.params, options.hertz), {}, {}};
        // Filled in after the context exists, since --from and --to are converted with
        // context.units.
        context.frequencies =
            analysisFrequencies(options, input.function.params, command.sweep, context.units);
        command.run(context);
        if (options.output.empty()) {
            if (!writeAll(out, context.out)) {
                message(err, "the result could not be written to standard output");
                return 1;
            }
        } else {
            DosFiles files;
            std::string error;
            if (!files.writeAtomic(options.output, context.out, &error)) {
                message(err, error);
                return 1;
            }
        }
        return 0;
    } catch (const UsageError& e) {
        // Some usage errors show up only with the input loaded, such as a --from above the file's
        // own upper frequency.
        std::fprintf(err, "%s\n", usageErrorLine("koru-analyze", kUsageLine, e.what()).c_str());
        return ExitUsage;
    } catch (const FatalError& e) {
        message(err, e.what());
        return 1;
    } catch (const std::exception& e) {
        message(err, std::string("internal error: ") + e.what());
        return 1;
    }
}

}  // namespace koru::analyze

#include "tools/analyze/analyze_run.h"

#include <exception>

#include "platform/output_file.h"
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

// The files a run writes: --output (unless it is standard output) and --plot.
std::vector<RunFile> outputsOf(const AnalyzeOptions& options) {
    std::vector<RunFile> outputs;
    if (!options.output.empty() && options.output != kStandardOutputPath) outputs.push_back({"--output", options.output});
    if (options.plot) outputs.push_back({"--plot", *options.plot});
    return outputs;
}

// An output that names an input or the other output is a usage error: it
// would replace what the run reads, or one result the other.
void refuseOverlappingFiles(const AnalyzeOptions& options, const AnalysisInput& input) {
    std::vector<RunFile> inputs;
    for (const auto& file : input.files) inputs.push_back({"the input", file});
    for (const std::string& file : options.overlays) inputs.push_back({"--overlay", file});
    const std::string clash = fileClash(outputsOf(options), inputs);
    if (!clash.empty()) throw UsageError(clash);
}

// Temporary files that a killed run left beside its outputs.
void removeStaleOutputTemporaries(const AnalyzeOptions& options) {
    for (const RunFile& output : outputsOf(options)) removeStaleTemporaries(output.path.parent_path());
}

}  // namespace

int runAnalyze(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
    AnalyzeOptions options;
    try {
        options = parseAnalyzeOptions(arguments);
    } catch (const UsageError& e) {
        std::fprintf(err, "%s\n", usageErrorLine("koru-analyze", kUsageLine, e.what()).c_str());
        return kExitUsage;
    }
    if (options.help) {
        return writeAll(out, helpText()) ? 0 : 1;
    }
    if (options.version) {
        return writeAll(out, versionLine("koru-analyze") + "\n") ? 0 : 1;
    }
    try {
        const CommandInfo& command = *findCommand(options.command);
        removeStaleOutputTemporaries(options);
        AnalysisInput input = loadAnalysisInput(options, command.circuit, command.function);
        // No command reads the matrix in its MATRIX.DAT form (a dense one:
        // 8 MB at 1000 nodes, held beside a long sweep's values).
        input.matrix.reset();
        refuseOverlappingFiles(options, input);
        CommandContext context{options, input, frequencyUnits(input.function.params, options.hertz), {}, {}};
        if (command.sweeps) {
            context.frequencies = analysisFrequencies(options, input.function.params, command.sweep, context.units,
                                                      &context.linearSweep);
        }
        // A long result goes out while it is written; a regular file is
        // still renamed into place only when the whole of it is there.
        OutputStream output(options.output.empty() ? kStandardOutputPath : options.output, out);
        std::string error;
        context.drain = [&](const std::string& bytes) {
            if (!output.write(bytes, &error)) throw FatalError(error);
        };
        command.run(context);
        if (!output.write(context.out, &error) || !output.finish(&error)) {
            message(err, error);
            return 1;
        }
        return 0;
    } catch (const UsageError& e) {
        std::fprintf(err, "%s\n", usageErrorLine("koru-analyze", kUsageLine, e.what()).c_str());
        return kExitUsage;
    } catch (const FatalError& e) {
        message(err, e.what());
        return 1;
    } catch (const std::exception& e) {
        message(err, std::string("internal error: ") + e.what());
        return 1;
    }
}

}  // namespace koru::analyze

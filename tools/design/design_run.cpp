/*
 * Runs one design from arguments to exit status: parse, design, format the report, write the
 * files, then print. The report goes out last, so a file that cannot be written leaves no report
 * on the output.
 */
#include "tools/design/design_run.h"

#include "analysis/tolerance_rules.h"
#include "platform/command_line.h"

namespace koru::design {

int runDesign(const std::vector<std::string>& arguments, std::FILE* out) {
    return runTool("koru-design", kDesignSynopsis, [&]() {
        const DesignCommand command = parseDesignCommand(arguments);
        if (command.help || command.version) {
            // The version wins when both flags are set.
            if (command.version) std::fprintf(out, "%s\n", versionLine("koru-design").c_str());
            else std::fputs(designHelpText().c_str(), out);
            return kExitSuccess;
        }
        DesignResult result;
        try {
            result = designFilter(command.options);
        } catch (const ToleranceError& e) {
            // A bad tolerance list is the user's mistake, so it must end as a usage error.
            throw UsageError(e.what());
        }
        // Everything is made before anything is written.
        const std::string report =
            command.format == ReportFormat::json ? designJson(result, command) : designReport(result, command);
        std::vector<std::string> written;
        if (!command.dir.empty()) written = writeDesignFiles(result, command.dir);
        if (!command.plot.empty()) {
            writeDesignPlot(result, command.plot);
            written.push_back(command.plot);
        }
        std::fputs(report.c_str(), out);
        // With JSON these lines are left out, so that the output stays one parseable document.
        if (command.format == ReportFormat::text)
            for (const std::string& f : written) std::fprintf(out, "wrote %s\n", f.c_str());
        return kExitSuccess;
    });
}

}  // namespace koru::design

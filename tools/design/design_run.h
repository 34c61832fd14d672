// koru-design from its arguments to its exit status.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "design/filter_design.h"

namespace koru::design {

enum class ReportFormat { text, json };

struct DesignCommand {
    DesignOptions options;
    ReportFormat format = ReportFormat::text;
    std::string dir;   // --dir: design.cir, opamp.lib, DATAFILE.DAT, MATRIX.DAT
    std::string plot;  // --plot FILE
    bool help = false, version = false;
};

extern const char* const kDesignSynopsis;
std::string designHelpText();

// Throws UsageError.
DesignCommand parseDesignCommand(const std::vector<std::string>& arguments);

// The report on standard output.
std::string designReport(const DesignResult& result, const DesignCommand& command);
std::string designJson(const DesignResult& result, const DesignCommand& command);

// The files of --dir, written together or not at all; the figure of --plot.
// Throw FatalError.
std::vector<std::string> writeDesignFiles(const DesignResult& result, const std::string& dir);
void writeDesignPlot(const DesignResult& result, const std::string& path);

// Runs the command line (without the program name) through runTool (messages
// on standard error): 0 success, 1 a design
// that cannot be realized or a file that cannot be written, 2 a usage error.
int runDesign(const std::vector<std::string>& arguments, std::FILE* out);

}  // namespace koru::design

#include "tools/analyze/analysis_input.h"

#include <filesystem>

#include "circuit/circuit_matrix.h"
#include "common/data_items.h"
#include "platform/dos_files.h"
#include "platform/text_case.h"
#include "tools/analyze/analyze_options.h"

namespace koru::analyze {

namespace {

// The data folder named by INPUT, with a trailing separator ("" = current).
std::string dataFolder(const std::string& input) {
    if (input.empty()) {
        return "";
    }
    std::filesystem::path path(input);
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        std::string folder = path.string();
        if (folder.back() != '/') {
            folder += '/';
        }
        return folder;
    }
    if (std::filesystem::exists(path, ignored)) {
        if (equalsNoCase(path.filename().string(), "DATAFILE.DAT")) {
            const std::string parent = path.parent_path().string();
            return parent.empty() ? "" : parent + "/";
        }
        throw DataFileError(input + ": not a data folder (a folder holding DATAFILE.DAT)");
    }
    throw DataFileError(input + ": no such file or folder");
}

}  // namespace

AnalysisInput loadAnalysisInput(const AnalyzeOptions& options, CircuitUse circuit) {
    AnalysisInput input;
    input.folder = dataFolder(options.input);
    input.label = options.input.empty() ? "." : options.input;
    DosFiles files;
    // A host path: DosFiles reads a name starting with "/" as one, and a
    // relative name against the current folder.
    input.function = readNetworkFunction(files, input.folder + "DATAFILE.DAT");
    if (circuit == CircuitUse::none) {
        return input;
    }
    const std::string matrixName = input.folder + "MATRIX.DAT";
    if (!files.exists(matrixName)) {
        input.noCircuitReason = "no MATRIX.DAT in " + input.label + ": no circuit, so no element sensitivities";
        if (circuit == CircuitUse::required) {
            throw DataFileError(matrixName + ": missing (this command needs the circuit matrix)");
        }
        return input;
    }
    NodeIndexTable table;
    buildNodeIndex(input.function, table);
    CircuitMatrix matrix;
    readCircuitMatrix(files, matrixName, matrix, table.nodeCount());
    input.circuit = makeCircuitModel(input.function, doublePrecision(matrix));
    return input;
}

}  // namespace koru::analyze

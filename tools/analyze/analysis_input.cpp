#include "tools/analyze/analysis_input.h"

#include <filesystem>

#include "analysis/circuit_response.h"
#include "analysis/network_agreement.h"
#include "circuit/circuit_matrix.h"
#include "common/data_items.h"
#include "platform/dos_files.h"
#include "platform/text_case.h"
#include "tools/analyze/analyze_options.h"
#include "rational/function_input.h"
#include "rational/rational_expression.h"
#include "tools/import/import_circuit.h"

namespace koru::analyze {

namespace {

// The function typed with --tf, as koru-import --tf makes it (with
// --normalize the same); no circuit.
AnalysisInput typedInput(const AnalyzeOptions& options) {
    const std::string& text = *options.transferFunction;
    AnalysisInput input;
    input.label = "--tf " + text;
    input.noCircuitReason = "a typed function has no circuit, so no element sensitivities";
    try {
        input.function = typedNetworkFunction(parseRationalExpression(text), text, options.normalizeHz);
    } catch (const TypedFunctionError& e) {
        // The message is built with the program name in front so that the caret's column allows
        // for it, then the name is cut off again. The caret line keeps those 14 columns, so it
        // points at the right place only when the message is printed after "koru-analyze: ".
        const std::string prefix = "koru-analyze: ";
        throw FatalError(showExpressionError(prefix, "--tf", text, e).substr(prefix.size()));
    }
    return input;
}

// True when INPUT names a netlist: a file that is not a DATAFILE.DAT.
bool isNetlist(const std::string& input) {
    // With an error_code, a path that is missing or cannot be examined gives a plain false instead
    // of an exception, and loadAnalysisInput goes on to the folder case.
    std::error_code ignored;
    const std::filesystem::path path(input);
    return !input.empty() && std::filesystem::is_regular_file(path, ignored) &&
           !equalsNoCase(path.filename().string(), "DATAFILE.DAT");
}

// The netlist imported in memory as koru-import imports it: the circuit in
// double precision and, as `function` asks, its network function.
AnalysisInput netlistInput(const AnalyzeOptions& options, FunctionUse function) {
    if (!options.outputNodes) {
        throw UsageError("a netlist input needs --node NODE[,NODE], the output node (or pair)");
    }
    ImportOptions import;
    if (!parseOutputNodes(*options.outputNodes, import)) {
        throw UsageError("--node needs a node name or two separated by a comma (--node out or --node a,b)");
    }
    if (options.normalizeHz) {
        if (!(*options.normalizeHz > 0)) {
            throw UsageError("--normalize needs a positive frequency in hertz");
        }
        import.normalizeHz = *options.normalizeHz;
    }
    import.withFunction = function == FunctionUse::required;
    AnalysisInput input;
    input.label = options.input;
    Netlist netlist;
    ImportedCircuit circuit = importNetlistFile(options.input, import, &netlist);
    if (function == FunctionUse::attempted) {
        // The circuit is sound (it imported without N/D); what is left to
        // fail is N/D itself, which the command does without.
        if (circuit.system.size > kAttemptedFunctionUnknowns) {
            input.noFunctionReason = "the circuit has " + std::to_string(circuit.system.size) +
                                     " unknowns, more than the " + std::to_string(kAttemptedFunctionUnknowns) +
                                     " whose poles are computed here (koru-analyze roots finds them)";
        } else {
            import.withFunction = true;
            import.sourceFile = std::filesystem::path(options.input).filename().string();
            try {
                circuit = importNetlist(netlist, import);
            } catch (const NetlistError& e) {
                input.noFunctionReason = e.what();
            }
        }
    }
    input.files = netlist.files;
    input.function = circuit.function;
    input.netlist = true;
    input.circuit = makeCircuitModel(circuit.function, std::move(circuit.system), circuit.values);
    if (circuit.matrix.matrixSize > 0) input.matrix = std::move(circuit.matrix);
    return input;
}

// The data folder named by INPUT, with a trailing separator ("" = current).
std::string dataFolder(const std::string& input) {
    if (input.empty()) {
        return "";
    }
    std::filesystem::path path(input);
    std::error_code ignored;
    // "data" and "data/" both give "data/", so the caller can append a file name directly.
    if (std::filesystem::is_directory(path, ignored)) {
        std::string folder = path.string();
        if (folder.back() != '/') {
            folder += '/';
        }
        return folder;
    }
    if (std::filesystem::exists(path, ignored)) {
        // A bare "DATAFILE.DAT" has an empty parent and gives "", the current folder;
        // "ladder/datafile.dat" gives "ladder/".
        if (equalsNoCase(path.filename().string(), "DATAFILE.DAT")) {
            const std::string parent = path.parent_path().string();
            return parent.empty() ? "" : parent + "/";
        }
    }
    throw DataFileError(input + ": no such file or folder");
}

}  // namespace

AnalysisInput loadAnalysisInput(const AnalyzeOptions& options, CircuitUse circuit, FunctionUse function) {
    if (options.transferFunction) {
        if (options.outputNodes) {
            throw UsageError("--node belongs to a netlist input, not to --tf");
        }
        if (options.normalizeHz && !(*options.normalizeHz > 0)) {
            throw UsageError("--normalize needs a positive frequency in hertz");
        }
        AnalysisInput input = typedInput(options);
        if (circuit == CircuitUse::required) {
            throw DataFileError(input.label + ": a typed function has no circuit, and this command needs one "
                                              "(give a netlist or a data folder with MATRIX.DAT)");
        }
        return input;
    }
    if (isNetlist(options.input)) {
        // A response drawn with its margins needs N/D for them.
        return netlistInput(options, options.margins ? FunctionUse::required : function);
    }
    if (options.outputNodes || options.normalizeHz) {
        throw UsageError("--node and --normalize belong to a netlist input, and " +
                         (options.input.empty() ? std::string("the current folder") : options.input) +
                         " is a data folder");
    }
    AnalysisInput input;
    input.folder = dataFolder(options.input);
    input.label = options.input.empty() ? "." : options.input;
    DosFiles files;
    // A host path: DosFiles reads a name starting with "/" as one, and a
    // relative name against the current folder.
    for (const char* name : {"DATAFILE.DAT", "MATRIX.DAT"}) {
        if (files.exists(input.folder + name)) input.files.push_back(files.resolve(input.folder + name));
    }
    input.function = readNetworkFunction(files, input.folder + "DATAFILE.DAT");
    if (circuit == CircuitUse::none) {
        return input;
    }
    const std::string matrixName = input.folder + "MATRIX.DAT";
    // A function without an element table (a typed one) has no circuit,
    // whatever MATRIX.DAT lies beside it.
    if (input.function.elements.empty()) {
        input.noCircuitReason = input.label + " holds a typed function (no element table): no circuit (no MATRIX.DAT is taken), so no element sensitivities";
        if (circuit == CircuitUse::required) {
            throw DataFileError(input.label + "/DATAFILE.DAT holds a function without an element table, so there is no "
                                              "circuit for this command: import a netlist with koru-import NETLIST");
        }
        return input;
    }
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
    // A pair left from two imports (a new DATAFILE.DAT beside an old
    // MATRIX.DAT) would answer from two circuits.
    const NetworkAgreement agreement = checkNetworkAgreement(*input.circuit);
    if (!agreement.agree) {
        throw DataFileError(disagreementMessage(agreement, matrixName, input.folder + "DATAFILE.DAT"));
    }
    input.matrix = std::move(matrix);
    return input;
}

FrequencyResponse inputResponse(const AnalysisInput& input, const std::vector<double>& frequencies) {
    if (input.netlist && input.circuit) {
        return circuitFrequencyResponse(*input.circuit, frequencies);
    }
    return networkFunctionResponse(input.function, frequencies);
}

}  // namespace koru::analyze

#include "tools/import/import_files.h"

#include "common/network_function.h"
#include "platform/atomic_file.h"
#include "circuit/circuit_matrix.h"

namespace koru {

namespace fs = std::filesystem;

std::vector<OutputFile> importedFiles(const ImportedCircuit& circuit, const fs::path& dataDir,
                                      const std::string& snsStem) {
    return dataFolderFiles(circuit.function, &circuit.matrix, dataDir, snsStem);
}

std::vector<OutputFile> dataFolderFiles(const NetworkFunction& model, const CircuitMatrix* circuitMatrix,
                                        const fs::path& dataDir, const std::string& snsStem) {
    const std::string function = writeNetworkFunction(model);
    std::vector<OutputFile> files{{dataDir / "DATAFILE.DAT", function, "the data file"}};
    if (!circuitMatrix) return files;
    const std::string matrix = formatCircuitMatrix(*circuitMatrix);
    files.push_back({dataDir / "MATRIX.DAT", matrix, "the matrix file"});
    if (!snsStem.empty()) {
        files.push_back({fs::path(snsStem + ".SNS"), matrix, "--sns"});
        files.push_back({fs::path(snsStem + "_AC"), function, "--sns"});
    }
    return files;
}

bool writeFilesTogether(const std::vector<OutputFile>& files, std::string* error) {
    auto failWith = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    // A target that is there but is no file (a folder of that name) would
    // refuse its rename after others have been made: refused first.
    for (const OutputFile& f : files) {
        std::error_code ec;
        const auto status = fs::status(f.path, ec);
        if (fs::exists(status) && !fs::is_regular_file(status))
            return failWith(f.path.string() + " was not written: it exists and is not a file");
    }
    // Every file is complete in its temporary file before the first target
    // is replaced; the ending signals are held back until the last rename.
    EndingSignalsHeld held;
    std::vector<StagedFile> staged(files.size());
    // The reason of a staged write without its lead "cannot write PATH: ".
    auto reasonOf = [&](size_t i, const std::string& why) {
        const std::string lead = writeErrorLead(staged[i].target());
        return why.rfind(lead, 0) == 0 ? why.substr(lead.size()) : why;
    };
    for (size_t i = 0; i < files.size(); ++i) {
        std::string why;
        if (!staged[i].stage(files[i].path, files[i].bytes, &why))
            return failWith(files[i].path.string() + " was not written: " + reasonOf(i, why));
    }
    for (size_t i = 0; i < files.size(); ++i) {
        std::string why;
        if (!staged[i].commit(&why)) {
            std::string what = files[i].path.string() + " was not written: " + reasonOf(i, why);
            if (i > 0) {
                what += " (already replaced:";
                for (size_t k = 0; k < i; ++k) what += " " + files[k].path.string();
                what += ")";
            }
            return failWith(what);
        }
    }
    return true;
}

}  // namespace koru

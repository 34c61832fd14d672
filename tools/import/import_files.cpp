#include "tools/import/import_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include "common/network_function.h"
#include "sensitivity/circuit_matrix.h"

namespace koru {

namespace fs = std::filesystem;

std::vector<OutputFile> importedFiles(const ImportedCircuit& circuit, const fs::path& dataDir,
                                      const std::string& snsStem) {
    const std::string function = writeNetworkFunction(circuit.function);
    const std::string matrix = formatCircuitMatrix(circuit.matrix);
    std::vector<OutputFile> files{{dataDir / "DATAFILE.DAT", function}, {dataDir / "MATRIX.DAT", matrix}};
    if (!snsStem.empty()) {
        files.push_back({fs::path(snsStem + ".SNS"), matrix});
        files.push_back({fs::path(snsStem + "_AC"), function});
    }
    return files;
}

bool writeFilesTogether(const std::vector<OutputFile>& files, std::string* error) {
    std::vector<fs::path> temporaries;
    auto removeTemporaries = [&]() {
        std::error_code ignored;
        for (const fs::path& t : temporaries) fs::remove(t, ignored);
    };
    auto failWith = [&](const std::string& what) {
        removeTemporaries();
        if (error) *error = what;
        return false;
    };
    // A target that is there but is no file (a folder of that name) would
    // refuse its rename after others have been made: refused first.
    for (const OutputFile& f : files) {
        std::error_code ec;
        const auto status = fs::status(f.path, ec);
        if (fs::exists(status) && !fs::is_regular_file(status)) {
            return failWith(f.path.string() + " was not written: it exists and is not a file");
        }
    }
    for (const OutputFile& f : files) {
        const fs::path folder = f.path.has_parent_path() ? f.path.parent_path() : fs::path(".");
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            return failWith(f.path.string() + " was not written: the folder " + folder.string() +
                            " does not exist");
        }
        const fs::path temporary =
            folder / ("." + f.path.filename().string() + ".koru-import." + std::to_string(::getpid()));
        temporaries.push_back(temporary);
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out) out.write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
        if (out) out.close();
        if (!out) {
            const std::string reason = errno ? std::strerror(errno) : "write failed";
            return failWith(f.path.string() + " was not written: " + reason);
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        std::error_code ec;
        fs::rename(temporaries[i], files[i].path, ec);
        if (ec) {
            std::string what = files[i].path.string() + " was not written: " + ec.message();
            if (i > 0) {
                what += " (already replaced:";
                for (size_t k = 0; k < i; ++k) what += " " + files[k].path.string();
                what += ")";
            }
            temporaries.erase(temporaries.begin(), temporaries.begin() + static_cast<long>(i));
            return failWith(what);
        }
    }
    return true;
}

}  // namespace koru

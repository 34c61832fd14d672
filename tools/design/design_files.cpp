// --dir: the netlist, opamp.lib and the data files, all or nothing.
#include <filesystem>

#include "design/opamp_library.h"
#include "platform/atomic_file.h"
#include "tools/design/design_run.h"
#include "tools/import/import_files.h"

namespace koru::design {

// Returns the paths written, in order. A result with a circuit must also have a realization, which
// is dereferenced below.
std::vector<std::string> writeDesignFiles(const DesignResult& r, const std::string& dir) {
    namespace fs = std::filesystem;
    // Tested before anything touches the disk, so a refused design leaves no new folder behind.
    if (r.circuit && !r.functionRefusal.empty())
        throw DesignError("--dir: DATAFILE.DAT holds the circuit's N/D, which the importer did not find (" +
                          r.functionRefusal + "); the report's check solved the circuit's matrix");
    // The overloads with an error code do not throw on file system errors, so these become a
    // FatalError that names the folder.
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        if (fs::exists(dir, ec)) throw FatalError(dir + " is not a folder");
        if (!fs::create_directories(dir, ec)) throw FatalError("cannot create the folder " + dir + ": " + ec.message());
    }
    removeStaleTemporaries(dir);
    std::vector<OutputFile> files;
    if (r.circuit) {
        files.push_back({fs::path(dir) / "design.cir", r.realization->netlist, "the netlist"});
        // A circuit without amplifiers gets no library file.
        if (!r.realization->amplifiers.empty()) files.push_back({fs::path(dir) / "opamp.lib", kOpampLibrary, "the amplifier library"});
        for (OutputFile& f : importedFiles(*r.circuit, dir, "")) files.push_back(std::move(f));
    } else {
        files.push_back({fs::path(dir) / "DATAFILE.DAT", writeNetworkFunction(r.function), "the data file"});
    }
    std::string error;
    // The whole set goes in one call, so a failure is reported for all of it and no path is
    // returned.
    if (!writeFilesTogether(files, &error)) throw FatalError(error);
    std::vector<std::string> written;
    for (const OutputFile& f : files) written.push_back(f.path.string());
    return written;
}

}  // namespace koru::design

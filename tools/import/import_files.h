// The files of an imported circuit, written all together or not at all.
//
//   DATADIR/DATAFILE.DAT  the network function file
//   DATADIR/MATRIX.DAT    the circuit matrix
//   STEM.SNS, STEM_AC     optionally the same two under the names of
//                         tolscan's comparison ("Load" in its sensitivity
//                         graph lists *.SNS and reads STEM_AC beside it)
//
// Every file's bytes are made first (a model that cannot be written fails
// there), then each goes to a temporary file in its own folder, and only
// when all of them are complete are they renamed over their targets. On a
// failure the temporary files are removed and no target has been touched.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/import/import_circuit.h"

namespace koru {

struct OutputFile {
    std::filesystem::path path;
    std::string bytes;
    std::string role;  // what it is in messages ("the data file", "--spice")
};

// The files for `circuit`: DATAFILE.DAT and MATRIX.DAT in `dataDir`, and
// `snsStem`.SNS and `snsStem`_AC when the stem is not empty. Throws
// DataFileError when the model cannot be written.
std::vector<OutputFile> importedFiles(const ImportedCircuit& circuit,
                                      const std::filesystem::path& dataDir,
                                      const std::string& snsStem);
// The same for a network function and its matrix; without a matrix (a
// typed function) DATAFILE.DAT alone.
std::vector<OutputFile> dataFolderFiles(const NetworkFunction& function, const CircuitMatrix* matrix,
                                        const std::filesystem::path& dataDir, const std::string& snsStem = "");

// Writes the files as described above. On failure returns false with a
// sentence naming the file and the reason.
bool writeFilesTogether(const std::vector<OutputFile>& files, std::string* error);

}  // namespace koru

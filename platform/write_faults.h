// The fault seam of scripted runs: writes that fail as on a full disk, so
// that tests (and anyone trying a program) can see what it does when it
// cannot save. Chosen with the environment variable KORU_FAIL_WRITES:
//   1 or all              every file written (platform/atomic_file.h:
//                         data files, dumps, pictures, the importer's
//                         files) and every printout
//   NAME,NAME,...         the files whose name matches one of these DOS
//                         patterns (DATAFILE.DAT, CARD____.DAT, *.SNS,
//                         *.GRF), and the printouts when LPT1 is named;
//                         commas, semicolons or blanks separate the names
// A failing file write stops half way in its temporary file and is
// abandoned, so the old file stays whole; a failing printout reaches
// nothing of its destination.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer_port.h"

namespace koru {

class DosFiles;

struct WriteFaults {
    bool allFiles = false;
    std::vector<std::string> filePatterns;
    bool printer = false;
    bool any() const { return allFiles || printer || !filePatterns.empty(); }
    // True when a write of `target` is to fail (its name, without the
    // folder, matched against the patterns).
    bool fails(const std::filesystem::path& target) const;
};

// The faults a value of KORU_FAIL_WRITES asks for ("" or "0": none).
WriteFaults parseWriteFaults(std::string_view value);

// The faults of this process: those of KORU_FAIL_WRITES, read when first
// asked, unless set here before (tests).
const WriteFaults& processWriteFaults();
void setProcessWriteFaults(WriteFaults faults);

// Sets the file faults on `files`; wraps `printer` in a failing one when the
// printouts are to fail.
void applyWriteFaults(const WriteFaults& faults, DosFiles& files, std::unique_ptr<PrinterPort>& printer);

}  // namespace koru

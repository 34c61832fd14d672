/*
 * Decides which writes of a run are to fail and hands that choice to the file layer and the
 * printer. parseWriteFaults() turns the setting into a WriteFaults value, one copy of which is
 * held for the process, and applyWriteFaults() passes a given value on to the objects that do the
 * writing.
 */
#include "platform/write_faults.h"

#include <cstdlib>
#include <optional>

#include "platform/dos_files.h"
#include "platform/text_case.h"

namespace koru {

WriteFaults parseWriteFaults(std::string_view value) {
    WriteFaults faults;
    if (value.empty() || value == "0") return faults;
    if (value == "1" || equalsNoCase(value, "all")) {
        faults.allFiles = true;
        faults.printer = true;
        return faults;
    }
    size_t p = 0;
    while (p < value.size()) {
        const size_t end = value.find_first_of(",; ", p);
        const std::string_view name = value.substr(p, end == std::string_view::npos ? std::string_view::npos : end - p);
        if (equalsNoCase(name, "LPT1") || equalsNoCase(name, "PRN")) {
            faults.printer = true;
        } else if (!name.empty()) {
            // Adjacent separators leave empty names, which are skipped: "A.DAT, LPT1" yields one
            // pattern and the printer.
            faults.filePatterns.emplace_back(name);
        }
        if (end == std::string_view::npos) break;
        p = end + 1;
    }
    return faults;
}

bool WriteFaults::fails(const std::filesystem::path& target) const {
    if (allFiles) return true;
    const std::string name = target.filename().string();
    for (const std::string& pattern : filePatterns)
        if (matchDosPattern(pattern, name)) return true;
    return false;
}

namespace {
// An empty optional means not decided yet, which differs from a decision for no faults; a value
// set before the first query therefore keeps the environment from being read.
std::optional<WriteFaults>& processFaults() {
    static std::optional<WriteFaults> faults;
    return faults;
}
}  // namespace

const WriteFaults& processWriteFaults() {
    std::optional<WriteFaults>& faults = processFaults();
    if (!faults) {
        const char* value = std::getenv("KORU_FAIL_WRITES");
        faults = parseWriteFaults(value ? value : "");
    }
    return *faults;
}

void setProcessWriteFaults(WriteFaults faults) { processFaults() = std::move(faults); }

void applyWriteFaults(const WriteFaults& faults, DosFiles& files, std::unique_ptr<PrinterPort>& printer) {
    if (faults.allFiles) files.setFailWrites(true);
    if (!faults.filePatterns.empty()) files.setFailWritesMatching(faults.filePatterns);
    // The failing printer takes ownership of the real one and replaces it in the caller's pointer;
    // a null printer stays null.
    if (faults.printer && printer) printer = makeFailingPrinter(std::move(printer));
}

}  // namespace koru

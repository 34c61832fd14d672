// Files with DOS-style names on a POSIX file system.
//
// A name may use backslashes or slashes, may start with a drive letter
// ("C:", "C:\WORK\DATA.DAT", "A:FILE.DAT"), and is matched without regard to
// case when the file (or a folder on its way) exists; a new file is created
// with the name as given. Drive letters map to folders through the settings
// file named in --help (default: every drive letter is the current directory).
// A name starting with "/" is a host path; one starting with a backslash
// starts at the current directory (the root of the current drive, which is
// the current directory). Trailing blanks of a name are ignored, as in DOS.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/write_faults.h"

namespace koru {

class DosFiles {
public:
    DosFiles();

    // Host path for a DOS-style name, relative names against the current
    // directory. Existing components are found whatever their case.
    std::filesystem::path resolve(const std::string& dosName) const;
    bool exists(const std::string& dosName) const;

    // Whole file as bytes; nullopt when it cannot be read, with the reason
    // in `why`. Only a regular file within the size limit of
    // platform/file_read.h is read.
    std::optional<std::string> read(const std::string& dosName, std::string* why = nullptr) const;

    // Replaces the file atomically (platform/atomic_file.h): a failed write
    // leaves the old file whole, a link is written through to its target,
    // a read-only file is not replaced. Returns false (with a reason).
    bool writeAtomic(const std::string& dosName, const std::string& bytes,
                     std::string* error = nullptr) const;
    // The reason of a writeAtomic error for dosName without its lead
    // "cannot write PATH: ", for a message that names the file itself
    // ("DATAFILE.DAT was not written: No space left on device").
    std::string writeFailureReason(const std::string& dosName, const std::string& error) const;

    // Names (as stored on disk) in the folder of a pattern such as
    // "*.SNS", "C:\RESULTS\*.??C" or "data/*.SNS" whose name matches the
    // pattern without regard to case; sorted. Missing folder: empty list.
    std::vector<std::string> list(const std::string& dosPattern) const;
    // Free bytes in the folder of a pattern or name; 0 when unknown.
    uint64_t freeSpace(const std::string& dosPattern) const;

    // Drive letter mapping (upper-case letter -> folder).
    void mapDrive(char letter, const std::filesystem::path& folder);
    // Loads "LETTER=folder" lines ("C=/home/me/data", "A: = floppy"); blank
    // lines and lines starting with # or ; are skipped; a relative folder is
    // taken from the settings file's folder. Returns false (and maps nothing)
    // when the file is unreadable or a line is malformed; the reason names
    // the file and the line.
    bool loadDriveMap(const std::filesystem::path& settingsFile, std::string* error = nullptr);

    // Fault injection for tests: every write fails while set.
    void setFailWrites(bool fail) { faults_.allFiles = fail; }
    // The same for the files whose name (without its folder) matches one of
    // these DOS patterns ("DATAFILE.DAT", "*.GRF"). A failing write stops
    // half way, as on a full disk, and leaves the old file whole.
    void setFailWritesMatching(std::vector<std::string> namePatterns) {
        faults_.filePatterns = std::move(namePatterns);
    }

private:
    std::map<char, std::filesystem::path> drives_;
    WriteFaults faults_;  // the file faults only
};

// True when a DOS-style pattern ("*.??C") matches a file name, case-blind.
bool matchDosPattern(const std::string& pattern, const std::string& name);

}  // namespace koru

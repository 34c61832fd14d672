// Files replaced whole or not at all: the one writer behind every file the
// suite writes (DATAFILE.DAT, CARD____.DAT, MATRIX.DAT, .SNS, .GRF, screen
// dumps, PNG and PDF pictures, the importer's files).
//
// Method: the bytes go to a temporary file in the target's own folder,
// created with the target's permissions from the start (a new file: 0666
// less the umask), written, fsync'ed, and renamed over the target; the
// folder is fsync'ed after the rename. A failure at any step removes the
// temporary file and leaves the old target whole.
//
// - A symbolic link is written through: the final target of the link chain
//   is replaced (its temporary file beside it), the link stays a link.
// - A target that exists and is not a regular file (a folder, a FIFO, a
//   device) is refused, and so is one the user cannot write (read-only
//   mode, or no write permission): "... is read-only: not replaced".
// - While a temporary file exists the ending signals (SIGINT, SIGTERM,
//   SIGHUP, SIGQUIT, ...) are held back, so that a kill during the write
//   takes effect only after the temporary file is renamed or removed. A
//   temporary left by an uncatchable end (SIGKILL, a crash, a power cut) is
//   removed at the next start by removeStaleTemporaries.
// - Temporary names follow one pattern, NAME.tmp-koru-PID-N, so that stale
//   ones are told apart from anything else in a folder.
// - The failing-write seam: with KORU_FAIL_WRITES set (platform/
//   write_faults.h) the writes it names stop half way, as on a full disk.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace koru {

// Holds the ending signals back while alive (nested holds are counted;
// the signals are let through when the outermost one ends).
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
};

// A new version of one file, complete in its temporary file until commit()
// renames it over the target. Destroyed without a commit, the temporary file
// is removed and the target is untouched. Several staged files committed one
// after the other replace a set of files together (the importer).
class StagedFile {
public:
    StagedFile() = default;
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

    // Writes `bytes` to a temporary file beside `target` (the final target
    // of a link). False with a reason ("cannot write PATH: why") when that
    // fails; the object is then empty. `simulateFailure` adds a fault of the
    // seam for this write.
    bool stage(const std::filesystem::path& target, std::string_view bytes, std::string* error,
               bool simulateFailure = false);
    // stage() in pieces, for a file written as it is made: open() makes the
    // temporary file, append() adds bytes, close() fsyncs and closes it
    // (then commit). A failing step removes the temporary file, with a
    // reason as stage() gives.
    bool open(const std::filesystem::path& target, std::string* error, bool simulateFailure = false);
    bool append(std::string_view bytes, std::string* error);
    bool close(std::string* error);
    // Renames the temporary file over the target. False with a reason.
    bool commit(std::string* error);
    // Removes the temporary file (the destructor does it too).
    void abandon();

    bool staged() const { return !temporary_.empty(); }
    // The file that is replaced (the final target of a link).
    const std::filesystem::path& target() const { return target_; }

private:
    bool giveUp(const std::string& reason, std::string* error);
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::unique_ptr<EndingSignalsHeld> hold_;
    int fd_ = -1;  // the temporary file while it is written
    bool failing_ = false;
};

// stage + commit. False with a reason naming the file ("cannot write PATH:
// it is read-only: not replaced").
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error = nullptr, bool simulateFailure = false);

// "cannot write PATH: ", the start of every error of a write (a long path
// cut in its middle).
std::string writeErrorLead(const std::filesystem::path& target);

// The file a write to `path` replaces: `path` itself, or the final target of
// the symbolic links it leads through (relative link targets taken from the
// link's folder). False with a reason for a loop of links.
bool finalTarget(const std::filesystem::path& path, std::filesystem::path& target, std::string* why);

// True for a name of the temporary-file pattern; `pid` is then its process.
bool isTemporaryName(const std::string& fileName, long* pid = nullptr);

// Removes the temporary files in `folder` whose process is gone (regular
// files of the pattern only; this process's own and a live process's are
// kept). Returns how many were removed.
int removeStaleTemporaries(const std::filesystem::path& folder);

}  // namespace koru

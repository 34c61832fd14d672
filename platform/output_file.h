// Where a batch tool writes a file named on its command line. The path is a
// host path, taken literally (no DOS-name resolution):
//
//   "-"                  standard output (the stream the caller passes)
//   /dev/stdout, /dev/fd/N, /proc/self/fd/N   the descriptor itself, even
//                        when the shell redirected it to a file
//   a character device   (/dev/null, a terminal, /dev/stdout on one) or a
//   a pipe               (/dev/stdout on a pipe, a named FIFO): written
//                        directly, as a stream is written
//   anything else        a regular file, replaced whole or not at all
//                        (platform/atomic_file.h); a folder is refused
//
// sameFile tells whether two paths name one file, so that a tool can refuse
// an output that would replace one of its inputs or another of its outputs.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"

namespace koru {

// The path that stands for standard output.
inline constexpr const char* kStandardOutputPath = "-";

// Writes `bytes` to `path` as described above ("-" to `standardOutput`).
// False with a reason naming the file ("cannot write PATH: why").
bool writeOutputFile(const std::string& path, std::string_view bytes, std::FILE* standardOutput,
                     std::string* error = nullptr);

// A result written to such a path in pieces, as it is made: standard
// output, a descriptor and a stream get each piece at once; a regular file
// gets them in its temporary file, and finish() renames that over the
// target, so the file is still replaced whole or not at all (destroyed
// without finish(), it stays as it was). Every write and finish() is false
// with a reason as writeOutputFile gives.
class OutputStream {
public:
    OutputStream(std::string path, std::FILE* standardOutput);
    ~OutputStream();
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    bool write(std::string_view bytes, std::string* error);
    bool finish(std::string* error);

private:
    enum class Kind { standardOutput, descriptor, stream, file };
    bool begin(std::string* error);
    std::string path_;
    std::FILE* standardOutput_;
    Kind kind_ = Kind::file;
    int fd_ = -1;
    bool begun_ = false;
    StagedFile staged_;
};

// True when `a` and `b` name the same file: the same file on the disk when
// both exist (links followed, hard links included), else the same absolute
// path once links and "." and ".." are resolved. "-" is only itself; a
// device or a pipe is written in place and never the same file as another.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// A file of a run and what it is in messages ("--spice", "the netlist").
struct RunFile {
    std::string role;
    std::filesystem::path path;
};

// The first output that names an input or an earlier output, in one
// sentence ("--spice rc.cir names the same file as the netlist rc.cir,
// which it would replace");
// empty when every output is a file of its own.
std::string fileClash(const std::vector<RunFile>& outputs, const std::vector<RunFile>& inputs);

}  // namespace koru

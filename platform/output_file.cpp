/*
 * Writes a tool's result to standard output, an open descriptor, a device or pipe, or a staged
 * regular file. The OutputStream constructor sorts the path into one of these kinds without
 * opening it; the first write() or finish() opens the target through begin(), and later steps
 * branch on the kind. A regular file reaches its place only through finish(), so a caller must end
 * with it, as writeOutputFile does. sameFile and fileClash compare paths and open nothing for
 * writing.
 */
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>


namespace koru {

namespace fs = std::filesystem;

namespace {

// A stream that is written in place: a device or a pipe (what /dev/stdout
// leads to), never replaced by a rename.
bool isStream(const std::string& path) {
    // stat follows links, so /dev/stdout counts as what it leads to. A path that does not exist
    // fails here and is treated as a regular file.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
}

// The descriptor a name of this process's own open files stands for
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N); -1 for any other path. Such a
// name is written through the descriptor: when it is a file redirected by
// the shell, replacing that file would leave the shell's copy unwritten.
int ownDescriptor(const std::string& path) {
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    for (const char* lead : {"/dev/fd/", "/proc/self/fd/"}) {
        const size_t n = std::strlen(lead);
        // At most six digits are taken, so `fd` stays at or below 999999 and cannot overflow; a
        // bare /dev/fd/ or a longer number ends as -1.
        if (path.compare(0, n, lead) != 0 || path.size() == n || path.size() > n + 6) continue;
        int fd = 0;
        for (size_t i = n; i < path.size(); ++i) {
            if (path[i] < '0' || path[i] > '9') return -1;
            fd = fd * 10 + (path[i] - '0');
        }
        return fd;
    }
    return -1;
}

bool writeDescriptor(int fd, const std::string& path, std::string_view bytes, std::string* error) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = writeErrorLead(path) + std::strerror(errno);
            return false;
        }
        done += size_t(n);
    }
    return true;
}

int openStream(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && error) *error = writeErrorLead(path) + std::strerror(errno);
    return fd;
}

}  // namespace

OutputStream::OutputStream(std::string path, std::FILE* standardOutput)
    : path_(std::move(path)), standardOutput_(standardOutput) {
    // Own descriptors are tested before isStream: /dev/fd/3 on a pipe is also a stream by stat,
    // but must be written through descriptor 3, not opened again. Descriptor 1 goes through
    // standardOutput_, so it shares that stream's buffer.
    const int fd = ownDescriptor(path_);
    if (path_ == kStandardOutputPath || fd == 1) {
        kind_ = Kind::standardOutput;
    } else if (fd >= 0) {
        kind_ = Kind::descriptor;
        fd_ = fd;
    } else if (isStream(path_)) {
        kind_ = Kind::stream;
    } else {
        kind_ = Kind::file;
    }
}

OutputStream::~OutputStream() {
    // Only a stream was opened here; a descriptor named by the path stays open for its owner.
    if (kind_ == Kind::stream && fd_ >= 0) ::close(fd_);
}

bool OutputStream::begin(std::string* error) {
    if (begun_) return true;
    begun_ = true;
    if (kind_ == Kind::stream) {
        fd_ = openStream(path_, error);
        return fd_ >= 0;
    }
    if (kind_ == Kind::file) return staged_.open(path_, error);
    return true;
}

bool OutputStream::write(std::string_view bytes, std::string* error) {
    if (!begin(error)) return false;
    switch (kind_) {
    case Kind::standardOutput:
        // Flushing each piece makes a full disk show up in this call's result and not after the
        // tool has reported success.
        if (std::fwrite(bytes.data(), 1, bytes.size(), standardOutput_) == bytes.size() &&
            std::fflush(standardOutput_) == 0)
            return true;
        if (error) *error = "the result could not be written to standard output";
        return false;
    case Kind::descriptor:
    case Kind::stream: return writeDescriptor(fd_, path_, bytes, error);
    case Kind::file: return staged_.append(bytes, error);
    }
    return false;
}

bool OutputStream::finish(std::string* error) {
    // When nothing was written, begin() opens the target here, so an empty result still replaces
    // the file.
    if (!begin(error)) return false;
    if (kind_ == Kind::stream) {
        const int fd = fd_;
        // Cleared before the close so that the destructor does not close the number again, which
        // may by then belong to another file.
        fd_ = -1;
        if (::close(fd) != 0) {
            if (error) *error = writeErrorLead(path_) + std::strerror(errno);
            return false;
        }
    }
    if (kind_ == Kind::file) return staged_.close(error) && staged_.commit(error);
    return true;
}

bool writeOutputFile(const std::string& path, std::string_view bytes, std::FILE* standardOutput,
                     std::string* error) {
    OutputStream stream(path, standardOutput);
    return stream.write(bytes, error) && stream.finish(error);
}

bool sameFile(const fs::path& a, const fs::path& b) {
    const bool aStdout = a == kStandardOutputPath, bStdout = b == kStandardOutputPath;
    if (aStdout || bStdout) return aStdout && bStdout;
    if (isStream(a) || isStream(b) || ownDescriptor(a) >= 0 || ownDescriptor(b) >= 0) return false;
    std::error_code ea, eb;
    // An output that does not exist yet falls to the path comparison below: ./rc.cir and rc.cir
    // then give the same absolute path.
    if (fs::exists(a, ea) && fs::exists(b, eb)) {
        std::error_code ec;
        return fs::equivalent(a, b, ec);
    }
    std::error_code ca, cb;
    const fs::path fa = fs::weakly_canonical(fs::absolute(a, ca), ca);
    const fs::path fb = fs::weakly_canonical(fs::absolute(b, cb), cb);
    return !ca && !cb && fa == fb;
}

}  // namespace koru

namespace koru {

std::string fileClash(const std::vector<RunFile>& outputs, const std::vector<RunFile>& inputs) {
    for (size_t i = 0; i < outputs.size(); ++i) {
        const RunFile& out = outputs[i];
        for (const RunFile& in : inputs) {
            if (sameFile(out.path, in.path))
                return out.role + " " + out.path.string() + " names the same file as " + in.role + " " +
                       in.path.string() + ", which it would replace";
        }
        // Looking back at earlier outputs only tests each pair once and never an output against
        // itself.
        for (size_t k = 0; k < i; ++k) {
            if (sameFile(out.path, outputs[k].path))
                return out.role + " and " + outputs[k].role + " name the same file, " + out.path.string();
        }
    }
    return "";
}

}  // namespace koru

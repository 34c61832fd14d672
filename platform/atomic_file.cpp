#include "platform/atomic_file.h"
#include "platform/printable.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/write_faults.h"

namespace koru {

namespace fs = std::filesystem;

namespace {

// The signals that end a program and that a handler or the default action
// would carry out in the middle of a write.
const int kHeldSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXFSZ};

int holdDepth = 0;
sigset_t maskBeforeHold;

std::string errnoText(int e) { return std::strerror(e); }

// Longest part of the target's name kept in a temporary name, so that the
// suffix always fits within a name of 255 bytes.
constexpr size_t kNameRoom = 200;
constexpr const char* kTemporaryMark = ".tmp-koru-";

fs::path temporaryBeside(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    std::string name = target.filename().string();
    if (name.size() > kNameRoom) name.resize(kNameRoom);
    name += kTemporaryMark + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    return target.parent_path() / name;
}

bool writeAll(int fd, std::string_view bytes, int& error) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Puts a file's bytes on the disk. The browser build's files are in memory
// and the page keeps the folder in IndexedDB itself; there fsync would start
// a whole IndexedDB sync in the middle of the write (a sleep of the program).
int toDisk(int fd) {
#if KORU_WEB
    (void)fd;
    return 0;
#else
    return ::fsync(fd);
#endif
}

// The folder's entry of a renamed file reaches the disk with the folder.
void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    toDisk(fd);  // best effort: the file itself is already on the disk
    ::close(fd);
}

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() {
    if (holdDepth++ > 0) return;
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kHeldSignals) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &maskBeforeHold);
}

EndingSignalsHeld::~EndingSignalsHeld() {
    if (--holdDepth > 0) return;
    // A signal that came meanwhile is delivered here, after the temporary
    // file is gone.
    pthread_sigmask(SIG_SETMASK, &maskBeforeHold, nullptr);
}

std::string writeErrorLead(const fs::path& target) { return "cannot write " + shortItem(target.string(), 160) + ": "; }

bool finalTarget(const fs::path& path, fs::path& target, std::string* why) {
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(target, ec);
        if (ec || !fs::is_symlink(st)) return true;
        fs::path next = fs::read_symlink(target, ec);
        if (ec) {
            if (why) *why = ec.message();
            return false;
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    if (why) *why = "too many levels of symbolic links";
    return false;
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      hold_(std::move(other.hold_)),
      fd_(other.fd_),
      failing_(other.failing_) {
    other.temporary_.clear();
    other.fd_ = -1;
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this != &other) {
        abandon();
        target_ = std::move(other.target_);
        temporary_ = std::move(other.temporary_);
        hold_ = std::move(other.hold_);
        fd_ = other.fd_;
        failing_ = other.failing_;
        other.temporary_.clear();
        other.fd_ = -1;
    }
    return *this;
}

StagedFile::~StagedFile() { abandon(); }

void StagedFile::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    hold_.reset();
}

bool StagedFile::stage(const fs::path& requested, std::string_view bytes, std::string* error,
                       bool simulateFailure) {
    return open(requested, error, simulateFailure) && append(bytes, error) && close(error);
}

bool StagedFile::open(const fs::path& requested, std::string* error, bool simulateFailure) {
    abandon();
    target_ = requested;
    auto fail = [&](const std::string& why) {
        if (error) *error = writeErrorLead(target_) + why;
        return false;
    };
    if (requested.string().find('\0') != std::string::npos) return fail("the name holds a NUL byte");
    std::string why;
    if (!finalTarget(requested, target_, &why)) {
        target_ = requested;
        return fail(why);
    }

    struct stat old {};
    const bool replacing = ::stat(target_.c_str(), &old) == 0;
    if (replacing) {
        if (S_ISDIR(old.st_mode)) return fail("it is a folder");
        if (!S_ISREG(old.st_mode)) return fail("it is not a regular file: not replaced");
        // The permission bits, not only access(): the superuser may write
        // anything, but a file made read-only is meant to stay as it is.
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target_.c_str(), W_OK) != 0)
            return fail("it is read-only: not replaced");
    }
    const fs::path folder = target_.parent_path();
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(folder, ec)) return fail("the folder " + folder.string() + " does not exist");

    hold_ = std::make_unique<EndingSignalsHeld>();
    const fs::path temp = temporaryBeside(target_);
    const mode_t mode = replacing ? (old.st_mode & 07777) : 0666;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        const int e = errno;
        hold_.reset();
        return fail(errnoText(e));
    }
    temporary_ = temp;
    fd_ = fd;
    if (replacing) {
        // The umask may have taken bits away; the owner is kept when we may.
        if (::fchmod(fd, mode) != 0) return giveUp(errnoText(errno), error);
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not permitted for another user's file: ours then, as before.
        }
    }
    failing_ = simulateFailure || processWriteFaults().fails(target_);
    return true;
}

bool StagedFile::append(std::string_view bytes, std::string* error) {
    if (fd_ < 0) {
        if (error) *error = writeErrorLead(target_) + "nothing was opened";
        return false;
    }
    int e = 0;
    if (!writeAll(fd_, failing_ ? bytes.substr(0, bytes.size() / 2) : bytes, e)) return giveUp(errnoText(e), error);
    if (failing_) return giveUp("simulated write failure", error);
    return true;
}

bool StagedFile::close(std::string* error) {
    if (fd_ < 0) {
        if (error) *error = writeErrorLead(target_) + "nothing was opened";
        return false;
    }
    if (toDisk(fd_) != 0) return giveUp(errnoText(errno), error);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const int e = errno;
        abandon();
        if (error) *error = writeErrorLead(target_) + errnoText(e);
        return false;
    }
    return true;
}

bool StagedFile::giveUp(const std::string& reason, std::string* error) {
    abandon();
    if (error) *error = writeErrorLead(target_) + reason;
    return false;
}

bool StagedFile::commit(std::string* error) {
    if (temporary_.empty() || fd_ >= 0) {
        if (error) *error = writeErrorLead(target_) + "nothing was staged";
        return false;
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int e = errno;
        if (error) *error = writeErrorLead(target_) + errnoText(e);
        abandon();
        return false;
    }
    temporary_.clear();
    syncFolder(target_.parent_path());
    abandon();  // lets the held signals through
    return true;
}

bool writeFileAtomically(const fs::path& target, std::string_view bytes, std::string* error, bool simulateFailure) {
    StagedFile file;
    return file.stage(target, bytes, error, simulateFailure) && file.commit(error);
}

bool isTemporaryName(const std::string& fileName, long* pid) {
    const size_t mark = fileName.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark == 0) return false;
    const std::string rest = fileName.substr(mark + std::strlen(kTemporaryMark));
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size()) return false;
    for (size_t i = 0; i < rest.size(); ++i)
        if (i != dash && (rest[i] < '0' || rest[i] > '9')) return false;
    if (dash > 9) return false;  // no process number is that long
    if (pid) *pid = std::stol(rest.substr(0, dash));
    return true;
}

int removeStaleTemporaries(const fs::path& folder) {
    int removed = 0;
    std::error_code ec;
    const fs::path dir = folder.empty() ? fs::path(".") : folder;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        long pid = 0;
        const std::string name = it->path().filename().string();
        if (!isTemporaryName(name, &pid) || pid <= 0 || pid == long(::getpid())) continue;
        std::error_code ec2;
        if (!fs::is_regular_file(fs::symlink_status(it->path(), ec2))) continue;
        // Gone means no such process; a process of another user (EPERM) lives.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace koru

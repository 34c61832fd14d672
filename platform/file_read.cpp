/*
 * Loads a whole file into a string, or gives a reason in words for not doing so. The path is
 * opened first and the open descriptor is then examined, so the checks and the reading concern the
 * same file. Size is tested twice, from the file's status and again as the bytes arrive. A
 * separate helper strips a byte-order mark from text already loaded.
 */
#include "platform/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace koru {

namespace {

// Called only once S_ISREG has failed, so a regular file needs no case.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

// Only exact multiples are shortened: 67108864 gives "64 MB", 1500000 stays "1500000 bytes".
std::string sizeText(uint64_t bytes) {
    if (bytes >= (uint64_t(1) << 20) && bytes % (uint64_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::string* why, uint64_t limit) {
    auto fail = [&](const std::string& reason) -> std::optional<std::string> {
        if (why) *why = reason;
        return std::nullopt;
    };
    // c_str() would end at the NUL, and open() would act on a different, shorter name.
    if (path.string().find('\0') != std::string::npos) return fail("the name holds a NUL byte");
    // Non-blocking, so that opening a FIFO with no writer returns at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first, because close() may change errno.
        const int e = errno;
        ::close(fd);
        return fail(std::strerror(e));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(std::string("it is not a regular file (") + kindOf(st.st_mode) + ")");
    }
    const std::string tooLarge = "it is larger than " + sizeText(limit) + ", the limit for the files read here";
    if (uint64_t(st.st_size) > limit) {
        ::close(fd);
        return fail(tooLarge);
    }
    std::string bytes;
    // The reported size only sets the capacity; reading goes on until read() returns 0.
    bytes.reserve(size_t(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            return fail(std::strerror(e));
        }
        if (n == 0) break;
        // A file that grows while it is read is held to the limit too.
        if (bytes.size() + size_t(n) > limit) {
            ::close(fd);
            return fail(tooLarge);
        }
        bytes.append(buffer, size_t(n));
    }
    ::close(fd);
    return bytes;
}

// The result points into the caller's bytes and must not outlive them.
std::string_view withoutByteOrderMark(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return bytes;
}

}  // namespace koru

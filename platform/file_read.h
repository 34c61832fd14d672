// Reading a whole file the suite was given: only a regular file is read
// (a FIFO, a device such as /dev/zero or a folder is refused at once, so a
// read never hangs and never grows without end), and no more than a size
// limit far above any real file of the suite.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace koru {

// 64 MB: the largest data file of the suite (a circuit matrix of a few
// hundred nodes) is well under a megabyte.
inline constexpr uint64_t kReadLimitBytes = uint64_t(64) << 20;

// The bytes of the regular file at `path` (a symbolic link is followed);
// nullopt with the reason in `why` ("it is not a regular file (a FIFO)",
// "it is larger than 64 MB, the limit for the files read here",
// "No such file or directory").
std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::string* why = nullptr,
                                           uint64_t limit = kReadLimitBytes);

// `bytes` without a UTF-8 byte-order mark at its start (EF BB BF), which an
// editor may put before the first line of a text file.
std::string_view withoutByteOrderMark(std::string_view bytes);

}  // namespace koru

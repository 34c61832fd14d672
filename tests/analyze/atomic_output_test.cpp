// The atomic writer's order of calls, seen under strace on a real run: the
// bytes are written to the temporary file, the file is fsync'ed, renamed
// over the target, and then the folder is fsync'ed. A rename before the
// file's fsync could leave an empty or half file after a power cut; a
// missing fsync of the folder could lose the rename itself. A long result,
// written in pieces as it is made, keeps that order: every piece goes to
// the temporary file before its fsync.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "analyze_support.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

struct TracedRun {
    const char* arguments;
    int leastWrites;  // to the temporary file
};

TEST(AtomicOutput, WriteFsyncRenameFsyncOfTheFolder) {
    ASSERT_EQ(std::system("command -v strace >/dev/null"), 0) << "strace is needed (scripts/setup.sh installs it)";
    const TracedRun runs[] = {{"response --tf '1/(s+1)' --points 3", 1},
                              {"sensitivity EXAMPLE --points 40000", 4},
                              {"response --tf '1/(s+1)^2' --points 100000", 4}};
    for (const TracedRun& run : runs) {
        std::string arguments = run.arguments;
        if (const size_t at = arguments.find("EXAMPLE"); at != std::string::npos)
            arguments.replace(at, 7, "'" + exampleFolder("rc_ladder") + "'");
        SCOPED_TRACE(arguments);
        const fs::path dir = fs::temp_directory_path() / ("koru-atomic-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const std::string trace = (dir / "trace.txt").string();
        // LeakSanitizer cannot run under ptrace: a sanitizer build checks leaks elsewhere.
        const std::string command = "cd '" + dir.string() + "' && ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -qq -e trace=openat,write,fsync,rename,renameat,renameat2 -o '" +
                                    trace + "' '" + std::string(KORU_BIN_DIR) +
                                    "/koru-analyze' " + arguments + " -o out.csv";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        ASSERT_TRUE(fs::exists(dir / "out.csv"));

        std::ifstream in(trace);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        const std::regex openTemp(R"(openat\(AT_FDCWD, "out\.csv\.tmp-koru-[0-9]+-[0-9]+", .*\) = ([0-9]+))");
        const std::regex renamed(R"(rename(at2?)?\(.*"out\.csv\.tmp-koru-[0-9]+-[0-9]+",.*"out\.csv".*\) = 0)");
        const std::regex openFolder(R"(openat\(AT_FDCWD, "\.", O_RDONLY.*O_DIRECTORY.*\) = ([0-9]+))");
        std::string fileFd, folderFd;
        int written = -1, lastWritten = -1, writes = 0, fileSynced = -1, rename = -1, folderSynced = -1;
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            const std::string& l = lines[static_cast<size_t>(i)];
            std::smatch m;
            if (std::regex_search(l, m, openTemp)) fileFd = m[1];
            else if (!fileFd.empty() && fileSynced < 0 && l.find("write(" + fileFd + ",") != std::string::npos) {
                if (written < 0) written = i;
                lastWritten = i;
                ++writes;
            }
            else if (!fileFd.empty() && fileSynced < 0 && l.find("fsync(" + fileFd + ")") != std::string::npos) fileSynced = i;
            else if (std::regex_search(l, renamed)) rename = i;
            else if (rename >= 0 && std::regex_search(l, m, openFolder)) folderFd = m[1];
            else if (!folderFd.empty() && folderSynced < 0 && l.find("fsync(" + folderFd + ")") != std::string::npos)
                folderSynced = i;
        }
        std::ostringstream shown;
        for (const std::string& l : lines)
            if (l.find("out.csv") != std::string::npos || l.find("fsync") != std::string::npos) shown << l << "\n";
        ASSERT_FALSE(fileFd.empty()) << shown.str();
        EXPECT_GE(written, 0) << shown.str();
        EXPECT_GE(writes, run.leastWrites) << shown.str();
        EXPECT_GT(fileSynced, lastWritten) << shown.str();
        EXPECT_GT(rename, fileSynced) << shown.str();
        EXPECT_GT(folderSynced, rename) << shown.str();
        // The file holds what standard output gets.
        const std::string again = "cd '" + dir.string() + "' && '" + std::string(KORU_BIN_DIR) + "/koru-analyze' " +
                                  arguments + " > stdout.csv";
        ASSERT_EQ(std::system(again.c_str()), 0) << again;
        std::ifstream a(dir / "out.csv", std::ios::binary), b(dir / "stdout.csv", std::ios::binary);
        std::stringstream fileBytes, streamBytes;
        fileBytes << a.rdbuf();
        streamBytes << b.rdbuf();
        EXPECT_EQ(fileBytes.str(), streamBytes.str());
        fs::remove_all(dir);
    }
}

}  // namespace
}  // namespace koru::test

// koru-analyze's output paths: taken literally, never an input or the other
// output; "-" and devices are written as streams.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "analyze_support.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

// Read as binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string, which differs from the contents expected in these tests.
std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The stream closes at the end of the statement, so the bytes are on file before a program is
// started.
void putFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

const char* const kNetlist =
    "RC low-pass\n"
    "V1 in 0 AC 1\n"
    "R1 in out 1k\n"
    "C1 out 0 1u\n"
    ".end\n";

// A data folder with a netlist and a file of another case beside it.
fs::path scratchFolder() {
    const fs::path dir = writeDataFolder(makeNetworkFunction({1}, {1, 1}, {}, {{-1, 0}}));
    putFile(dir / "filter.cir", kNetlist);
    putFile(dir / "RESULT.CSV", "kept\n");
    fs::create_directory(dir / "sub");
    return dir;
}

TEST(OutputPaths, APathIsTakenLiterally) {
    const fs::path dir = scratchFolder();
    // Taken before the runs, because the case datafile.dat differs from the input's name only in
    // its letters' case and must leave the input alone.
    const std::string datafile = fileBytes(dir / "DATAFILE.DAT");
    struct Case {
        std::string output;
        fs::path written;  // relative to the folder
    };
    const Case cases[] = {
        {"result.csv", "result.csv"},   // not RESULT.CSV
        {"sub\\x.csv", "sub\\x.csv"},   // a backslash is part of the name
        {"C:y.csv", "C:y.csv"},         // no drive letters
        {"datafile.dat", "datafile.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        // The folder is the working directory of the run, so both the input "." and the relative
        // output are resolved there.
        const AnalyzeRun run = runAnalyzeProgram({"response", ".", "-o", c.output}, dir.string());
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        // rfind with position 0 can match only at the start, so this tests that the file begins
        // with the CSV header.
        EXPECT_EQ(fileBytes(dir / c.written).rfind("w (", 0), 0u);
    }
    EXPECT_EQ(fileBytes(dir / "RESULT.CSV"), "kept\n");
    // This file would exist if the backslash had been taken as a separator, and y.csv below if
    // "C:" had been cut off as a drive.
    EXPECT_FALSE(fs::exists(dir / "sub" / "x.csv"));
    EXPECT_FALSE(fs::exists(dir / "y.csv"));
    EXPECT_EQ(fileBytes(dir / "DATAFILE.DAT"), datafile);
}

TEST(OutputPaths, AnOutputThatNamesAnInputOrTheOtherOutputIsAUsageError) {
    const fs::path dir = scratchFolder();
    const std::string datafile = fileBytes(dir / "DATAFILE.DAT");
    fs::create_symlink("DATAFILE.DAT", dir / "link.dat");
    // The input is named directly, through a detour with "..", and through a symbolic link, so
    // comparing the path texts would not be enough. The last two cases name one output twice while
    // it does not exist yet, so there is no file to compare either.
    const std::vector<std::vector<std::string>> cases = {
        {"response", ".", "-o", "DATAFILE.DAT"},
        {"response", ".", "-o", "./sub/../DATAFILE.DAT"},
        {"response", ".", "-o", "link.dat"},
        {"response", ".", "--plot", "DATAFILE.DAT"},
        {"response", "filter.cir", "--node", "out", "-o", "filter.cir"},
        {"response", ".", "-o", "same.svg", "--plot", "same.svg"},
        {"response", ".", "-o", "sub/../same.svg", "--plot", "same.svg"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[3] + " " + args.back());
        const AnalyzeRun run = runAnalyzeProgram(args, dir.string());
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find("usage: koru-analyze"), std::string::npos) << run.err;
    }
    // Checked after all the cases: a refusal has to come before anything is opened for writing,
    // since opening alone would truncate the input.
    EXPECT_EQ(fileBytes(dir / "DATAFILE.DAT"), datafile);
    EXPECT_EQ(fileBytes(dir / "filter.cir"), kNetlist);
    EXPECT_FALSE(fs::exists(dir / "same.svg"));
}

TEST(OutputPaths, StandardOutputAndDevicesAreWrittenDirectly) {
    const fs::path dir = scratchFolder();
    const AnalyzeRun plain = runAnalyzeProgram({"response", "."}, dir.string());
    ASSERT_EQ(plain.status, 0) << plain.err;
    // Three names for one stream. /proc/self/fd/1 is the Linux name of the process's own
    // descriptor 1.
    for (const std::string output : {"-", "/dev/stdout", "/proc/self/fd/1"}) {
        SCOPED_TRACE(output);
        const AnalyzeRun run = runAnalyzeProgram({"response", ".", "-o", output}, dir.string());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, plain.out);
    }
    // "-" must not have been created as a file of that name.
    EXPECT_FALSE(fs::exists(dir / "-"));
    const AnalyzeRun devNull = runAnalyzeProgram({"response", ".", "--plot", "x.png", "-o", "/dev/null"}, dir.string());
    EXPECT_EQ(devNull.status, 0) << devNull.err;
    EXPECT_EQ(devNull.out, "");
    // A PNG file starts with the byte 0x89 followed by these three letters, hence the offset of 1.
    // The plot is written although the table goes to a device.
    EXPECT_EQ(fileBytes(dir / "x.png").substr(1, 3), "PNG");
}

TEST(OutputPaths, StaleTemporariesBesideTheOutputAreRemoved) {
    const fs::path dir = scratchFolder();
    // A process number that is gone: a child that has ended.
    const pid_t child = ::fork();
    // _exit ends the child without running exit handlers or flushing the output buffers it
    // inherited, which would print the test's pending output twice.
    if (child == 0) ::_exit(0);
    int ignored = 0;
    ::waitpid(child, &ignored, 0);
    // The name is built from the output's name, a fixed tag, a process number and a counter.
    // waitpid has already reaped the child, so the number does not even belong to a zombie, which
    // would still count as an existing process.
    const std::string stale = "out.csv.tmp-koru-" + std::to_string(child) + "-0";
    // The stale file lies in sub, next to the output, and not in the working directory, so the
    // cleanup has to look in the output's own folder.
    putFile(dir / "sub" / stale, "half");
    const AnalyzeRun run = runAnalyzeProgram({"response", ".", "-o", "sub/out.csv"}, dir.string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(dir / "sub" / stale));
    EXPECT_TRUE(fs::exists(dir / "sub" / "out.csv"));
}

}  // namespace
}  // namespace koru::test

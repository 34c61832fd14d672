// What the programs do with a DATAFILE.DAT that is not a plain file of
// their own: a link (written through to its target), a read-only file (not
// replaced, with the reason), a device or FIFO (refused at once), and the
// temporary files a killed run left (removed at the next start when their
// process is gone), a settings file whose data path holds a control
// character, a byte-order mark before the first line, a huge data path.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/program_run.h"

namespace koru {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;

TEST(DataFileRuns, ALinkedDataFileIsWrittenThroughToItsSharedTarget) {
    // The same exit on a plain copy gives the bytes the target must get.
    ProgramRun plain("loopcheck");
    plain.copyExample("sallen_key");
    ASSERT_EQ(plain.run("Esc"), 0) << plain.output();

    for (const char* program : {"loopcheck", "tolscan"}) {
        ProgramRun run(program);
        run.copyExample("sallen_key");
        fs::create_directory(run.dir() / "shared");
        fs::rename(run.dir() / "DATAFILE.DAT", run.dir() / "shared" / "REAL.DAT");
        fs::create_symlink("shared/REAL.DAT", run.dir() / "DATAFILE.DAT");
        ASSERT_EQ(run.run("Esc"), 0) << program << run.output();
        EXPECT_TRUE(fs::is_symlink(run.dir() / "DATAFILE.DAT")) << program;
        if (std::string(program) == "loopcheck") {
            EXPECT_EQ(run.read("shared/REAL.DAT"), plain.read("DATAFILE.DAT"));
        }
        EXPECT_NE(run.read("shared/REAL.DAT"), "<missing>");
        for (const auto& e : fs::directory_iterator(run.dir() / "shared"))
            EXPECT_EQ(e.path().filename(), "REAL.DAT") << program;
    }
}

TEST(DataFileRuns, AReadOnlyDataFileIsNotReplacedAndTheExitSaysWhy) {
    for (const char* program : {"loopcheck", "tolscan"}) {
        ProgramRun run(program);
        run.copyExample("sallen_key");
        const std::string before = run.read("DATAFILE.DAT");
        ASSERT_EQ(::chmod((run.dir() / "DATAFILE.DAT").c_str(), 0444), 0);
        EXPECT_EQ(run.run("Esc"), 1) << program;
        EXPECT_EQ(run.output(), std::string(program) +
                                    ": DATAFILE.DAT was not written: it is read-only: not replaced "
                                    "(the old file is unchanged)\n");
        EXPECT_EQ(run.read("DATAFILE.DAT"), before);
        struct stat st {};
        ASSERT_EQ(::stat((run.dir() / "DATAFILE.DAT").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0444u);
    }
}

TEST(DataFileRuns, ASpecialFileAsDataFileIsRefusedAtStartWithoutHangingOrGrowing) {
    struct Case {
        const char* kind;
        const char* expected;
    };
    const Case cases[] = {
        {"zero", "loopcheck: DATAFILE.DAT could not be read: it is not a regular file (a character device)\n"},
        {"fifo", "loopcheck: DATAFILE.DAT could not be read: it is not a regular file (a FIFO)\n"},
        {"folder", "loopcheck: DATAFILE.DAT could not be read: it is not a regular file (a folder)\n"},
    };
    for (const Case& c : cases) {
        ProgramRun run("loopcheck");
        run.copyExample("sallen_key");
        fs::remove(run.dir() / "DATAFILE.DAT");
        const std::string kind = c.kind;
        if (kind == "zero") fs::create_symlink("/dev/zero", run.dir() / "DATAFILE.DAT");
        if (kind == "fifo") {
            ASSERT_EQ(::mkfifo((run.dir() / "DATAFILE.DAT").c_str(), 0644), 0);
        }
        if (kind == "folder") fs::create_directory(run.dir() / "DATAFILE.DAT");
        EXPECT_EQ(run.run("Esc"), 1) << c.kind;
        EXPECT_EQ(run.output(), c.expected);
    }
}

TEST(DataFileRuns, StaleTemporaryFilesOfAGoneProcessAreRemovedAtTheNextStart) {
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone);
    const std::string alive = std::to_string(::getpid());

    ProgramRun run("loopcheck");
    run.copyExample("sallen_key");
    fs::create_directory(run.dir() / "data");
    fs::rename(run.dir() / "DATAFILE.DAT", run.dir() / "data" / "DATAFILE.DAT");
    run.write("CARD____.DAT", "2,1,1,\"data/\"\r\n");
    const std::string staleHere = "SALKEY.GRF.tmp-koru-" + dead + "-3";
    const std::string staleThere = "data/DATAFILE.DAT.tmp-koru-" + dead + "-0";
    const std::string live = "data/DATAFILE.DAT.tmp-koru-" + alive + "-0";
    const std::string other = "data/NOTES.tmp";
    for (const std::string& name : {staleHere, staleThere, live, other}) run.write(name, "half");
    ASSERT_EQ(run.run("Esc"), 0) << run.output();
    EXPECT_FALSE(run.exists(staleHere));
    EXPECT_FALSE(run.exists(staleThere));
    EXPECT_TRUE(run.exists(live));
    EXPECT_TRUE(run.exists(other));
}

TEST(DataFileRuns, ADataPathWithAControlCharacterIsRefusedAndTheCurrentFolderUsed) {
    for (const char* program : {"loopcheck", "tolscan", "dualfn"}) {
        ProgramRun run(program);
        run.copyExample("sallen_key");
        fs::create_directory(run.dir() / "sub");
        // Cut at the NUL, the path would name sub/ and a file of its own.
        run.write("CARD____.DAT", std::string("2,1,1,\"sub/\0../../elsewhere/\"\r\n", 30));
        const std::string before = run.read("DATAFILE.DAT");
        ASSERT_EQ(run.run("snap Space Esc"), 0) << program << run.output();
        EXPECT_EQ(test::trimmedRow(run.screens()[0], 25),
                  " CARD____.DAT: control character \\x00 in the data path: refused  Press a key...")
            << program;
        EXPECT_TRUE(fs::is_empty(run.dir() / "sub")) << program;
        if (std::string(program) != "dualfn") {
            EXPECT_NE(run.read("DATAFILE.DAT"), "<missing>");
        }
    }
}

TEST(DataFileRuns, AByteOrderMarkBeforeTheFirstLineIsSkippedInEveryDataFile) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* program;
        const char* file;
    };
    const Case cases[] = {
        {"loopcheck", "DATAFILE.DAT"}, {"tolscan", "DATAFILE.DAT"}, {"dualfn", "DATAFILE.DAT"},
        {"tolscan", "MATRIX.DAT"},     {"loopcheck", "CARD____.DAT"},
    };
    for (const Case& c : cases) {
        ProgramRun run(c.program);
        run.copyExample("sallen_key");
        run.write("CARD____.DAT", "10,1,1.75,\"\"\r\n");
        run.write(c.file, bom + run.read(c.file));
        ASSERT_EQ(run.run("snap Esc"), 0) << c.program << " " << c.file << ": " << run.output();
        EXPECT_EQ(run.output(), "") << c.program << " " << c.file;
        // No note of a settings file that could not be read.
        EXPECT_EQ(run.screens()[0][24].find("CARD____.DAT"), std::string::npos) << c.program << " " << c.file;
    }
}

TEST(DataFileRuns, AHugeDataPathGivesAMessageOfOneShortLine) {
    ProgramRun run("loopcheck");
    run.write("CARD____.DAT", "2,1,1,\"" + std::string(10 << 20, 'P') + "/\"\r\n");
    EXPECT_EQ(run.run("Esc"), 1);
    EXPECT_NE(run.output().find("DATAFILE.DAT was not found"), std::string::npos) << run.output().substr(0, 300);
    EXPECT_NE(run.output().find("PPP...PPP"), std::string::npos) << run.output().substr(0, 300);
    EXPECT_LT(run.output().size(), 400u);
}

}  // namespace
}  // namespace koru

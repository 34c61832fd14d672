// What the programs do with a DATAFILE.DAT that is not a plain file of
// their own: a link (written through to its target), a read-only file (not
// replaced, with the reason), a device or FIFO (refused at once), and the
// temporary files a killed run left (removed at the next start when their
// process is gone), a settings file whose data path holds a control
// character, a byte-order mark before the first line, a huge data path;
// two programs in one data folder, and dualfn's backup of the file its
// complementary function replaces.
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

// The refused path is the reason the current folder was searched: with no
// DATAFILE.DAT there, the message that ends the run names it.
TEST(DataFileRuns, ARefusedDataPathIsNamedWhenTheCurrentFolderHasNoDataFile) {
    for (const char* program : {"loopcheck", "tolscan", "dualfn"}) {
        ProgramRun run(program);
        fs::create_directory(run.dir() / "sub");
        run.copyExample("sallen_key");
        fs::rename(run.dir() / "DATAFILE.DAT", run.dir() / "sub" / "DATAFILE.DAT");
        run.write("CARD____.DAT", "2,1,1,\"sub/\x01\"\r\n");
        EXPECT_EQ(run.run(""), 1) << program;
        const std::string out = run.output();
        EXPECT_NE(out.find("DATAFILE.DAT was not found (looked for "), std::string::npos) << out;
        EXPECT_NE(out.find("; CARD____.DAT: control character \\x01 in the data path: refused, the current "
                           "folder used"),
                  std::string::npos)
            << out;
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

// A path of a megabyte (a 10 MB one gave a 20 MB line before; one is
// enough to show the cut and keeps the sanitizer run short).
TEST(DataFileRuns, AHugeDataPathGivesAMessageOfOneShortLine) {
    ProgramRun run("loopcheck");
    run.write("CARD____.DAT", "2,1,1,\"" + std::string(1 << 20, 'P') + "/\"\r\n");
    EXPECT_EQ(run.run("Esc"), 1);
    EXPECT_NE(run.output().find("DATAFILE.DAT was not found"), std::string::npos) << run.output().substr(0, 300);
    EXPECT_NE(run.output().find("PPP...PPP"), std::string::npos) << run.output().substr(0, 300);
    EXPECT_LT(run.output().size(), 400u);
}

bool holds(const test::Screen& screen, const std::string& text) {
    for (const std::string& row : screen)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

// DATAFILE.DAT as dualfn leaves it after a High Pass complement.
std::string complementFile() {
    ProgramRun dualfn("dualfn");
    dualfn.copyExample("sallen_key");
    EXPECT_EQ(dualfn.run("Enter Enter Space Esc"), 0) << dualfn.output();
    return dualfn.read("DATAFILE.DAT");
}

TEST(DataFileRuns, DualfnKeepsTheFileItReplacesAsABackupAndSaysSo) {
    for (const char* dataPath : {"", "data/"}) {
        ProgramRun run("dualfn");
        run.copyExample("sallen_key");
        const std::string folder = dataPath;
        if (!folder.empty()) {
            fs::create_directory(run.dir() / "data");
            fs::rename(run.dir() / "DATAFILE.DAT", run.dir() / "data" / "DATAFILE.DAT");
            run.write("CARD____.DAT", "2,1,1,\"data/\"\r\n");
        }
        const std::string before = run.read(folder + "DATAFILE.DAT");
        ASSERT_EQ(run.run("Enter Enter Space Esc"), 0) << run.output();  // High Pass, then Exit
        EXPECT_EQ(run.output(),
                  "dualfn: " + folder +
                      "DATAFILE.DAT now holds the complementary function; the file it replaced is kept as "
                      "DATAFILE.BAK\n");
        EXPECT_EQ(run.read(folder + "DATAFILE.BAK"), before);
        EXPECT_NE(run.read(folder + "DATAFILE.DAT"), before);
    }
    // Nothing computed: nothing replaced, no backup, nothing said.
    ProgramRun idle("dualfn");
    idle.copyExample("sallen_key");
    ASSERT_EQ(idle.run("Esc"), 0);
    EXPECT_FALSE(idle.exists("DATAFILE.BAK"));
    EXPECT_EQ(idle.output(), "");
    // A backup that cannot be written leaves DATAFILE.DAT as it was.
    ProgramRun failing("dualfn");
    failing.copyExample("sallen_key");
    const std::string before = failing.read("DATAFILE.DAT");
    EXPECT_EQ(failing.run("Enter Enter Space Esc", "", "KORU_FAIL_WRITES=DATAFILE.BAK"), 1);
    EXPECT_EQ(failing.output(),
              "dualfn: DATAFILE.BAK was not written: simulated write failure (DATAFILE.DAT is unchanged)\n");
    EXPECT_EQ(failing.read("DATAFILE.DAT"), before);
}

// A loopcheck open since before dualfn wrote its complement: the printer
// command stands for the other program and puts the complement in place
// while loopcheck runs.
TEST(DataFileRuns, AnExitOverAFileAnotherProgramChangedAsksAndLosesNeither) {
    const std::string complement = complementFile();
    const std::string sweep =
        "Down Down Down Enter Enter Enter \"0.1\" Enter \"100\" Enter \"10\" Enter Enter Enter Esc "
        "Up Up Down Enter Space Space ";  // 10 points, Print List of Values (the other program writes)
    const std::string other = "--printer-command 'cat > /dev/null; cp OTHER.DAT DATAFILE.DAT'";

    // The file loopcheck writes when nothing got in its way.
    ProgramRun alone("loopcheck");
    alone.copyExample("sallen_key");
    ASSERT_EQ(alone.run(sweep + "Esc"), 0);
    const std::string mine = alone.read("DATAFILE.DAT");

    struct Case {
        const char* answer;  // keys at the question
        const char* dataFile;  // "mine" or "other": what DATAFILE.DAT then holds
        const char* beside;    // the file kept beside, holding the other version
        const char* note;
    };
    const Case cases[] = {
        {"\"R\"", "mine", "DATAFILE.OTH",
         "loopcheck: DATAFILE.DAT replaced; the version another program wrote is kept as DATAFILE.OTH\n"},
        {"\"k\"", "other", "DATAFILE.NEW",
         "loopcheck: DATAFILE.DAT is kept as another program wrote it; this program's version is in "
         "DATAFILE.NEW\n"},
        // Other keys are ignored; Esc goes back to the menu, whose Exit asks again.
        {"\"x\" Esc snap Esc \"K\"", "other", "DATAFILE.NEW",
         "loopcheck: DATAFILE.DAT is kept as another program wrote it; this program's version is in "
         "DATAFILE.NEW\n"},
    };
    for (const Case& c : cases) {
        ProgramRun run("loopcheck");
        run.copyExample("sallen_key");
        run.write("OTHER.DAT", complement);
        ASSERT_EQ(run.run(sweep + "Esc snap " + c.answer, other), 0) << run.output();
        const test::Screen& asked = run.screens()[0];
        EXPECT_EQ(test::trimmedRow(asked, 24), " DATAFILE.DAT was changed by another program since it was read.");
        EXPECT_EQ(test::trimmedRow(asked, 25),
                  " [R]:Replace, other kept as .OTH   [K]:Keep it, this one as .NEW   [Esc]:Back");
        EXPECT_EQ(run.output(), c.note) << c.answer;
        const bool keptMine = std::string(c.dataFile) == "mine";
        EXPECT_EQ(run.read("DATAFILE.DAT"), keptMine ? mine : complement) << c.answer;
        EXPECT_EQ(run.read(c.beside), keptMine ? complement : mine) << c.answer;
        if (run.screens().size() > 2) {  // back at the main menu
            EXPECT_TRUE(holds(run.screens()[1], "******  STABILITY  ******")) << c.answer;
        }
        EXPECT_EQ(run.sounds().front(), "beep") << c.answer;
    }

    // During the run a comparison load does not write over the other
    // version either: the overlay is not made, with the reason.
    ProgramRun run("loopcheck");
    run.copyExample("sallen_key");
    run.write("OTHER.DAT", complement);
    ASSERT_EQ(run.run(sweep + "Up Up Enter Down Down Down Down Down Down Enter snap Space Esc Esc \"K\"", other), 0);
    EXPECT_TRUE(holds(run.screens()[0], " DATAFILE.DAT was changed by another program: not replaced"));
    EXPECT_EQ(run.read("DATAFILE.DAT"), complement);
    EXPECT_EQ(run.read("DATAFILE.NEW"), mine);
}

}  // namespace
}  // namespace koru

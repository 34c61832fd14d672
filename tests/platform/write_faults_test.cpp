// Writes that fail: the fault seam KORU_FAIL_WRITES, a printer destination
// that runs out of room, and what each program does when DATAFILE.DAT,
// CARD____.DAT, a .SNS, a .GRF or a printout cannot be written: the old
// file stays whole, no temporary file is left, the user is told, and the
// program goes on (or ends with the reason and status 1 where it cannot).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/dos_files.h"
#include "platform/printer_port.h"
#include "platform/printer_render.h"
#include "platform/write_faults.h"
#include "support/program_run.h"

namespace koru {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;
using test::trimmedRow;

TEST(WriteFaults, TheVariableNamesFilesAndThePrinter) {
    struct Case {
        const char* value;
        bool allFiles;
        std::vector<std::string> patterns;
        bool printer;
    };
    const Case cases[] = {
        {"", false, {}, false},
        {"0", false, {}, false},
        {"1", true, {}, true},
        {"ALL", true, {}, true},
        {"DATAFILE.DAT", false, {"DATAFILE.DAT"}, false},
        {"*.GRF,lpt1", false, {"*.GRF"}, true},
        {"*.SNS; CARD____.DAT ,PRN", false, {"*.SNS", "CARD____.DAT"}, true},
    };
    for (const Case& c : cases) {
        const WriteFaults f = parseWriteFaults(c.value);
        EXPECT_EQ(f.allFiles, c.allFiles) << c.value;
        EXPECT_EQ(f.filePatterns, c.patterns) << c.value;
        EXPECT_EQ(f.printer, c.printer) << c.value;
    }
}

struct TempFolder {
    TempFolder() {
        path = fs::temp_directory_path() / ("koru_faults_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(counter++));
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
    std::string read(const std::string& name) const {
        std::ifstream in(path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& e : fs::directory_iterator(path)) all.push_back(e.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    }
    fs::path path;
    static inline int counter = 0;
};

TEST(WriteFaults, OnlyTheNamedFilesFailAndTheyKeepTheirOldBytes) {
    TempFolder t;
    t.write("DATAFILE.DAT", "old data");
    t.write("A.GRF", "old graph");
    DosFiles files;
    files.setFailWritesMatching({"datafile.dat", "*.GRF"});
    const std::string dir = t.path.string() + "/";
    std::string error;
    EXPECT_FALSE(files.writeAtomic(dir + "DATAFILE.DAT", "new data", &error));
    EXPECT_NE(error.find("simulated write failure"), std::string::npos) << error;
    EXPECT_FALSE(files.writeAtomic(dir + "a.grf", "new graph"));
    EXPECT_TRUE(files.writeAtomic(dir + "MATRIX.DAT", "matrix"));
    EXPECT_EQ(t.read("DATAFILE.DAT"), "old data");
    EXPECT_EQ(t.read("A.GRF"), "old graph");
    EXPECT_EQ(t.read("MATRIX.DAT"), "matrix");
    EXPECT_EQ(t.names(), (std::vector<std::string>{"A.GRF", "DATAFILE.DAT", "MATRIX.DAT"}));
}

TEST(PrinterJobError, AFullDiskIsReportedWithItsReason) {
    auto printer = makeFilePrinter("/dev/full");
    ASSERT_TRUE(printer->open());
    printer->write(std::string(100000, 'x'));  // more than any stream buffer
    printer->close();
    EXPECT_NE(printer->jobError().find("No space left on device"), std::string::npos) << printer->jobError();
    // The next job starts with a clean slate.
    ASSERT_TRUE(printer->open());
    printer->close();
    EXPECT_EQ(printer->jobError(), "");
}

TEST(PrinterJobError, AJobThatDoesNotFitIsCutOffAndThePrintoutsBeforeItStay) {
    TempFolder t;
    t.write("LPT1.PRN", "first job\r\n");
    const std::string path = (t.path / "LPT1.PRN").string();
    auto printer = makeFilePrinter(path);
    printer->setWidth(255);

    // The file may grow by 20 bytes only, as on a disk that is nearly full.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = 11 + 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    ASSERT_TRUE(printer->open());
    printer->write(std::string(10000, 'y'));
    printer->close();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_NE(printer->jobError().find("cannot write the printer file"), std::string::npos) << printer->jobError();
    EXPECT_EQ(t.read("LPT1.PRN"), "first job\r\n");

    ASSERT_TRUE(printer->open());
    printer->write("second job\r\n");
    printer->close();
    EXPECT_EQ(printer->jobError(), "");
    EXPECT_EQ(t.read("LPT1.PRN"), "first job\r\nsecond job\r\n");
}

TEST(PrinterJobError, TheFailingPrinterStillOpensItsDestinationFirst) {
    auto failing = makeFailingPrinter(makeFilePrinter("/nonexistent/folder/LPT1.PRN"));
    std::string error;
    EXPECT_FALSE(failing->open(&error));
    EXPECT_NE(error.find("cannot open the printer file"), std::string::npos) << error;

    TempFolder t;
    auto printer = makeFailingPrinter(makeFilePrinter((t.path / "LPT1.PRN").string()));
    ASSERT_TRUE(printer->open());
    printer->write("job");
    printer->close();
    EXPECT_EQ(printer->jobError(), "simulated write failure");
    EXPECT_EQ(t.read("LPT1.PRN"), "");
}

TEST(PrinterJobError, APrintoutPictureThatCannotBeWrittenIsTheJobsError) {
    TempFolder t;
    PrinterPictures pictures;
    pictures.pdf = (t.path / "OUT.PDF").string();
    auto printer = makeRenderingPrinter(nullptr, pictures);
    WriteFaults faults;
    faults.filePatterns = {"*.PDF"};
    setProcessWriteFaults(faults);
    ASSERT_TRUE(printer->open());
    printer->write("text\r\n");
    printer->close();
    setProcessWriteFaults(WriteFaults{});
    EXPECT_NE(printer->jobError().find("simulated write failure"), std::string::npos) << printer->jobError();
    // The next job writes the picture and has no error.
    ASSERT_TRUE(printer->open());
    printer->write("text\r\n");
    printer->close();
    EXPECT_EQ(printer->jobError(), "");
    EXPECT_TRUE(fs::exists(t.path / "OUT.PDF"));
}

// ---- the programs ---------------------------------------------------------

// No temporary file of a write is left in the folder.
void expectNoTemporaryFiles(const ProgramRun& run) {
    for (const auto& e : fs::directory_iterator(run.dir()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// Lines of the text dump screens holding `text`, for messages.
bool anyRowHolds(const test::Screen& s, const std::string& text) {
    for (const std::string& row : s)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

const char* const kFailExit = "DATAFILE.DAT was not written: simulated write failure (the old file is unchanged)";

TEST(WriteFaultRuns, AnAnalysisProgramWhoseDataFileCannotBeWrittenEndsWithTheReason) {
    struct Case {
        const char* program;
        const char* keys;  // to the exit item, with a write due
    };
    const Case cases[] = {
        {"loopcheck", "Esc"},
        {"tolscan", "Esc"},
        {"dualfn", "Enter Enter Space Esc"},  // High Pass computed, then Exit
    };
    for (const Case& c : cases) {
        ProgramRun run(c.program);
        run.copyExample("sallen_key");
        const std::string before = run.read("DATAFILE.DAT");
        EXPECT_EQ(run.run(c.keys, "", "KORU_FAIL_WRITES=DATAFILE.DAT"), 1) << c.program << run.output();
        EXPECT_EQ(run.output(), std::string(c.program) + ": " + kFailExit + "\n") << c.program;
        EXPECT_EQ(run.read("DATAFILE.DAT"), before) << c.program;
        for (int row = 1; row <= 25; ++row) EXPECT_EQ(trimmedRow(run.finalScreen(), row), "") << c.program;
        expectNoTemporaryFiles(run);
    }
}

TEST(WriteFaultRuns, LoopcheckTellsOfAGraphFileAndAPrintoutNotMadeAndGoesOn) {
    ProgramRun run("loopcheck");
    run.copyExample("sallen_key");
    run.write("SALKEY.GRF", "old graph data\r\n");
    run.write("LPT1.PRN", "an earlier printout\r\n");
    const std::string keys =
        "Down Down Down Enter Enter Enter \"0.1\" Enter \"100\" Enter \"10\" Enter Enter Enter Esc "  // 10 points
        "Up Up Enter \"S\" Enter snap Space "  // Display List of Values, save as SALKEY.GRF
        "Down Enter Space snap Space "         // Print List of Values
        "Up Up Enter Down Down Down Down Down Down Down Enter Space snap Space "  // Nyquist plot, print
        "Esc Esc";                                                                 // its Exit, then Exit
    ASSERT_EQ(run.run(keys, "--printer LPT1.PRN", "KORU_FAIL_WRITES='*.GRF,LPT1'"), 0) << run.output();
    ASSERT_EQ(run.screens().size(), 4u);
    EXPECT_EQ(trimmedRow(run.screens()[0], 25),
              " Not saved: SALKEY.GRF: simulated write failure  [A key]:Continue");
    EXPECT_EQ(trimmedRow(run.screens()[1], 25), " Not printed: simulated write failure  [A key]:Continue");
    // The graph's prompt row (the plot is drawn over the rest of the row).
    EXPECT_EQ(test::cells(run.screens()[2], 25, 1, 38), " Not printed: simulated write failure ");
    EXPECT_EQ(run.read("SALKEY.GRF"), "old graph data\r\n");
    EXPECT_EQ(run.read("LPT1.PRN"), "an earlier printout\r\n");
    // The program went on to its end: DATAFILE.DAT written with the new sweep.
    EXPECT_EQ(run.lines("DATAFILE.DAT")[7 + 27], "10");
    expectNoTemporaryFiles(run);
}

TEST(WriteFaultRuns, AFailingPrinterCommandIsReportedOnTheLegendRowWithItsOwnWords) {
    struct Case {
        const char* command;
        const char* legend;  // row 25 of the snap after the printout
    };
    const Case cases[] = {
        {"echo lpr: no default destination >&2; exit 3",
         " Printer not ready: lpr: no default destination (status 3)  [A key]:Continue"},
        {"cat > /dev/null; exit 1", " Printer not ready: cat > /dev/null; exit 1 failed (status 1)  [A key]:Continue"},
        // A message too long for the row is cut before the key hint.
        {"nosuchspooler-koru", " Printer not ready: sh: 1: nosuchspooler-koru: not found (stat  [A key]:Continue"},
        {"kill -9 $$", " Printer not ready: kill -9 $$ failed (signal 9)  [A key]:Continue"},
    };
    for (const Case& c : cases) {
        ProgramRun run("loopcheck");
        run.copyExample("sallen_key");
        const std::string keys =
            "Down Down Down Enter Enter Enter \"0.1\" Enter \"100\" Enter \"10\" Enter Enter Enter Esc "
            "Up Up Down Enter Space snap Space Esc";  // Print List of Values, then Exit
        ASSERT_EQ(run.run(keys, std::string("--printer-command '") + c.command + "'"), 0) << run.output();
        ASSERT_EQ(run.screens().size(), 2u) << c.command;
        EXPECT_EQ(trimmedRow(run.screens()[0], 25), c.legend) << c.command;
        // The command's own output never reaches the terminal.
        EXPECT_EQ(run.output(), "") << c.command;
    }
    // A command that takes the printout says nothing.
    ProgramRun run("loopcheck");
    run.copyExample("sallen_key");
    ASSERT_EQ(run.run("Down Down Down Enter Enter Enter \"0.1\" Enter \"100\" Enter \"10\" Enter Enter Enter Esc "
                      "Up Up Down Enter Space snap Esc",
                      "--printer-command 'cat > got.prn; echo queued'"),
              0);
    EXPECT_EQ(trimmedRow(run.screens()[0], 25).find("Printer not ready"), std::string::npos);
    EXPECT_NE(run.read("got.prn"), "<missing>");
    EXPECT_EQ(run.output(), "");
}

TEST(WriteFaultRuns, LoopcheckKeepsItsFunctionWhenTheOverlayCannotSaveIt) {
    ProgramRun run("loopcheck");
    run.copyExample("sallen_key");
    const std::string before = run.read("DATAFILE.DAT");
    // Nyquist plot, Load graphics data: the function must go to DATAFILE.DAT first.
    ASSERT_EQ(run.run("Enter Esc Down Down Down Down Down Down Enter snap", "", "KORU_FAIL_WRITES=DATAFILE.DAT"), 0)
        << run.output();
    EXPECT_TRUE(anyRowHolds(run.screens()[0], " DATAFILE.DAT was not written: simulated write failure"))
        << run.output();
    EXPECT_EQ(run.read("DATAFILE.DAT"), before);
    expectNoTemporaryFiles(run);
}

TEST(WriteFaultRuns, TolscanTellsOfASensitivityFileNotSavedAndGoesOn) {
    ProgramRun run("tolscan");
    run.copyExample("sallen_key");
    run.write("SALKEY.SNS", "old matrix\r\n");
    // Sensitivity of |H(jw)| for R1, Save Data on Disk, then Exit twice.
    ASSERT_EQ(run.run("Down Down Enter Down Enter Down Down Down Down Enter snap Space Esc Esc", "",
                      "KORU_FAIL_WRITES='*.SNS'"),
              0)
        << run.output();
    const test::Screen& s = run.screens()[0];
    EXPECT_EQ(trimmedRow(s, 1), "Saving With Name :SALKEY.SNS");
    EXPECT_EQ(trimmedRow(s, 2), " Not saved: cannot write SALKEY.SNS: simulated write failure");
    EXPECT_EQ(trimmedRow(s, 25), " [A key]:Continue");
    EXPECT_EQ(run.read("SALKEY.SNS"), "old matrix\r\n");
    EXPECT_EQ(run.output(), "");  // Exit wrote DATAFILE.DAT
    expectNoTemporaryFiles(run);
}

TEST(WriteFaultRuns, KoruSaysTheSettingsFileCannotBeWrittenAndAsksAgain) {
    ProgramRun run("koru");
    run.copyExample();
    const std::string before = run.read("CARD____.DAT");
    // The preselected video card and data drive, the error, then Exit.
    ASSERT_EQ(run.run("Enter Enter snap Space snap Esc", "", "KORU_FAIL_WRITES=CARD____.DAT"), 0) << run.output();
    EXPECT_EQ(trimmedRow(run.screens()[0], 25), " ERROR... No found this Drive.   Press a key to Continue...");
    EXPECT_TRUE(anyRowHolds(run.screens()[1], "Data Drive Selection"));
    EXPECT_EQ(run.read("CARD____.DAT"), before);
    expectNoTemporaryFiles(run);
}

TEST(WriteFaultRuns, EveryWriteFailingStillEndsEachProgramCleanly) {
    // KORU_FAIL_WRITES=1 on a run through menus that write: a program that
    // cannot write its DATAFILE.DAT at Exit ends with status 1 and the
    // reason; none leaves a file changed or a temporary file behind.
    struct Case {
        const char* program;
        const char* keys;
    };
    const Case cases[] = {
        // Print List of Values (its form first), the printout fails, Exit.
        {"loopcheck", "Down Down Enter Esc Space Space Esc"},
        // Sensitivity of |H(jw)| for R1, Save Data on Disk fails, Exit.
        {"tolscan", "Down Down Enter Down Enter Down Down Down Down Enter Space Esc Esc"},
    };
    for (const auto& [program, keys] : cases) {
        ProgramRun run(program);
        run.copyExample("sallen_key");
        std::vector<std::pair<std::string, std::string>> before;
        for (const auto& e : fs::directory_iterator(run.dir()))
            before.emplace_back(e.path().filename().string(), run.read(e.path().filename().string()));
        EXPECT_EQ(run.run(keys, "", "KORU_FAIL_WRITES=1"), 1) << program;
        EXPECT_NE(run.output().find(kFailExit), std::string::npos) << program << run.output();
        for (const auto& [name, bytes] : before) EXPECT_EQ(run.read(name), bytes) << program << " " << name;
        expectNoTemporaryFiles(run);
    }
}

}  // namespace
}  // namespace koru

// The koru-import program: what it writes, and that a failed import writes
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

#include "import_support.h"
#include "support/program_run.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

class ImportTool : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/koru-import-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const { return test::readFile((dir_ / name).string()); }
    // Runs koru-import in the folder; stdout and stderr in output_. A
    // bounded run has the memory and time of a refusal (refusalBounds).
    int run(const std::string& arguments, bool bounded = false) {
        const std::string command = "cd '" + dir_.string() + "' && " + (bounded ? test::refusalBounds() : "") +
                                    "'" KORU_IMPORT "' " + arguments + " > out.txt 2>&1";
        const int status = std::system(command.c_str());
        output_ = read("out.txt");
        fs::remove(dir_ / "out.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::set<std::string> names(const fs::path& folder) const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
        return out;
    }

    fs::path dir_;
    std::string output_;
};

// R C is 1.59155e-4 s, a corner at 1 kHz but for 3.6e-7 of itself: normalized to 1 kHz the pole is
// about -0.9999996, hence the printed -0.99999 and the tolerance of 1e-6 in the first test.
const char* const kFilter =
    "RC low-pass\n"
    "V1 in 0 AC 1\n"
    "R1 in out 1k\n"
    "C1 out 0 159.155n\n"
    ".end\n";

TEST_F(ImportTool, WritesTheDataDirectoryAndTheComparisonPair) {
    write("rc.cir", kFilter);
    fs::create_directory(dir_ / "data");
    ASSERT_EQ(run("--normalize 1k --output out --dir data --sns CMP rc.cir"), 0) << output_;
    EXPECT_NE(output_.find("nodes: 1=in 2=out"), std::string::npos) << output_;
    EXPECT_NE(output_.find("pole -0.99999"), std::string::npos) << output_;
    // The comparison pair goes to the working folder although --dir sends the data files
    // elsewhere, with the same bytes under other names.
    EXPECT_EQ(read("CMP.SNS"), read("data/MATRIX.DAT"));
    EXPECT_EQ(read("CMP_AC"), read("data/DATAFILE.DAT"));
    const NetworkFunction nf = readNetworkFunction(read("data/DATAFILE.DAT"), "DATAFILE.DAT");
    EXPECT_EQ(nf.sourceFile, "rc.cir");
    EXPECT_EQ(nf.title, "RC low-pass");
    ASSERT_EQ(nf.poles.size(), 1u);
    EXPECT_NEAR(nf.poles[0].re, -1.0, 1e-6);  // 1/(2 pi R C) = 1 kHz
    // Nothing but the four files and the netlist.
    EXPECT_EQ(names(dir_), (std::set<std::string>{"rc.cir", "data", "CMP.SNS", "CMP_AC"}));
    EXPECT_EQ(names(dir_ / "data"), (std::set<std::string>{"DATAFILE.DAT", "MATRIX.DAT"}));
}

TEST_F(ImportTool, AFailedImportLeavesEveryFileAsItWas) {
    write("DATAFILE.DAT", "old function");
    write("bad.cir", "t\nV1 in 0 AC 1\nR1 in out 1k\nQ1 out 0 0 npn\n");
    EXPECT_EQ(run("--output out bad.cir"), 1);
    EXPECT_NE(output_.find("koru-import: bad.cir line 4: unknown element Q1"), std::string::npos) << output_;
    EXPECT_EQ(read("DATAFILE.DAT"), "old function");
    // The set also shows that no MATRIX.DAT and no temporary file is left behind.
    EXPECT_EQ(names(dir_), (std::set<std::string>{"DATAFILE.DAT", "bad.cir"}));

    // A target that cannot be replaced (a folder named MATRIX.DAT) stops the
    // import before DATAFILE.DAT is touched.
    write("rc.cir", kFilter);
    fs::create_directory(dir_ / "MATRIX.DAT");
    EXPECT_EQ(run("--output out rc.cir"), 1);
    EXPECT_NE(output_.find("MATRIX.DAT was not written: it exists and is not a file"), std::string::npos) << output_;
    EXPECT_EQ(read("DATAFILE.DAT"), "old function");
    EXPECT_EQ(names(dir_), (std::set<std::string>{"DATAFILE.DAT", "MATRIX.DAT", "bad.cir", "rc.cir"}));
}

TEST_F(ImportTool, TheFailingWriteSeamAndAReadOnlyTargetLeaveEveryFileAsItWas) {
    write("rc.cir", kFilter);
    write("DATAFILE.DAT", "old function");
    write("MATRIX.DAT", "old matrix");
    struct Case {
        const char* env;     // put before the command
        const char* target;  // made read-only ("" = none)
        const char* expected;
    };
    // The first two cases fail on different targets, so DATAFILE.DAT and MATRIX.DAT each have to
    // survive a failure of the other; the third uses real file permissions instead of the
    // environment variable.
    const Case cases[] = {
        {"KORU_FAIL_WRITES=MATRIX.DAT", "", "MATRIX.DAT was not written: simulated write failure"},
        {"KORU_FAIL_WRITES=1", "", "DATAFILE.DAT was not written: simulated write failure"},
        {"", "MATRIX.DAT", "MATRIX.DAT was not written: it is read-only: not replaced"},
    };
    for (const Case& c : cases) {
        if (*c.target) fs::permissions(dir_ / c.target, fs::perms::owner_read);
        // The assignment has to stand between && and the program to reach its environment, and
        // run() has no place for it; an empty env leaves a plain command.
        const std::string command = "cd '" + dir_.string() + "' && " + c.env + " '" KORU_IMPORT
                                    "' --output out rc.cir > out.txt 2>&1";
        EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1) << c.env;
        output_ = read("out.txt");
        fs::remove(dir_ / "out.txt");
        EXPECT_NE(output_.find(c.expected), std::string::npos) << output_;
        EXPECT_EQ(read("DATAFILE.DAT"), "old function") << c.env;
        EXPECT_EQ(read("MATRIX.DAT"), "old matrix") << c.env;
        EXPECT_EQ(names(dir_), (std::set<std::string>{"DATAFILE.DAT", "MATRIX.DAT", "rc.cir"})) << c.env;
        // The write permission comes back so that a case added after this one starts with a
        // writable target.
        if (*c.target) fs::permissions(dir_ / c.target, fs::perms::owner_read | fs::perms::owner_write);
    }
}

// --spice writes the ngspice copy beside the other files, and only when
// every file can be written; ngspice runs it as it stands.
TEST_F(ImportTool, TheNgspiceCopyIsWrittenWithTheOthersOrNotAtAll) {
    write("rc.cir", kFilter);
    ASSERT_EQ(run("--normalize 1k --output out --spice check.cir rc.cir"), 0) << output_;
    const std::string copy = read("check.cir");
    // rfind from position 0 can match at the start alone, so the title has to be the first line.
    EXPECT_EQ(copy.rfind("RC low-pass\n", 0), 0u) << copy;
    EXPECT_NE(copy.find("\nV1 in 0 DC 0 AC 1\n"), std::string::npos) << copy;
    EXPECT_NE(copy.find("\n.ac dec 20 10 100000\n.print ac vm(out) vp(out)\n.end\n"), std::string::npos) << copy;
    EXPECT_EQ(names(dir_), (std::set<std::string>{"rc.cir", "check.cir", "DATAFILE.DAT", "MATRIX.DAT"}));
    if (test::haveNgspice()) {
        // At 1 kHz (the 41st point) |H| = 1/sqrt(2) and the phase -pi/4.
        ASSERT_EQ(std::system(("cd '" + dir_.string() + "' && ngspice -b check.cir > spice.txt 2>&1").c_str()), 0);
        std::istringstream lines(read("spice.txt"));
        std::string line;
        bool found = false;
        while (std::getline(lines, line)) {
            std::istringstream in(line);
            int index = 0;
            double f = 0, vm = 0, vp = 0;
            // Headings and other text do not parse as four numbers and are skipped. The index
            // counts from 0: at 20 points a decade from 10 Hz, index 40 is two decades up, 10 *
            // 10^(40/20) = 1000 Hz.
            if (!(in >> index >> f >> vm >> vp) || index != 40) continue;
            found = true;
            EXPECT_NEAR(f, 1000, 1e-6);
            EXPECT_NEAR(vm, std::sqrt(0.5), 1e-5);
            EXPECT_NEAR(vp, -std::atan(1.0), 1e-5);
        }
        // Without this, a table in another layout would have every row skipped and the test would
        // pass with nothing compared.
        EXPECT_TRUE(found) << read("spice.txt");
        fs::remove(dir_ / "spice.txt");
    }
    // A copy that cannot be written: no file at all changes.
    const std::string function = read("DATAFILE.DAT");
    fs::remove(dir_ / "check.cir");
    fs::create_directory(dir_ / "check.cir");
    // Normalizing to 2k instead of 1k would change DATAFILE.DAT, so equal contents below show that
    // it was not rewritten; with 1k a rewrite could go unnoticed.
    EXPECT_EQ(run("--normalize 2k --output out --spice check.cir rc.cir"), 1);
    EXPECT_NE(output_.find("check.cir was not written"), std::string::npos) << output_;
    EXPECT_EQ(read("DATAFILE.DAT"), function);
}

// A wrong command line is a usage error (status 2, one line with the
// usage); a netlist or folder that cannot be used is a failure (status 1).
TEST_F(ImportTool, CommandLineMistakes) {
    write("rc.cir", kFilter);
    struct Case {
        const char* arguments;
        const char* message;
        int status;
    };
    // Messages are matched as substrings, so an entry may hold just the part that matters, as the
    // one for --normalize 1x5 does.
    const Case cases[] = {
        {"rc.cir", "no output node: give it with --output NODE", 2},
        {"--output out", "no netlist given", 2},
        {"--output out --dir nowhere rc.cir", "the data directory nowhere does not exist", 1},
        {"--output out --normalize -5 rc.cir", "--normalize -5: the frequency must be a positive number", 2},
        {"--output out --normalize 1x5 rc.cir", "--normalize 1x5", 2},
        {"--output , rc.cir", "--output needs a node name", 2},
        {"--output out missing.cir", "cannot read the netlist missing.cir", 1},
        {"--output out --frequency 3 rc.cir", "unknown option --frequency", 2},
        {"--output out rc.cir other.cir", "one netlist only", 2},
        {"--output", "option --output needs a value", 2},
        {"--help=x", "option --help takes no value", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.arguments), c.status) << c.arguments;
        EXPECT_NE(output_.find(c.message), std::string::npos) << c.arguments << ": " << output_;
        EXPECT_EQ(std::count(output_.begin(), output_.end(), '\n'), 1) << output_;
        if (c.status == 2) {
            EXPECT_NE(output_.find("; usage: koru-import --output NODE"), std::string::npos) << output_;
        }
    }
    // Checked once after all the cases: none of them, those with status 1 included, may have left
    // a file.
    EXPECT_EQ(names(dir_), (std::set<std::string>{"rc.cir"}));
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(output_.find("Usage: koru-import"), std::string::npos);
    EXPECT_EQ(run("--version"), 0);
    EXPECT_EQ(output_.rfind("koru-import (KORU) ", 0), 0u) << output_;
}

// No output of an import replaces its netlist, an included file or another
// of its outputs: a usage error before anything is written.
TEST_F(ImportTool, AnOutputThatNamesAnInputOrAnotherOutputIsRefused) {
    write("rc.cir", kFilter);
    write("parts.inc", "R2 out 0 1k\n");
    write("top.cir", "with an include\nV1 in 0 AC 1\nR1 in out 1k\n.include parts.inc\nC1 out 0 1n\n.end\n");
    write("DATAFILE.DAT", "old function");
    fs::create_directory(dir_ / "data");
    const char* const cases[] = {
        "--output out --spice rc.cir rc.cir",
        "--output out --spice ./data/../rc.cir rc.cir",
        "--output out --spice DATAFILE.DAT rc.cir",
        "--output out --spice data/MATRIX.DAT --dir data rc.cir",
        "--output out --spice parts.inc top.cir",
        "--output out --sns rc --spice rc.SNS rc.cir",
        "--output out --dir . --sns MATRIX rc.cir --spice MATRIX.SNS",
    };
    for (const char* arguments : cases) {
        EXPECT_EQ(run(arguments), 2) << arguments << ": " << output_;
        EXPECT_NE(output_.find("same file"), std::string::npos) << arguments << ": " << output_;
    }
    EXPECT_EQ(read("rc.cir"), kFilter);
    EXPECT_EQ(read("parts.inc"), "R2 out 0 1k\n");
    EXPECT_EQ(read("DATAFILE.DAT"), "old function");
    EXPECT_EQ(names(dir_ / "data"), std::set<std::string>{});
    // A file given as the data folder is said to be one.
    EXPECT_EQ(run("--output out --dir rc.cir rc.cir"), 2);
    EXPECT_NE(output_.find("--dir rc.cir is a file, not a folder"), std::string::npos) << output_;
    EXPECT_EQ(run("--tf 1/(s+1) --dir rc.cir"), 2);
    EXPECT_EQ(read("rc.cir"), kFilter);
}

// Input nested deeper than the parsers go is refused at its place, with
// the file, the line and a caret, in the memory and time of a refusal.
TEST_F(ImportTool, DeepNestingIsRefusedWithItsPlace) {
    const std::string parens(100000, '(');
    write("deep.cir", "deep\nV1 in 0 AC 1\nR1 in out {" + parens + "1k" + std::string(100000, ')') +
                          "}\nC1 out 0 1u\n.end\n");
    write("minus.cir", "minus\nV1 in 0 AC 1\n.param r={" + std::string(130000, '-') + "1k}\nR1 in out {r}\n.end\n");
    write("tf.txt", parens.substr(0, 10000) + "s" + std::string(10000, ')'));
    struct Case {
        std::string arguments;
        std::string place;
    };
    const Case cases[] = {
        {"--output out deep.cir", "deep.cir line 3: the value"},
        {"--output out minus.cir", "minus.cir line 3:"},
        {"--tf \"$(cat tf.txt)\"", "--tf ..."},
        {"--tf " + std::string(130000, '-') + "s", "--tf ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        EXPECT_EQ(run(c.arguments, true), 1) << output_.substr(0, 400);
        EXPECT_NE(output_.find(c.place), std::string::npos) << output_.substr(0, 400);
        EXPECT_NE(output_.find("nested more than 256 levels deep"), std::string::npos) << output_.substr(0, 400);
        // A caret line under a shortened piece: the message stays short.
        EXPECT_LT(output_.size(), 600u);
        EXPECT_NE(output_.find("^"), std::string::npos);
    }
    // 250 levels are fine.
    write("fine.cir", "fine\nV1 in 0 AC 1\nR1 in out {" + std::string(250, '(') + "1k" + std::string(250, ')') +
                          "}\nC1 out 0 1u\n.end\n");
    EXPECT_EQ(run("--output out fine.cir", true), 0) << output_.substr(0, 400);
}

// Includes and subcircuits that double at every level stop at the limits
// of lines and elements as they are made, in the memory and time of a
// refusal; a file or subcircuit that contains itself is told from a deep
// hierarchy, which is read.
TEST_F(ImportTool, ExplodingIncludesAndSubcircuitsStopAtTheLimits) {
    write("top.cir", "doubling includes\nV1 in 0 AC 1\nR1 in out 1k\nC1 out 0 1u\n.include f1.inc\n.end\n");
    for (int k = 1; k <= 31; ++k) {
        const std::string next = "f" + std::to_string(k + 1) + ".inc";
        write("f" + std::to_string(k) + ".inc", k < 31 ? ".include " + next + "\n.include " + next + "\n" : "* end\n");
    }
    std::string tree = "doubling subcircuits\nV1 in 0 AC 1\nR1 in out 1k\nC1 out 0 1u\nX1 out 0 L1\n";
    for (int k = 1; k <= 30; ++k) {
        const std::string next = "L" + std::to_string(k + 1);
        tree += ".subckt L" + std::to_string(k) + " a b\n" +
                (k < 30 ? "XA a m " + next + "\nXB m b " + next + "\n" : "R1 a b 1k\n") + ".ends\n";
    }
    write("tree.cir", tree + ".end\n");
    std::string chain = "a deep hierarchy\nV1 in 0 AC 1\nR1 in out 1k\nX1 out 0 L1\n";
    for (int k = 1; k <= 40; ++k) {
        chain += ".subckt L" + std::to_string(k) + " a b\nR1 a b 1k\n" +
                 (k < 40 ? "X1 a b L" + std::to_string(k + 1) + "\n" : "C1 a b 1u\n") + ".ends\n";
    }
    write("chain.cir", chain + ".end\n");
    write("self.cir", "self\nV1 in 0 AC 1\nR1 in out 1k\nC1 out 0 1u\n.include self.cir\n.end\n");
    write("ping.inc", ".include pong.inc\n");
    write("pong.inc", "R2 out 0 1k\n.include ping.inc\n");
    write("loop.cir", "loop\nV1 in 0 AC 1\nR1 in out 1k\nC1 out 0 1u\n.include ping.inc\n.end\n");
    write("rec.cir", "rec\nV1 in 0 AC 1\nR1 in out 1k\nX1 out 0 L1\n.subckt L1 a b\nR1 a b 1k\nX1 a b L2\n.ends\n"
                     ".subckt L2 a b\nX9 a b L1\n.ends\n.end\n");
    struct Case {
        const char* netlist;
        const char* message;
    };
    const Case cases[] = {
        {"top.cir", "the netlist passes 100000 lines"},
        {"tree.cir", "the flattened netlist passes 32767"},
        {"self.cir", "self.cir line 5: the file self.cir includes itself"},
        {"loop.cir", "pong.inc line 2: the file ping.inc includes itself"},
        {"rec.cir", "X9: the subcircuit L1 contains itself"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(std::string("--output out ") + c.netlist, true), 1) << c.netlist << ": " << output_;
        EXPECT_NE(output_.find(c.message), std::string::npos) << c.netlist << ": " << output_;
        EXPECT_EQ(std::count(output_.begin(), output_.end(), '\n'), 1) << output_;
    }
    EXPECT_EQ(run("--output out chain.cir", true), 0) << output_;
    EXPECT_NE(output_.find("43 elements"), std::string::npos) << output_;
}

// A circuit whose dense matrix cannot be held is refused at the start, in
// one line, in the memory and time of a refusal.
TEST_F(ImportTool, ACircuitTooLargeToHoldIsRefusedAtTheStart) {
    std::string ladder = "ladder\nV1 n0 0 AC 1\n";
    for (int k = 1; k <= 8000; ++k) {
        ladder += "R" + std::to_string(k) + " n" + std::to_string(k - 1) + " n" + std::to_string(k) + " 1\n";
        ladder += "C" + std::to_string(k) + " n" + std::to_string(k) + " 0 1\n";
    }
    write("ladder.cir", ladder + ".end\n");
    EXPECT_EQ(run("--output n8000 ladder.cir", true), 1) << output_;
    EXPECT_NE(output_.find("ladder.cir line 16003: 8002 unknowns: a dense matrix of 1 GB, more than the 256 MB"),
              std::string::npos)
        << output_;
    EXPECT_EQ(std::count(output_.begin(), output_.end(), '\n'), 1) << output_;
}

// A typed function replaces the circuit of the folder: the MATRIX.DAT of the
// circuit imported before is removed.
TEST_F(ImportTool, ATypedFunctionRemovesTheMatrixOfTheCircuitBefore) {
    write("rc.cir", kFilter);
    ASSERT_EQ(run("--output out rc.cir"), 0) << output_;
    ASSERT_EQ(names(dir_), (std::set<std::string>{"rc.cir", "DATAFILE.DAT", "MATRIX.DAT"}));
    ASSERT_EQ(run("--tf '1/(s+1)'"), 0) << output_;
    EXPECT_NE(output_.find("removed ./MATRIX.DAT"), std::string::npos) << output_;
    EXPECT_EQ(names(dir_), (std::set<std::string>{"rc.cir", "DATAFILE.DAT"}));
}

// The same import with the values apart and after an equals sign.
TEST_F(ImportTool, OptionValuesWithEqualsOrApart) {
    write("rc.cir", kFilter);
    ASSERT_EQ(run("--output out --normalize 1k rc.cir"), 0) << output_;
    const std::string apart = read("DATAFILE.DAT");
    // Removing the first result makes sure that the comparison reads what the second run wrote,
    // not a leftover.
    fs::remove(dir_ / "DATAFILE.DAT");
    ASSERT_EQ(run("--output=out --normalize=1k rc.cir"), 0) << output_;
    EXPECT_EQ(read("DATAFILE.DAT"), apart);
}

}  // namespace
}  // namespace koru

// runProgram: options, scripted runs to their end, dumps on every way out,
// exit statuses, the sound log and the line reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/pc.h"
#include "platform/printer_port.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so that CR, LF and form feed compare byte for byte. A file
// that cannot be opened gives an empty string, just as an empty file does.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Gives each test a directory of its own, named after the process id and the test, and makes it
// the current one. Relative names such as out.txt therefore land there, both in the program under
// test and in the shell commands it starts.
struct RunDir : ::testing::Test {
    void SetUp() override {
        dir = fs::temp_directory_path() / ("koru_run_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers under the same name must go first: printer output is appended, so an old file
        // would spoil the comparison.
        fs::remove_all(dir);
        fs::create_directories(dir);
        old = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override {
        // Step out of the directory before deleting it, or the process would be left in a current
        // directory that no longer exists.
        fs::current_path(old);
        fs::remove_all(dir);
    }
    // Calls runProgram as main would, with "prog" put in front as the program name. The arguments
    // are taken by value because argv needs writable strings that live until runProgram returns.
    int run(std::vector<std::string> args, const std::function<void(Pc&)>& body) {
        args.insert(args.begin(), "prog");
        std::vector<char*> argv;
        // Pointers are collected only after the insert above, which may move the strings. The
        // closing null is not counted in the argument count.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return runProgram(int(args.size()), argv.data(), {"prog", "a test program"}, body);
    }
    fs::path dir, old;
};

// The body loops for ever, so the run can end only inside waitKey, once the script has no key
// left. Enter leads to screen 2, Esc to screen 3, and the third wait finds the script used up.
// Screen 1 is in no snapshot, so it must not appear in the file.
TEST_F(RunDir, AUsedUpScriptEndsTheRunWithSnapshotsAndTheFinalScreen) {
    int status = run({"--keys", "Enter snap Esc", "--screen-text", "out.txt"}, [](Pc& pc) {
        int n = 0;
        for (;;) {
            pc.display().locate(1, 1);
            pc.display().print("screen " + std::to_string(++n));
            pc.waitKey();
        }
    });
    EXPECT_EQ(status, 0);
    std::string text = slurp("out.txt");
    // Three screens: the snap (taken when Esc is delivered), the final one.
    std::string row = "screen 2" + std::string(72, ' ') + "\n";
    // A dumped row is 80 characters and a newline, so the 8 characters of "screen 2" are followed
    // by 72 spaces. Each dump has 25 rows and ends with a form feed and a newline.
    std::string blank(80, ' ');
    blank += "\n";
    std::string screen2 = row;
    for (int r = 2; r <= 25; ++r) screen2 += blank;
    std::string screen3 = "screen 3" + std::string(72, ' ') + "\n";
    for (int r = 2; r <= 25; ++r) screen3 += blank;
    EXPECT_EQ(text, screen2 + "\f\n" + screen3 + "\f\n");
}

TEST_F(RunDir, ReadLineEchoesEditsAndStopsAtEnter) {
    std::string got;
    int status = run({"--keys", "\"12x\" Backspace \"5\" Up Enter", "--screen-text", "out.txt"}, [&](Pc& pc) {
        pc.display().locate(5, 10);
        got = pc.readLine();
        pc.display().print("|");
        pc.waitKey();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(got, "125");
    std::string text = slurp("out.txt");
    // With 81 bytes a row, row 5 starts at byte 4 * 81 = 324. Nine spaces fill columns 1 to 9,
    // "125" starts at column 10, and the bar at 13 shows that the cursor stayed behind the text
    // after Enter.
    EXPECT_EQ(text.substr(size_t(4 * 81), 13), std::string(9, ' ') + "125|");
}

// From column 77 of 80 there are four cells left, so "abcd" is kept and "ef" is dropped. Row 25 is
// the last one, where typing on past the edge would call for a scroll.
TEST_F(RunDir, ReadLineNeverTypesPastTheEndOfTheRow) {
    std::string got;
    run({"--keys", "\"abcdef\" Enter"}, [&](Pc& pc) {
        pc.display().locate(25, 77);
        got = pc.readLine();
        EXPECT_EQ(pc.display().cursorRow(), 25);
        EXPECT_EQ(pc.display().charAt(24, 1), ' ');
    });
    EXPECT_EQ(got, "abcd");
}

TEST_F(RunDir, FatalErrorsGiveStatus1AndStillWriteTheDumps) {
    testing::internal::CaptureStderr();
    int status = run({"--keys", "", "--screen-text", "out.txt"}, [](Pc& pc) {
        pc.display().print("before");
        throw FatalError("DATAFILE.DAT line 3: bad item");
    });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "prog: DATAFILE.DAT line 3: bad item\n");
    EXPECT_EQ(slurp("out.txt").substr(0, 6), "before");
}

// A wrong option is a usage error: status 2 and one line naming the
// mistake and the usage. A wrong key script is a failure of the run: 1.
TEST_F(RunDir, BadOptionsExitWith2AndBadScriptsWith1) {
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"--bogus"}, 2},           {{"file.dat"}, 2},          {{"--keys"}, 2},
        {{"--display", "paper"}, 2}, {{"--help=yes"}, 2},       {{"--keys", "x", "--keys-file", "k"}, 2},
        {{"--keys", "Enterr"}, 1},  {{"--keys-file", "missing.keys"}, 1},
    };
    for (const auto& [args, status] : cases) {
        SCOPED_TRACE(args.front());
        testing::internal::CaptureStderr();
        // Stays false if the mistake is found before the body is started, which is required for
        // both statuses.
        bool ran = false;
        EXPECT_EQ(run(args, [&](Pc&) { ran = true; }), status);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ran);
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the message begins with the program name.
        EXPECT_EQ(err.rfind("prog: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        if (status == 2) {
            EXPECT_NE(err.find("; usage: prog "), std::string::npos) << err;
        }
    }
}

// Both spellings must give the same result, and an empty value for the keys must count as given,
// not as missing.
TEST_F(RunDir, OptionValuesWithEqualsOrApart) {
    for (auto args : std::vector<std::vector<std::string>>{{"--keys=", "--sound-log=a.log"},
                                                           {"--keys", "", "--sound-log", "a.log"}}) {
        bool ran = false;
        EXPECT_EQ(run(args, [&](Pc& pc) {
                      ran = true;
                      pc.beep();
                  }),
                  0);
        EXPECT_TRUE(ran);
        EXPECT_TRUE(std::filesystem::exists("a.log"));
        // Without this the second round would find the file of the first and pass whatever it did
        // itself.
        std::filesystem::remove("a.log");
    }
}

TEST_F(RunDir, NoTerminalAndNoKeysIsAClearError) {
    if (isatty(0) && isatty(1)) GTEST_SKIP() << "runs on a terminal";
    // With a desktop the window would be the default: there is none here.
    std::string savedDisplay, savedWayland;
    for (auto [name, saved] : {std::pair{"DISPLAY", &savedDisplay}, std::pair{"WAYLAND_DISPLAY", &savedWayland}}) {
        if (const char* v = std::getenv(name)) *saved = v;
        ::unsetenv(name);
    }
    // The checks below are EXPECT, not ASSERT, so a failure still reaches the lines that put the
    // variables back for later tests.
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({}, [](Pc&) {}), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not a terminal; use --keys"), std::string::npos);
    if (!savedDisplay.empty()) ::setenv("DISPLAY", savedDisplay.c_str(), 1);
    if (!savedWayland.empty()) ::setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
}

TEST_F(RunDir, SoundsAreLoggedAsGiven) {
    run({"--keys", "", "--sound-log", "sound.log"}, [](Pc& pc) {
        pc.beep();
        pc.tone(500, 1);
        // As a float, 0.8 is really about 0.80000001, yet the log has to show 0.8.
        pc.tone(2400, float(0.8));
        pc.tone(100 - 2 * 3, 0.5);
    });
    EXPECT_EQ(slurp("sound.log"), "beep\ntone 500 1\ntone 2400 0.8\ntone 94 0.5\n");
}

TEST_F(RunDir, PrinterJobsAreAppendedToTheChosenFile) {
    for (int job = 0; job < 2; ++job)
        run({"--keys", "", "--printer", "lpt.bin"}, [&](Pc& pc) {
            auto& p = pc.printer();
            ASSERT_TRUE(p.open());
            p.setWidth(255);
            // Escape, "A", CR and LF must arrive unchanged. The expected text splits its literal
            // after \x1b because the A would otherwise be read as another hex digit.
            p.writeBytes({27, 65, 13, 10});
            p.write("job" + std::to_string(job));
            p.close();
        });
    EXPECT_EQ(slurp("lpt.bin"), "\x1b" "A\r\njob0\x1b" "A\r\njob1");
}

// The break follows the fourth character at once, without waiting for a fifth. So "efgh" gets one
// although the text's own CR LF comes next, and an empty line results.
TEST_F(RunDir, PrinterWidthBreaksLongLinesUnless255) {
    auto printer = makeFilePrinter("w.prn");
    printer->setWidth(4);
    printer->write("abcdefgh\r\nxy");
    printer->close();
    EXPECT_EQ(slurp("w.prn"), "abcd\r\nefgh\r\n\r\nxy");
}

TEST_F(RunDir, PrinterCommandGetsEachJobOnItsStandardInput) {
    // The command runs once for each job, and >> lets the second job add to the output of the
    // first.
    run({"--keys", "", "--printer-command", "cat >> piped.out"}, [](Pc& pc) {
        pc.printer().write("one");
        pc.printer().close();
        pc.printer().write("two");
        pc.printer().close();
    });
    EXPECT_EQ(slurp("piped.out"), "onetwo");
}

TEST_F(RunDir, CommandsRunThroughTheShellWithTheirStatus) {
    run({"--keys", ""}, [](Pc& pc) {
        EXPECT_EQ(pc.runCommand("exit 3"), 3);
        EXPECT_EQ(pc.runCommand("true"), 0);
        EXPECT_TRUE(pc.commandExists("sh"));
        EXPECT_FALSE(pc.commandExists("NODAL.EXE"));
        // The temporary stream closes at the end of this statement, so the file exists when its
        // permissions are set on the next line.
        std::ofstream("nodal.exe") << "#!/bin/sh\n";
        fs::permissions("nodal.exe", fs::perms::owner_all);
        EXPECT_TRUE(pc.commandExists("NODAL.EXE"));  // the current directory, any case
    });
}

}  // namespace
}  // namespace koru

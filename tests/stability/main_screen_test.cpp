// loopcheck from start to Exit: the main screen, the write-back of
// DATAFILE.DAT, and the start-up with bad or missing files.
#include <gtest/gtest.h>

#include "support/program_run.h"

namespace koru::test {
namespace {

TEST(LoopcheckMainScreen, ExactTextsFrameAndHeaderLines) {
    ProgramRun run("loopcheck");
    run.copyExample();
    // The picture has to be taken before Esc, because leaving the program clears the screen.
    ASSERT_EQ(run.run("Down Down snap Esc"), 0) << run.output();
    const Screen& s = run.screens().front();
    EXPECT_EQ(cells(s, 1, 25, 28), "  ******  STABILITY  ****** ");
    EXPECT_EQ(cells(s, 4, 36, 4), "MENU");
    EXPECT_EQ(trimmedRow(s, 5), std::string(27, ' ') + "────────────────────");
    // The line is built in a loop because the box character takes several bytes in UTF-8 and
    // cannot be repeated as a single char. The corner lands in column 20, the same column as the
    // lower corner checked on row 12.
    EXPECT_EQ(trimmedRow(s, 6), std::string(19, ' ') + "┌" + [] { std::string r; for (int i = 0; i < 36; ++i) r += "─"; return r; }() + "┐");
    EXPECT_EQ(trimmedRow(s, 7), std::string(19, ' ') + "│  Nyquist - Plot                    │");
    EXPECT_EQ(cells(s, 8, 23, 22), "Display List of Values");
    EXPECT_EQ(cells(s, 9, 23, 20), "Print List of Values");
    EXPECT_EQ(cells(s, 10, 23, 17), "Change Parameters");
    EXPECT_EQ(cells(s, 11, 23, 5), "Exit ");
    EXPECT_EQ(cells(s, 12, 20, 1), "└");
    EXPECT_EQ(trimmedRow(s, 22), "Output nodes    : 3  -  0");
    EXPECT_EQ(trimmedRow(s, 23), "Function Degree : 3");
    EXPECT_EQ(trimmedRow(s, 25),
              " [ ↑,↓ ]:Choice      [Enter]:Select       [Esc]:Exit       File: BUTTER3.CIR");
    // Esc chose "Exit ": the screen is cleared.
    EXPECT_EQ(trimmedRow(run.finalScreen(), 1), "");
}

TEST(LoopcheckMainScreen, ExitWithoutChangesRewritesTheFileWithEntry11Only) {
    ProgramRun run("loopcheck");
    run.copyExample();
    const std::vector<std::string> before = run.lines("DATAFILE.DAT");
    // The selection starts on the first entry, so one Up wraps round to Exit at the bottom of the
    // menu.
    ASSERT_EQ(run.run("Up Enter"), 0) << run.output();
    const std::string bytes = run.read("DATAFILE.DAT");
    EXPECT_NE(bytes.find("\r\n"), std::string::npos);
    const std::vector<std::string> after = run.lines("DATAFILE.DAT");
    // Must hold before the loop, which indexes both lists with the same i.
    ASSERT_EQ(after.size(), before.size());
    // Block entry k is on line 1 + 5 elements + 1 title line + k.
    auto entryLine = [](int k) { return static_cast<size_t>(1 + 5 + 1 + k - 1); };
    for (size_t i = 0; i < after.size(); ++i) {
        // Without a visit of the form the sweep entries stay as read (0
        // means "never set"); only the start-up flag changes.
        EXPECT_EQ(after[i], i == entryLine(11) ? "1" : before[i]) << "line " << i + 1;
    }
}

TEST(LoopcheckStartUp, MissingSettingsFileUsesDefaultsAndSaysSoOnce) {
    ProgramRun run("loopcheck");
    run.copyExample();
    std::filesystem::remove(run.dir() / "CARD____.DAT");
    // The first Enter dismisses the notice instead of selecting a menu entry; the second picture
    // then shows the normal key help on the same row. Index 24 is row 25, as screens count rows
    // from zero there.
    ASSERT_EQ(run.run("snap Enter snap Esc"), 0) << run.output();
    EXPECT_NE(run.screens()[0][24].find("CARD____.DAT"), std::string::npos) << run.screens()[0][24];
    EXPECT_NE(trimmedRow(run.screens()[1], 25).find("[Enter]:Select"), std::string::npos);
    EXPECT_TRUE(run.exists("DATAFILE.DAT"));
}

TEST(LoopcheckStartUp, BadDataFileIsOneClearLineAndNothingIsWritten) {
    // The expected text is a fragment that the message must contain: the file name, or the
    // one-based number of the offending line.
    struct Case {
        std::string name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"missing", "", "DATAFILE.DAT"},
        {"short", "0,0\r\n\"T\",\"F\"\r\n1\r\n2\r\n", "DATAFILE.DAT"},
        {"letters", "0,0\r\n\"T\",\"F\"\r\nabc\r\n", "line 3"},
        {"negative count", "-1,0\r\n", "line 1"},
    };
    for (const Case& c : cases) {
        ProgramRun run("loopcheck");
        // A settings file is supplied so that DATAFILE.DAT is the only thing wrong at start-up.
        run.write("CARD____.DAT", "2,1,1,\"\"\r\n");
        // An absent file differs from an empty one, so the missing case writes nothing.
        if (c.name != "missing") run.write("DATAFILE.DAT", c.bytes);
        EXPECT_EQ(run.run("Esc"), 1) << c.name;
        EXPECT_NE(run.output().find(c.expected), std::string::npos) << c.name << ": " << run.output();
        // The first line break must also be the last character. For empty output both sides would
        // equal npos, so it is the check above that demands a message.
        EXPECT_EQ(run.output().find('\n'), run.output().size() - 1) << c.name << ": one line";
        // The bad input must survive byte for byte, and a missing file must not be created.
        EXPECT_EQ(run.read("DATAFILE.DAT"), c.name == "missing" ? "<missing>" : c.bytes) << c.name;
    }
}

}  // namespace
}  // namespace koru::test

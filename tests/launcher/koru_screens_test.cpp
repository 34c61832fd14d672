// Scripted runs of koru: the title, the three menus, CARD____.DAT in both
// places, F2 and the sound, the error line, and the children.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "koru_run.h"
#include "platform/cp437.h"

namespace koru::test {
namespace {

// Busy keys (~Space) that the title's checks for a pending key take: one
// before the animation and one after each of the 24 steps of phase 1.
std::string titlePolls(int count) {
    std::string s;
    // The blank after each key lets the result be joined directly to the next word of a script.
    for (int i = 0; i < count; ++i) s += "~Space ";
    return s;
}

// One line of CARD____.DAT as koru writes it: three bare numbers, the path in quotes, CR and LF.
// The numbers are passed as text so that files can be compared byte for byte.
std::string card(const std::string& mode, const std::string& x, const std::string& y, const std::string& path) {
    return mode + "," + x + "," + y + ",\"" + path + "\"\r\n";
}

std::vector<std::string> pictureRows() {
    std::ifstream in(std::string(KORU_EXAMPLES) + "/KORU.PCW", std::ios::binary);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The quotes go while the line is still one byte per character; after the conversion a
        // character may take several. An empty line would make substr throw.
        rows.push_back(cp437ToUtf8(line.substr(1, line.size() - 2)));  // without the quotes
    }
    return rows;
}

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A menu item: its text two columns in from `column`.
bool hasItem(const Screen& s, int row, int column, const std::string& text) {
    // Looks at just as many cells as the text needs, so anything further right goes unnoticed: the
    // label of item 7 matches with or without a path behind it. size() counts bytes, so the text
    // must be plain ASCII.
    return cells(s, row, column, 2 + static_cast<int>(text.size())) == "  " + text;
}

// 25 checks take a key: the first before the animation, then one per step. The first snap is taken
// at the check after step 1, the next 23 keys answer the checks of steps 1 to 23, and the second
// snap falls on step 24. The last key before the third snap answers that check.
TEST(KoruTitle, PictureRollsInAndTheTitleTextsStandInTheFrame) {
    KoruRun run;
    // Snapshots: after step 1 of phase 1, after step 24, at the 5-second pause.
    ASSERT_EQ(run.run(titlePolls(1) + "snap " + titlePolls(23) + "snap " + titlePolls(1) + "snap ~Space"), 0)
        << run.output();
    ASSERT_GE(run.screens().size(), 3u);
    std::vector<std::string> picture = pictureRows();
    ASSERT_EQ(picture.size(), 27u);

    // The picture comes in from the top, last row first: after step k row 1 shows text 25 - k,
    // which is 24 at first and 1 at the end.
    const Screen& first = run.screens()[0];  // row 1 shows text 24
    EXPECT_EQ(trimRight(first[0]), trimRight(picture[23]));
    EXPECT_EQ(trimRight(first[1]), "");
    const Screen& whole = run.screens()[1];  // rows 1 ... 24 show texts 1 ... 24
    for (int r = 0; r < 24; ++r) EXPECT_EQ(trimRight(whole[static_cast<size_t>(r)]), trimRight(picture[static_cast<size_t>(r)])) << r + 1;

    const Screen& title = run.screens()[2];
    // Two frames, one inside the other: rows 1 to 24 by columns 1 to 80, and rows 2 to 23 by
    // columns 3 to 78.
    EXPECT_EQ(cells(title, 1, 1, 2), "┌─");
    EXPECT_EQ(cells(title, 1, 79, 2), "─┐");
    EXPECT_EQ(cells(title, 24, 1, 1), "└");
    EXPECT_EQ(cells(title, 24, 80, 1), "┘");
    EXPECT_EQ(cells(title, 2, 3, 1), "┌");
    EXPECT_EQ(cells(title, 23, 78, 1), "┘");
    EXPECT_EQ(cells(title, 4, 11, 30), std::string(24, ' ') + "KORU  ");
    EXPECT_EQ(cells(title, 5, 11, 36), "                   - Version: 5.0 - ");
    EXPECT_EQ(trimRight(cells(title, 7, 11, 60)), "            An Interactive Programm for:");
    EXPECT_EQ(trimRight(cells(title, 8, 11, 60)), "            Circuit Analysis");
    EXPECT_EQ(trimRight(cells(title, 9, 11, 60)), "                      and");
    EXPECT_EQ(trimRight(cells(title, 10, 11, 60)), "            Network Functions Processing");
}

TEST(KoruTitle, MissingPictureGivesAPlainTitle) {
    KoruRun run(false);
    ASSERT_EQ(run.run(titlePolls(25) + "snap ~Space Esc"), 0) << run.output();
    const Screen& title = run.screens()[0];
    EXPECT_EQ(cells(title, 4, 35, 4), "KORU");
    EXPECT_EQ(cells(title, 1, 1, 1), "┌");
    // Columns 4 to 77 are the inside of the inner frame. Rows 4 to 10 hold the title texts; rows
    // 16, 17 and 22 must carry some text, and the others stay blank because no picture was drawn.
    for (int r = 3; r <= 22; ++r) {
        if (r >= 4 && r <= 10) continue;
        std::string inside = cells(title, r, 4, 74);
        if (r == 16 || r == 17 || r == 22) EXPECT_NE(trimRight(inside), "") << r;
        else EXPECT_EQ(trimRight(inside), "") << r;
    }
    EXPECT_FALSE(run.exists("CARD____.DAT"));  // Esc in the video card menu
}

TEST(KoruSound, TheWholeTitleAndMenuFramesInOrder) {
    KoruRun run;
    ASSERT_EQ(run.run(""), 0) << run.output();  // ends at the video card menu
    // The larger counts follow from the pitches: 2400 down to 100 by 100 is 24 tones, 98 down to
    // 40 by 2 is 30, 300 up to 3900 by 200 is 19 and by 400 is 10, 300 up to 1700 by 100 is 15.
    // The menu frames therefore begin at indexes 75, 94 and 104.
    const std::vector<std::string>& s = run.sounds();
    // 24 + 3 + 4 + 2 + 3 + 9 + 30 title, 19 explode (2), 10 explode (4), 15 grow.
    ASSERT_EQ(s.size(), 75u + 19u + 10u + 15u);
    EXPECT_EQ(s[0], "tone 2400 0.8");
    EXPECT_EQ(s[23], "tone 100 0.8");
    EXPECT_EQ(s[24], "tone 100 1");   // phase 2: scrolls
    EXPECT_EQ(s[27], "tone 400 1");   // phase 3: f = 21
    EXPECT_EQ(s[31], "tone 100 1");   // phase 4: scrolls
    EXPECT_EQ(s[33], "tone 300 1.5"); // phase 5: f = 22
    EXPECT_EQ(s[36], "tone 100 1.5"); // phase 6: scroll, f = 23, f = 24
    EXPECT_EQ(s[37], "tone 200 1.5");
    EXPECT_EQ(s[38], "tone 100 1.5");
    EXPECT_EQ(s[44], "tone 100 1.5");
    EXPECT_EQ(s[45], "tone 98 0.5");  // phase 7
    EXPECT_EQ(s[74], "tone 40 0.5");
    EXPECT_EQ(s[75], "tone 300 0.1"); // explodeFrame (2), k = 3
    EXPECT_EQ(s[93], "tone 3900 0.1");
    EXPECT_EQ(s[94], "tone 300 0.1"); // explodeFrame (4)
    EXPECT_EQ(s[103], "tone 3900 0.1");
    EXPECT_EQ(s[104], "tone 300 0.1"); // growMenuFrame, s = 3 ... 17
    EXPECT_EQ(s.back(), "tone 1700 0.1");
}

// The three keys before F2 answer the checks before step 1 and after steps 1 and 2, so three tones
// have sounded. In the drive menu seven Downs lead from item 1 to item 8; the bad path brings the
// menu back on item 7, and one Up then selects item 6, F:.
TEST(KoruSound, F2SilencesEveryLaterSound) {
    KoruRun run;
    // F2 at the check after step 3 of phase 1. Later come the menu frames,
    // the error beep of an unwritable data directory and the frames again.
    ASSERT_EQ(run.run(titlePolls(3) + "~F2 Enter Down Down Down Down Down Down Down Enter \"c:\\\\nosuch\\\\\" Enter "
                      "Space Up Enter Esc"),
              0)
        << run.output();
    EXPECT_EQ(run.sounds(), (std::vector<std::string>{"tone 2400 0.8", "tone 2300 0.8", "tone 2200 0.8"}));
    EXPECT_EQ(run.read("CARD____.DAT"), card("2", "1", "1", "F:"));
}

TEST(KoruSound, F2BeforeTheAnimationMeansNoSoundAtAll) {
    KoruRun run;
    ASSERT_EQ(run.run("~F2 Esc"), 0) << run.output();
    EXPECT_TRUE(run.sounds().empty());
}

TEST(KoruVideoCard, MenuGeometryAndTexts) {
    KoruRun run;
    run.write("CARD____.DAT", card("10", "1", "1.75", "C:"));
    ASSERT_EQ(run.run("snap"), 0) << run.output();
    const Screen& s = run.finalScreen();
    EXPECT_EQ(cells(s, 4, 30, 20), "Video Card Selection");
    std::string line;
    // The line character takes three bytes in UTF-8, so the fill constructor of std::string cannot
    // build the row.
    for (int i = 0; i < 34; ++i) line += "─";
    EXPECT_EQ(cells(s, 5, 23, 34), line);
    EXPECT_EQ(cells(s, 7, 23, 1), "┌");
    EXPECT_EQ(cells(s, 13, 58, 1), "┘");
    const char* items[] = {" CGA Color", " Hercules", " EGA and VGA Medium", " VGA and MCGA", " Exit to DOS"};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(hasItem(s, 8 + i, 24, items[i])) << s[static_cast<size_t>(7 + i)];
    EXPECT_EQ(trimRight(s[24]), trimRight(" [ ↑,↓ ]:Choice         [Enter]:Select           [Esc]:Exit"));
}

// Enter in both menus takes the preselected items: the file written tells
// which they were.
TEST(KoruCardFile, PreselectionsFollowTheStoredSettings) {
    struct Case { std::string stored; std::string written; };
    // A known mode brings its own numbers back. Mode 7 falls back to item 1 with 2, 1, 1, yet its
    // drive B: is kept; a: comes back in upper case.
    std::vector<Case> cases = {
        {card("10", "1", "1.75", "C:"), card("10", "1", "1.75", "C:")},
        {card("3", "1.125", "1.74", "a:"), card("3", "1.125", "1.74", "A:")},
        {card("11", "1", "2.4", "F:"), card("11", "1", "2.4", "F:")},
        {card("7", "1", "1", "B:"), card("2", "1", "1", "B:")},  // unknown mode: item 1
    };
    for (const Case& c : cases) {
        KoruRun run;
        run.write("CARD____.DAT", c.stored);
        ASSERT_EQ(run.run("Enter Enter Esc"), 0) << run.output();
        EXPECT_EQ(run.read("CARD____.DAT"), c.written) << c.stored;
    }
}

TEST(KoruVideoCard, HerculesStartsItsDriverOnlyWhereThereIsOne) {
    for (bool driver : {true, false}) {
        KoruRun run;
        run.write("CARD____.DAT", card("3", "1.125", "1.74", "C:"));
        if (driver) run.standIn("QBHERC.COM");
        ASSERT_EQ(run.run("Enter snap Enter Esc"), 0) << run.output();
        // The logged card is the settings file as the driver saw it. Without a driver file the
        // same keys reach the same menu, so a missing driver neither stops koru nor asks for a
        // key.
        EXPECT_EQ(run.read("CHILDREN.LOG"), driver ? "QBHERC.COM\n" + card("3", "1.125", "1.74", "C:") : "<missing>");
        EXPECT_EQ(cells(run.screens()[0], 4, 30, 20), "Data Drive Selection") << driver;
        EXPECT_EQ(run.read("CARD____.DAT"), card("3", "1.125", "1.74", "C:"));
    }
}

TEST(KoruCardFile, MissingSettingsPreselectTheFirstItems) {
    KoruRun run;
    ASSERT_EQ(run.run("Enter snap Enter Esc"), 0) << run.output();
    EXPECT_TRUE(hasItem(run.screens()[0], 13, 21, "Other Drive or Path: "));
    EXPECT_EQ(run.read("CARD____.DAT"), card("2", "1", "1", "A:"));
}

TEST(KoruCardFile, StoredPathIsShownOnItemSevenAndKeptInBothCopies) {
    KoruRun run;
    run.write("CARD____.DAT", card("10", "1", "1.75", "c:\\data\\"));
    run.write("data/keep", "");
    ASSERT_EQ(run.run("Enter snap Enter Esc"), 0) << run.output();
    const Screen& menu = run.screens()[0];
    EXPECT_EQ(cells(menu, 4, 30, 20), "Data Drive Selection");
    EXPECT_EQ(cells(menu, 6, 20, 1), "┌");
    EXPECT_EQ(cells(menu, 16, 61, 1), "┘");
    const char* items[] = {"A:", "B:", "C:", "D:", "E:", "F:"};
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(hasItem(menu, 7 + i, 21, items[i])) << i;
    EXPECT_TRUE(hasItem(menu, 13, 21, "Other Drive or Path: C:\\DATA\\"));
    EXPECT_TRUE(hasItem(menu, 14, 21, "New Data Drive or Path"));
    EXPECT_TRUE(hasItem(menu, 15, 21, "Exit"));

    std::string expected = card("10", "1", "1.75", "C:\\DATA\\");
    EXPECT_EQ(run.read("CARD____.DAT"), expected);
    EXPECT_EQ(run.read("data/CARD____.DAT"), expected);
}

TEST(KoruCardFile, AStoredPathWithAControlCharacterIsRefusedWithAMessage) {
    // The length 6 is needed because the first literal holds a NUL, at which a plain conversion
    // would stop. The others hold ESC and DEL, so the check has to cover 7F as well as the codes
    // below the blank.
    for (const std::string& path : {std::string("EV\0IL\\", 6), std::string("C:\x1b[2J\\"), std::string("A\x7f")}) {
        KoruRun run;
        run.write("CARD____.DAT", card("10", "1", "1.75", path));
        ASSERT_EQ(run.run("snap Space Enter snap Enter Esc"), 0) << run.output();
        const std::string legend = trimmedRow(run.screens()[0], 25);
        EXPECT_EQ(legend.rfind(" CARD____.DAT: control character \\x", 0), 0u) << legend;
        EXPECT_NE(legend.find(" in the data path: refused  Press a key..."), std::string::npos) << legend;
        // Item 7 shows no path; Enter on the first item writes "A:".
        EXPECT_TRUE(hasItem(run.screens()[1], 13, 21, "Other Drive or Path: "));
        // The path alone is dropped: mode 10 and its numbers survive.
        EXPECT_EQ(run.read("CARD____.DAT"), card("10", "1", "1.75", "A:"));
        // No file was made anywhere else.
        for (const auto& e : std::filesystem::directory_iterator(run.dir())) {
            const std::string name = e.path().filename().string();  // the run's own files start with a dot
            EXPECT_TRUE(name == "CARD____.DAT" || name == "KORU.PCW" || name[0] == '.') << e.path();
        }
    }
}

// Six Downs lead to item 7. The single Down after the snap then reaches B:, which shows that the
// menu came back on item 1.
TEST(KoruCardFile, ItemSevenWithoutAPathAsksAgain) {
    KoruRun run;
    // No file: item 7 has no path, so the menu comes again; then "B:".
    ASSERT_EQ(run.run("Enter Down Down Down Down Down Down Enter snap Down Enter Esc"), 0) << run.output();
    EXPECT_EQ(cells(run.screens()[0], 4, 30, 20), "Data Drive Selection");
    EXPECT_EQ(run.read("CARD____.DAT"), card("2", "1", "1", "B:"));
}

TEST(KoruCardFile, NewPathIsStoredInUpperCase) {
    KoruRun run;
    run.write("CARD____.DAT", card("2", "1", "1", "C:"));
    run.write("Work/keep", "");
    // From "C:" (item 3) down to item 8, type a lower-case path.
    ASSERT_EQ(run.run("Enter Down Down Down Down Down Enter \"c:\\\\work\\\\\" snap Enter Esc"), 0) << run.output();
    const Screen& typing = run.screens()[0];
    // Before Enter the path still stands as typed; the change to upper case comes after. The
    // folder Work is found all the same, its case being ignored.
    EXPECT_EQ(cells(typing, 14, 23, 33), "Enter New Drive or Path: c:\\work\\");
    std::string expected = card("2", "1", "1", "C:\\WORK\\");
    EXPECT_EQ(run.read("CARD____.DAT"), expected);
    EXPECT_EQ(run.read("Work/CARD____.DAT"), expected);
}

TEST(KoruCardFile, EmptyNewPathAsksAgain) {
    KoruRun run;
    run.write("CARD____.DAT", card("2", "1", "1", "C:"));
    // The empty line becomes the path: the menu comes again on item 1 with
    // no path on item 7; then "C:".
    ASSERT_EQ(run.run("Enter Down Down Down Down Down Enter Enter snap Down Down Enter Esc"), 0) << run.output();
    EXPECT_EQ(cells(run.screens()[0], 4, 30, 20), "Data Drive Selection");
    EXPECT_TRUE(hasItem(run.screens()[0], 13, 21, "Other Drive or Path: "));
    // Columns 44 to 60 lie between the label and the frame. hasItem would pass with a path there,
    // so the blanks are checked apart.
    EXPECT_EQ(cells(run.screens()[0], 13, 44, 17), std::string(17, ' '));
    EXPECT_EQ(run.read("CARD____.DAT"), card("2", "1", "1", "C:"));
}

TEST(KoruCardFile, UnwritableDataDirectoryShowsTheErrorLineAndAsksAgain) {
    struct Case { std::string path; std::string why; };
    std::vector<Case> cases = {
        {"c:\\nosuch\\", "missing folder"},
        {"d:", "drive mapped to a missing folder"},
        {"/proc/", "folder that cannot be written"},
        {"c:\\plain\\", "a file where the folder should be"},
    };
    for (const Case& c : cases) {
        KoruRun run;
        run.write("CARD____.DAT", card("2", "1", "1", "C:"));
        // Maps D: to a folder that is not created, so d: is a known drive without a place to
        // write.
        run.write("KORU.DRV", "D=missing-folder\n");
        run.write("plain", "not a folder");
        std::string typed;
        // The key script reads two backslashes as one, so a backslash in the path is doubled.
        for (char ch : c.path) typed += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
        ASSERT_EQ(run.run("Enter Down Down Down Down Down Enter \"" + typed + "\" Enter snap Space snap Up Up Up Up Enter Esc"),
                  0)
            << run.output();
        ASSERT_GE(run.screens().size(), 2u) << c.why;
        const Screen& error = run.screens()[0];
        // The message is 59 characters long; with 21 blanks the comparison covers the whole row,
        // so a remainder of the key legend would show.
        EXPECT_EQ(cells(error, 25, 1, 80), " ERROR... No found this Drive.   Press a key to Continue..." + std::string(21, ' '))
            << c.why;
        // The selection starts again, with the path that failed on item 7.
        const Screen& again = run.screens()[1];
        EXPECT_EQ(cells(again, 4, 30, 20), "Data Drive Selection") << c.why;
        // Then "C:" (item 3, four up from item 7) is written.
        EXPECT_EQ(run.read("CARD____.DAT"), card("2", "1", "1", "C:")) << c.why;
    }
}

TEST(KoruMainMenu, OpensOnItemOneAfterEveryChild) {
    KoruRun run;
    run.write("CARD____.DAT", card("11", "1", "2.4", "C:"));
    // One child in the current directory (its name in other case), one on
    // the command search path.
    run.standIn("nodal.exe");
    run.standIn("bin/VEKTOR.EXE");
    // Item 3 (VEKTOR.EXE, then a key), then Enter alone: item 1 (NODAL.EXE).
    ASSERT_EQ(run.run("Enter Enter snap Down Down Enter Space Enter snap Esc", "PATH=\"$PWD/bin:$PATH\""), 0)
        << run.output();
    // The order proves that the later Enter chose item 1 although the menu had stood on item 3.
    // The names are logged as given to standIn, which tells the child in bin from the one in the
    // current folder.
    EXPECT_EQ(run.read("CHILDREN.LOG"), "bin/VEKTOR.EXE\n" + card("11", "1", "2.4", "C:") + "nodal.exe\n" +
                                            card("11", "1", "2.4", "C:"));
    for (const Screen& s : {run.screens()[0], run.screens()[1]}) {
        EXPECT_EQ(cells(s, 4, 30, 20), "    MAIN MENU       ");
        const char* items[] = {" Circuit Analysis", " Network Functions Processing", " Signal Flow Graphs",
                               " Shell (Exit to DOS & Return)", " Exit to DOS"};
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(hasItem(s, 8 + i, 24, items[i])) << s[static_cast<size_t>(7 + i)];
        EXPECT_EQ(cells(s, 7, 23, 1), "┌");
        EXPECT_EQ(cells(s, 13, 58, 1), "┘");
    }
    // The program ends with the screen cleared.
    for (const std::string& row : run.finalScreen()) EXPECT_EQ(trimRight(row), "");
}

TEST(KoruMainMenu, MissingChildIsReportedUntilAKey) {
    KoruRun run;
    run.write("CARD____.DAT", card("2", "1", "1", "C:"));
    ASSERT_EQ(run.run("Enter Enter Down Enter snap Space snap Esc"), 0) << run.output();
    const Screen& message = run.screens()[0];
    // A Screen is indexed from 0, so the message stands on row 11 and the prompt on row 14. The
    // exit code is still 0: a child that cannot start does not end koru.
    EXPECT_EQ(trimRight(message[10]), " POLYX.EXE cannot be started:");
    EXPECT_NE(message[13].find("Press a key"), std::string::npos);
    EXPECT_EQ(cells(run.screens()[1], 4, 30, 20), "    MAIN MENU       ");
}

TEST(KoruMainMenu, ShellItemTellsHowToComeBack) {
    KoruRun run;
    run.write("CARD____.DAT", card("2", "1", "1", "C:"));
    run.write("shell.sh", "#!/bin/sh\necho shell >> CHILDREN.LOG\n", true);
    // Item 4 runs the program that SHELL names. No key is needed afterwards: the snap directly
    // after Enter finds the main menu.
    ASSERT_EQ(run.run("Enter Enter Down Down Down Enter snap Esc", "SHELL=./shell.sh"), 0) << run.output();
    EXPECT_EQ(run.read("CHILDREN.LOG"), "shell\n");
    EXPECT_EQ(cells(run.screens()[0], 4, 30, 20), "    MAIN MENU       ");
}

TEST(KoruExits, ExitItemsAndEscEndWithoutWriting) {
    // Up on item 1 wraps round to the last item, the exit. Two scripts leave from the video card
    // menu, two from the data drive menu; the second pair shows that choosing a card alone writes
    // nothing.
    for (std::string keys : {"Up Enter", "Esc", "Enter Up Enter", "Enter Esc"}) {
        KoruRun run;
        ASSERT_EQ(run.run(keys), 0) << run.output();
        EXPECT_FALSE(run.exists("CARD____.DAT")) << keys;
        for (const std::string& row : run.finalScreen()) EXPECT_EQ(trimRight(row), "") << keys;
    }
}

}  // namespace
}  // namespace koru::test

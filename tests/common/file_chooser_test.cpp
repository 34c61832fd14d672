/*
 * Checks the file chooser from its parts up to whole runs. The cell text and the cursor are tested
 * alone; runFileChooser is then driven by a key script against a test folder. Each "snap" in a
 * script stores the screen as rows counted from 0, so element 24 is screen row 25. A script that
 * runs out while the chooser still waits for a key ends in ScriptEnded, which some tests use to
 * inspect the screen at that moment.
 */
#include "common/file_chooser.h"

#include <gtest/gtest.h>

#include "common/test_pc.h"

namespace koru {
namespace {

using test::cells;
using test::TestPc;

// A cell is always eight characters, a dot and three characters, so names line up in columns. A
// longer stem keeps seven characters and gets a tilde, and a longer extension is cut to three.
// Letter case is kept.
TEST(ChooserCellText, TwelveCharacterForm) {
    struct Case {
        const char* name;
        const char* cell;
    } cases[] = {
        {"FILTER.SNS", "FILTER  .SNS"}, {"A.C", "A       .C  "},       {"LOWPASS1.02C", "LOWPASS1.02C"},
        {"README", "README  .   "},     {"verylongname.abc", "verylon~.abc"}, {"x.long", "x       .lon"},
    };
    for (const Case& c : cases) EXPECT_EQ(chooserCellText(c.name), c.cell) << c.name;
}

// Six names: row 2 holds four, row 3 two.
TEST(ChooserCursor, MovesOnlyOntoNames) {
    // Cells start at columns 1, 19, 37 and 55, and the first row of names is row 2. Each move
    // returns whether it happened; a refused one leaves the cursor in place.
    ChooserCursor c(6);
    EXPECT_FALSE(c.up());    // row 2
    EXPECT_FALSE(c.left());  // column 1
    EXPECT_TRUE(c.down());
    EXPECT_EQ(c.row(), 3);
    EXPECT_FALSE(c.down());  // last name of its column
    EXPECT_TRUE(c.right());
    EXPECT_EQ(c.column(), 19);
    EXPECT_FALSE(c.right());  // right neighbour blank
    // Names run across the rows: row 3 is the second row and column 19 the second cell, so the
    // index is 1 * 4 + 1 = 5, the last of the six.
    EXPECT_EQ(c.index(), 5);
    EXPECT_TRUE(c.up());
    EXPECT_TRUE(c.right());
    EXPECT_TRUE(c.right());
    EXPECT_EQ(c.column(), 55);
    EXPECT_FALSE(c.right());  // no cell right of column 55
    EXPECT_FALSE(c.down());   // row 3 has nothing under column 55
    EXPECT_EQ(c.index(), 3);
    EXPECT_TRUE(c.left());
    EXPECT_EQ(c.column(), 37);

    ChooserCursor empty(0);
    // With no names there is nothing to select, so a caller must check for -1 before using the
    // index.
    EXPECT_EQ(empty.index(), -1);
    EXPECT_FALSE(empty.down());
    EXPECT_FALSE(empty.right());
}

TEST(ChooserCursor, PagesOfEightyEightNames) {
    // Rows 2 to 23 give 22 rows of four, or 88 names a page, which leaves 12 for the second.
    ChooserCursor c(100);
    EXPECT_EQ(c.pageCount(), 2);
    for (int i = 0; i < 21; ++i) EXPECT_TRUE(c.down());
    EXPECT_EQ(c.row(), 23);
    EXPECT_FALSE(c.down());  // row 24 is the free-space line
    EXPECT_TRUE(c.nextPage());
    EXPECT_EQ(c.row(), 2);
    // The index counts through the whole list, not within the page, and a page change puts the
    // cursor back on the first cell.
    EXPECT_EQ(c.index(), 88);
    EXPECT_TRUE(c.down());
    EXPECT_TRUE(c.down());
    EXPECT_FALSE(c.down());  // names 88 ... 99: three rows
    EXPECT_FALSE(c.nextPage());
    EXPECT_TRUE(c.previousPage());
    EXPECT_EQ(c.index(), 0);
}

// Holds what one chooser run needs and leaves behind. The path is passed in and may be changed by
// the run, so a test can preset it or read it afterwards. The load callback only records the name
// it is given.
struct ChooserRun {
    explicit ChooserRun(std::string_view script) : t(script) {}
    bool run(const std::string& pattern = "*.??C") {
        return runFileChooser(*t.pc, pattern, path, "FILTER.CIR", [this](const std::string& n) { loaded.push_back(n); });
    }
    TestPc t;
    std::string path;
    std::vector<std::string> loaded;
};

TEST(FileChooser, ListingGridAndHighlight) {
    ChooserRun r("snap Right Right Down snap Down Left snap Enter");
    for (const char* n : {"A1.01C", "B2.02C", "C3.03C", "D4.04C", "E5.05C", "F6.06C", "NOTE.TXT"})
        r.t.folder.touch(n);
    EXPECT_TRUE(r.run());
    ASSERT_EQ(r.t.snaps.size(), 3u);
    const auto& s = r.t.snaps[0];
    EXPECT_NE(s[0].find("*.??C"), std::string::npos);
    EXPECT_EQ(cells(s[1], 1, 12), "A1      .01C");
    EXPECT_EQ(cells(s[1], 19, 12), "B2      .02C");
    EXPECT_EQ(cells(s[1], 37, 12), "C3      .03C");
    EXPECT_EQ(cells(s[1], 55, 12), "D4      .04C");
    EXPECT_EQ(cells(s[2], 1, 12), "E5      .05C");
    EXPECT_EQ(cells(s[2], 19, 12), "F6      .06C");
    // The pattern wants an extension of three characters ending in C, so NOTE.TXT is left out and
    // the third cell of row 3 stays blank.
    EXPECT_EQ(cells(s[2], 37, 12), std::string(12, ' '));
    EXPECT_NE(s[3].find("Bytes free"), std::string::npos);
    // The four control codes are the arrow glyphs of the PC character set: left, right, up and
    // down.
    EXPECT_EQ(cells(s[24], 1, 59), "[\x1b,\x1a,\x18,\x19]:Choice  [Enter]:Select   [F1]:Path   [Esc]:Exit. ");
    EXPECT_EQ(cells(s[24], 60, 15), "File:FILTER.CIR");
    // Right, Right: C3; Down is refused (row 3 has no third name); Down
    // again refused; Left: B2.
    EXPECT_EQ(r.loaded, (std::vector<std::string>{"B2.02C"}));
}

TEST(FileChooser, HighlightFollowsTheCursor) {
    ChooserRun r("Down Right");
    for (const char* n : {"A.SNS", "B.SNS", "C.SNS", "D.SNS", "E.SNS", "F.SNS"}) r.t.folder.touch(n);
    // The script has no Enter, so the run stops with the cursor on F.SNS. Columns 19 and 30 are
    // the first and last of its 12-character cell.
    EXPECT_THROW(r.run("*.SNS"), ScriptEnded);
    Display& d = r.t.display();
    EXPECT_EQ(d.cellAt(3, 19).bg, 7);  // F.SNS highlighted
    EXPECT_EQ(d.cellAt(3, 30).bg, 7);
    EXPECT_EQ(d.cellAt(3, 1).bg, 8);   // E.SNS back to normal
    EXPECT_EQ(d.cellAt(2, 1).bg, 8);
}

TEST(FileChooser, EscCancelsWithoutLoading) {
    ChooserRun r("Esc");
    r.t.folder.touch("A.SNS");
    EXPECT_FALSE(r.run("*.SNS"));
    EXPECT_TRUE(r.loaded.empty());
}

TEST(FileChooser, PathChangeAndAMissingFolder) {
    // The first path has no files, and the Enter after its snapshot must be ignored for the script
    // to reach the second F1. The pattern *.SNS also matches the lower-case name in sub.
    ChooserRun r("F1 \"nowhere/\" Enter snap Enter F1 \"sub/\" Enter snap Enter");
    std::filesystem::create_directory(r.t.folder.path() / "sub");
    r.t.folder.touch("sub/lowpass.sns");
    r.t.folder.touch("TOP.SNS");
    EXPECT_TRUE(r.run("*.SNS"));
    const auto& missing = r.t.snaps[0];
    EXPECT_NE(missing[0].find("nowhere/"), std::string::npos);
    EXPECT_NE(missing[1].find("File not found"), std::string::npos);
    const auto& sub = r.t.snaps[1];
    EXPECT_EQ(cells(sub[1], 1, 12), "lowpass .sns");
    // The typed path replaced "nowhere/" instead of being added to it.
    EXPECT_EQ(r.path, "sub/");
    // Enter on the empty listing did nothing; the name loaded is the real one.
    EXPECT_EQ(r.loaded, (std::vector<std::string>{"sub/lowpass.sns"}));
}

TEST(FileChooser, PathPromptOnTheLegendRow) {
    ChooserRun r("F1 snap \"x\"");
    r.path = "OLD\\";
    EXPECT_THROW(r.run(), ScriptEnded);
    // The prompt opens with the current path already filled in.
    EXPECT_EQ(cells(r.t.snaps[0][24], 1, 23), "  Enter new path : OLD\\");
    EXPECT_EQ(r.t.display().cellAt(25, 80).bg, 7);
}

TEST(FileChooser, MoreNamesThanAPageHolds) {
    ChooserRun r("snap PgDn snap Down Enter");
    for (int i = 0; i < 95; ++i) {
        char name[16];
        // Zero padding makes the order by name equal to the order by number, so F087 is the 88th
        // name and fills the last cell of page one. On page two the cursor starts at F088, and
        // Down moves four names on to F092.
        std::snprintf(name, sizeof name, "F%03d.SNS", i);
        r.t.folder.touch(name);
    }
    EXPECT_TRUE(r.run("*.SNS"));
    EXPECT_EQ(cells(r.t.snaps[0][22], 55, 12), "F087    .SNS");
    EXPECT_NE(r.t.snaps[0][23].find("Page 1 of 2"), std::string::npos);
    EXPECT_EQ(cells(r.t.snaps[1][1], 1, 12), "F088    .SNS");
    EXPECT_EQ(r.loaded, (std::vector<std::string>{"F092.SNS"}));
}

}  // namespace
}  // namespace koru

// The launcher's plain parts: frame geometry, video card table and
// preselections, the data drive items, KORU.PCW.
#include <gtest/gtest.h>

#include "launcher/frame_animation.h"
#include "launcher/main_menu.h"
#include "launcher/selections.h"
#include "launcher/title.h"

namespace koru {
namespace {

// Checks the launcher's calculations by their return values: the frame steps of the animations,
// the menus' frames, the item a menu starts on, and the texts of the title picture, whose file
// content is passed in as a string. The frame and menu tests belong together, since the last step
// of growSteps must equal what menuFrame computes for the menu drawn inside it. Menu items count
// from 1 in preselections and in applyVideoCard, but from 0 in the item vectors. The tests share
// no state and can run in any order.
TEST(ExplodeFrame, LastFramesCoverTheScreenAndTheStepsFollowK) {
    std::vector<FrameStep> two = explodeSteps(2);
    // (39 - 3) / 2 + 1 = 19 steps, each sounding at 100 Hz times its index.
    ASSERT_EQ(two.size(), 19u);  // k = 3, 5, ..., 39
    EXPECT_EQ(two.front().index, 3);
    EXPECT_EQ(two.front().first, (FrameRect{10, 37, 15, 44}));   // 11 - .75, 14 + .75
    EXPECT_EQ(two.front().second, (FrameRect{11, 39, 14, 42}));
    EXPECT_EQ(two.front().frequencyHz, 300);
    EXPECT_EQ(two.back().index, 39);
    EXPECT_EQ(two.back().first, (FrameRect{1, 1, 24, 80}));
    EXPECT_EQ(two.back().second, (FrameRect{2, 3, 23, 78}));
    EXPECT_EQ(two.back().frequencyHz, 3900);

    // From 3 to 39 is 36, a multiple of both 2 and 4, so the coarser run also ends exactly on the
    // full screen, with 10 steps.
    std::vector<FrameStep> four = explodeSteps(4);
    std::vector<int> ks;
    for (const FrameStep& s : four) ks.push_back(s.index);
    EXPECT_EQ(ks, (std::vector<int>{3, 7, 11, 15, 19, 23, 27, 31, 35, 39}));
    EXPECT_EQ(four.back().first, (FrameRect{1, 1, 24, 80}));
}

TEST(GrowMenuFrame, EndsOnTheMenuFrames) {
    std::vector<FrameStep> menu = growSteps(17, 10, 0);
    ASSERT_EQ(menu.size(), 15u);  // s = 3 ... 17
    // Here second is the outer frame and first the inner one, the reverse of explodeSteps.
    EXPECT_EQ(menu.back().second, (FrameRect{7, 23, 13, 58}));
    EXPECT_EQ(menu.back().first, (FrameRect{8, 26, 12, 55}));
    EXPECT_EQ(menu.back().frequencyHz, 1700);
    // s = 5: 9 - .5 + 1 = 9.5 and 11 + .5 - 1 = 10.5 round to the even 10.
    EXPECT_EQ(menu[2].first, (FrameRect{10, 38, 10, 43}));

    std::vector<FrameStep> drive = growSteps(20, 7, 2);
    ASSERT_EQ(drive.size(), 18u);
    EXPECT_EQ(drive.back().second, (FrameRect{6, 20, 16, 61}));
    EXPECT_EQ(drive.front().index, 3);
    EXPECT_EQ(drive.front().frequencyHz, 300);

    // The menus drawn in them fit them: their items fill the frames, whose
    // borders stand one column outside the bars.
    EXPECT_EQ(menuFrame(videoCardMenu()), menu.back().second);
    // Rows 7 to 13 are five items and two borders; the drive menu's nine items need rows 6 to 16.
    EXPECT_EQ(menuFrame(launcherMainMenu()), menu.back().second);
    EXPECT_EQ(menuFrame(dataDriveMenu(driveMenu("").items)), drive.back().second);
}

TEST(VideoCard, PreselectionFollowsTheStoredMode) {
    struct Case { float mode; int item; };
    // Only an exact match counts: 10.5 is not cut to 10, and an unknown mode falls back to the
    // first item.
    for (Case c : {Case{2, 1}, Case{3, 2}, Case{10, 3}, Case{11, 4}, Case{0, 1}, Case{12, 1},
                   Case{10.5f, 1}}) {
        EXPECT_EQ(videoCardPreselection(c.mode), c.item) << c.mode;
    }
}

TEST(VideoCard, ItemsStoreModeAndScales) {
    struct Case { int item; float mode, x, y; };
    for (Case c : {Case{1, 2, 1, 1}, Case{2, 3, 1.125f, 1.74f}, Case{3, 10, 1, 1.75f},
                   Case{4, 11, 1, 2.4f}}) {
        DisplaySettings s;
        // Set beforehand to show that choosing a card leaves the other settings alone.
        s.dataPath = "C:";
        applyVideoCard(c.item, s);
        EXPECT_EQ(s.graphicsMode, c.mode) << c.item;
        EXPECT_EQ(s.xScale, c.x) << c.item;
        EXPECT_EQ(s.yScale, c.y) << c.item;
        EXPECT_EQ(s.dataPath, "C:");
    }
    EXPECT_EQ(videoCardItems(), (std::vector<std::string>{" CGA Color", " Hercules", " EGA and VGA Medium",
                                                          " VGA and MCGA", " Exit to DOS"}));
}

TEST(DataDrive, PreselectionAndTheOtherPathItem) {
    DriveMenu c = driveMenu("C:");
    EXPECT_EQ(c.preselection, 3);
    // Index 6 is item 7, the one preselected below for a path that is more than a bare drive.
    EXPECT_EQ(c.items[6], "Other Drive or Path: ");
    EXPECT_EQ(driveMenu("F:").preselection, 6);

    DriveMenu path = driveMenu("C:\\DATA\\");
    EXPECT_EQ(path.preselection, 7);
    EXPECT_EQ(path.items[6], "Other Drive or Path: C:\\DATA\\");
    EXPECT_EQ(path.items.size(), 9u);
    EXPECT_EQ(path.items[7], "New Data Drive or Path");
    EXPECT_EQ(path.items[8], "Exit");

    // No stored path (no CARD____.DAT): the first item, nothing appended.
    DriveMenu none = driveMenu("");
    EXPECT_EQ(none.preselection, 1);
    EXPECT_EQ(none.items[6], "Other Drive or Path: ");
}

TEST(TitlePicture, ShortOrMalformedFileKeepsWhatWasRead) {
    std::string note;
    std::vector<std::string> texts = parseTitlePicture("\"one, with a comma\"\r\ntwo\r\n", "KORU.PCW", note);
    ASSERT_EQ(texts.size(), 27u);
    EXPECT_EQ(texts[0], "one, with a comma");
    EXPECT_EQ(texts[1], "two");
    // The result has 27 entries even for a short file; rows that were not read are empty.
    EXPECT_EQ(texts[2], "");
    EXPECT_NE(note.find("KORU.PCW"), std::string::npos) << note;

    std::string whole;
    for (int i = 1; i <= 27; ++i) whole += "\"row " + std::to_string(i) + "\"\r\n";
    // note still holds the message from the short file, so this also shows that a good parse
    // clears it.
    texts = parseTitlePicture(whole, "KORU.PCW", note);
    EXPECT_EQ(note, "");
    EXPECT_EQ(texts[26], "row 27");

    // An editor's byte-order mark before the first line is skipped.
    texts = parseTitlePicture("\xEF\xBB\xBF" + whole, "KORU.PCW", note);
    EXPECT_EQ(note, "");
    EXPECT_EQ(texts[0], "row 1");
}

}  // namespace
}  // namespace koru

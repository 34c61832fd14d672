// The text-screen kit: frames, menus of the four families, field editors.
#include "common/screen_kit.h"

#include <gtest/gtest.h>

#include "common/number_scan.h"
#include "common/test_pc.h"

namespace koru {
namespace {

using test::cells;
using test::TestPc;

// Three items are the fewest that have a first, a middle and a last one, which the wrap-around
// cases need.
const std::vector<std::string> kItems = {"One", "Two", "Three"};

Menu menuOf(int topRow, int column, int width, MenuFamily family) { return Menu{kItems, topRow, column, width, family}; }

TEST(DrawFrame, CornersSidesAndDegenerateSizes) {
    TestPc t("");
    Display& d = t.display();
    d.setMode(0);
    // The arguments are top, left, bottom and right, both ends included: columns 10 to 20 are 11
    // cells, two corners and 9 line characters.
    drawFrame(d, 3, 10, 6, 20);
    EXPECT_EQ(cells(t.row(3), 10, 11), "\xda" + std::string(9, '\xc4') + "\xbf");
    EXPECT_EQ(cells(t.row(4), 10, 11), "\xb3         \xb3");
    EXPECT_EQ(cells(t.row(6), 10, 11), "\xc0" + std::string(9, '\xc4') + "\xd9");
    // bottom = top + 1: no side rows; right = left + 1: corners only.
    drawFrame(d, 10, 1, 11, 2);
    EXPECT_EQ(cells(t.row(10), 1, 3), "\xda\xbf ");
    EXPECT_EQ(cells(t.row(11), 1, 3), "\xc0\xd9 ");
    // A frame ending on row 25 leaves the screen where it is.
    drawFrame(d, 20, 1, 25, 80);
    // Writing the corner in the last cell of the screen could scroll it. The first frame's corner
    // still being in row 3 shows that it did not.
    EXPECT_EQ(cells(t.row(3), 10, 1), "\xda");
    EXPECT_EQ(cells(t.row(25), 80, 1), "\xd9");
}

TEST(DrawFilledFrame, BlanksTheInside) {
    TestPc t("");
    Display& d = t.display();
    d.setMode(0);
    // Fills columns 1 to 30, so the cells just outside the frame, 4 and 10, can show that blanking
    // stops at the sides.
    writeAt(d, 4, 1, std::string(30, 'x'));
    drawFilledFrame(d, 3, 5, 5, 9);
    EXPECT_EQ(cells(t.row(4), 4, 7), "x\xb3   \xb3x");
}

// A key script, the 1-based item selected at the start, and the item expected at the end.
struct MenuCase {
    const char* keys;
    int start;
    int expected;
};

class RunMenuKeys : public ::testing::TestWithParam<MenuCase> {};

TEST_P(RunMenuKeys, SelectionAfterKeys) {
    const MenuCase& c = GetParam();
    TestPc t(c.keys);
    t.display().setMode(0);
    int selection = c.start;
    // The result arrives twice, as return value and in the selection passed by reference. Both
    // must agree, also after Esc, which moves the selection to the last item.
    EXPECT_EQ(runMenu(*t.pc, menuOf(6, 21, 34, MenuFamily::Tolscan), selection, "X.CIR"), c.expected);
    EXPECT_EQ(selection, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, RunMenuKeys,
                         ::testing::Values(MenuCase{"Enter", 2, 2},
                                           MenuCase{"Down Enter", 1, 2},
                                           MenuCase{"Down Enter", 3, 1},  // after the last comes the first
                                           MenuCase{"Up Enter", 1, 3},    // before the first comes the last
                                           MenuCase{"Esc", 1, 3},         // Esc returns the last item
                                           MenuCase{"Esc", 3, 3},
                                           MenuCase{"Left \"x\" F1 Down Enter", 1, 2}));  // others ignored

TEST(RunMenu, ItemsBarAndLegendOfTheAnalysisFamilies) {
    TestPc t("snap Down snap Enter");
    t.display().setMode(0);
    int selection = 1;
    runMenu(*t.pc, menuOf(6, 21, 34, MenuFamily::Loopcheck), selection, "FILTER.CIR");
    ASSERT_EQ(t.snaps.size(), 2u);
    const auto& first = t.snaps[0];
    // The first item sits one row below the menu's top row, and its text starts two columns right
    // of the menu column.
    EXPECT_EQ(cells(first[6], 21, 7), "  One  ");
    EXPECT_EQ(cells(first[7], 23, 3), "Two");
    const std::string legend = " [ \x18,\x19 ]:Choice      [Enter]:Select       [Esc]:Exit";
    EXPECT_EQ(first[24].substr(0, legend.size()), legend);
    // This family writes a blank after "File:"; the others tested below do not.
    EXPECT_EQ(cells(first[24], 60, 16), "File: FILTER.CIR");
    // The bar runs from the menu column through column + width + 1.
    Cell bar = t.display().cellAt(8, 21);
    EXPECT_EQ(bar.fg, 0);
    EXPECT_EQ(bar.bg, 7);
    EXPECT_EQ(t.display().cellAt(8, 56).bg, 7);
    EXPECT_EQ(t.display().cellAt(8, 57).bg, 8);
    EXPECT_EQ(t.display().cellAt(7, 21).bg, 8);  // the old bar is gone
    EXPECT_EQ(t.display().foreground(), 7);      // Enter leaves 7 on 8
}

TEST(RunMenu, FilePartAndLegendOfTheOtherFamilies) {
    struct Case {
        MenuFamily family;
        std::string legend;
        std::string filePart;
    } cases[] = {
        {MenuFamily::Tolscan, " [ \x18,\x19 ]:Choice      [Enter]:Select       [Esc]:Exit", "File:X.CIR"},
        {MenuFamily::Dualfn, " [\x18,\x19]:Choice,     [Enter]:Select,     [Esc]:Exit", "File:X.CIR"},
        {MenuFamily::Koru, " [ \x18,\x19 ]:Choice         [Enter]:Select           [Esc]:Exit", "          "},
    };
    // A new test PC for each family keeps the legend of one from being mistaken for that of the
    // next.
    for (const Case& c : cases) {
        TestPc t("Esc");
        t.display().setMode(0);
        int selection = 1;
        runMenu(*t.pc, menuOf(6, 21, 34, c.family), selection, "X.CIR");
        std::string legendRow = t.row(25);
        EXPECT_EQ(legendRow.substr(0, c.legend.size()), c.legend);
        // The Koru family shows no file name although one is passed in.
        EXPECT_EQ(cells(legendRow, 60, 10), c.filePart);
        EXPECT_EQ(legendRow.size(), 80u);
        // Leaving with Esc ends in other colours than leaving with Enter, so a caller that prints
        // next has to set its own.
        EXPECT_EQ(t.display().foreground(), 0);  // Esc leaves 0 on 7
    }
}

// The frame follows the items: one more item, one more row; the bar and
// the frame's sides follow the family. These are the frames the analysis
// programs draw (tolscan's main menu rows 6 ... 11, columns 20 ... 57;
// dualfn's rows 10 ... 14, columns 26 ... 53).
TEST(RunMenu, FrameFollowsItemsAndFamily) {
    // Four items from row 6 put the bottom at 6 + 4 + 1 = 11. The left side is one before the menu
    // column, 20, and the right side is 21 + 34 + 2 = 57, just beyond the bar.
    Menu tolscan{{"Select Element", "Q and wo", "|H(jw)|", "Exit"}, 6, 21, 34, MenuFamily::Tolscan};
    EXPECT_EQ(menuFrame(tolscan), (FrameRect{6, 20, 11, 57}));
    // Inserted before "Exit", because the last item is the one Esc returns.
    tolscan.items.insert(tolscan.items.begin() + 3, "New");
    EXPECT_EQ(menuFrame(tolscan), (FrameRect{6, 20, 12, 57}));
    EXPECT_EQ(tolscan.exitItem(), 5);
    EXPECT_EQ(menuFrame(Menu{{"High Pass", "Low Pass", "Exit"}, 10, 27, 24, MenuFamily::Dualfn}),
              (FrameRect{10, 26, 14, 53}));
    // The right side is 24 + 34 = 58 here and not two further, since this family's lines end at
    // column + width - 1.
    EXPECT_EQ(menuFrame(menuOf(7, 24, 34, MenuFamily::Koru)), (FrameRect{7, 23, 11, 58}));

    // Drawn by the menu screen, the bar of every item stays inside it.
    TestPc t("Up Enter");
    t.display().setMode(0);
    drawMenuScreen(t.display(), 23, "TITLE", 33, "MENU", tolscan);
    int selection = 1;
    EXPECT_EQ(runMenu(*t.pc, tolscan, selection, "X.CIR"), 5);
    EXPECT_EQ(cells(t.row(12), 20, 1), "\xc0");
    EXPECT_EQ(cells(t.row(12), 57, 1), "\xd9");
    EXPECT_EQ(cells(t.row(11), 23, 4), "Exit");
}

TEST(RunMenu, KoruFamilyWritesEveryLineFromTheMenuColumn) {
    TestPc t("Esc");
    t.display().setMode(0);
    // Marks the row of the second item, so that cells written outside the menu's columns would be
    // noticed.
    writeAt(t.display(), 9, 1, std::string(80, 'x'));
    int selection = 1;
    runMenu(*t.pc, menuOf(7, 24, 34, MenuFamily::Koru), selection);
    // Two blanks, the text, blanks through column + width - 1 = 57.
    EXPECT_EQ(cells(t.row(9), 24, 34), "  Two" + std::string(29, ' '));
    EXPECT_EQ(cells(t.row(9), 58, 1), "x");
    EXPECT_EQ(cells(t.row(9), 23, 1), "x");
}

TEST(EditTextField, EnterAloneKeepsValueAndFlag) {
    TestPc t("Enter");
    t.display().setMode(0);
    writeAt(t.display(), 4, 50, "LOG");
    // The field does not read the screen: the shown text and the variable are set separately and
    // must match before the call.
    std::string value = "LOG";
    int changed = 0;
    editTextField(*t.pc, 4, 50, value, changed);
    EXPECT_EQ(value, "LOG");
    // The flag is set on a change but not cleared by the editor, so the caller has to start it at
    // 0.
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(cells(t.row(4), 50, 3), "LOG");
    EXPECT_FALSE(t.display().cursorVisible());
}

TEST(EditTextField, TypedLineIsUpperCasedAndErasesTheOldValue) {
    TestPc t("\"lin\" Enter");
    t.display().setMode(0);
    // Longer than the typed text, so leftovers of the old value would be visible after "LIN".
    writeAt(t.display(), 4, 50, "AUTOMATIC");
    std::string value = "AUTOMATIC";
    int changed = 0;
    editTextField(*t.pc, 4, 50, value, changed);
    EXPECT_EQ(value, "LIN");
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(cells(t.row(4), 50, 12), "LIN         ");
}

TEST(EditNumberField, LettersGiveZeroAndSetChanged) {
    // One script feeds both edits below in turn, and the first must stop reading at its Enter.
    TestPc t("\"abc\" Enter \"2.5e3\" Enter");
    t.display().setMode(0);
    float value = 7;
    int changed = 0;
    editNumberField(*t.pc, 6, 50, value, changed, 15);
    // Text without a number is accepted as 0 and does not keep the old 7.
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(changed, 1);
    // The last argument is the field width: the number with its leading blank is padded to 15
    // columns, which erases a longer old value.
    EXPECT_EQ(cells(t.row(6), 50, 15), " 0             ");
    editNumberField(*t.pc, 6, 50, value, changed, 15);
    EXPECT_EQ(value, 2500.0f);
    EXPECT_EQ(cells(t.row(6), 50, 7), " 2500  ");
}

TEST(LeadingNumber, ReadsAsTypedValuesAreRead) {
    // Blanks are skipped even between digits or after the sign, D counts as an exponent letter,
    // and reading stops at the first character that does not fit, so "2.5.1" gives 2.5. An
    // unfinished exponent is dropped, and a value too large for a double gives 0.
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"12", 12},      {" 1 2 ", 12},   {"-.5", -0.5},     {"1e3", 1000},  {"1D-2", 0.01},
                 {"3.5abc", 3.5}, {"abc", 0},      {"", 0},           {"+7", 7},      {"1e", 1},
                 {"1e+", 1},      {".", 0},        {"- 4", -4},       {"2.5.1", 2.5}, {"1e999", 0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace koru

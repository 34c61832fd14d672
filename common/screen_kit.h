// The text-screen kit shared by all four programs: frames, the vertical
// menu with its highlight bar and legend row, and the two one-line editors.
//
// Colours: normal text 7 on 8, highlight bar, titles and legend row 0 on 7.
// Row 25 is the legend row; it is always filled to column 80 without a line
// end, so the screen never scrolls.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/pc.h"

namespace koru {

// Code page 437 characters used on the screens.
namespace cp {
inline constexpr char kArrowUp = '\x18';
inline constexpr char kArrowDown = '\x19';
inline constexpr char kArrowRight = '\x1a';
inline constexpr char kArrowLeft = '\x1b';
inline constexpr char kHorizontal = '\xc4';
inline constexpr char kVertical = '\xb3';
inline constexpr char kTopLeft = '\xda';
inline constexpr char kTopRight = '\xbf';
inline constexpr char kBottomLeft = '\xc0';
inline constexpr char kBottomRight = '\xd9';
inline constexpr char kDegree = '\xf8';
}  // namespace cp

// The menus of the four programs differ in their legend and file part.
enum class MenuFamily { Tolscan, Loopcheck, Dualfn, Koru };

inline constexpr int kNormalFg = 7, kNormalBg = 8;
inline constexpr int kHighlightFg = 0, kHighlightBg = 7;

// Text written at a position: locate + print.
void writeAt(Display& d, int row, int column, std::string_view cp437);
// Blanks from the cursor up to and including column `lastColumn`.
void padTo(Display& d, int lastColumn);
// A line of `count` characters 196.
std::string rule(int count);

void drawFrame(Display& d, int top, int left, int bottom, int right);

// A vertical menu as data: its items, where they stand, its legend and file
// part (the family), and the item Esc returns. Item i (from 1) is
// items[i - 1], drawn on row topRow + i from `column`; the last item is the
// Exit item, and Esc returns it. Adding an item is adding its text (and its
// case where the choice is acted on): the count, the frame and the Esc
// result follow.
struct Menu {
    std::vector<std::string> items;
    int topRow = 0;
    int column = 0;
    int width = 0;  // text width; the bar and the frame follow from it
    MenuFamily family = MenuFamily::Tolscan;

    int count() const { return static_cast<int>(items.size()); }
    int exitItem() const { return count(); }
};

struct FrameRect {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const FrameRect&) const = default;
};

// The frame around a menu: from row topRow to the row below the last item,
// one column outside its bar on either side (the bar runs through
// column + width + 1, in the koru family through column + width - 1).
FrameRect menuFrame(const Menu& menu);

// The menu screens of tolscan and loopcheck: the whole screen cleared in
// 7 on 8, the title in 0 on 7 on row 1, the heading on row 4, a rule of 20
// characters on row 5 from column 28 and the frame of `menu`.
void drawMenuScreen(Display& d, int titleColumn, std::string_view title, int headingColumn,
                    std::string_view heading, const Menu& menu);
void drawFilledFrame(Display& d, int top, int left, int bottom, int right);

// The legend row: legend at column 1 in 0 on 7, then (when filePart is not
// empty) blanks up to column 59 and the file part from column 60, then blanks
// to column 80, no line end. Leaves the colours at 0 on 7.
void writeLegendRow(Display& d, std::string_view legend, std::string_view filePart = {});

// Runs `menu`: its items, the legend row and the bar on `selection`
// (1 ... count, read on entry and written on return; another value starts
// at 1). Enter returns the chosen item with colours 7 on 8; Esc returns the
// exit item at once with colours left at 0 on 7. fileName is the name shown
// in the file part (the program's sourceFile; unused by the koru family).
int runMenu(Pc& pc, const Menu& menu, int& selection, std::string_view fileName = {});

// Retypes a text value in place at (row, column): Enter alone keeps it;
// a typed line becomes the value in upper case and sets `changed` to 1.
void editTextField(Pc& pc, int row, int column, std::string& value, int& changed);

// The same for a single-precision number: the typed line's leading number
// (leadingNumber of common/number_scan.h; 0 when it does not start with one) becomes the value, shown in the
// general number form followed by blanks up to column + padWidth
// (tolscan 14, loopcheck 15).
void editNumberField(Pc& pc, int row, int column, float& value, int& changed,
                     int padWidth = 14);

}  // namespace koru

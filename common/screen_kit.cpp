/*
 * Draws the text screens through Display's locate and print, and runs the menus and one-line
 * editors on top of them. A menu screen takes two calls: drawMenuScreen clears the screen and
 * draws titles and frame, then runMenu fills in the items and legend and handles keys until Enter
 * or Esc. The frame from menuFrame and the bar from drawItem follow the same width rules, which
 * differ for the koru family, so a change to one needs the other. Colours are state kept in
 * Display, and several functions leave them changed for their caller.
 */
#include "common/screen_kit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "common/number_format.h"
#include "common/number_scan.h"
#include "platform/text_case.h"

namespace koru {

void writeAt(Display& d, int row, int column, std::string_view cp437) {
    d.locate(row, column);
    d.print(cp437);
}

// Counts from wherever the last print left the cursor: at column 77 with lastColumn 80 it prints 4
// blanks, and past lastColumn it prints nothing.
void padTo(Display& d, int lastColumn) {
    int from = d.cursorColumn();
    if (from <= lastColumn) d.print(std::string(static_cast<size_t>(lastColumn - from + 1), ' '));
}

std::string rule(int count) { return std::string(static_cast<size_t>(std::max(count, 0)), cp::kHorizontal); }

static void frameRow(Display& d, int row, int left, int right, char first, char fill, char last) {
    d.locate(row, left);
    std::string s;
    s.push_back(first);
    s.append(static_cast<size_t>(std::max(right - left - 1, 0)), fill);
    s.push_back(last);
    d.print(s);
}

// Unfilled, the inner rows get their two border cells only, so text already inside survives;
// filled, the inside is overwritten with blanks and must be written afterwards.
static void drawFrameImpl(Display& d, int top, int left, int bottom, int right, bool filled) {
    frameRow(d, top, left, right, cp::kTopLeft, cp::kHorizontal, cp::kTopRight);
    for (int r = top + 1; r <= bottom - 1; ++r) {
        if (filled) {
            frameRow(d, r, left, right, cp::kVertical, ' ', cp::kVertical);
        } else {
            writeAt(d, r, left, std::string(1, cp::kVertical));
            writeAt(d, r, right, std::string(1, cp::kVertical));
        }
    }
    frameRow(d, bottom, left, right, cp::kBottomLeft, cp::kHorizontal, cp::kBottomRight);
}

void drawFrame(Display& d, int top, int left, int bottom, int right) {
    drawFrameImpl(d, top, left, bottom, right, false);
}

// With column 30, width 20, topRow 7 and 4 items, the bar ends at column 51 and the frame spans
// columns 29 to 52 and rows 7 to 12; in the koru family the bar ends at 49 and the frame at 50.
FrameRect menuFrame(const Menu& menu) {
    const int barEnd = menu.family == MenuFamily::Koru ? menu.column + menu.width - 1 : menu.column + menu.width + 1;
    return {menu.topRow, menu.column - 1, menu.topRow + menu.count() + 1, barEnd + 1};
}

void drawMenuScreen(Display& d, int titleColumn, std::string_view title, int headingColumn,
                    std::string_view heading, const Menu& menu) {
    // Comes before the clear, which has to cover the whole screen and not a text window set
    // earlier.
    d.resetTextWindow();
    d.setColor(kNormalFg, kNormalBg);
    d.clear();
    d.setColor(kHighlightFg, kHighlightBg);
    writeAt(d, 1, titleColumn, title);
    d.setColor(kNormalFg, kNormalBg);
    writeAt(d, 4, headingColumn, heading);
    writeAt(d, 5, 28, rule(20));
    const FrameRect f = menuFrame(menu);
    drawFrame(d, f.top, f.left, f.bottom, f.right);
}

void drawFilledFrame(Display& d, int top, int left, int bottom, int right) {
    drawFrameImpl(d, top, left, bottom, right, true);
}

void writeLegendRow(Display& d, std::string_view legend, std::string_view filePart) {
    d.setColor(kHighlightFg, kHighlightBg);
    // Screens with more than 25 rows still carry the legend on row 25; shorter ones use their last
    // row.
    int row = d.rows() >= 25 ? 25 : d.rows();
    d.locate(row, 1);
    std::string text(legend.substr(0, 80));
    if (!filePart.empty()) {
        // Column 60 is the earliest start of the file part: a legend of 62 characters pushes it to
        // column 63, and whatever then passes column 80 is cut below.
        if (text.size() < 59) text.append(59 - text.size(), ' ');
        text.append(filePart);
    }
    if (text.size() > 80) text.resize(80);
    text.append(80 - text.size(), ' ');
    d.print(text);
}

namespace {

std::string menuLegend(MenuFamily family) {
    const std::string up(1, cp::kArrowUp), down(1, cp::kArrowDown);
    switch (family) {
    case MenuFamily::Tolscan:
    case MenuFamily::Loopcheck:
        return " [ " + up + "," + down + " ]:Choice      [Enter]:Select       [Esc]:Exit";
    case MenuFamily::Dualfn:
        return " [" + up + "," + down + "]:Choice,     [Enter]:Select,     [Esc]:Exit";
    case MenuFamily::Koru:
        return " [ " + up + "," + down + " ]:Choice         [Enter]:Select           [Esc]:Exit";
    }
    return {};
}

std::string menuFilePart(MenuFamily family, std::string_view fileName) {
    switch (family) {
    case MenuFamily::Loopcheck: return "File: " + std::string(fileName);
    case MenuFamily::Koru: return {};
    default: return "File:" + std::string(fileName);
    }
}

// One menu line: in the koru family every line, selected or not, is two
// blanks, the text and blanks through column + width - 1 from `column`; in
// the others the plain item stands at column + 2 and the bar runs from
// `column` through column + width + 1.
void drawItem(Display& d, MenuFamily family, int row, int column, int width,
              const std::string& text, bool bar) {
    // Both states cover the same cells in this family, so colour alone marks the selected line and
    // bar is not looked at.
    if (family == MenuFamily::Koru) {
        d.locate(row, column);
        d.print("  " + text);
        padTo(d, column + width - 1);
    } else if (bar) {
        d.locate(row, column);
        d.print("  " + text);
        padTo(d, column + width + 1);
    } else {
        writeAt(d, row, column + 2, text);
    }
}

}  // namespace

int runMenu(Pc& pc, const Menu& menu, int& selection, std::string_view fileName) {
    Display& d = pc.display();
    const int count = menu.count(), topRow = menu.topRow, column = menu.column, width = menu.width;
    const MenuFamily family = menu.family;
    auto item = [&](int i) -> const std::string& { return menu.items[static_cast<size_t>(i - 1)]; };
    // Must precede the range check, which would set selection to 1 and make item(1) read past an
    // empty list.
    if (count == 0) return 0;
    if (selection < 1 || selection > count) selection = 1;

    d.setColor(kNormalFg, kNormalBg);
    for (int i = 1; i <= count; ++i) drawItem(d, family, topRow + i, column, width, item(i), false);
    writeLegendRow(d, menuLegend(family), menuFilePart(family, fileName));
    // The legend row of the koru family has no file part: blanks to column 80.
    d.setColor(kHighlightFg, kHighlightBg);
    drawItem(d, family, topRow + selection, column, width, item(selection), true);

    for (;;) {
        std::string key = pc.waitKey();
        if (key == keys::kDown || key == keys::kUp) {
            d.setColor(kNormalFg, kNormalBg);
            // Drawn as a bar although it is being deselected: the full width in normal colours
            // wipes the highlight from the blanks around the text, which a plain item would leave
            // standing.
            drawItem(d, family, topRow + selection, column, width, item(selection), true);
            // Wraps at both ends: with 5 items, Down on 5 goes to 1 and Up on 1 goes to 5. The
            // caller's variable changes with each arrow key, not just on return.
            if (key == keys::kDown) selection = selection >= count ? 1 : selection + 1;
            else selection = selection <= 1 ? count : selection - 1;
            d.setColor(kHighlightFg, kHighlightBg);
            drawItem(d, family, topRow + selection, column, width, item(selection), true);
        } else if (key == keys::kEnter) {
            d.setColor(kNormalFg, kNormalBg);
            return selection;
        } else if (key == keys::kEsc) {
            // The bar is not redrawn, so the screen still shows it on the item where Esc was
            // pressed.
            selection = menu.exitItem();
            return selection;
        }
    }
}

// Shows the block cursor at (row, column) and reads one line there.
static std::string readField(Pc& pc, int row, int column) {
    Display& d = pc.display();
    d.locate(row, column);
    d.setCursorShape(0, 12);
    // Left on at return; both editors switch it off as their last step, whether or not a line was
    // typed.
    d.showCursor(true);
    std::string line = pc.readLine();
    return line;
}

// changed is set but never cleared here, so one flag can collect the edits of several fields.
// After a short entry the blanks run through column + 11, twelve cells in all.
void editTextField(Pc& pc, int row, int column, std::string& value, int& changed) {
    Display& d = pc.display();
    std::string line = readField(pc, row, column);
    if (!line.empty()) {
        value = upperCase(line);
        d.locate(row, column);
        d.print(value);
        padTo(d, column + 11);
        changed = 1;
    }
    d.showCursor(false);
}

// Shows the stored single-precision value rather than the typed text, so lost digits become
// visible. A 20-character entry at column 40 with padWidth 14 is blanked through column 59 instead
// of 54.
void editNumberField(Pc& pc, int row, int column, float& value, int& changed, int padWidth) {
    Display& d = pc.display();
    std::string line = readField(pc, row, column);
    if (!line.empty()) {
        value = static_cast<float>(leadingNumber(line));
        d.locate(row, column);
        d.print(formatSingle(value));
        // Blanks up to and including column + padWidth, and over whatever
        // longer entry was typed, so that no character of it is left.
        padTo(d, std::max(column + padWidth, column + static_cast<int>(line.size()) - 1));
        changed = 1;
    }
    d.showCursor(false);
}

}  // namespace koru

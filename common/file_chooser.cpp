/*
 * Lets the user pick a file from a paged directory listing on the text screen and hands its full
 * name to a callback. Each pass of the outer loop in runFileChooser reads a fresh listing and
 * builds a new ChooserCursor from its size; the inner loop then turns keys into cursor moves, page
 * changes, a new path or an exit. The cursor does pure position arithmetic and draws nothing, so
 * the loop repaints after each successful move. Its index is valid just for the listing whose
 * count it was built with.
 */
#include "common/file_chooser.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "common/screen_kit.h"
#include "platform/cp437.h"

namespace koru {

// Converting to CP437 first makes one byte one screen cell, so the sizes below count columns.
// "LONGFILENAME.SNS" becomes "LONGFIL~.SNS"; a name without a dot still gets the dot and three
// blanks, which keeps the cell at 12 characters.
std::string chooserCellText(const std::string& fileName) {
    std::string shown = utf8ToCp437(fileName);
    std::string base = shown, ext;
    size_t dot = shown.rfind('.');
    if (dot != std::string::npos) {
        base = shown.substr(0, dot);
        ext = shown.substr(dot + 1);
    }
    // The cuts must come before the padding: 8 - base.size() is unsigned and would wrap to a huge
    // count for a longer name.
    if (base.size() > 8) base = base.substr(0, 7) + "~";
    if (ext.size() > 3) ext.resize(3);
    base.append(8 - base.size(), ' ');
    ext.append(3 - ext.size(), ' ');
    return base + "." + ext;
}

ChooserCursor::ChooserCursor(int nameCount) : count_(std::max(nameCount, 0)) {}

// Rounds up: 88 names give 1 page, 89 give 2. An empty listing still counts as one page.
int ChooserCursor::pageCount() const { return std::max(1, (count_ + kChooserPageSize - 1) / kChooserPageSize); }

// Maps a screen cell to a listing index and tests it against the count. On page 1 (the second
// page), row 3, column 19 gives 88 + 4 + 1 = 93, so at least 94 names are needed. Rows outside the
// page and columns that do not start a cell are refused first.
bool ChooserCursor::hasName(int row, int column) const {
    if (row < 2 || row >= 2 + kChooserRows) return false;
    if (column < 1 || (column - 1) % 18 != 0 || (column - 1) / 18 >= kChooserColumns) return false;
    int i = page_ * kChooserPageSize + (row - 2) * kChooserColumns + (column - 1) / 18;
    return i < count_;
}

int ChooserCursor::index() const {
    if (!hasName(row_, column_)) return -1;
    return page_ * kChooserPageSize + (row_ - 2) * kChooserColumns + (column_ - 1) / 18;
}

bool ChooserCursor::down() {
    if (!hasName(row_ + 1, column_)) return false;
    ++row_;
    return true;
}

// No hasName test is needed: names fill the rows from the top left, so the cell above an occupied
// one is occupied too. The same holds for the cell to the left.
bool ChooserCursor::up() {
    if (row_ == 2) return false;
    --row_;
    return true;
}

bool ChooserCursor::right() {
    if (column_ > 56 || !hasName(row_, column_ + 18)) return false;
    column_ += 18;
    return true;
}

bool ChooserCursor::left() {
    if (column_ == 1) return false;
    column_ -= 18;
    return true;
}

bool ChooserCursor::nextPage() {
    if (page_ + 1 >= pageCount()) return false;
    ++page_;
    // The new page may be shorter than the old one, so the old row and column might hold no name
    // there.
    row_ = 2;
    column_ = 1;
    return true;
}

bool ChooserCursor::previousPage() {
    if (page_ == 0) return false;
    --page_;
    row_ = 2;
    column_ = 1;
    return true;
}

namespace {

std::string legendText() {
    std::string s = "[";
    s += cp::kArrowLeft;
    s += ",";
    s += cp::kArrowRight;
    s += ",";
    s += cp::kArrowUp;
    s += ",";
    s += cp::kArrowDown;
    s += "]:Choice  [Enter]:Select   [F1]:Path   [Esc]:Exit.";
    return s;
}

std::string fitRow(std::string s) {
    if (s.size() > 80) s.resize(80);
    return s;
}

// Where the listing is taken from, for its first line.
std::string directoryShown(const std::string& chooserPath) {
    if (!chooserPath.empty()) return chooserPath;
    // The error_code overload keeps a current folder that cannot be read from throwing; the
    // heading then shows ".".
    std::error_code ec;
    std::filesystem::path here = std::filesystem::current_path(ec);
    if (ec) return ".";
    return utf8ToCp437(here.string());
}

std::string freeSpaceText(uint64_t bytes) {
    return " " + std::to_string(bytes) + " Bytes free";
}

struct Listing {
    std::vector<std::string> names;  // as stored on disk
    uint64_t freeBytes = 0;
};

// Draws one page of the listing; leaves the cursor cell highlighted.
void drawListing(Pc& pc, const Listing& listing, const ChooserCursor& cursor, const std::string& pattern,
                 const std::string& chooserPath, std::string_view sourceFile) {
    Display& d = pc.display();
    d.showCursor(false);
    d.setColor(kNormalFg, kNormalBg);
    d.clear();
    writeAt(d, 1, 1, fitRow(" Directory of " + directoryShown(chooserPath) + "  " + pattern));
    int count = static_cast<int>(listing.names.size());
    int first = cursor.page() * kChooserPageSize;
    int last = std::min(count, first + kChooserPageSize);
    int row = 2;
    for (int i = first; i < last; ++i) {
        int slot = i - first;
        row = 2 + slot / kChooserColumns;
        writeAt(d, row, 1 + 18 * (slot % kChooserColumns), chooserCellText(listing.names[size_t(i)]));
    }
    // The information line goes right below the last row of names: 5 names end on row 3, so it is
    // on row 4, and a full page puts it on row 24. An empty listing has its message on row 2 and
    // this line on row 3.
    int infoRow = count == 0 ? 3 : row + 1;
    if (count == 0) writeAt(d, 2, 1, " File not found");
    std::string info = freeSpaceText(listing.freeBytes);
    if (cursor.pageCount() > 1)
        info += "     Page " + std::to_string(cursor.page() + 1) + " of " + std::to_string(cursor.pageCount()) +
                "   [PgUp,PgDn]:Page";
    writeAt(d, infoRow, 1, fitRow(info));
    writeLegendRow(d, legendText(), "File:" + std::string(sourceFile));
    d.setColor(kNormalFg, kNormalBg);
}

// Writes the cell under the cursor in the given colours.
void paintCell(Display& d, const Listing& listing, const ChooserCursor& cursor, bool highlighted) {
    // Painting one cell avoids redrawing the page for an arrow key. An empty listing has index -1
    // and nothing to paint. The normal colours are put back for whatever is written next.
    int i = cursor.index();
    if (i < 0) return;
    if (highlighted) d.setColor(kHighlightFg, kHighlightBg);
    else d.setColor(kNormalFg, kNormalBg);
    writeAt(d, cursor.row(), cursor.column(), chooserCellText(listing.names[size_t(i)]));
    d.setColor(kNormalFg, kNormalBg);
}

}  // namespace

bool runFileChooser(Pc& pc, const std::string& pattern, std::string& chooserPath,
                    std::string_view sourceFile, const std::function<void(const std::string&)>& load) {
    Display& d = pc.display();
    d.setMode(0);
    d.resetTextWindow();

    for (;;) {
        // Step 2: list, then highlight the first cell.
        Listing listing;
        // Path and pattern are joined as they stand, so a path naming a folder has to end in its
        // own separator.
        listing.names = pc.files().list(chooserPath + pattern);
        listing.freeBytes = pc.files().freeSpace(chooserPath + pattern);
        ChooserCursor cursor(static_cast<int>(listing.names.size()));
        drawListing(pc, listing, cursor, pattern, chooserPath, sourceFile);
        // drawListing writes the names in the normal colours, so the highlight has to be painted
        // after it, here and after a page change.
        paintCell(d, listing, cursor, true);

        bool relist = false;
        while (!relist) {
            std::string key = pc.waitKey();
            auto move = [&](bool (ChooserCursor::*step)()) {
                // The step is tried on a copy, because the old position is still needed to remove
                // the highlight before the new cell is painted.
                ChooserCursor next = cursor;
                if (!(next.*step)()) return;
                paintCell(d, listing, cursor, false);
                cursor = next;
                paintCell(d, listing, cursor, true);
            };
            if (key == keys::kDown) move(&ChooserCursor::down);
            else if (key == keys::kUp) move(&ChooserCursor::up);
            else if (key == keys::kRight) move(&ChooserCursor::right);
            else if (key == keys::kLeft) move(&ChooserCursor::left);
            else if (key == keys::kPgDn || key == keys::kPgUp) {
                ChooserCursor next = cursor;
                if (key == keys::kPgDn ? next.nextPage() : next.previousPage()) {
                    cursor = next;
                    drawListing(pc, listing, cursor, pattern, chooserPath, sourceFile);
                    paintCell(d, listing, cursor, true);
                }
            } else if (key == keys::kF1) {
                d.setColor(kHighlightFg, kHighlightBg);
                d.setCursorShape(0, 13);
                d.showCursor(true);
                d.locate(25, 1);
                d.print(fitRow("  Enter new path : " + chooserPath));
                padTo(d, 80);
                // The prompt takes 19 characters, so column 20 is where the old path begins.
                d.locate(25, 20);
                chooserPath = pc.readLine();
                d.setColor(kNormalFg, kNormalBg);
                d.showCursor(false);
                // Leaves the inner loop, so the listing, the free space and the cursor are all
                // made anew for the path just entered.
                relist = true;
            } else if (key == keys::kEnter) {
                int i = cursor.index();
                if (i < 0) continue;  // nothing listed: nothing to load
                d.setColor(kNormalFg, kNormalBg);
                d.clear();
                // The name comes from the listing, not from the cell text, which may be cut. The
                // callback runs to its end before the chooser returns true.
                load(chooserPath + listing.names[size_t(i)]);
                return true;
            } else if (key == keys::kEsc) {
                return false;
            }
        }
    }
}

}  // namespace koru
